/*
 * A sprite counts its delay, life and fades from dt in its own fields, and a title builds on it
 * with four layers that are members and not children. The layers take their alpha from the title's
 * fade in tick and their placement from its matrix in invalidate; its render draws the layers and
 * not its own quad.
 */
#include "game/objects/FadingSprite.h"

#include <algorithm>
#include <cmath>

#include "game/objects/EffectSupport.h"

FadingSprite::FadingSprite() = default;

FadingSprite::~FadingSprite() = default;

void FadingSprite::tick(double time, double dt) {
    // Runs before the delay is looked at, so the delay does not hold the base tick back.
    QelBase::tick(time, dt);
    if (delay > 0) {
        delay -= dt;
        if (delay > 0)
            return;
    }
    // Tested before dt is added, so a sprite that passes its duration gets one more frame, at
    // alpha 0 if it has a fade-out, and dies on the tick after.
    if (elapsed >= duration)
        bDead = true;
    elapsed += dt;
    color = withAlpha(color, fadeAlpha());
}

// With fadeIn 2, an elapsed time of 0.5 gives 63.75 and so 63. Where the fades overlap the fade-in
// wins, and a fade of length 0 skips its branch and with it the division.
uint8_t FadingSprite::fadeAlpha() const {
    if (fadeIn > 0 && elapsed < fadeIn)
        return alphaByte(255.0 * elapsed / fadeIn);
    if (fadeOut > 0 && elapsed > duration - fadeOut)
        return alphaByte(255.0 * (duration - elapsed) / fadeOut);
    return 255;
}

void FadingSprite::render() {
    if (delay > 0)
        return;
    Renderable::render();
}

Logo::Logo(bool showSubtitle) : bShowSubtitle(showSubtitle) {
    backGlow.setSkin(findSkin("logo:0"));
    title.setSkin(findSkin("logo:1"));
    subtitle.setSkin(findSkin("logo:3"));
    subtitleGlow.setSkin(findSkin("logo:2"));
    for (Renderable* layer : {&subtitle, &subtitleGlow}) {
        layer->position = D3DXVECTOR3(0.0f, kSubtitleY, 0.0f);
        layer->scale.y = 0.0f; // unfolds two seconds after the start
    }
    invalidate();
}

Logo::~Logo() = default;

void Logo::invalidate() {
    Renderable::invalidate();
    for (Renderable* layer : {&backGlow, &title, &subtitle, &subtitleGlow})
        layer->setPostXform(xform);
}

void Logo::tick(double time, double dt) {
    FadingSprite::tick(time, dt);
    title.color = color;
    subtitle.color = color;
    // The glow pulses between half and full over pi seconds.
    const uint8_t glow = uint8_t(double(color.alpha()) * (0.75 + 0.25 * std::sin(2.0 * time)));
    backGlow.color = withAlpha(backGlow.color, glow);
    subtitleGlow.color = withAlpha(subtitleGlow.color, glow);

    // c is 0 for the first two seconds and 1 from the third on; at 2.5 s it is 0.5 and the
    // subtitle stands at 0.75 of its height.
    const float c = std::clamp(float(stateBase.timeInState) - 2.0f, 0.0f, 1.0f);
    for (Renderable* layer : {&subtitle, &subtitleGlow})
        layer->setScale(1.0f, 1.0f - (1.0f - c) * (1.0f - c), 1.0f);
}

void Logo::render() {
    if (delay > 0)
        return;
    backGlow.render();
    title.render();
    if (bShowSubtitle) {
        subtitleGlow.render();
        subtitle.render();
    }
}
