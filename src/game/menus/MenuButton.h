// The clickable menu items: a button that reacts to a mouse press over it or to its
// hotkey, optionally after a YES/NO question, and its three variants that close the
// top screen, set a variable, or leave the program with a document to open.
#pragma once

#include <cstdint>
#include <string>

#include "game/menus/MenuItem.h"

class MenuButton : public MenuItem {
public:
    // The frames of "gui-game-button" at width 256, the caption on the frame.
    MenuButton(float x, float y, float z, std::string caption, std::string hint);
    // A question still open forgets this button's answer variable.
    ~MenuButton() override;

    // Activation on the press (or the hotkey); a confirmation box first when either
    // confirmation text is set, and onClick when it answers YES.
    void tick(double time, double dt) override;

    char hotkey = 0; // 0: none
    std::string confirmTitle;
    std::string confirmText;
    int32_t confirmAnswer = -1; // written by the confirmation box; -1 none

private:
    void askConfirmation();
};

// Closes the screen that shows it (the top screen of the stack).
class MenuCloseButton : public MenuButton {
public:
    using MenuButton::MenuButton;
    void onClick() override;
};

// Writes its value into the variable; marked while the variable holds it.
class MenuRadioButton : public MenuButton {
public:
    // Width 50, the caption right of the frame.
    MenuRadioButton(float x, float y, float z, std::string caption, std::string hint, int32_t* variable,
                    int32_t value);
    void onClick() override;
    void render() override;

    int32_t* variable = nullptr; // the caller's
    int32_t value = 0;
};

// Ends the program, leaving the document for the shutdown to open.
class MenuLinkButton : public MenuButton {
public:
    using MenuButton::MenuButton;
    void onClick() override;

    std::string document;
};
