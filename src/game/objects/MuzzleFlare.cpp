/*
 * Picks a skin and a base size once, then each tick adds rate x dt to progress and rescales the
 * flash from what is left, raising the dead flag when progress passes 1.
 */
#include "game/objects/MuzzleFlare.h"

#include <algorithm>

#include "game/objects/EffectSupport.h"

MuzzleFlare::MuzzleFlare(const D3DXVECTOR3& position, UColor colour, float size, double rate, int32_t frame)
    : size(size), rate(rate) {
    if (size > 2.0f) {
        pSkin = findSkin("flareBig:0");
        // Set through this->, as the parameter hides the field; a size of 3 is kept as 1.5.
        this->size = size / 2.0f;
    } else {
        pSkin = textureFrame(findTexture("flareSmall"), frame);
    }
    this->position = position;
    color = colour;
    scale = D3DXVECTOR3(this->size, this->size, 1.0f);
    invalidate();
}

MuzzleFlare::~MuzzleFlare() = default;

void MuzzleFlare::tick(double /*time*/, double dt) {
    progress += float(rate * dt);
    const float c = std::clamp(progress, 0.0f, 1.0f);
    // A fresh flicker between 75 % and 125 % every tick.
    setScaleXY(size * (1.0f - c) * (0.75f + 0.5f * effectRandom()));
    if (progress > 1.0f)
        bDead = true;
}
