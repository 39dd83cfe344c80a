/*
 * Plays the chase, the flight home and the order, then the titles, along one stretch of space laid
 * out in half widths. The constructors put the props in place and tickContents moves them, with
 * at() for single events and during() for paths. Ship, yolk and camera have separate timings that
 * must be changed together. The first script ends without a fade at the camera position where the
 * second begins.
 */
#include "game/cutscenes/CutsceneFinale.h"

#include <numbers>

#include "engine/core/Qel.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "engine/media/Vector.h"
#include "game/app/Global.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneStory.h"
#include "game/menus/ContextBlender.h"
#include "game/menus/ContextCredits.h"
#include "game/menus/TextLabel.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/FadingSprite.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/Starfield.h"
#include "game/objects/Sun.h"
#include "language/LanguageKeys.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

// --- The victory

CutsceneWin1::CutsceneWin1() {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    sceneNode->append(new Starfield(false));
    auto* sun = new Sun;
    sun->setPosition(-w2, 0, 0);
    sun->setScaleXY(2.0f);
    sceneNode->append(sun);
    auto* ship = new PropSpaceship;
    ship->setPosition(-4 * w2, 0, 0);
    ship->heading = kPi;
    ship->enginePower.setTarget(2.0f, 0);
    hero = ship;
    sceneNode->append(ship);
    yolk = new PropYolk;
    yolk->setPosition(-4 * w2, 0, 0);
    sceneNode->append(yolk);
    setCameraPosition(4 * w2, 0);
    // Nearer than the play plane, its centre on the lower edge of the view.
    const float camZ = camera->position.z;
    // An object 100 units nearer must sit closer to the axis to appear at the same edge. For a
    // camera at z = -1000 the factor is -900 / -1000 = 0.9, so y is -0.9 * h2.
    Renderable* earth = storySprite("earth:0", D3DXVECTOR3(10 * w2, -h2 * ((camZ + 100) / camZ), -100));
    auto* burger = new PropSpaceBurger;
    burger->setPosition(12.25f * w2, 0, 0);
    sceneNode->append(burger);
    // Added after the burger although it was made first, because child order decides what is drawn
    // over what.
    sceneNode->append(earth);
}

CutsceneWin1::~CutsceneWin1() = default;

void CutsceneWin1::blast(bool bReplay) {
    const float w2 = halfWidth();
    const float h2 = halfHeight();
    for (int i = 0; i < 3; ++i) {
        // f runs 0, 0.5, 1, so the sprays start at -0.25, 0 and 0.25 of h2 and are turned by
        // -pi/8, 0 and pi/8, fanning out around the ship's path.
        const float f = float(i) / 2;
        const float a = f * kPi / 4 - kPi / 8;
        const D3DXVECTOR3 p(-0.6f * w2, -0.25f * h2 + 0.5f * h2 * f, 0);
        // Under the ship.
        sceneNode->insertBefore(new SmokeBurst(20, p, 600, 800, a, kPi / 2, bReplay ? 0.125 : 0.25,
                                               bReplay ? 0.25 : 0.5, 6.0f, 12.0f, 0xFFFF8000),
                                hero);
        sceneNode->insertBefore(
            new SparkFlare(20, p, 400, 1600, a, kPi / 2, 0xFFFFAD00, bReplay ? 0.2 : 0.4, 10.0f), hero);
        findSound("explosionBoss")->playAt(bReplay ? 0.5f : 1.0f);
    }
}

void CutsceneWin1::fadingBeep(float volume) {
    SoundChannel beep(findSound("speechBeep"));
    beep.setVolume(volume, 0);
    beep.play();
}

