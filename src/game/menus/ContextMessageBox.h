// The modal box: a framed panel over the screen below it with an optional title, a
// word-wrapped text and one or two buttons. Setup writes -1 into the caller's answer
// variable; the first button writes 0 and the second 1, and either closes the box.
// Escape (and, with at most one button, a fire key or a click) closes it without an
// answer. The screen stack deletes it once it has left.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Context.h"

class MenuButton;

class ContextMessageBox : public Context {
public:
    // Deleted by the screen stack when done; the first caption is the language's OK.
    ContextMessageBox();
    ~ContextMessageBox() override;

    // Writes -1 into the answer variable and builds the panel, the title, the text's
    // runs and the buttons for the texts set before.
    void setup();

    // The "pop" sound the first time the box is the top screen.
    void onEnter(bool first) override;
    // The children; then a clicked button answers and closes the box.
    void tickContents(double time, double dt) override;
    // The screen below first, then the panel, the texts and the buttons.
    void renderContents() override;

    // A set-up YES/NO question (no title when empty) answering into `answer`; the
    // caller puts it on the screen stack.
    static ContextMessageBox* makeYesNo(const std::string& title, const std::string& text, int32_t* answer);

    // Every box on the screen stack that would answer into `variable` answers
    // nowhere from now on; the owner of the variable calls it as it goes.
    static void forgetAnswer(const int32_t* variable);

    D3DXVECTOR3 position{0, 0, 0}; // the centre of the box
    std::string title;             // in the large font; empty: none
    std::string text;              // wrapped; "|" breaks the line
    std::string caption1;          // empty: no first button
    std::string caption2;          // empty: no second button
    int32_t* answer = nullptr;     // the caller's; none: only the box closes
    MenuButton* button1 = nullptr; // children, made by setup
    MenuButton* button2 = nullptr;

    static constexpr int32_t kButtonWidth = 160;
};
