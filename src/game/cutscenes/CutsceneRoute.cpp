/*
 * Runs three scripted flights in which a ship follows a Bezier route past a bobbing sign while
 * lines are spoken. A constructor lays the route and fills the scene node; after that tickContents
 * moves the ship each frame and starts the script steps that the cutscene's clock has reached. The
 * billboard and food detour scenes steer an interpolated fraction of the route, so their scripts
 * only change its target and speed. The big ship's scene has no such value and maps the clock
 * straight onto the route.
 */
#include "game/cutscenes/CutsceneRoute.h"

#include <cmath>

#include "game/cutscenes/CutsceneProps.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/Starfield.h"
#include "language/Language.h"

namespace {

using L = CutsceneLine;

D3DXVECTOR3 xy(float x, float y) { return D3DXVECTOR3(x, y, 0.0f); }

} // namespace

// --- the shared part -------------------------------------------------------------

CutsceneRoute::CutsceneRoute(const std::vector<RoutePoint>& points, const char* signSkin, float signX)
    : signX(signX) {
    // The order of the points is the order of flight, and each tangent sets the direction in which
    // the curve passes its point.
    for (const RoutePoint& p : points)
        route.addPoint(p.point, p.tangent);
    sceneNode->append(new Starfield(false));
    ship = new PropSpaceship;
    sceneNode->append(ship);
    // The base class's hero and `ship` are one object, so whatever is done to the hero through the
    // base happens to this ship.
    hero = ship;
    sign = new Renderable;
    sign->setSkin(findSkin(signSkin));
    sceneNode->append(sign);
}

CutsceneRoute::~CutsceneRoute() = default;

// The position is computed afresh from the clock, so the bob cannot drift with the frame rate: y
// swings between 4 and -4 once in about 6.28 seconds, starting at 4. Writing position directly
// needs the invalidate() after it.
void CutsceneRoute::bobSign() {
    sign->position = D3DXVECTOR3(signX, 4.0f * std::cos(float(clock)), 0.0f);
    sign->invalidate();
}

// The route writes the point straight into the ship's position and returns the heading apart,
// because the ship shows its heading by choosing a frame and not by rotating.
void CutsceneRoute::placeHeroAt(float fraction) {
    float heading = 0.0f;
    route.evaluateAtFraction(ship->position, fraction, &heading);
    ship->heading = heading;
    ship->invalidate();
}

CutsceneRouteProgress::CutsceneRouteProgress(const std::vector<RoutePoint>& points, const char* signSkin)
    : CutsceneRoute(points, signSkin, 0.0f) {}

CutsceneRouteProgress::~CutsceneRouteProgress() = default;

// A second argument of 0 keeps the speed that the script set last, so the final leg flies at the
// pace of the one before it.
void CutsceneRouteProgress::flyOn() {
    routeProgress.setTarget(1.0f, 0.0f);
    ship->enginePower.setTarget(1.0f, 0.0f);
}

// The progress ticks before the ship is placed, so the ship shows this frame's value. The scripts
// call this before their own steps, so a target they set moves the ship from the next frame on.
void CutsceneRouteProgress::followRoute(double time, double dt) {
    routeProgress.tick(time, dt);
    placeHeroAt(routeProgress.value);
}

// --- the billboard ---------------------------------------------------------------

namespace {

// Points are given in half views and tangents in plain units. With a half width of 400 the first
// point lies at x = -520, beyond the left edge, and the last is two half heights out, so the ship
// enters and leaves out of sight.
std::vector<RoutePoint> billboardRoute() {
    const float w = ContextCutscene::halfWidth(), h = ContextCutscene::halfHeight();
    return {{xy(-1.3f * w, -0.5f * h), xy(100, 100)}, {xy(0, 0.25f * h), xy(200, 0)},
            {xy(0.85f * w, 0), xy(0, -100)},          {xy(0, -0.6f * h), xy(-200, 0)},
            {xy(-0.5f * w, 0.5f * h), xy(0, 200)},    {xy(-0.5f * w, 2.0f * h), xy(0, 200)}};
}

// Columns are start time, text, seconds shown and speaker. A line starts no earlier than the one
// before it ends, as with 12 + 3 = 15; keep that when changing times. The last ends at 33, when
// the ship flies on.
constexpr CutsceneLine kBillboardLines[] = {
    {8.0, TEXT_CUTSCENEBILLBOARD1, 3.0, L::HERO_MIRRORED},  {12.0, TEXT_CUTSCENEBILLBOARD2, 3.0, L::HERO_MIRRORED},
    {15.0, TEXT_CUTSCENEBILLBOARD3, 3.0, L::NARRATOR},      {19.0, TEXT_CUTSCENEBILLBOARD4, 3.0, L::NARRATOR},
    {22.0, TEXT_CUTSCENEBILLBOARD5, 2.0, L::HERO_MIRRORED}, {24.0, TEXT_CUTSCENEBILLBOARD6, 4.0, L::HERO_MIRRORED},
    {28.0, TEXT_CUTSCENEBILLBOARD7, 3.0, L::HERO_MIRRORED}, {31.0, TEXT_CUTSCENEBILLBOARD8, 2.0, L::HERO_MIRRORED},
};

} // namespace