namespace {
constexpr StoryLine kWin1Lines[] = {
    {19.0, kNarrator, TEXT_CUTSCENEWIN1X2, 5.0},
    {32.0, kNarrator, TEXT_CUTSCENEWIN1X3, 2.0},
    {42.0, kNarrator, TEXT_CUTSCENEWIN1X4, 5.0},
    {47.0, kHero, TEXT_CUTSCENEWIN1X5, 2.0},
    {49.0, kHero, TEXT_CUTSCENEWIN1X6, 2.0},
    {52.0, kNarrator, TEXT_CUTSCENEWIN1X7, 3.0},
    {56.0, kNarrator, TEXT_CUTSCENEWIN1X8, 3.0},
    {60.0, kNarrator, TEXT_CUTSCENEWIN1X9, 5.0, 3},
    {64.0, kNarrator, TEXT_CUTSCENEWIN1X10, 3.0},
    {68.0, kHero, TEXT_CUTSCENEWIN1X11, 3.0},
    {71.0, kHero, TEXT_CUTSCENEWIN1X12, 3.0},
    // The order, from the left of the ship.
    {80.0, kHeroMirrored, TEXT_CUTSCENEWIN1X13, 2.0},
    {82.0, kHeroMirrored, TEXT_CUTSCENEWIN1X14, 4.0},
    {86.0, kHeroMirrored, TEXT_CUTSCENEWIN1X15, 3.0},
    {89.0, kHeroMirrored, TEXT_CUTSCENEWIN1X16, 3.0},
    {92.0, kHeroMirrored, TEXT_CUTSCENEWIN1X17, 2.0},
    {94.0, kHeroMirrored, TEXT_CUTSCENEWIN1X18, 1.75},
    {95.75, kHeroMirrored, TEXT_CUTSCENEWIN1X19, 1.5},
    {97.25, kHeroMirrored, TEXT_CUTSCENEWIN1X20, 1.0},
    {105.5, kNarrator, TEXT_CUTSCENEWIN1X21, 4.0},
    {110.5, kNarrator, TEXT_CUTSCENEWIN1X22, 4.0},
    {117.5, kNarrator, TEXT_CUTSCENEWIN1X23, 5.0},
};
} // namespace

void CutsceneWin1::tickContents(double time, double dt) {
    const float t = float(time);
    const float w2 = halfWidth();
    PropSpaceship* ship = storyShip(hero);
    // Callers pass the elapsed part of the span: with (t - 9) / 4 the yolk is at fraction 0.5 at
    // 11.0. The spans test the clock but the fractions use the time passed in, so the two must
    // agree.
    auto fly = [&](Renderable* who, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float fraction,
                   int curve) { storyPlace(who, interpolateVector(from, to, fraction, curve)); };
    const D3DXVECTOR3 home(10 * w2, 0, 0);

    if (at(1.0))
        addCameraMove(0.5f * w2, 0, 0, 8.0, 5);
    if (at(9.0)) {
        yolk->wobble = 1.0f;
        yolk->spinRate.setTarget(kPi, 0.25f);
        playSound("yolkBubble");
    }
    if (during(9.0, 13.0))
        fly(yolk, D3DXVECTOR3(2.5f * w2, 0, 0), D3DXVECTOR3(0.5f * w2, 0, 0), (t - 9) / 4, 2);
    if (at(12.0)) {
        yolk->spinRate.setTarget(kPi / 4, 1);
        // A shout from off screen: no speaker in view.
        auto* shout = new SpeechBubble(0);
        // With the camera resting at 0.5 * w2, the right edge of the view is at 1.5 * w2; the
        // bubble sits 2 units inside it, flipped.
        shout->position = D3DXVECTOR3(1.5f * w2 - 2, 20, 0);
        shout->scale = D3DXVECTOR3(-1, 1, 1);
        shout->invalidate();
        shout->setText(text(TEXT_CUTSCENEWIN1X1), 3.0);
        sceneNode->append(shout);
        playSound("speechBeep");
    }
    if (at(15.0)) {
        yolk->wobble = 1.0f;
        yolk->spinRate.setTarget(kPi, 0.25f);
        playSound("yolkBubble");
    }
    if (during(15.0, 19.0))
        fly(yolk, D3DXVECTOR3(0.5f * w2, 0, 0), D3DXVECTOR3(-2.5f * w2, 0, 0), (t - 15) / 4, 1);
    // The ship sets off two seconds after the yolk and covers 4 half widths in 2 s, where the yolk
    // takes 4 s for 3. Both are out of view by 19.0.
    if (during(17.0, 19.0))
        fly(ship, D3DXVECTOR3(2 * w2, 0, 0), D3DXVECTOR3(-2 * w2, 0, 0), (t - 17) / 2, 0);
    if (at(25.0)) {
        // Turned round while out of view on the left, ready to fly back to the right at 28.0.
        ship->heading = 0;
        blenderCamera()->shake(0.03, 0.5);
        playSound("explosionSmall");
    }
    if (at(26.0)) {
        blenderCamera()->shake(0.08, 1.0);
        playSound("explosionMedium");
    }
    if (at(28.0)) {
        blenderCamera()->shake(0.13, 1.5);
        blast(false);
    }
    if (during(28.0, 32.0))
        fly(ship, D3DXVECTOR3(-1.5f * w2, 0, 0), D3DXVECTOR3(4 * w2, 0, 0), (t - 28) / 4, 2);
    // The replay takes the path of 28.0 to 32.0 again over 8 s instead of 4, at half speed. The
    // camera move also lasts 8 s and ends at the same 4 * w2, so both arrive at 42.0, when the
    // next line is spoken.
    if (at(34.0)) {
        blenderCamera()->shake(0.13, 3.0);
        blast(true);
        addCameraMove(4 * w2, 0, 0, 8.0, 5);
    }
    if (during(34.0, 42.0))
        fly(ship, D3DXVECTOR3(-1.5f * w2, 0, 0), D3DXVECTOR3(4 * w2, 0, 0), (t - 34) / 8, 2);
    if (at(36.0) && theQel->audio)
        theQel->audio->setMusic(storyMusic("musicWinNoLoop"));
    if (at(38.0))
        ship->enginePower.setTarget(0.25f, 0.25f);
    if (at(51.0)) {
        ship->enginePower.setTarget(1.0f, 4);
        addCameraMove(10 * w2, 0, 0, 20.0, 5);
    }
    if (during(51.0, 71.0))
        fly(ship, D3DXVECTOR3(4 * w2, 0, 0), home, (t - 51) / 16, 5);
    if (at(64.0))
        ship->enginePower.setTarget(0.25f, 0.25f);
    if (at(74.0))
        ship->enginePower.setTarget(1.0f, 4);
    if (during(74.0, 78.0))
        fly(ship, home, D3DXVECTOR3(12 * w2 - 75, -50, 0), (t - 74) / 4, 5);
    // The camera comes to rest at 80.0, when the order begins, with the ship 75 units left of its
    // centre and 50 below.
    if (at(76.0)) {
        addCameraMove(12 * w2, 0, 0, 4.0, 5);
        ship->enginePower.setTarget(0.25f, 1);
    }
    // Ends at 104.0, after the last beep at 103.5. The end titles place their camera at the same
    // 14 half widths, so a change here must be made there too.
    if (at(92.0))
        addCameraMove(14 * w2, 0, 0, 12.0, 5);
    if (at(98.5))
        playSound("speechBeep");
    // The voice fades by halves as the camera drifts away.
    if (at(99.5))
        fadingBeep(0.75f);
    if (at(100.5))
        fadingBeep(0.5f);
    if (at(101.5))
        fadingBeep(0.25f);
    if (at(102.5))
        fadingBeep(0.125f);
    if (at(103.5))
        fadingBeep(0.0625f);
    playStoryLines(*this, kWin1Lines);
    // No fade: the end titles go on from this picture.
    if (at(123.5))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}

