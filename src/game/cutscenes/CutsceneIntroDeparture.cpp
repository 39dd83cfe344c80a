/*
 * Runs the first three scenes of the opening: the galaxy picture with a label on the Solar System,
 * the long cruise past the Sun and the Earth, and the find behind the Sun. The constructors set
 * the stage and the camera's start. On each tick the story lines are played from a table, one-off
 * events fire at their marks, and moving things are placed by their fraction of a time window.
 * Where two steps place the same object in one tick, the later one wins, so the order inside
 * tickContents matters. In all three scenes the fade starts two seconds before bDone is set.
 */
#include <cmath>
#include <numbers>

#include "engine/core/Qel.h"
#include "engine/media/Interpolated.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Vector.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneStory.h"
#include "game/menus/NumericHelpers.h"
#include "game/objects/FlareSmall.h"
#include "game/objects/Splat.h"
#include "game/objects/Starfield.h"
#include "game/objects/Sun.h"
#include "language/LanguageKeys.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

constexpr StoryLine kIntro1Lines[] = {
    {5.5, kNarrator, TEXT_CUTSCENEINTRO1X1, 3.0},
    {10.5, kNarrator, TEXT_CUTSCENEINTRO1X2, 3.0},
};

// Nothing is said between 14.1 s and 44.0 s; the eggs fly by in that gap. The lines from 84.0 s on
// follow each other without a pause, up to the hero's flight at 92 s.
constexpr StoryLine kIntro2Lines[] = {
    {1.1, kNarrator, TEXT_CUTSCENEINTRO2X1, 3.0},       {5.1, kNarrator, TEXT_CUTSCENEINTRO2X2, 4.0},
    {10.1, kNarrator, TEXT_CUTSCENEINTRO2X3, 4.0},      {44.0, kNarrator, TEXT_CUTSCENEINTRO2X4, 3.0},
    {52.0, kNarrator, TEXT_CUTSCENEINTRO2X5, 5.0},      {60.0, kHeroMirrored, TEXT_CUTSCENEINTRO2X6, 5.0},
    {65.0, kNarrator, TEXT_CUTSCENEINTRO2X7, 3.0},      {73.0, kNarrator, TEXT_CUTSCENEINTRO2X8, 3.0},
    {77.0, kNarrator, TEXT_CUTSCENEINTRO2X9, 3.0},      {81.0, kNarrator, TEXT_CUTSCENEINTRO2X10, 3.0},
    {84.0, kHeroMirrored, TEXT_CUTSCENEINTRO2X11, 3.0}, {87.0, kNarrator, TEXT_CUTSCENEINTRO2X12, 3.0},
    {90.0, kHeroMirrored, TEXT_CUTSCENEINTRO2X13, 3.0},
};

constexpr StoryLine kIntro3Lines[] = {
    {10.0, kHero, TEXT_CUTSCENEINTRO3X1, 3.0},      {17.75, kNarrator, TEXT_CUTSCENEINTRO3X2, 2.5},
    {20.25, kNarrator, TEXT_CUTSCENEINTRO3X3, 5.0}, {25.25, kNarrator, TEXT_CUTSCENEINTRO3X4, 4.0},
    {30.25, kNarrator, TEXT_CUTSCENEINTRO3X5, 3.0}, {38.25, kNarrator, TEXT_CUTSCENEINTRO3X6, 3.0},
};

} // namespace

// --- The galaxy and the Solar System

CutsceneIntro1::CutsceneIntro1() {
    music = storyMusic("musicTheme");
}

CutsceneIntro1::~CutsceneIntro1() = default;

void CutsceneIntro1::tickContents(double time, double dt) {
    playStoryLines(*this, kIntro1Lines);
    if (at(11.5)) {
        D3DXVECTOR3 solarSystem;
        // The route's far end, fraction 1, is the Solar System. CutsceneIntro5 relies on the same
        // direction when it throws the hero back to fraction 0.
        route.evaluateAtFraction(solarSystem, 1.0f);
        // Shown for 6 s from 11.5 s, so it is still there when the fade starts at 16.5 s.
        storyLabel(sceneNode, solarSystem + D3DXVECTOR3(-15, 0, 0), TEXT_CUTSCENEINTRO1X3, 6.0);
        playSound("pop");
    }
    if (at(16.5))
        fadeOut();
    if (at(18.5))
        bDone = true;
    CutsceneGalaxy::tickContents(time, dt);
}

