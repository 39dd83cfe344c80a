/*
 * Runs two travel scripts in which ship and camera get separate moves, measured in half widths so
 * that they fit the size of the view. The ship is placed afresh from the clock on each frame of a
 * span, while the camera glides by moves handed to it once. Between spans the ship stays where its
 * last frame left it. Speech comes from the two tables, and both scripts end two seconds after
 * their fade begins.
 */
#include "game/cutscenes/CutsceneFlight.h"

#include <cmath>
#include <numbers>

#include "engine/core/Camera.h"
#include "engine/core/Qel.h"
#include "engine/media/Vector.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Starfield.h"
#include "game/objects/Sun.h"
#include "language/Language.h"

namespace {

using L = CutsceneLine;

constexpr float kPi = std::numbers::pi_v<float>;

float ease(int curve, double t) { return InterpolatedValue::interpolateClamped(curve, 0.0f, 1.0f, float(t)); }

// The hero along the x axis from a to b (in half widths) by the fraction u.
void flyHero(PropSpaceship* ship, float a, float b, double u, int curve) {
    const float w = ContextCutscene::halfWidth();
    ship->position = interpolateVector(D3DXVECTOR3(a * w, 0, 0), D3DXVECTOR3(b * w, 0, 0), float(u), curve);
    ship->invalidate();
}

// The times sit 0.001 above whole seconds, like the rest of this script: at() needs the previous
// clock to be below the event, which an event at 0 could not meet with a clock starting from 0.
constexpr CutsceneLine kCometsLines[] = {
    {13.001, TEXT_CUTSCENECOMETS1, 3.0, L::HERO},      {17.001, TEXT_CUTSCENECOMETS2, 3.0, L::NARRATOR},
    {21.001, TEXT_CUTSCENECOMETS3, 3.0, L::NARRATOR},  {25.001, TEXT_CUTSCENECOMETS4, 2.0, L::HERO},
    {28.001, TEXT_CUTSCENECOMETS5, 1.0, L::NARRATOR},  {30.001, TEXT_CUTSCENECOMETS6, 3.0, L::NARRATOR},
    {34.001, TEXT_CUTSCENECOMETS7, 2.0, L::HERO},      {37.001, TEXT_CUTSCENECOMETS8, 4.0, L::NARRATOR},
    {41.001, TEXT_CUTSCENECOMETS9, 4.0, L::NARRATOR},  {46.001, TEXT_CUTSCENECOMETS10, 4.0, L::NARRATOR},
    {51.001, TEXT_CUTSCENECOMETS11, 3.0, L::HERO},     {55.001, TEXT_CUTSCENECOMETS12, 3.0, L::NARRATOR},
    {61.001, TEXT_CUTSCENECOMETS13, 4.0, L::NARRATOR}, {66.001, TEXT_CUTSCENECOMETS14, 2.0, L::HERO},
    {69.001, TEXT_CUTSCENECOMETS15, 4.0, L::NARRATOR}, {74.001, TEXT_CUTSCENECOMETS16, 3.0, L::NARRATOR},
    {78.001, TEXT_CUTSCENECOMETS17, 3.0, L::HERO},
};

constexpr CutsceneLine kArrivalLines[] = {
    {13.0, TEXT_CUTSCENEARRIVINGATSOL1, 3.0, L::NARRATOR},
    {17.0, TEXT_CUTSCENEARRIVINGATSOL2, 4.0, L::NARRATOR},
    {22.0, TEXT_CUTSCENEARRIVINGATSOL3, 3.0, L::NARRATOR},
};

} // namespace

// --- the comets ------------------------------------------------------------------

CutsceneComets::CutsceneComets() {
    sceneNode->append(new Starfield(false));
    ship = new PropSpaceship;
    sceneNode->append(ship);
    hero = ship;
}

