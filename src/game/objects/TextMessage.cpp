/*
 * Turns a string into child objects that animate and end by themselves. show() drops the old
 * children, then adds either one fading label or a row of letters, each with its own start delay.
 * Each letter derives scale, alpha and position afresh from its time in state, so no error builds
 * up between frames.
 */
#include "game/objects/TextMessage.h"

#include <algorithm>
#include <cmath>

#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "game/menus/TextLabel.h"

namespace {

// The pop-up and the fade-out each take this long.
constexpr double kPhase = 0.25;

} // namespace

TextMessage::TextMessage(FontQuad* font, float x, float y, float z, bool bCentred)
    : font(font), x(x), y(y), z(z), bCentred(bCentred) {}

void TextMessage::tick(double time, double dt) {
    QelBase::tick(time, dt);
    // A message ticked before its first show(), or after one with an empty text, has no child and
    // dies on that tick unless bDieWhenEmpty is off.
    if (bDieWhenEmpty && !firstChild) bDead = true;
}

void TextMessage::show(const std::string& text, double duration) {
    destroyChildren();
    if (text.empty()) return;

    if (!bCentred) {
        auto* label = new TextLabel(x, y, z, text, font, 0xFFFFFFFF);
        label->alignFlags = 0x24;
        label->bDropShadow = false;
        label->lifetime = duration + 1;
        label->fadeInTime = 1;
        label->fadeOutTime = 1;
        append(label);
        return;
    }

    // The letters appear one after another over one second, whatever the length.
    const int w = font->measureText(text).width;
    float cursor = x - float(w / 2);
    const int n = FontQuad::countChars(text);
    const float offset = float(font->capHeight);
    // k counts characters, i is the place in the string. Four characters start at 0, 0.25, 0.5 and
    // 0.75 s, and each lives the full duration after its own delay, so the row ends at duration +
    // 0.75 s.
    int k = 0;
    for (int i = 0; i < int(text.size()); ++i, ++k) {
        const uint16_t c = FontQuad::nextChar(text, i);
        const double delay = double(k) / double(n);
        const bool known = c < FontQuad::NUMSYMBOLS;
        Quad* glyph = known ? font->symbolData[c].pQuad : nullptr;
        append(new TextMessageLetter(glyph, cursor, y, z, offset, delay, duration));
        if (known && font->symbolData[c].pAccentQuad) {
            const FontQuad::SymbolData& symbol = font->symbolData[c];
            append(new TextMessageLetter(symbol.pAccentQuad, cursor + float(symbol.accentDx),
                                         y + float(symbol.accentDy), z, offset, delay, duration));
        }
        cursor += float(font->getCharSize(c).width + (known ? font->symbolData[c].extraAdvance : 0));
    }
}

// ---------------------------------------------------------------------------

TextMessageLetter::TextMessageLetter(Quad* glyph, float x, float y, float z, float verticalOffset,
                                     double delay, double duration)
    : delay(delay), duration(duration), verticalOffset(verticalOffset),
      glyphWidth(glyph ? glyph->width : 0) {
    bSkipVisibility = true;
    basePosition = D3DXVECTOR3(x + glyphWidth / 2, y, z);
    setSkin(glyph);
    scale = D3DXVECTOR3(0, 0, 1);
    position = basePosition;
    invalidate();
}

float TextMessageLetter::scaleAt(double t, double delay) {
    if (t >= delay + kPhase) return 1.0f;
    // Before the delay s clamps to 0, which keeps a waiting letter at scale 0.
    const float s = std::clamp(float((t - delay) / kPhase), 0.0f, 1.0f);
    // 3/4 of a half turn: overshoots to about 1.414 at s = 2/3, settles at 1.
    return 1.414f * std::sin(s * 2.35619f);
}

int TextMessageLetter::alphaAt(double t, double delay, double duration) {
    // With delay 0.5 and duration 2 the fade runs from t = 2.25 to 2.5; at 2.375 u is 0.5 and the
    // alpha 191.
    const float u = std::clamp(float((t - (delay + duration - kPhase)) / kPhase), 0.0f, 1.0f);
    return int(255 * (1 - u * u));
}

void TextMessageLetter::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const double t = stateBase.timeInState;
    if (t > delay + duration) {
        bDead = true;
        return;
    }
    const float s = scaleAt(t, delay);
    if (t >= delay + kPhase) {
        color = UColor((color.argb & 0x00FFFFFF) | (uint32_t(alphaAt(t, delay, duration)) << 24));
    }
    scale.x = s;
    scale.y = s;
    // Shifting left by the scaled half width makes the glyph grow about its middle: for x = 100
    // and width 20 the position goes from 110 at scale 0 to 100 at scale 1.
    position = basePosition + D3DXVECTOR3(-(glyphWidth / 2) * s, verticalOffset * s, 0);
    invalidate();
}
