// Two comic interludes on the way home: a meteor cracks the windshield and a shower
// follows (Meteors); the ship parks beside an asteroid, the hero dozes and speeds
// away (Nap).
#pragma once

#include "engine/media/Interpolated.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/objects/BezierPath.h"

class PropAsteroidLava;

class CutsceneMeteors : public ContextCutscene {
public:
    CutsceneMeteors();
    ~CutsceneMeteors() override;
    void tickContents(double time, double dt) override;

    // The meteor's three fragments, an explosion at the hero; the meteor goes.
    void breakMeteor();
    // The 75 meteors of the shower, small and slow first.
    void launchShower();

    static constexpr int kShowerSize = 75;

    PropAsteroidLava* meteor = nullptr; // from 6.001 s to 8.001 s
};

class CutsceneNap : public ContextCutscene {
public:
    CutsceneNap();
    ~CutsceneNap() override;
    void tickContents(double time, double dt) override;

    BezierPath path;
    Renderable* asteroid = nullptr;
    // The hero's fraction along the path and the turn added to its direction.
    InterpolatedValue pathProgress{5, 1.0f, true, false};
    InterpolatedValue headingOffset{5, 1.0f, true, false};
};
