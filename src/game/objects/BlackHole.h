// A growing, turning black hole that keeps drawing dark streaks into itself
// (cutscenes); a local scenery renderable that never ends by itself.
#pragma once

#include "engine/media/Renderable.h"
#include "game/objects/FlareBig.h"

// A dark streak falling into a black hole: an energy pull in half-transparent black.
class BlackHoleSwirl : public EnergyPull {
public:
    BlackHoleSwirl(const D3DXVECTOR3& centre, float distance, float angle);
    ~BlackHoleSwirl() override;
};

class BlackHole : public Renderable {
public:
    // "blackHole:0" at the position.
    explicit BlackHole(const D3DXVECTOR3& position);
    ~BlackHole() override;

    // Adds at most one swirl per tick while fewer are alive than the age allows
    // (1, 4, 9 … 25), then grows for two seconds and turns at one radian a second.
    void tick(double time, double dt) override;
    // The swirls, then the hole over them.
    void render() override;

    // How many swirls may be alive at an age in seconds.
    static int32_t swirlLimit(double age);

    static constexpr int32_t kMaxSwirls = 25;
    static constexpr uint32_t kSwirlColour = 0x80000000; // black at half opacity

    D3DXVECTOR3 centre{0, 0, 0};
};
