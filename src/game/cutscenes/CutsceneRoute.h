// The route cutscenes: the hero's ship flies a fixed Bezier route past a gently
// bobbing piece of scenery while the hero and the narrator talk.
#pragma once

#include <vector>

#include "engine/media/Interpolated.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/objects/BezierPath.h"

class PropSpaceship;

// One point of a route with its tangent.
struct RoutePoint {
    D3DXVECTOR3 point;
    D3DXVECTOR3 tangent;
};

// The shared part: the route, the starfield, the hero and the sign over it.
class CutsceneRoute : public ContextCutscene {
public:
    ~CutsceneRoute() override;

protected:
    // The route from (point, tangent) pairs, a starfield, the hero, the sign.
    CutsceneRoute(const std::vector<RoutePoint>& points, const char* signSkin, float signX);
    // The sign's bob; with the progress holder, the hero along the route by it.
    void bobSign();
    void placeHeroAt(float fraction);

public:
    BezierPath route;
    Renderable* sign = nullptr;
    PropSpaceship* ship = nullptr;
    float signX = 0;
};

// The route cutscenes that move the hero by an eased fraction of the route.
class CutsceneRouteProgress : public CutsceneRoute {
public:
    ~CutsceneRouteProgress() override;

protected:
    CutsceneRouteProgress(const std::vector<RoutePoint>& points, const char* signSkin);
    // Ticks the progress and puts the hero where it says.
    void followRoute(double time, double dt);
    // The last leg: to the end of the route (speed kept) at full power.
    void flyOn();

public:
    InterpolatedValue routeProgress{5, 1.0f, true, false};
};

class CutsceneBillboard : public CutsceneRouteProgress {
public:
    CutsceneBillboard();
    void tickContents(double time, double dt) override;
};

class CutsceneFoodDetour : public CutsceneRouteProgress {
public:
    CutsceneFoodDetour();
    void tickContents(double time, double dt) override;
};

// The hero overtakes a big ship whose crew talks.
class CutsceneEnterprise : public CutsceneRoute {
public:
    CutsceneEnterprise();
    void tickContents(double time, double dt) override;
    // A bubble at the offset from the big ship, mirrored when the offset's x < 0.
    void crewSay(const std::string& text, double seconds, const D3DXVECTOR3& offset);
};
