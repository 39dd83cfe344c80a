// Screen sprites on their own clock: `FadingSprite` waits, fades in, holds and fades
// out, then ends itself (the splash screen's logos); `Logo`, the game's title of four
// layers that move with it, with a pulsing glow and a subtitle that unfolds.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"

class FadingSprite : public Renderable {
public:
    FadingSprite();
    ~FadingSprite() override;

    void tick(double time, double dt) override;
    // Nothing while the delay runs.
    void render() override;

    // The alpha at the current elapsed time.
    uint8_t fadeAlpha() const;

    // Seconds; the users set them after construction.
    double delay = 0;
    double duration = 999999;
    double fadeIn = 0;
    double fadeOut = 0;
    double elapsed = 0;
};

class Logo : public FadingSprite {
public:
    // The four layers; the subtitle and its glow only drawn with showSubtitle.
    explicit Logo(bool showSubtitle);
    ~Logo() override;

    // The fade, the layers' colours with the pulsing glow, the subtitle unfolding two
    // seconds after the start.
    void tick(double time, double dt) override;
    // The layers only: back glow, title, then subtitle glow and subtitle.
    void render() override;
    // Also gives every layer the logo's world matrix, so they move with it.
    void invalidate() override;

    static constexpr float kSubtitleY = -130.0f;

    bool bShowSubtitle = false;
    Renderable backGlow;     // "logo:0"
    Renderable title;        // "logo:1"
    Renderable subtitle;     // "logo:3"
    Renderable subtitleGlow; // "logo:2"
};
