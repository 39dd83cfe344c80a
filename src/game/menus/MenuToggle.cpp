/*
 * Flips the caller's byte on a press before running the click hook, and draws its mark from that
 * byte on every render, so outside changes show without notification.
 */
#include "game/menus/MenuToggle.h"

#include "engine/media/FontQuad.h"

MenuToggle::MenuToggle(float x, float y, float z, std::string caption, std::string hint, uint8_t* value)
    : MenuItem(x, y, z, std::move(caption), std::move(hint)), value(value) {
    setWidth(50);
    captionLocation = CAPTION_LEFT;
}

MenuToggle::MenuToggle(float x, float y, float z, std::string caption, std::string hint, bool* value)
    : MenuToggle(x, y, z, std::move(caption), std::move(hint), reinterpret_cast<uint8_t*>(value)) {
    // The delegated constructor reads and writes the flag through a byte pointer, which would
    // touch only part of a larger bool.
    static_assert(sizeof(bool) == 1, "a flag of the settings record is one byte");
}

void MenuToggle::tick(double time, double dt) {
    MenuItem::tick(time, dt);
    // Any nonzero byte becomes 0, so a 5 is switched off by one press.
    if (isPressedOver()) {
        *value = *value == 0 ? 1 : 0;
        onClick();
    }
}

void MenuToggle::render() {
    MenuItem::render();
    if (!bHidden && *value != 0)
        drawTextAtLocal(font, D3DXVECTOR3(0, 0, 0), textColor, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, "\x01",
                        false);
}
