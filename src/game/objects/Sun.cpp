/*
 * Draws a sun over a separate corona layer. tick copies the sun's position and scale.x into the
 * corona, so changes by the owner reach it only at the next tick.
 */
#include "game/objects/Sun.h"

#include <cmath>
#include <numbers>

#include "game/objects/EffectSupport.h"

Sun::Sun() {
    setSkin(findSkin("sun:0"));
    corona.setSkin(findSkin("sunCorona:0"));
}

Sun::~Sun() = default;

void Sun::tick(double time, double dt) {
    // One radian takes 32 seconds, a full turn about 201.
    coronaAngle += float(dt / 32.0);
    // Half again the sun's size, breathing by 5 % over 2 pi seconds.
    const float k = 1.5f + 0.05f * float(std::cos(time));
    corona.position = position;
    corona.rotation = D3DXVECTOR3(0.0f, 0.0f, coronaAngle + std::numbers::pi_v<float> / 4.0f);
    corona.scale = D3DXVECTOR3(scale.x * k, scale.x * k, 1.0f);
    corona.invalidate();
}

void Sun::render() {
    if (effectDetail() >= 1)
        corona.render();
    Renderable::render();
}