void CutsceneComets::launchComets() {
    const Rect view = camera->visibleRect(0.0f);
    for (int i = 0; i < 4; ++i) {
        // Spread 100 to 400 units beyond the left edge as it is at the call, so they come in one
        // after another, each smaller: scales 0.5, 0.417, 0.333 and 0.25.
        const float k = 100.0f * float(i + 1);
        const D3DXVECTOR3 start(view.x0 - k, 100.0f * effectRandom() - 50.0f, 0.0f);
        auto* comet = new PropComet(start, 0.0f, 1.5f * halfWidth());
        comet->setScaleXY(0.5f - 0.25f * float(i) / 3.0f);
        sceneNode->append(comet);
    }
}

void CutsceneComets::tickContents(double time, double dt) {
    const float w = halfWidth();
    if (at(0.001))
        addCameraMove(4.0f * w, 0.0f, 0.0f, 4.0, 0);
    // The ship starts 2 half widths left of the origin but ends this span together with the camera
    // at 4, so it is centred for the next leg.
    if (during(0.001, 4.001))
        flyHero(ship, -2.0f, 4.0f, (clock - 0.001) / 4.0, 5);
    if (at(4.001))
        addCameraMove(8.0f * w, 0.0f, 0.0f, 4.0, 0);
    if (during(4.001, 8.001))
        flyHero(ship, 4.0f, 8.0f, (clock - 4.001) / 4.0, 0);
    if (at(6.001)) {
        launchComets();
        playSound("cometWhoosh");
    }
    if (at(8.001)) {
        addCameraMove(10.0f * w, 0.0f, 0.0f, 4.0, 2);
        ship->enginePower.setTarget(0.25f, 0.0f);
    }
    if (during(8.001, 12.001)) {
        const double u = (clock - 8.001) / 4.0;
        flyHero(ship, 8.0f, 10.0f, u, 2);
        const float e = ease(5, u);
        // Runs from 0 to -6 pi, three full turns, fastest early on: at e = 0.5 it is already at
        // -4.5 pi.
        ship->heading = -6.0f * kPi * (1.0f - (1.0f - e) * (1.0f - e));
    }
    speakLines(kCometsLines);
    if (at(82.001)) {
        ship->enginePower.setTarget(1.0f, 0.0f);
        // Three full turns face the same way as 0, so the reset does not show.
        ship->heading = 0.0f;
    }
    if (during(82.001, 84.001))
        flyHero(ship, 10.0f, 12.0f, (clock - 82.001) / 2.0, 1);
    fadeOutAndEnd(85.001, 87.001);
    ContextCutscene::tickContents(time, dt);
}

// --- the arrival at Sol ----------------------------------------------------------

CutsceneArrivingAtSol::CutsceneArrivingAtSol() {
    const float w = halfWidth(), h = halfHeight();
    music = findMusic("musicTheme");
    sceneNode->append(new Starfield(false));
    auto* sun = new Sun;
    sun->position = D3DXVECTOR3(-2.0f * w, 0.0f, 0.0f);
    sun->setScaleXY(0.25f);
    sceneNode->append(sun);
    saturn = new Renderable;
    saturn->setSkin(findSkin("saturn:0"));
    saturn->position = D3DXVECTOR3(-1.5f * w, -0.15f * h, 0.0f);
    saturn->invalidate();
    append(saturn);
    ship = new PropSpaceship;
    ship->heading = kPi;
    // Waits out of view on the right, facing left, until the first span puts it at 1.2 half
    // widths.
    ship->position = D3DXVECTOR3(3.0f * w, 0.0f, 0.0f);
    ship->invalidate();
    sceneNode->append(ship);
    hero = ship;
}

void CutsceneArrivingAtSol::tickContents(double time, double dt) {
    if (during(1.0, 5.0))
        flyHero(ship, 1.2f, 0.5f, (clock - 1.0) * 0.25, 5);
    if (at(5.0)) {
        ship->enginePower.setTarget(0.25f, 0.0f);
        // Ends at 13.0, when the first line is spoken, centred on Saturn's x with the sun half a
        // half width to its left. The ship stays near 0.5 half widths and drops out of view.
        addCameraMove(-1.5f * halfWidth(), 0.0f, 0.0f, 8.0, 5);
    }
    speakLines(kArrivalLines);
    fadeOutAndEnd(27.0, 29.0);
    ContextCutscene::tickContents(time, dt);
}
