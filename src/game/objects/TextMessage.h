// The messenger and narrator line of the HUD and of the cutscenes. Not replicated:
// each host makes its own. A centred message is written letter by letter, each letter
// popping up with a small overshoot over a quarter second and fading out in the last
// quarter second of its life; an uncentred one is a single fading label.
#pragma once

#include <string>

#include "engine/core/QelBase.h"
#include "engine/media/Renderable.h"

class FontQuad;
class Quad;

class TextMessage : public QelBase {
public:
    TextMessage(FontQuad* font, float x, float y, float z, bool bCentred);

    // The children; then, with bDieWhenEmpty and no child left, the message is dead.
    void tick(double time, double dt) override;

    // Replaces the letters with `text` shown for `duration` seconds; an empty text
    // shows nothing.
    void show(const std::string& text, double duration);

    bool bDieWhenEmpty = true;
    FontQuad* font;
    float x;
    float y;
    float z;
    bool bCentred;
};

// One glyph of a centred message.
class TextMessageLetter : public Renderable {
public:
    // basePosition = (x + glyph width / 2, y, z).
    TextMessageLetter(Quad* glyph, float x, float y, float z, float verticalOffset, double delay,
                      double duration);

    // Grows over 0.25 s after its delay, fades out over its last 0.25 s, then dies.
    void tick(double time, double dt) override;

    // The letter's scale and alpha at time t of its life (t from creation).
    static float scaleAt(double t, double delay);
    static int alphaAt(double t, double delay, double duration);

    D3DXVECTOR3 basePosition;
    double delay;
    double duration;
    float verticalOffset;

private:
    float glyphWidth;
};
