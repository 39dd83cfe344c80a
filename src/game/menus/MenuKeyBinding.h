// The menu item that binds one control: while the pointer is over it, the next
// keyboard or controller input that goes down (Escape excepted) becomes its binding
// and is taken from every other control of both players and from the chat key.
#pragma once

#include <cstdint>
#include <string>

#include "game/menus/MenuItem.h"

class MenuKeyBinding : public MenuItem {
public:
    // binding: an input code of the settings record.
    MenuKeyBinding(float x, float y, float z, std::string caption, std::string hint, int32_t* binding);

    // Captures without a click; never counts as clicked.
    void tick(double time, double dt) override;
    // The bound input's name in the current language; nothing for a code out of range.
    void drawValue(float x, float y, float z) override;

    int32_t* binding = nullptr; // the caller's
};
