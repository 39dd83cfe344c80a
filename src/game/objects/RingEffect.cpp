#include "game/objects/RingEffect.h"

#include <algorithm>

#include "engine/media/Quad.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/RingQuad.h"

RingEffect::RingEffect(const D3DXVECTOR3& position, UColor colour, float radius, double innerDelay, double rate)
    : radius(radius), innerDelay(innerDelay), rate(rate) {
    ring = new RingQuad(effectDetail() != 0 ? kSegments : kSegmentsLowDetail);
    ring->setTextureFrom(findFrame("ring2:0"), kTextureRepeats);
    pSkin = ring;
    bOwnsSkin = true;
    this->position = position;
    color = colour;
    invalidate();
}

RingEffect::~RingEffect() = default;

void RingEffect::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const float t = float(rate * stateBase.timeInState);
    const float c = std::clamp(t, 0.0f, 1.0f);
    // The outer edge grows to the radius; the inner one starts at the delay and
    // catches up at the end, so the band is widest early and thins to nothing.
    const float d = float(innerDelay);
    const float inner = d < 1.0f ? std::clamp((t - d) / (1.0f - d), 0.0f, 1.0f) : (t >= 1.0f ? 1.0f : 0.0f);
    ring->build(radius * c, radius * inner);
    invalidate(); // the bounds follow the ring's new size
    color = withAlpha(color, uint8_t(255.0f * (1.0f - c * c)));
    if (t >= 1.0f)
        bDead = true;
}
