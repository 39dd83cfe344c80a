/*
 * Streaks fall into a centre, and a flare keeps producing them. A streak is placed from its age
 * alone: head and tail ease inwards a quarter second apart, and the quad is stretched to the gap
 * between them. The flare owns its streaks as children and runs them through the base tick,
 * whereas its inner layer is a plain member that has to be turned, scaled, invalidated and drawn
 * by hand.
 */
#include "game/objects/FlareBig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Skin.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

// --- EnergyPull

EnergyPull::EnergyPull(const D3DXVECTOR3& centre, float distance, float angle)
    : centre(centre), angle(angle), distance(distance) {
    pSkin = findSkin("energyPull:0");
    rotation = D3DXVECTOR3(0.0f, 0.0f, angle + kPi);
    bSkipVisibility = true;
    position = centre + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0.0f) * distance;
    invalidate();
}

EnergyPull::~EnergyPull() = default;

void EnergyPull::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const float age = float(stateBase.timeInState);
    const float a = std::clamp(4.0f * age, 0.0f, 1.0f);
    const float b = std::clamp(4.0f * age - 1.0f, 0.0f, 1.0f);
    // The head falls in during the first quarter second, the tail in the second.
    const float head = distance * (1.0f - a * a);
    // With distance 200 and an age of 0.125 s, a is 0.5 and b is 0, so the head is at 150 and the
    // tail still at 200.
    const float tail = distance * (1.0f - b * b);
    position = centre + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0.0f) * head;
    // Turns the gap in world units into an x scale: 50 units on a skin 100 wide give 0.5. The
    // streak is thus invisible at birth and again when the tail catches up.
    const float length = (tail - head) / pSkin->width;
    scale = D3DXVECTOR3(length, 0.5f * length, 1.0f);
    invalidate();
    // b is exactly 1 from half a second on, which makes the tail exactly 0 and ends the streak.
    if (tail <= 0.0f)
        bDead = true;
}

// --- FlareBig

FlareBig::FlareBig(const D3DXVECTOR3& position, double emissionRate)
    : centre(position), emissionRate(emissionRate) {
    Skin* flare = findSkin("flareBig:0");
    pSkin = flare;
    color = kFlareColour;
    this->position = position;
    inner.pSkin = flare;
    inner.color = kInnerColour;
    inner.position = position;
    // Both layers grow out of nothing.
    scale = inner.scale = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    invalidate();
    inner.invalidate();
}

FlareBig::~FlareBig() = default;

void FlareBig::tick(double time, double dt) {
    // With emissionRate 1 the limit is 1 at age 0, 4 at 1 s and 50 from about 6.1 s on. However
    // far the count lags behind, one tick adds at most one pull.
    const double wanted = emissionRate * stateBase.timeInState + 1.0;
    // The cap is applied before the cast, as the square keeps growing with the flare's age and
    // would in the end not fit the integer.
    const uint32_t pulls = uint32_t(std::min(wanted * wanted, double(kMaxPulls)));
    if (count() < pulls) {
        const float distance = 50.0f + 250.0f * effectRandom();
        const float pullAngle = 2.0f * kPi * effectRandom();
        append(new EnergyPull(centre, distance, pullAngle));
    }
    QelBase::tick(time, dt);
    // The layers turn against each other at a radian per second and reach twice their
    // size in two seconds.
    const float s = std::min(float(stateBase.timeInState), 2.0f);
    // The roll follows the tick's absolute time and the size the state time, so flares of
    // different ages turn in step.
    rotation.z = float(time);
    inner.rotation.z = -float(time);
    scale = inner.scale = D3DXVECTOR3(s, s, scale.z);
    invalidate();
    inner.invalidate();
}

void FlareBig::render() {
    inner.render();
    QelBase::render();
    Renderable::render();
}
