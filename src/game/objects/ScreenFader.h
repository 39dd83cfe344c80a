// The full-screen wipe of the screen stack: two black spiral arms that wind in from
// the corners and close the screen as the level goes from 0 to 1, and open it again
// as it falls. The level follows its target at one unit per second.
#pragma once

#include "engine/media/Renderable.h"

class ScreenFader : public Renderable {
public:
    // Open (level and target 0) and never culled.
    ScreenFader();
    ~ScreenFader() override;

    // The level moves toward the target by dt and stops on it; no children, no
    // state clock.
    void tick(double time, double dt) override;
    // Nothing while the level is 0.
    void render() override;

    float level = 0;  // 0 open ... 1 closed
    float target = 0; // set by the screens: 1 closes, 0 opens

    // Pairs of vertices along each spiral arm.
    static constexpr int kPairs = 128;
};
