// The flight cutscenes, in which the camera travels with the hero: comets overtake
// and spin the hero, and the arrival by the sun and Saturn.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropSpaceship;

class CutsceneComets : public ContextCutscene {
public:
    CutsceneComets();
    void tickContents(double time, double dt) override;
    // Four comets entering from the left of the view.
    void launchComets();

    PropSpaceship* ship = nullptr;
};

class CutsceneArrivingAtSol : public ContextCutscene {
public:
    CutsceneArrivingAtSol();
    void tickContents(double time, double dt) override;

    PropSpaceship* ship = nullptr;
    Renderable* saturn = nullptr; // a direct child, drawn after the narration
};
