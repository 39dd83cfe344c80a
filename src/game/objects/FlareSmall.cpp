/*
 * A single progress value drives the twinkle: each tick advances it, and size, roll and death
 * follow from it.
 */
#include "game/objects/FlareSmall.h"

#include <cmath>
#include <numbers>

#include "game/objects/EffectSupport.h"

FlareSmall::FlareSmall(const D3DXVECTOR3& position) {
    pSkin = findSkin("flareSmall:2");
    this->position = position;
    scale = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    invalidate();
}

FlareSmall::~FlareSmall() = default;

void FlareSmall::tick(double /*time*/, double dt) {
    progress += rate * float(dt);
    // Half a sine wave: 0 at the start, 1 at progress 0.5 and about 0 again at 1, so the flare
    // vanishes without a jump.
    const float s = std::sin(std::numbers::pi_v<float> * progress);
    scale = D3DXVECTOR3(s, s, scale.z);
    rotation.z = 5.0f * progress;
    invalidate();
    if (progress >= 1.0f)
        bDead = true;
}
