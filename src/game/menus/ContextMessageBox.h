// The modal question box: a panel over the screen below it with a text and one or
// two buttons. A click on the first button writes 0 into the caller's answer
// variable, on the second 1, and either closes the box; the screen stack deletes
// it once it has left.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/Rect.h"

// A button of the box: a framed area of the box's plane with a caption, activated
// by a mouse button pressed while the pointer is over it.
class MessageBoxButton : public QelBase {
public:
    MessageBoxButton(const Rect& area, std::string caption);
    ~MessageBoxButton() override;

    // Hover from the pointer of the context being ticked; a press while hovered
    // is a click.
    void tick(double time, double dt) override;
    void render() override;
    bool isUnderPointer() override;

    // Whether it was clicked since the last call.
    bool consumeClick();

    Rect area;
    std::string caption;
    bool bHovered = false;
    bool bClicked = false;
};

class ContextMessageBox : public Context {
public:
    // Deleted by the screen stack when done.
    ContextMessageBox();
    ~ContextMessageBox() override;

    // Writes -1 into the answer variable and lays the panel and the buttons out for
    // the text and the captions set before.
    void setup();

    // The buttons tick; a clicked one answers and closes the box.
    void tickContents(double time, double dt) override;
    // The screen below first, then the panel, the text and the buttons.
    void renderContents() override;

    D3DXVECTOR3 position{0, 0, 0}; // the centre of the box
    std::string text;
    std::string caption1;                // empty: no first button
    std::string caption2;                // empty: no second button
    int32_t* answer = nullptr;           // the caller's; none: only bDone is set
    MessageBoxButton* button1 = nullptr; // children, made by setup
    MessageBoxButton* button2 = nullptr;
    Rect panel;

    static constexpr float kButtonWidth = 160.0f;
    static constexpr float kButtonHeight = 40.0f;
};
