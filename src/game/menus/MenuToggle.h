// A yes/no menu item bound to a byte of the caller: a press over it flips the byte
// and counts as a click; a mark shows while the byte is set.
#pragma once

#include <cstdint>
#include <string>

#include "game/menus/MenuItem.h"

class MenuToggle : public MenuItem {
public:
    // Width 50, the caption left of the frame.
    MenuToggle(float x, float y, float z, std::string caption, std::string hint, uint8_t* value);
    // The flags of the settings record are bools: one byte, written only as 0 or 1.
    MenuToggle(float x, float y, float z, std::string caption, std::string hint, bool* value);

    void tick(double time, double dt) override;
    void render() override;

    uint8_t* value = nullptr; // the caller's; 0 off, anything else on
};
