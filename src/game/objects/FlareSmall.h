// A one-second twinkle of "flareSmall:2": it grows out of nothing and shrinks back
// while it turns, then ends itself.
#pragma once

#include "engine/media/Renderable.h"

class FlareSmall : public Renderable {
public:
    explicit FlareSmall(const D3DXVECTOR3& position);
    ~FlareSmall() override;

    // Neither children nor the state clock: progress alone.
    void tick(double time, double dt) override;

    float progress = 0;
    float rate = 1.0f; // progress per second
};
