// An expanding shock ring (mine and missile explosions, the yolk enemy's death):
// a textured band whose outer edge grows to the radius while its inner edge follows
// after a delay and catches up, fading out; a local effect that ends itself.
#pragma once

#include "engine/media/Renderable.h"

class RingQuad;

class RingEffect : public Renderable {
public:
    // Owns a ring of 64 segments (32 at detail 0) on "ring2:0", repeated 6 times
    // around. innerDelay is the fraction of the life before the inner edge moves;
    // rate is progress per second.
    RingEffect(const D3DXVECTOR3& position, UColor colour, float radius, double innerDelay, double rate);
    ~RingEffect() override;

    void tick(double time, double dt) override;

    static constexpr int32_t kSegments = 64;
    static constexpr int32_t kSegmentsLowDetail = 32;
    static constexpr float kTextureRepeats = 6.0f;

    float radius = 0;
    double innerDelay = 0;
    double rate = 1;
    RingQuad* ring = nullptr; // the skin, owned through bOwnsSkin
};
