/*
 * The path is computed afresh from the state time on each tick, as an eased throw plus a steady
 * sink and a widening sway, so position errors do not add up. Only the frame phase is carried from
 * tick to tick. The constructor draws the random traits once, and they shape the whole flight.
 */
#include "game/objects/Feather.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/CRandom.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/menus/NumericHelpers.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kSwayWidth = 16.0f;
constexpr float kSinkSpeed = 64.0f;
constexpr double kShrinkFrom = 0.85; // of the life

} // namespace

Feather::Feather(const D3DXVECTOR3& position, float angle, float distance)
    : start(position), target(position + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0) * distance) {
    bSkipVisibility = true;
    life = 1.5 + 1.5 * effectRandom();
    swayFrequency = 2.0 + 2.0 * effectRandom();
    swayPhase = kTwoPi * effectRandom();
    featherScale = 1.0f + 0.4f * effectRandom();
    flutterSpeed = 0.5f + 2.5f * effectRandom();
    if (qelRand() % 2 == 0)
        flutterSpeed = -flutterSpeed;
    framePhase = effectRandom();
    frames = findTexture("feather");
    this->position = position;
    scale = D3DXVECTOR3(featherScale, featherScale, 1.0f);
    // Scaling by the last index keeps the cast inside the list: with 8 frames a phase of 0.99
    // gives 6.93 and so frame 6.
    setSkin(textureFrame(frames, int32_t(float(frames->skins.size() - 1) * framePhase)));
    invalidate();
}

Feather::~Feather() = default;

void Feather::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const double t = stateBase.timeInState;
    if (t > life) {
        bDead = true;
        return;
    }
    // Thrown out to the target in the first second, then sinking and swinging wider.
    const D3DXVECTOR3 p = start + (target - start) * easeOut(float(std::min(t, 1.0)));
    const double sway = kSwayWidth * std::cos(t * swayFrequency + swayPhase);
    // Makes the sway grow from nothing; at half its life a feather swings at most 8 units to
    // either side.
    const double k = std::clamp(t / life, 0.0, 1.0);
    // The sink runs from the start, alongside the throw: after 2 s the feather is 128 units below
    // its target.
    position = D3DXVECTOR3(p.x + float(sway * k), p.y - kSinkSpeed * float(t), p.z);

    // Shrinks away in the last 15 % of its life.
    scale.x = featherScale * remapClamped(1.0f, 0.0f, float(kShrinkFrom * life), float(life), float(t));
    scale.y = scale.x;

    // The flutter calms down with age: a speed of 2 has dropped to 1 at half the life.
    framePhase += flutterSpeed * float(1.0 - t / life) * float(dt);
    // Taking off the floor wraps in both directions, so a phase of -0.25 becomes 0.75 when the
    // frames run backwards.
    framePhase -= std::floor(framePhase);
    if (framePhase >= 1.0f)
        framePhase = 0.0f; // a tiny negative phase rounds up to 1
    setSkin(textureFrame(frames, int32_t(float(frames->skins.size() - 1) * framePhase)));
    invalidate();
}
