/*
 * Edits a private string from at most one key per tick and copies the whole string to the caller's
 * buffer while the item is enabled and hovered. The string is the master copy: it is read from the
 * buffer only at construction, so later outside changes to the buffer are overwritten on the next
 * active tick.
 */
#include "game/menus/MenuTextField.h"

#include <cmath>
#include <cstring>

#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"

namespace {

constexpr char kBackspace = 8;
constexpr double kBlinksPerSecond = 8.0; // cursor phases: shown, hidden, each 0.125 s

// Covers 0x21 to 0x7D plus the space, leaving out the backquote 0x60. The added apostrophe is
// already in the first range; the duplicate makes no difference to a search.
std::string buildAcceptedCharacters() {
    std::string s;
    for (char c = 0x21; c <= 0x5F; ++c)
        s += c;
    s += '\''; // where the backquote would stand
    for (char c = 0x61; c <= 0x7D; ++c)
        s += c;
    s += ' ';
    return s;
}

} // namespace

const std::string& MenuTextField::defaultAcceptedCharacters() {
    static const std::string accepted = buildAcceptedCharacters();
    return accepted;
}

MenuTextField::MenuTextField(float x, float y, float z, std::string caption, std::string hint, char* target,
                             int maxLength)
    : MenuItem(x, y, z, std::move(caption), std::move(hint)), acceptedCharacters(defaultAcceptedCharacters()),
      text(target ? target : ""), maxLength(maxLength < 0 ? 0 : maxLength), target(target) {}

void MenuTextField::onCharacter() {}

void MenuTextField::tick(double time, double dt) {
    MenuItem::tick(time, dt);
    if (bDisabled || !bHovered) {
        bCursorVisible = false;
        return;
    }
    const QelInput& input = *theQel->input;
    const char c = input.keyToAscii(input.getPressedKey());
    if (c == kBackspace) {
        if (!text.empty())
            text.pop_back();
    } else if (c != 0) {
        if (int(text.size()) < maxLength && acceptedCharacters.find(c) != std::string::npos)
            text += c;
        // Also runs when the character was refused. It comes before the copy below, so an override
        // that changes the text has its change mirrored in the same tick.
        onCharacter();
    }
    // The text never grows past the longer of maxLength and the buffer's first
    // contents, which is what the buffer holds.
    if (target)
        std::memcpy(target, text.c_str(), text.size() + 1);
    // At time 0.30 the product is 2.4, phase 2, and the cursor shows; at 0.13 it is 1.04, phase 1,
    // and it is hidden.
    bCursorVisible = int64_t(std::floor(time * kBlinksPerSecond)) % 2 == 0;
}

void MenuTextField::drawValue(float x, float y, float z) {
    if (!font)
        return;
    // Measured with the cursor included in both phases, so the text does not shift sideways as the
    // cursor blinks.
    const int w = font->measureText(text + "_").width;
    const std::string line = bCursorVisible ? text + "_" : text;
    drawTextAt(font, D3DXVECTOR3(x - float(w / 2), y, z), textColor, 0x02 | FONT_ALIGN_VCENTER, line, false);
}
