// A big flare that shrinks away in a quarter of a second while streaks of sparks fly
// out of it: where shots strike and things explode. A local effect, ended by its
// dead flag once the flare and every spark are done.
#pragma once

#include "engine/media/Renderable.h"

// One streak: its head eases out to `distance` while its tail starts a quarter of the
// life late and aims 25 % further, so the two meet at 0.75 of the life.
class SparkParticle : public Renderable {
public:
    // "spark:1" in white when the colour is 0 (the sprite carries its own colour),
    // else "spark:0" tinted; rolled along its direction, never culled.
    SparkParticle(const D3DXVECTOR3& position, float distance, float angle, UColor colour, double rate);
    ~SparkParticle() override;

    void tick(double time, double dt) override;

    D3DXVECTOR3 start{0, 0, 0};
    D3DXVECTOR3 direction{1, 0, 0};
    float angle = 0;
    float distance = 0; // how far the head travels
    double rate = 1;    // progress per second: a spark lives 0.75 / rate seconds
};

class SparkFlare : public Renderable {
public:
    // "flareBig:0" with `count` sparks thrown by the burst fan; colour 0 is the default
    // look, an orange flare with pre-coloured sparks.
    SparkFlare(int count, const D3DXVECTOR3& position, float minDistance, float maxDistance, float angle,
               float spread, UColor colour, double rate, float size);
    ~SparkFlare() override;

    void tick(double time, double dt) override;
    // The sparks first: the flare covers them.
    void render() override;

    float size = 1; // the flare's starting scale

    static constexpr UColor kDefaultFlareColour = 0xFFFF4000;
};
