#include "game/objects/Splat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Sound.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Makes the white pop out to about 1.2 and settle at exactly 1 at the end of the impact.
constexpr float kPopAmplitude = 0.7072135785007072f;
constexpr float kSlideDistance = 150.0f;
constexpr float kFallAcceleration = 150.0f;

} // namespace

Splat::Splat(const D3DXVECTOR3& position, float size) {
    this->position = position;
    scale.x = size;
    scale.y = size;
    white.setSkin(findSkin("splatWhite:0"));
    white.rotation.z = (2.0f * effectRandom() - 1.0f) * kPi / 8.0f;
    yolk.setSkin(findSkin("splatYolk:0"));
    yolk.rotation.z = (2.0f * effectRandom() - 1.0f) * kPi / 4.0f;
    invalidate();
    findSound("eggSplat")->playAt(1.0f + impactPitch(size) + 0.25f * effectRandom());
}

Splat::~Splat() = default;

float Splat::impactPitch(float size) {
    return -0.5f * std::clamp(size - 0.5f, 0.0f, 1.0f);
}

void Splat::invalidate() {
    Renderable::invalidate();
    white.setPostXform(xform);
    yolk.setPostXform(xform);
}

void Splat::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const double age = stateBase.timeInState;
    if (age - dt < kSqueakTime && age >= kSqueakTime)
        findSound("glassSqueak")->playAt(0.75f + 0.25f * effectRandom());

    if (age < kImpactTime) {
        // The white pops out and settles; the yolk squashes and stretches once.
        const float a = std::clamp(float(age / kImpactTime), 0.0f, 1.0f);
        white.setScaleXY(0.5f + kPopAmplitude * std::sin(a * 3.0f * kPi / 4.0f));
        const float w = 0.25f * (1.0f - a) * std::sin(2.0f * kPi * a);
        yolk.setScale(1.0f + w, 1.0f / (1.0f + w), 1.0f);
    } else {
        // The slide: the white runs down into a drip and the splat falls away.
        const float c = float((age - kImpactTime) / kSlideTime);
        const float s = std::sin(c * kPi / 2.0f);
        white.setScale2(1.0f / (1.0f + s / 4.0f), 1.0f + s, 1.0f);
        yolk.setPosition(0.0f, kSlideDistance * s, 0.0f);
        velocity.y -= kFallAcceleration * float(dt);
        position += velocity * float(dt);
        invalidate();
    }

    white.updateVisibility();
    if (!white.bVisible)
        bDead = true; // it has left the view
}

void Splat::render() {
    white.render();
    yolk.render();
}
