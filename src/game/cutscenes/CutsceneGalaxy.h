// The galaxy picture with its twinkling glints, the base of the cutscenes over it
// (the route through the thirteen star systems), and the galaxy map that flies the
// hero's ship from one system to the next while a ladder track is laid behind it.
#pragma once

#include "engine/media/Interpolated.h"
#include "engine/media/Renderable.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/objects/BezierPath.h"

class PropSpaceship;
class Quad;

// A short-lived star sparkle, growing and shrinking while it turns.
class GalaxyGlint : public Renderable {
public:
    explicit GalaxyGlint(const D3DXVECTOR3& position);
    ~GalaxyGlint() override;
    void tick(double time, double dt) override;

    // The eight colours a glint may take.
    static const UColor kColours[8];

    float phase = 0;
    float rate = 0;
};

// The galaxy picture, adding a glint every 0.1 to 1.0 s from its second tick on.
class Galaxy : public QelBase {
public:
    Galaxy();
    ~Galaxy() override;
    void tick(double time, double dt) override;

    double nextGlintTime = 0;
};

class CutsceneGalaxy : public ContextCutscene {
public:
    static constexpr int kSystems = 13;

    // A Galaxy in the scene, the route and each system's distance along it.
    CutsceneGalaxy();
    ~CutsceneGalaxy() override;
    void renderContents() override;

    BezierPath route;
    float systemDistances[kSystems] = {};
};

// The track behind the map's ship: a strip of rungs every 12 units along a path.
class CutsceneLadder : public Renderable {
public:
    CutsceneLadder();
    ~CutsceneLadder() override;

    // The strip from the path's start up to `length` (below 0 counts as 0).
    void build(const BezierPath& path, float length);

    Quad* quad = nullptr; // the owned skin
    float halfWidth = 0;
};

class CutsceneGalaxyMap : public CutsceneGalaxy {
public:
    // The leg from system `routeNumber` (1 ... 10) to the next, with that music.
    CutsceneGalaxyMap(int routeNumber, SoundStream* stream);
    ~CutsceneGalaxyMap() override;

    void tickContents(double time, double dt) override;
    // 1 after 4 s: the flight; 2 after 14 s: the fade; 3 after 16 s: done.
    void onStateChange() override;

    int routeNumber;
    CutsceneLadder* ladder = nullptr;
    PropSpaceship* ship = nullptr;
    InterpolatedValue legProgress{5, 0.125f, true, false};
};