// --- The victory lap

CutsceneIntro2::CutsceneIntro2() {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    sceneNode->append(new Starfield(false));
    auto* ship = new PropSpaceship;
    ship->enginePower.speed = 0.5f;
    hero = ship;
    sceneNode->append(ship);
    sceneNode->append(new Sun);
    // Nearer than the play plane, its centre projected onto the bottom edge.
    const float camZ = camera->position.z;
    // A thing nearer to the camera looks further from the centre, so y is scaled by the ratio of
    // the distances. With camZ = -500 the factor is -400 / -500 = 0.8, and a centre at -0.8 * h2
    // appears at -h2.
    sceneNode->append(storySprite("earth:0", D3DXVECTOR3(0, -h2 * (camZ + 100) / camZ, -100)));
    auto* burger = new PropSpaceBurger;
    burger->setPosition(2.25f * w2, 0, 0);
    sceneNode->append(burger);
    // The view starts two half-widths left of the hero, who is therefore out of sight at first.
    setCameraPosition(-2 * w2, 0);
}

CutsceneIntro2::~CutsceneIntro2() = default;

void CutsceneIntro2::tickContents(double time, double dt) {
    const float t = float(time);
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    // Halved as whole numbers, so a w2 of 683 gives 341 and not 341.5.
    const float w4 = float(int(w2) / 2);
    const float h4 = float(int(h2) / 2);
    PropSpaceship* ship = storyShip(hero);
    const D3DXVECTOR3 cruiseEnd(2 * w2 - 75, -50, 0);

    // Not bound to a window, so it places the ship on every tick. The flight at 92 s overrides it
    // only because that step comes later in the method.
    storyPlace(ship, interpolateVector(D3DXVECTOR3(0, -50, 0), cruiseEnd, (t - 0.1f) / (60.1f - 0.1f), 3));
    if (at(55.0))
        ship->enginePower.setTarget(0.25f, 0);
    // The camera arrives together with the ship at 60.1 s, leaving the hero 75 units left of the
    // centre and the burger to the right of it.
    if (at(0.1))
        addCameraMove(2 * w2, 0, 0, 60.0, 0);
    playStoryLines(*this, kIntro2Lines);
    if (at(15.1)) {
        egg1 = storySprite("introEgg:0");
        egg2 = storySprite("introEgg:0");
        sceneNode->append(egg1);
        sceneNode->append(egg2);
    }
    // Squaring u makes the eggs swell slowly at first: halfway, egg2 has scale 0.25 and egg1 half
    // of that. The angle of egg1 follows from the time alone, while that of egg2 adds up tick by
    // tick, its speed rising from 3 to 8 radians per second.
    if (during(15.1, 20.1) && egg1 && egg2) {
        const float u = (t - 15.1f) / 5;
        egg1->position = interpolateVector(D3DXVECTOR3(0, h2, 0), D3DXVECTOR3(-2 * w2, h4, 0), u, 0);
        egg1->scale.x = egg1->scale.y = 0.5f * u * u;
        egg1->rotation.z = 2 * t;
        egg1->invalidate();
        egg2->position = interpolateVector(D3DXVECTOR3(0, h2, 0), D3DXVECTOR3(-w2, 0, 0), u, 0);
        egg2->scale.x = egg2->scale.y = u * u;
        egg2->rotation.z -= (3 + 5 * u * u) * float(dt);
        egg2->invalidate();
    }
    // The splat takes egg2's last position, so it is made first. Clearing both pointers keeps the
    // step above from moving eggs that are marked dead.
    if (at(20.1) && egg1 && egg2) {
        sceneNode->append(new Splat(egg2->position, 1.25f));
        egg1->bDead = true;
        egg2->bDead = true;
        egg1 = egg2 = nullptr;
    }
    if (at(66.0))
        addCameraMove(w4, 0, 0, 3.0, 5);
    // Falls in the one-second rest between the camera's arrival near the Sun at 69 s and its
    // return at 70 s.
    if (at(69.0))
        sceneNode->append(new FlareSmall(D3DXVECTOR3(-100, 100, 0)));
    if (at(70.0))
        addCameraMove(2 * w2, 0, 0, 3.0, 5);
    // Half a turn in one second, finished when the flight back to the left begins at 92 s.
    if (during(91.0, 92.0))
        ship->heading = kPi * InterpolatedValue::interpolate(5, 0, 1, t - 91);
    if (at(92.0))
        ship->enginePower.setTarget(1.0f, 0);
    if (during(92.0, 97.0))
        storyPlace(ship, interpolateVector(cruiseEnd, D3DXVECTOR3(0, -50, 0), (t - 92) / 5, 4));
    if (at(96.0))
        fadeOut();
    if (at(98.0))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}

