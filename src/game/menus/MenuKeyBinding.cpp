/*
 * Waits for an input to go down while the item is hovered, frees that code wherever the settings
 * use it, and stores it through the binding pointer. A code of 0 stands for an unbound control.
 * drawValue reads the same pointer on every draw, so a control that lost its code to another item
 * shows it at once.
 */
#include "game/menus/MenuKeyBinding.h"

#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"

MenuKeyBinding::MenuKeyBinding(float x, float y, float z, std::string caption, std::string hint,
                               int32_t* binding)
    : MenuItem(x, y, z, std::move(caption), std::move(hint)), binding(binding) {}

void MenuKeyBinding::tick(double time, double dt) {
    MenuItem::tick(time, dt);
    if (!bHovered || bDisabled)
        return;
    const int code = theQel->input->getPressedKey();
    // Nothing went down, or Escape, which cannot be bound.
    if (code == 0 || code == DIK_ESCAPE)
        return;
    // One input serves one control of both players and the chat together.
    GameSettings& settings = *theGlobal->settings;
    // Clearing has to come before the write: the binding is normally one of these entries, and the
    // other order would erase the new code.
    for (auto& control : settings.keyBindings) {
        for (int32_t& key : control) {
            if (key == code)
                key = 0;
        }
    }
    if (settings.chatKey == code)
        settings.chatKey = 0;
    *binding = code;
}

void MenuKeyBinding::drawValue(float x, float y, float z) {
    const int32_t code = *binding;
    // Checked before the code is used as an index.
    const bool named = code >= 0 && code < QelInput::kCodeCount;
    drawTextAt(font, D3DXVECTOR3(x, y, z), textColor, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER,
               named ? theQel->input->keyNames[code] : std::string(), bDropShadow);
}