CutsceneBillboard::CutsceneBillboard() : CutsceneRouteProgress(billboardRoute(), "billboard:0") {}

void CutsceneBillboard::tickContents(double time, double dt) {
    bobSign();
    followRoute(time, dt);
    // The ship heads for just over half of the route at speed 0.2 and waits there through the
    // dialogue, until flyOn() gives it a new target.
    if (at(2.0))
        routeProgress.setTarget(0.55f, 0.2f);
    if (at(6.0))
        ship->enginePower.setTarget(0.25f, 0.0f);
    speakLines(kBillboardLines);
    if (at(33.0))
        flyOn();
    fadeOutAndEnd(38.0, 40.0);
    ContextCutscene::tickContents(time, dt);
}

// --- the food detour -------------------------------------------------------------

namespace {

// The third and fourth points coincide beyond the right edge with opposite tangents, so the ship
// leaves the view, turns round unseen and comes back facing the other way.
std::vector<RoutePoint> foodDetourRoute() {
    const float w = ContextCutscene::halfWidth(), h = ContextCutscene::halfHeight();
    return {{xy(-0.3f * w, -1.3f * h), xy(0, 200)},     {xy(-0.1f * w, 0.1f * h), xy(100, 100)},
            {xy(1.3f * w, 0.5f * h), xy(200, 0)},       {xy(1.3f * w, 0.5f * h), xy(-200, 0)},
            {xy(0.25f * w, 0.5f * h), xy(-100, 100)},   {xy(0, 1.5f * h), xy(0, 50)}};
}

// The last line ends at 50 + 3 = 53, the moment the script calls flyOn(); a longer text there
// needs the later times moved too.
constexpr CutsceneLine kFoodDetourLines[] = {
    {11.0, TEXT_CUTSCENEFOODDETOUR1, 3.0, L::NARRATOR},       {15.0, TEXT_CUTSCENEFOODDETOUR2, 3.0, L::NARRATOR},
    {20.0, TEXT_CUTSCENEFOODDETOUR3, 3.0, L::HERO_MIRRORED},  {24.0, TEXT_CUTSCENEFOODDETOUR4, 3.0, L::NARRATOR},
    {28.0, TEXT_CUTSCENEFOODDETOUR5, 3.0, L::HERO_MIRRORED},  {31.0, TEXT_CUTSCENEFOODDETOUR6, 3.0, L::NARRATOR},
    {35.0, TEXT_CUTSCENEFOODDETOUR7, 3.0, L::NARRATOR},       {39.0, TEXT_CUTSCENEFOODDETOUR8, 4.0, L::NARRATOR},
    {44.0, TEXT_CUTSCENEFOODDETOUR9, 3.0, L::NARRATOR},       {48.0, TEXT_CUTSCENEFOODDETOUR10, 2.0, L::HERO_MIRRORED},
    {50.0, TEXT_CUTSCENEFOODDETOUR11, 3.0, L::HERO_MIRRORED},
};

} // namespace

CutsceneFoodDetour::CutsceneFoodDetour() : CutsceneRouteProgress(foodDetourRoute(), "roadSignFood:0") {}