// --- The end titles

CutsceneEndTitles::CutsceneEndTitles() {
    music = storyMusic("musicTheme");
    sceneNode->append(new Starfield(false));
    setCameraPosition(14 * halfWidth(), 0);
}

CutsceneEndTitles::~CutsceneEndTitles() = default;

void CutsceneEndTitles::tickContents(double time, double dt) {
    const float x = 14 * halfWidth();
    // The caption's 3 s end at 5.0 and the logo's 10 s at 16.0, so each is gone before what
    // follows it at 6.0 and 18.0.
    if (at(2.0)) {
        auto* caption = new TextLabel(x, 0, 0, text(TEXT_MORVASSEPRESENTED),
                                      theGlobal ? theGlobal->fontMedium : nullptr, 0xFFFFFFFF);
        caption->alignFlags |= 0x10;
        caption->bDropShadow = false;
        caption->lifetime = 3.0;
        caption->fadeInTime = 0.5;
        caption->fadeOutTime = 0.5;
        sceneNode->append(caption);
    }
    if (at(6.0)) {
        auto* logo = new Logo(true);
        logo->setPosition(x, 0, 0);
        logo->duration = 10.0;
        logo->fadeIn = 1.0;
        logo->fadeOut = 1.0;
        sceneNode->append(logo);
    }
    if (at(18.0)) {
        auto* roll = new ContextCredits;
        roll->fillCredits();
        for (int i = 0; i < 7; ++i)
            roll->addLine("", "");
        roll->addTitle(text(TEXT_THEEND));
        append(roll);
    }
    // The credits have 169 s from 18.0; a longer roll may need both closing times moved on.
    if (at(187.0))
        storyFadeOut();
    if (at(189.0))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}