// --- The Yolk-Star behind the Sun

CutsceneIntro3::CutsceneIntro3() {
    const float w2 = halfWidth();
    sceneNode->append(new Starfield(false));
    yolkStar = new PropIntroYolkStar(0);
    yolkStar->position = D3DXVECTOR3(-4.5f * w2, 0, 0);
    yolkStar->scale = D3DXVECTOR3(-1, 1, 1);
    yolkStar->invalidate();
    sceneNode->append(yolkStar);
    sign = storySprite("underConstruction:0");
    sceneNode->append(sign);
    auto* ship = new PropSpaceship;
    ship->heading = kPi;
    hero = ship;
    sceneNode->append(ship);
    auto* sun = new Sun;
    sun->setScaleXY(2.0f);
    // Added after the ship and so drawn over it, which lets the hero come out from behind the Sun.
    sceneNode->append(sun);
    setCameraPosition(-w2, 0);
}

CutsceneIntro3::~CutsceneIntro3() = default;

void CutsceneIntro3::tickContents(double time, double dt) {
    const float t = float(time);
    const float w2 = halfWidth();
    const float h4 = float(int(halfHeight()) / 2);
    PropSpaceship* ship = storyShip(hero);
    // The offset (-30, 55) is the one the overlay goes back to after each other position. The
    // moves from 20.25 s to 30.25 s fall on the starts of story lines, so retime them together.
    auto moveOverlay = [&](float x, float y) { yolkStar->overlayOffset.setTarget(D3DXVECTOR3(x, y, 0)); };

    // Placed on every tick; the cosine bobs it 4 units up and down, once in about 6.3 s.
    storyPlace(sign, D3DXVECTOR3(-4.1f * w2, -h4 + 4 * float(std::cos(time)), 0));
    if (during(1.0, 5.0))
        storyPlace(ship, interpolateVector(D3DXVECTOR3(0, 70, 0), D3DXVECTOR3(-3.5f * w2, 70, 0),
                                           (t - 1) * 0.25f, 5));
    if (at(3.0)) {
        addCameraMove(-4 * w2, 0, 0, 6.0, 5);
        ship->enginePower.setTarget(0.25f, 0.5f);
    }
    // The old music is cut off here and the new one starts at 10.0 s, so about six seconds pass
    // without any.
    if (at(4.0)) {
        fadeMusic(0.0f, 0.1);
        playSound("needleScratch");
    }
    playStoryLines(*this, kIntro3Lines);
    if (at(10.0) && theQel->audio)
        theQel->audio->setMusic(storyMusic("musicYolk"));
    if (at(13.0))
        moveOverlay(-30, 55);
    if (at(15.0))
        moveOverlay(-46, -75);
    if (at(15.75))
        moveOverlay(-30, 55);
    if (at(20.25))
        moveOverlay(55, 57);
    if (at(25.25))
        moveOverlay(-30, 55);
    if (at(30.25))
        moveOverlay(-46, -75);
    // Starts at scale 0, so it can't be seen until the window at 35.25 s lets it grow.
    if (at(34.25)) {
        boss = new PropIntroBoss;
        boss->rotation.z = -kPi / 8;
        boss->baseScale = 0;
        boss->invalidate();
        sceneNode->append(boss);
        moveOverlay(-30, 55);
    }
    if (during(35.25, 45.25) && boss) {
        boss->basePosition = interpolateVector(yolkStar->position + D3DXVECTOR3(113, -16, 0),
                                               ship->position + D3DXVECTOR3(-50, 0, 0), (t - 35.25f) / 10, 4);
        // Grows fast at first and then ever more slowly: at 40.25 s w is 0.5 and the scale already
        // 0.75. The window ends together with the scene, so the boss arrives during the fade.
        const float w = inverseLerpClamped(35.25f, 45.25f, t);
        boss->baseScale = 1 - (1 - w) * (1 - w);
    }
    if (at(43.25))
        fadeOut();
    if (at(45.25))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}
