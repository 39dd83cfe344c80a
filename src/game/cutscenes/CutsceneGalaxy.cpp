/*
 * Draws a journey across a galaxy picture: a Bezier route is built from a table of points, each
 * system is a distance along it, and legProgress moves from one system's distance to the next. On
 * every frame that distance sets the end of the ladder and the place and heading of the ship, so
 * the two stay together. The picture sparkles by itself with short-lived glints. Timing goes
 * through timed states instead of at(), and the last of them sets bDone.
 */
#include "game/cutscenes/CutsceneGalaxy.h"

#include <cmath>
#include <numbers>

#include "engine/core/CRandom.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/app/Global.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/menus/TextLabel.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/QuadFrame.h"
#include "language/Language.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The route through the galaxy picture: points and the ends of their tangent
// handles, in the picture's own units.
struct GalaxyRoutePoint {
    // q is the handle's end as a point, not an offset. The first entry, 100, 75 with 79, 91,
    // becomes the position 312.5, 234.375 and the tangent -65.625, 50.
    float px, py, qx, qy;
};
constexpr GalaxyRoutePoint kRoute[] = {
    {100, 75, 79, 91},   {37, 60, 48, 33},       {106, 56, 58, 86},    {15, -17, -29, -23},  {7, 50, 65, 58},
    {47, -21, 17, -32},  {-10, -43, -33, -12},   {-100, 10, -114, 70}, {-54, 32, -93, -3},   {-11, 63, 38, 31},
    {-62, -8, -72, 26},  {11, 13, 52, 2},        {71, 18, 100, -3},    {82, -57, 54, -24},   {-4, -68, -23, -25},
    {-50, -83, -11, -85}, {-96.8f, -62.72f, -133, -133},
};
constexpr float kPictureScale = 3.125f;
// Distances of systems 0 to 11 along the route; system 12 lies at its end.
constexpr float kSystemDistances[] = {0, 0, 734, 1095, 1775, 2120, 2400, 3000, 3500, 3940, 4420, 4720};

} // namespace

// --- Galaxy ----------------------------------------------------------------------

const UColor GalaxyGlint::kColours[8] = {0xFFFF00FF, 0xFF8000FF, 0xFF00FFFF, 0xFF0080FF,
                                         0xFFFF80FF, 0xFFC080FF, 0xFF80FFFF, 0xFF80C0FF};

GalaxyGlint::GalaxyGlint(const D3DXVECTOR3& at) {
    setSkin(findSkin("glint:0"));
    bSkipVisibility = true;
    color = kColours[qelRand() % 8];
    rate = 0.5f + 0.5f * effectRandom();
    position = at;
    // Starts at nothing, as the sine does at phase 0, so it cannot flash at full size before its
    // first tick.
    setScaleXY(0.0f);
}

GalaxyGlint::~GalaxyGlint() = default;

void GalaxyGlint::tick(double /*time*/, double dt) {
    phase += rate * float(dt);
    // Grows from 0 to full size at phase 0.5 and shrinks back to 0 at phase 1, so its removal does
    // not show. A rate of 0.5 makes that last 2 s.
    const float s = std::sin(kPi * phase);
    scale = D3DXVECTOR3(s, s, scale.z);
    rotation.z = 5.0f * phase;
    invalidate();
    if (phase >= 1.0f)
        bDead = true;
}

Galaxy::Galaxy() {
    auto* picture = new Renderable;
    picture->setSkin(findSkin("galaxy:0"));
    append(picture);
}

Galaxy::~Galaxy() = default;

void Galaxy::tick(double time, double dt) {
    QelBase::tick(time, dt);
    if (nextGlintTime < time) {
        // 0 stands for no time drawn yet: that pass just sets one, so no glint appears right at
        // the start.
        if (nextGlintTime != 0) {
            const float w = float(theQel->graphics->fovWidth) * 0.5f;
            const float h = float(theQel->graphics->fovHeight) * 0.5f;
            const float x = (1.8f * effectRandom() - 0.9f) * w;
            const float y = (1.8f * effectRandom() - 0.9f) * h;
            append(new GalaxyGlint(D3DXVECTOR3(x, y, 0.0f)));
        }
        nextGlintTime = time + 0.1 + 0.9 * double(effectRandom());
    }
}

// --- CutsceneGalaxy --------------------------------------------------------------

CutsceneGalaxy::CutsceneGalaxy() {
    sceneNode->append(new Galaxy);
    for (const GalaxyRoutePoint& p : kRoute)
        route.addPoint(D3DXVECTOR3(kPictureScale * p.px, kPictureScale * p.py, 0.0f),
                       D3DXVECTOR3(kPictureScale * (p.qx - p.px), kPictureScale * (p.qy - p.py), 0.0f));
    for (int i = 0; i < kSystems - 1; ++i)
        systemDistances[i] = kSystemDistances[i];
    // Needs the finished route, so it follows the points. The first two distances are both 0,
    // which makes route 0 a stay at the start.
    systemDistances[kSystems - 1] = route.totalLength;
}

