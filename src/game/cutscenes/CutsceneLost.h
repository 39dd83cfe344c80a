// The hero wanders a looping path in and out of the view around a sign of confusion,
// insists that he is not lost, and flies off.
#pragma once

#include "engine/media/Interpolated.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/objects/BezierPath.h"

class CutsceneLost : public ContextCutscene {
public:
    CutsceneLost();
    ~CutsceneLost() override;
    void tickContents(double time, double dt) override;

    BezierPath path;
    Renderable* sign = nullptr;
    // The hero's fraction along the path; the script ticks it, not the scene.
    InterpolatedValue pathProgress{5, 1.0f, true, false};
};
