// The one-line text of the screens and of the game's notices: a text in one font
// that can wait, fade in, live for a while, fade out and then leave its parent;
// MovingTextLabel adds a constant drift (damage numbers, points pop-ups).
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/Renderable.h"

class FontQuad;

class TextLabel : public Renderable {
public:
    // At (x, y, z) in `color`; the text is copied and the font is not owned.
    TextLabel(float x, float y, float z, const std::string& text, FontQuad* font, UColor color);
    ~TextLabel() override;

    // The delay, then the age and the colour's alpha by the fades; an expired label
    // marks itself dead when it is to be destroyed.
    void tick(double time, double dt) override;
    // Nothing while hidden, waiting or expired; else the text, with its shadow.
    void render() override;

    bool bDestroyWhenExpired = true;
    bool bDropShadow = true;
    double delay = 0;
    double lifetime = 999999.0;
    double fadeInTime = 0;
    double fadeOutTime = 0;
    uint32_t alignFlags = 5; // centred on x
    FontQuad* font;          // not owned
    std::string text;
    double age = 0; // since the delay ended, never above lifetime

    // Whether the label is past its lifetime.
    bool isExpired() const { return lifetime <= age; }
};

class MovingTextLabel : public TextLabel {
public:
    // Lives `lifetime` seconds moving by (vx, vy, vz) a second, fading out over its
    // last quarter second, without shadow, centred on x and raised by the capital height.
    MovingTextLabel(FontQuad* font, float x, float y, float z, const std::string& text, UColor color,
                    float vx, float vy, float vz, double lifetime);
    ~MovingTextLabel() override;

    // The label's tick, then the drift, which neither waits for the delay nor stops
    // at expiry.
    void tick(double time, double dt) override;

    D3DXVECTOR3 velocity{0, 0, 0};
};
