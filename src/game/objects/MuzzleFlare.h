// A flickering flash that shrinks to nothing in 1 / rate seconds: muzzles and
// impacts. A local effect, ended by its dead flag.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"

class MuzzleFlare : public Renderable {
public:
    // Sizes up to 2 show frame `frame` of "flareSmall"; larger ones "flareBig:0" at
    // half the size.
    MuzzleFlare(const D3DXVECTOR3& position, UColor colour, float size, double rate, int32_t frame);
    ~MuzzleFlare() override;

    // Neither children nor the state clock: progress alone.
    void tick(double time, double dt) override;

    float progress = 0;
    float size = 1;
    double rate = 1; // progress per second
};