void CutsceneFoodDetour::tickContents(double time, double dt) {
    bobSign();
    followRoute(time, dt);
    if (at(2.0))
        routeProgress.setTarget(0.2f, 1.0f / 3.0f);
    if (at(4.0))
        ship->enginePower.setTarget(0.25f, 0.0f);
    if (at(8.0)) {
        routeProgress.setTarget(0.5f, 0.2f);
        ship->enginePower.setTarget(1.0f, 0.0f);
    }
    // The skid sounds from the right edge of the view, the side beyond which the route turns
    // round.
    if (at(12.0))
        playSoundAt(findSound("skid"), D3DXVECTOR3(halfWidth(), 0.0f, 0.0f), 0.0f, 0.0f);
    // The 0 keeps the speed of 0.2 set at 8 seconds.
    if (at(15.0))
        routeProgress.setTarget(0.75f, 0.0f);
    if (at(19.0))
        ship->enginePower.setTarget(0.25f, 0.0f);
    speakLines(kFoodDetourLines);
    if (at(53.0))
        flyOn();
    fadeOutAndEnd(58.0, 60.0);
    ContextCutscene::tickContents(time, dt);
}

// --- the big ship ----------------------------------------------------------------

namespace {

// A single curve, much longer than the view because the camera travels as well: the ship starts
// 8.25 half heights ahead of the camera's start at -24 and ends two ahead of the origin.
std::vector<RoutePoint> enterpriseRoute() {
    const float w = ContextCutscene::halfWidth(), h = ContextCutscene::halfHeight();
    return {{xy(-0.9f * w, -15.75f * h), xy(200, 200)}, {xy(0, 2.0f * h), xy(200, 200)}};
}

struct CrewLine {
    double time;
    int32_t key;
    float x, y;
};

// Each line is shown for 3 seconds in a bubble of its own, so starts closer together than that
// would put two bubbles up at once.
constexpr CrewLine kCrewLines[] = {
    {10.001, TEXT_CUTSCENEENTERPRISE1, -50, 45}, {14.001, TEXT_CUTSCENEENTERPRISE2, -50, 45},
    {17.001, TEXT_CUTSCENEENTERPRISE3, 10, 40},  {20.001, TEXT_CUTSCENEENTERPRISE4, -50, 45},
    {23.001, TEXT_CUTSCENEENTERPRISE5, 80, -10}, {26.001, TEXT_CUTSCENEENTERPRISE6, -50, 45},
    {29.001, TEXT_CUTSCENEENTERPRISE7, 10, 40},  {32.001, TEXT_CUTSCENEENTERPRISE8, -50, 45},
};

} // namespace

CutsceneEnterprise::CutsceneEnterprise()
    : CutsceneRoute(enterpriseRoute(), "enterprise:0", 0.3f * ContextCutscene::halfWidth()) {
    ship->enginePower.setTarget(2.0f, 0.0f);
    setCameraPosition(0.0f, -24.0f * halfHeight());
    addCameraMove(0.0f, 0.0f, 0.0f, 10.0, 2);
}

// The 0.3 half widths repeat the sign's x from the constructor and must change with it. The bubble
// hangs in the scene node and not on the sign, so it does not bob. With a half width of 400, the
// offset (-50, 45) puts it at (70, 45), mirrored.
void CutsceneEnterprise::crewSay(const std::string& line, double seconds, const D3DXVECTOR3& offset) {
    auto* bubble = new SpeechBubble(0);
    bubble->position = offset + D3DXVECTOR3(0.3f * halfWidth(), 0.0f, 0.0f);
    if (offset.x < 0.0f)
        bubble->scale = D3DXVECTOR3(-1.0f, 1.0f, 1.0f);
    bubble->invalidate();
    bubble->setText(line, seconds);
    sceneNode->append(bubble);
    playSound("speechBeep");
}

void CutsceneEnterprise::tickContents(double time, double dt) {
    bobSign();
    // The ten seconds map evenly onto the route, so clock 5.001 gives fraction 0.5. Once the
    // window has passed, the ship stays where the last frame in it put it.
    if (during(0.001, 10.001))
        placeHeroAt(float((clock - 0.001) / 10.0));
    if (at(1.001))
        playSoundClientSide(findSound("hyperspaceEngine"));
    for (const CrewLine& line : kCrewLines)
        if (at(line.time))
            crewSay(text(line.key), 3.0, D3DXVECTOR3(line.x, line.y, 0.0f));
    fadeOutAndEnd(37.001, 39.001);
    ContextCutscene::tickContents(time, dt);
}
