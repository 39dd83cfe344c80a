/*
 * Plays two timed scenes: a meteor hits the hero's ship and a shower follows, and then a nap
 * beside an asteroid. The constructors put in what is there from the start, and tickContents
 * starts one-off events with at. The meteor scene recomputes positions from the time inside during
 * windows, while the nap eases two values that steer the ship along a path. Flights, camera moves
 * and spoken lines share coordinates and times, so a change to one usually has to be carried over
 * to the others. New objects go to sceneNode, and a pointer is kept where a later step needs one.
 */
#include "game/cutscenes/CutsceneInterludes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Vector.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneStory.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/Starfield.h"
#include "language/LanguageKeys.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

// --- The meteor and the shower

CutsceneMeteors::CutsceneMeteors() {
    sceneNode->append(new Starfield(false));
    auto* ship = new PropSpaceship;
    ship->heading = 0;
    hero = ship;
    sceneNode->append(ship);
}

CutsceneMeteors::~CutsceneMeteors() = default;

void CutsceneMeteors::breakMeteor() {
    // The pointer is null before the meteor appears and after it breaks, so a call at either time
    // adds nothing.
    if (!meteor)
        return;
    struct Fragment {
        float angle;
        float scale;
    };
    // Down-left, down, down-right.
    for (const Fragment& f :
         {Fragment{9 * kPi / 8, 0.35f}, Fragment{11 * kPi / 8, 0.55f}, Fragment{13 * kPi / 8, 0.30f}}) {
        // The fragments take over the meteor's last position, so they have to be made before the
        // pointer is cleared. The middle angle, 11 * kPi / 8, is 247.5 degrees, and 100 units that
        // way are about (-38, -92), steeply down.
        auto* fragment = new PropAsteroidLava(
            meteor->position, D3DXVECTOR3(100 * std::cos(f.angle), 100 * std::sin(f.angle), 0));
        fragment->rotation.z = f.angle;
        fragment->setScaleXY(f.scale);
        sceneNode->append(fragment);
    }
    // Marked dead, not deleted here. With the pointer null, the placement step in tickContents no
    // longer touches it.
    meteor->bDead = true;
    meteor = nullptr;
    sceneNode->append(
        new ExplosionBurst(5, hero->position, 10, 50, 0, 2 * kPi, 1.0, 2.0, 1.5f, 3.0f, 0xFFFFFFFF));
}

void CutsceneMeteors::launchShower() {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    for (int i = 0; i < kShowerSize; ++i) {
        // Rises from 0 to 1 over the first 51 rocks and stays at 1 for the last 24. At i = 25 it
        // is 0.5, which gives speed 200, scale 0.875 and, for r2 between 0 and 1, an x between
        // 12.35 * w2 and 14.35 * w2.
        const float f = std::min(float(i) / 50, 1.0f);
        const float r1 = effectRandom();
        const float r2 = effectRandom();
        const float lo = 2.5f * w2 * f;
        const float hi = 0.5f * w2 + 5.5f * w2 * f;
        // The camera ends at 10 * w2, so 11.1 * w2 is just past the right edge of its view and the
        // rocks come in from outside.
        const D3DXVECTOR3 position(11.1f * w2 + lo + (hi - lo) * r2, -h2 + 2 * h2 * r1, 0);
        auto* rock = new PropAsteroidLava(position, D3DXVECTOR3(-100 - 200 * f, 0, 0));
        const float r3 = effectRandom();
        rock->rotation.z = kPi + (r3 - 0.5f) * kPi / 2;
        rock->setScaleXY(0.25f + 1.25f * f);
        sceneNode->append(rock);
    }
}

namespace {
constexpr StoryLine kMeteorsLines[] = {
    {10.001, kHero, TEXT_CUTSCENEMETEORS1, 2.0},     {12.001, kHero, TEXT_CUTSCENEMETEORS2, 5.0},
    {17.001, kHero, TEXT_CUTSCENEMETEORS3, 3.0},     {20.001, kNarrator, TEXT_CUTSCENEMETEORS4, 3.0},
    {23.001, kHero, TEXT_CUTSCENEMETEORS5, 2.0},     {25.001, kNarrator, TEXT_CUTSCENEMETEORS6, 3.0},
    {29.001, kNarrator, TEXT_CUTSCENEMETEORS7, 3.0}, {35.001, kNarrator, TEXT_CUTSCENEMETEORS8, 3.0},
};
} // namespace

