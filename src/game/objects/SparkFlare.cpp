/*
 * Builds a strike effect from one shrinking flare and a fan of spark streaks appended to it as
 * children. Both kinds derive their look from the time in state, which QelBase::tick has to
 * advance before it is read. Each marks itself dead when finished, the flare only after its last
 * spark has gone.
 */
#include "game/objects/SparkFlare.h"

#include <algorithm>
#include <cmath>

#include "engine/media/Interpolated.h"
#include "engine/media/Skin.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/ParticleBurst.h"

// --- SparkParticle

SparkParticle::SparkParticle(const D3DXVECTOR3& position, float distance, float angle, UColor colour,
                             double rate)
    : start(position), direction(std::cos(angle), std::sin(angle), 0.0f), angle(angle), distance(distance),
      rate(rate) {
    // Colour 0: the pre-coloured sprite in white vertex colour.
    pSkin = findSkin(colour == 0 ? "spark:1" : "spark:0");
    color = colour == 0 ? UColor(0xFFFFFFFF) : colour;
    rotation = D3DXVECTOR3(0.0f, 0.0f, angle);
    bSkipVisibility = true;
    this->position = position;
    invalidate();
}

SparkParticle::~SparkParticle() = default;

void SparkParticle::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const float t = float(rate * stateBase.timeInState);
    // The tail starts a quarter of the life late but aims 25 % further: it catches the
    // head at t = 0.75.
    const float head = InterpolatedValue::interpolateClamped(kEaseOut, 0.0f, distance, t);
    const float tail = InterpolatedValue::interpolateClamped(kEaseOut, 0.0f, 1.25f * distance, t - 0.25f);
    position = start + direction * head;
    // Scale is a factor of the sprite's width: a gap of 64 between head and tail on a sprite 32
    // wide gives 2, and a thickness of 1. The floor of 0.25 keeps short streaks from thinning to
    // nothing.
    const float length = (head - tail) / pSkin->width;
    scale = D3DXVECTOR3(length, std::max(0.5f * length, 0.25f), 1.0f);
    invalidate();
    if (head <= tail)
        bDead = true;
}

// --- SparkFlare

SparkFlare::SparkFlare(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance,
                       float angle, float spread, UColor colour, double rate, float size)
    : size(size) {
    pSkin = findSkin("flareBig:0");
    this->position = position;
    scale = D3DXVECTOR3(size, size, 1.0f);
    // The sparks receive the colour as passed, so a 0 still reaches them and picks the
    // pre-coloured sprite; the default below replaces it for the flare alone.
    throwFan(count, angle, spread, minDistance, maxDistance, [&](float sparkAngle, float distance) {
        append(new SparkParticle(position, distance, sparkAngle, colour, rate));
    });
    color = colour == 0 ? kDefaultFlareColour : colour;
    invalidate();
}

SparkFlare::~SparkFlare() = default;

void SparkFlare::tick(double time, double dt) {
    QelBase::tick(time, dt);
    // Gone in a quarter of a second; the sparks may fly on.
    const float u = std::min(4.0f * float(stateBase.timeInState), 1.0f);
    // Computed from the stored starting size, since scale itself is overwritten each tick. After
    // 0.1 s u is 0.4 and the flare has 60 % of its size.
    setScaleXY(size * (1.0f - u));
    if (u >= 1.0f && !firstChild)
        bDead = true;
}

void SparkFlare::render() {
    QelBase::render();
    Renderable::render();
}
