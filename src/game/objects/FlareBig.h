// The mine's glow: a flare of two counter-rotating layers that grows to twice its size
// and keeps drawing streaks of energy into its centre, and those streaks. The flare
// never ends by itself; its owner keeps it as a child.
#pragma once

#include "engine/media/Renderable.h"

// A streak that falls from `distance` into the centre in a quarter of a second, its
// tail following in the next quarter; then it ends itself.
class EnergyPull : public Renderable {
public:
    // "energyPull:0", rolled to point at the centre, never culled.
    EnergyPull(const D3DXVECTOR3& centre, float distance, float angle);
    ~EnergyPull() override;

    void tick(double time, double dt) override;

    D3DXVECTOR3 centre{0, 0, 0};
    float angle = 0;
    float distance = 0;
};

class FlareBig : public Renderable {
public:
    FlareBig(const D3DXVECTOR3& position, double emissionRate);
    ~FlareBig() override;

    // Adds a pull while fewer are alive than (emissionRate x age + 1)² (at most 50),
    // then the pulls, then turns and grows the two layers.
    void tick(double time, double dt) override;
    // The inner layer, then the pulls, then the flare over them.
    void render() override;

    D3DXVECTOR3 centre{0, 0, 0};
    double emissionRate = 1;
    Renderable inner; // drawn first; not a child

    static constexpr int kMaxPulls = 50;
    static constexpr UColor kFlareColour = 0xFF00C0FF;
    static constexpr UColor kInnerColour = 0xFF0080FF;
};
