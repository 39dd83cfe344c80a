/*
 * Runs a label through an optional delay and then an age that rises to its lifetime, deriving the
 * fade alpha from that age and storing it in the colour that render uses. The moving variant adds
 * a velocity on top of this same cycle.
 */
#include "game/menus/TextLabel.h"

#include <algorithm>

#include "engine/media/FontQuad.h"

namespace {

UColor withAlpha(UColor colour, uint8_t alpha) {
    return UColor((uint32_t(colour) & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
}

} // namespace

TextLabel::TextLabel(float x, float y, float z, const std::string& text, FontQuad* font, UColor color)
    : font(font), text(text) {
    position = D3DXVECTOR3(x, y, z);
    this->color = color;
    invalidate();
}

TextLabel::~TextLabel() = default;

void TextLabel::tick(double /*time*/, double dt) {
    // The tick that ends the delay falls through and adds its full dt to the age, including the
    // part that was spent waiting.
    if (delay > 0) {
        delay -= dt;
        if (delay > 0)
            return;
    }
    if (isExpired()) {
        if (bDestroyWhenExpired)
            bDead = true;
        return;
    }
    // Capping the age keeps lifetime - age from going negative, which the conversion to an
    // unsigned alpha below relies on.
    age = std::min(age + dt, lifetime);

    // Once either fade is set, the colour's own alpha is overwritten, with 255 between the fades.
    // Fading in wins where the two overlap. With lifetime 2 and a fade-out of 0.25, age 1.875
    // gives 127.
    if (fadeInTime > 0 || fadeOutTime > 0) {
        uint8_t alpha = 255;
        if (age < fadeInTime)
            alpha = uint8_t(float(age / fadeInTime) * 255.0f);
        else if (age > lifetime - fadeOutTime)
            alpha = uint8_t(float((lifetime - age) / fadeOutTime) * 255.0f);
        color = withAlpha(color, alpha);
    }
}

void TextLabel::render() {
    if (bHidden || delay > 0 || isExpired() || !font)
        return;
    if (bDropShadow) {
        // The shadow keeps a quarter of the text's opacity, 64 at full alpha and 32 at 128, so
        // both fade together.
        const auto shadowAlpha = uint8_t(float(color.alpha()) / 255.0f * 64.0f);
        font->drawTextWithShadow(*this, uint8_t(alignFlags), text, 0.0f, -4.0f, 0.0f,
                                 withAlpha(0, shadowAlpha));
    } else {
        font->drawText(*this, uint8_t(alignFlags), text);
    }
}

MovingTextLabel::MovingTextLabel(FontQuad* font, float x, float y, float z, const std::string& text,
                                 UColor color, float vx, float vy, float vz, double lifetime)
    : TextLabel(x, y, z, text, font, color), velocity(vx, vy, vz) {
    this->lifetime = lifetime;
    fadeOutTime = 0.25;
    bDropShadow = false;
    alignFlags = 0x44;
}

MovingTextLabel::~MovingTextLabel() = default;

void MovingTextLabel::tick(double time, double dt) {
    TextLabel::tick(time, dt);
    // Movement does not depend on the base tick's early returns, so the label also travels during
    // its delay.
    position += velocity * float(dt);
    invalidate();
}