CutsceneGalaxy::~CutsceneGalaxy() = default;

void CutsceneGalaxy::renderContents() { ContextCutscene::renderContents(); }

// --- CutsceneLadder --------------------------------------------------------------

CutsceneLadder::CutsceneLadder() {
    Texture* texture = findTexture("ladder");
    quad = new Quad;
    quad->pTexture = texture;
    setSkin(quad);
    bOwnsSkin = true;
    bSkipVisibility = true;
    halfWidth = texture->skins[0]->width / 2.0f;
}

CutsceneLadder::~CutsceneLadder() = default;

void CutsceneLadder::build(const BezierPath& path, float length) {
    const float l = std::max(length, 0.0f);
    // A rung every 12 units plus one at the very end: length 30 gives int(4.5) = 4 rungs, at 0,
    // 12, 24 and 30. Length 0 still gives 2, both at 0.
    const int rungs = int(l / 12.0f + 2.0f);
    VertexBuffer& buffer = quad->vbuffer;
    if (buffer.vertices != 2 * rungs)
        resetVertices(buffer, 2 * rungs);
    const Texture* texture = quad->pTexture;
    const float vFar = texture->skins[0]->width / float(texture->coordHeight);
    for (int v = 0; v < 2 * rungs; ++v) {
        // v / 2 is a whole-number division, so the two vertices of a rung share a distance; the
        // even one lies to the left of the heading, the odd one to the right.
        const float d = std::min(12.0f * float(v / 2), l);
        float heading = 0.0f;
        D3DXVECTOR3 p;
        path.evaluate(p, d, &heading);
        const bool bEven = v % 2 == 0;
        const float a = heading + (bEven ? kPi / 2.0f : -kPi / 2.0f);
        Vertex& vertex = buffer.pVertices[v];
        vertex.x = p.x + halfWidth * std::cos(a);
        vertex.y = p.y + halfWidth * std::sin(a);
        vertex.z = p.z;
        vertex.u = d / float(texture->coordWidth);
        vertex.v = bEven ? 0.0f : vFar;
    }
    buffer.upload();
}

// --- CutsceneGalaxyMap -----------------------------------------------------------

CutsceneGalaxyMap::CutsceneGalaxyMap(int routeNumber, SoundStream* stream) : routeNumber(routeNumber) {
    music = stream;
    // routeNumber must be 0 to 11, since the distance of the system after it is read too.
    legProgress.setValue(systemDistances[routeNumber]);
    legProgress.setTarget(systemDistances[routeNumber + 1], 0.0f);

    ladder = new CutsceneLadder;
    sceneNode->append(ladder);
    for (int j = 1; j < kSystems; ++j) {
        auto* marker = new Renderable;
        marker->setSkin(findSkin("mapMarker:0"));
        marker->color = 0xFFFFFF00;
        route.evaluate(marker->position, systemDistances[j]);
        marker->invalidate();
        sceneNode->append(marker);
    }
    ship = new PropSpaceship;
    ship->setScaleXY(0.75f);
    sceneNode->append(ship);
    hero = ship;

    for (int j = 1; j < kSystems; ++j) {
        // Names the systems up to the start of this leg, and the last one: on route 3 those are 1,
        // 2, 3 and 12, so the destination, 4, stays unnamed.
        if (j > routeNumber && j != kSystems - 1)
            continue;
        D3DXVECTOR3 p;
        route.evaluate(p, systemDistances[j]);
        auto* label = new TextLabel(float(int(p.x)), float(int(p.y + 10.0f)), 0.0f, text(TEXT_PLANETNAME0 + j),
                                    theGlobal ? theGlobal->fontSmallOutline : nullptr, 0xFF00FFFF);
        label->bDropShadow = false;
        label->alignFlags = 0x24;
        append(label);
    }
    stateBase.setState(1, 4.0);
}

CutsceneGalaxyMap::~CutsceneGalaxyMap() = default;

void CutsceneGalaxyMap::tickContents(double time, double dt) {
    // The value moves on in state 1 alone, so the ship rests through the later states.
    if (stateBase.state == 1)
        legProgress.tick(time, dt);
    const float distance = legProgress.value;
    ladder->build(route, distance);
    float heading = 0.0f;
    route.evaluate(ship->position, distance, &heading);
    ship->heading = heading;
    ship->invalidate();
    ship->enginePower.setValue(InterpolatedValue::interpolateClamped(8, 0.25f, 1.0f, legProgress.t));
    ContextCutscene::tickContents(time, dt);
}

// Each state, once its time is up, starts the next from here: 4 s of travel, 10 s of rest and 2 s
// for the fade, 16 s in all.
void CutsceneGalaxyMap::onStateChange() {
    switch (stateBase.state) {
    case 1: stateBase.setState(2, 10.0); break;
    case 2:
        fadeOut();
        stateBase.setState(3, 2.0);
        break;
    case 3: bDone = true; break;
    default: break;
    }
}
