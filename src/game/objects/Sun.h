// A sun with a slowly turning, breathing corona (cutscenes); the owner places and
// scales it. The corona is drawn only at detail 1 or more.
#pragma once

#include "engine/media/Renderable.h"

class Sun : public Renderable {
public:
    // "sun:0" with a "sunCorona:0" layer.
    Sun();
    ~Sun() override;

    // Turns the corona and sizes it to 1.5 times the sun, give or take 5 %; no
    // children, no state clock.
    void tick(double time, double dt) override;
    // The corona (detail 1 or more), then the sun over it.
    void render() override;

    float coronaAngle = 0;
    Renderable corona;
};