void CutsceneMeteors::tickContents(double time, double dt) {
    const float t = float(time);
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    PropSpaceship* ship = storyShip(hero);

    if (at(0.001))
        addCameraMove(4 * w2, 0, 0, 4.0, 0);
    if (during(0.001, 4.001))
        storyPlace(ship, interpolateVector(D3DXVECTOR3(-2 * w2, 0, 0), D3DXVECTOR3(4 * w2, 0, 0),
                                           (t - 0.001f) / 4, 5));
    if (at(4.001))
        addCameraMove(8 * w2, 0, 0, 4.0, 0);
    // Has the same goal, duration and last argument as the camera move begun at 4.001 s, so the
    // hero keeps his place in the view on this leg.
    if (during(4.001, 8.001))
        storyPlace(ship, interpolateVector(D3DXVECTOR3(4 * w2, 0, 0), D3DXVECTOR3(8 * w2, 0, 0),
                                           (t - 4.001f) / 4, 0));
    // Made ahead of the placement step below, which takes it from the origin to its real start.
    if (at(6.001)) {
        meteor = new PropAsteroidLava(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
        meteor->rotation.z = kPi;
        meteor->invalidate();
        sceneNode->append(meteor);
    }
    // Ends at (8 * w2, 0), the point the hero reaches at the same moment; that meeting is the hit.
    if (during(6.001, 8.001) && meteor)
        storyPlace(meteor, interpolateVector(D3DXVECTOR3(9 * w2, 2 * h2, 0), D3DXVECTOR3(8 * w2, 0, 0),
                                             (t - 6.001f) / 2, 0));
    // Comes after the meteor's placement, so the fragments start from where it was last put.
    if (at(8.001)) {
        breakMeteor();
        playSound("bonk");
        playSound("rock1");
        addCameraMove(9 * w2, 0, 0, 2.0, 2);
        ship->enginePower.setTarget(0.25f, 0);
    }
    if (during(8.001, 10.001))
        storyPlace(ship, interpolateVector(D3DXVECTOR3(8 * w2, 0, 0), D3DXVECTOR3(9 * w2, 0, 0),
                                           (t - 8.001f) / 2, 2));
    if (at(19.001))
        blenderCamera()->shake(0.05, 1.0);
    if (at(30.001))
        addCameraMove(10 * w2, 0, 0, 4.0, 5);
    if (at(32.001)) {
        launchShower();
        addCameraMove(10 * w2, 0, 0, 4.0, 5);
    }
    if (at(35.001))
        blenderCamera()->shake(0.05, 1.0);
    playStoryLines(*this, kMeteorsLines);
    if (at(37.001))
        storyFadeOut();
    if (at(39.001))
        bDone = true;
    // The base class ticks last, when this tick's new objects and positions are in place.
    ContextCutscene::tickContents(time, dt);
}

// --- The nap beside the asteroid

CutsceneNap::CutsceneNap() {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    // From below the view to above it.
    path.addPoint(D3DXVECTOR3(-0.75f * w2, -1.3f * h2, 0), D3DXVECTOR3(0, 200, 0));
    path.addPoint(D3DXVECTOR3(0.25f * w2, 0, 0), D3DXVECTOR3(300, 300, 0));
    path.addPoint(D3DXVECTOR3(-0.1f * w2, 0, 0), D3DXVECTOR3(400, 0, 0));
    path.addPoint(D3DXVECTOR3(w2, 1.3f * h2, 0), D3DXVECTOR3(200, 200, 0));
    sceneNode->append(new Starfield(false));
    hero = new PropSpaceship;
    sceneNode->append(hero);
    // Centred on the path's third point, so the two have to be moved together. Being added after
    // the hero, it is drawn over him where they overlap.
    asteroid = storySprite("asteroid:40", D3DXVECTOR3(-0.1f * w2, 0, 0));
    asteroid->setScaleXY(1.5f);
    sceneNode->append(asteroid);
}

CutsceneNap::~CutsceneNap() = default;

namespace {
constexpr StoryLine kNapLines[] = {
    {10.5, kHero, TEXT_CUTSCENENAP1, 3.0},
    {13.5, kNarrator, TEXT_CUTSCENENAP2, 1.0},
    {15.5, kNarrator, TEXT_CUTSCENENAP3, 1.0},
    {19.5, kNarrator, TEXT_CUTSCENENAP4, 2.0},
};
} // namespace

void CutsceneNap::tickContents(double time, double dt) {
    const float w2 = halfWidth();
    PropSpaceship* ship = storyShip(hero);

    asteroid->rotation.z += 0.25f * float(dt);
    asteroid->invalidate();
    // Both values advance before the ship is placed from them, so a target set further down has
    // its effect from the next tick.
    headingOffset.tick(time, dt);
    pathProgress.tick(time, dt);
    storyFollowPath(ship, path, pathProgress.value, headingOffset.value);
    if (at(2.0))
        pathProgress.setTarget(0.3f, 0.5f);
    if (at(3.5)) {
        playSoundAt(findSound("skid"), D3DXVECTOR3(w2, 0, 0), 0, 0);
        ship->enginePower.setTarget(0.25f, 0);
    }
    // Turns the ship 45 degrees to one side of the path's direction, then to the other, then back.
    if (at(5.0))
        headingOffset.setTarget(kPi / 4, 4);
    if (at(5.5))
        headingOffset.setTarget(-kPi / 4, 2);
    if (at(6.5))
        headingOffset.setTarget(0, 4);
    // A short burst: full power for half a second while the ship sets off for 0.65 of the path.
    if (at(7.5)) {
        playSound("loseClothing");
        ship->enginePower.setTarget(1.0f, 0);
        pathProgress.setTarget(0.65f, 1);
    }
    if (at(8.0))
        ship->enginePower.setTarget(0.25f, 0);
    // A progress of 1.0 is the path's last point, at 1.3 * h2 and so above the view.
    if (at(17.5)) {
        playSoundAt(findSound("skid"), D3DXVECTOR3(w2, 0, 0), -0.5f, -0.5f);
        ship->enginePower.setTarget(1.0f, 0);
        pathProgress.setTarget(1.0f, 0.75f);
    }
    playStoryLines(*this, kNapLines);
    if (at(23.5))
        storyFadeOut();
    if (at(25.5))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}
