/*
 * Runs the last three scenes of the opening: the beam attack that drives the hero into a black
 * hole, his throw across the galaxy map, and his arrival from another hole. Positions come from
 * the scene time within fixed windows, and consecutive windows meet at the same point so that
 * nothing jumps. Within a tick the order counts: objects are made before they are moved, and the
 * hero is placed before the things that hang on him. The two lasting sounds are held in members,
 * because steps many ticks apart change them and the destructors have to stop them. Pointers to
 * objects marked dead are cleared at once, and later steps test for null.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Interpolated.h"
#include "engine/media/Vector.h"
#include "game/app/Global.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneProps.h"
#include "game/cutscenes/CutsceneStory.h"
#include "game/menus/TextLabel.h"
#include "game/objects/BlackHole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Starfield.h"
#include "language/LanguageKeys.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 20 pi as the script's single-precision constant.
constexpr float kTwentyPi = 62.83185577f;

// The pause from 14.0 s to 19.3 s belongs to the charging sound and the first four small beams.
constexpr StoryLine kIntro4Lines[] = {
    {3.0, kHero, TEXT_CUTSCENEINTRO4X1, 3.0},      {7.0, kHero, TEXT_CUTSCENEINTRO4X2, 3.0},
    {11.0, kNarrator, TEXT_CUTSCENEINTRO4X3, 3.0}, {19.3, kNarrator, TEXT_CUTSCENEINTRO4X4, 2.0},
    {25.3, kNarrator, TEXT_CUTSCENEINTRO4X5, 3.0}, {29.3, kNarrator, TEXT_CUTSCENEINTRO4X6, 3.0},
    {33.3, kNarrator, TEXT_CUTSCENEINTRO4X7, 3.0}, {37.3, kNarrator, TEXT_CUTSCENEINTRO4X8, 3.0},
};

// Holds just the spoken lines. The texts X1, X3 and X4 belong to the scene too, but are shown as
// labels and a caption on the map.
constexpr StoryLine kIntro5Lines[] = {
    {5.0, kNarrator, TEXT_CUTSCENEINTRO5X2, 3.0},
    {20.5, kNarrator, TEXT_CUTSCENEINTRO5X5, 2.0},
};

constexpr StoryLine kIntro6Lines[] = {
    {11.0, kNarrator, TEXT_CUTSCENEINTRO6X1, 3.0},  {15.0, kNarrator, TEXT_CUTSCENEINTRO6X2, 3.0},
    {19.0, kHero, TEXT_CUTSCENEINTRO6X3, 2.0},      {22.0, kNarrator, TEXT_CUTSCENEINTRO6X4, 2.0},
    {25.0, kNarrator, TEXT_CUTSCENEINTRO6X5, 3.0},  {29.0, kNarrator, TEXT_CUTSCENEINTRO6X6, 4.0},
    {34.0, kNarrator, TEXT_CUTSCENEINTRO6X7, 4.0},  {39.0, kHero, TEXT_CUTSCENEINTRO6X8, 2.0},
    {41.0, kHero, TEXT_CUTSCENEINTRO6X9, 2.0},      {43.0, kHero, TEXT_CUTSCENEINTRO6X10, 2.0},
    {47.0, kNarrator, TEXT_CUTSCENEINTRO6X11, 3.0},
};

} // namespace

// --- The Yolk-Star's beams

CutsceneIntro4::CutsceneIntro4() : beamSound(findSound("yolkBeamSound")) {
    const float w2 = halfWidth();
    music = storyMusic("musicYolk");
    sceneNode->append(new Starfield(false));
    yolkStar = new PropIntroYolkStar(0);
    // The same layout as at the end of CutsceneIntro3, moved by 4 * w2: star, sign and hero stood
    // at -4.5, -4.1 and -3.5 half-widths there, and the camera at -4. A change in one scene has to
    // be made in the other to keep the cut smooth.
    yolkStar->position = D3DXVECTOR3(-0.5f * w2, 0, 0);
    yolkStar->scale = D3DXVECTOR3(-1, 1, 1);
    yolkStar->invalidate();
    sceneNode->append(yolkStar);
    sign = storySprite("underConstruction:0");
    sceneNode->append(sign);
    // Folded away until the hero opens it.
    fryingPan = new PropFryingPan;
    fryingPan->rotation.z = kPi / 2;
    fryingPan->scale.x = fryingPan->scale.y = 0;
    fryingPan->invalidate();
    sceneNode->append(fryingPan);
    auto* ship = new PropSpaceship;
    ship->heading = kPi;
    ship->position = D3DXVECTOR3(0.5f * w2, 70, 0);
    ship->enginePower.setValue(0.25f);
    ship->invalidate();
    hero = ship;
    sceneNode->append(ship);
}

CutsceneIntro4::~CutsceneIntro4() {
    beamSound.stop();
}

void CutsceneIntro4::tickContents(double time, double dt) {
    const float t = float(time);
    const float w2 = halfWidth();
    const float h4 = float(int(halfHeight()) / 2);
    PropSpaceship* ship = storyShip(hero);
    const D3DXVECTOR3 beamTarget(0, 70, 0);
    // A small beam from a point of the star to where the hero was, the hum higher.
    auto smallBeam = [&](float dx, float dy, float frequency) {
        // Left to the scene without a pointer, so these beams stay as they are set here; bigBeam
        // is kept because its end moves.
        auto* beam = new PropYolkBeam;
        beam->setEnds(yolkStar->position + D3DXVECTOR3(dx, dy, 0), beamTarget);
        sceneNode->append(beam);
        beamSound.setFrequency(frequency, 0);
    };
    // The pan follows the hero and the big beam follows the pan.
    auto panAt = [&](const D3DXVECTOR3& offset) {
        // The pan is moved first, since the beam's end is read from its new position. For the same
        // reason callers that move the ship do so before calling this.
        storyPlace(fryingPan, ship->position + offset);
        if (bigBeam)
            bigBeam->setEnds(beamTarget, fryingPan->position);
    };

    storyPlace(sign, D3DXVECTOR3(-0.1f * w2, -h4 + 4 * float(std::cos(time)), 0));
    playStoryLines(*this, kIntro4Lines);
    if (at(1.0))
        yolkStar->overlayOffset.setTarget(D3DXVECTOR3(-30, 55, 0));
    if (at(11.0))
        yolkStar->overlayTint.setTarget(1.0f, 0);
    if (at(14.0))
        playSound("yolkBeamCharge");
    // The beam's step sets the pitch to 0.5 before the hum starts. The next four beams raise it by
    // 0.1 each, and the big beam takes it to 1.25.
    if (at(15.3)) {
        smallBeam(115, 115, 0.5f);
        beamSound.play();
    }
    if (at(16.3))
        smallBeam(103, 44, 0.6f);
    if (at(17.3))
        smallBeam(42, 166, 0.7f);
    if (at(18.3))
        smallBeam(11, 50, 0.8f);
    if (at(19.3))
        smallBeam(-25, 130, 0.9f);
    if (at(21.3))
        playSound("loseClothing");
    // Half a second long, hence the factor 2: at 21.55 s u is 0.5 and the pan has half its size.
    // It ends 75 units in front of the hero.
    if (during(21.3, 21.8) && fryingPan) {
        const float u = 2 * (t - 21.3f);
        panAt(interpolateVector(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(-75, 0, 0), u, 2));
        fryingPan->setScaleXY(u);
    }
    // Begins where the small beams meet and ends at the pan, which has reached its place by now.
    if (at(23.3) && fryingPan) {
        bigBeam = new PropYolkBeam;
        bigBeam->width = 2.0f;
        bigBeam->setEnds(beamTarget, fryingPan->position);
        sceneNode->append(bigBeam);
        beamSound.setFrequency(1.25f, 0);
    }
    if (at(24.3))
        addCameraMove(1.5f * w2, 0, 0, 5.0, 5);
    // While the hero is pushed back to w2, the pan is pressed from 75 to 15 units in front of him.
    // The next window takes over with the same values.
    if (during(24.3, 29.3) && fryingPan) {
        const float u = (t - 24.3f) / 5;
        storyPlace(ship, interpolateVector(D3DXVECTOR3(0.5f * w2, 70, 0), D3DXVECTOR3(w2, 70, 0), u, 1));
        panAt(interpolateVector(D3DXVECTOR3(-75, 0, 0), D3DXVECTOR3(-15, 0, 0), u, 0));
    }
    // Under the hero, so that he is drawn over it.
    if (at(29.3))
        sceneNode->insertBefore(new BlackHole(D3DXVECTOR3(2 * w2, 70, 0)), ship);
    if (during(29.3, 34.3) && fryingPan) {
        const float u = (t - 29.3f) / 5;
        storyPlace(ship, interpolateVector(D3DXVECTOR3(w2, 70, 0), D3DXVECTOR3(2 * w2, 70, 0), u, 0));
        panAt(D3DXVECTOR3(-15, 0, 0));
    }
    // Removes what panAt works on; the null pointers keep the guarded steps from using it again.
    if (at(35.3)) {
        if (fryingPan)
            fryingPan->bDead = true;
        if (bigBeam)
            bigBeam->bDead = true;
        fryingPan = nullptr;
        bigBeam = nullptr;
        beamSound.stop();
    }
    // Three and a half turns, from kPi to 8 * kPi, while the ship shrinks to nothing. Halfway, at
    // 38.8 s, the heading is 4.5 * kPi and the scale 0.5.
    if (during(37.3, 40.3)) {
        const float v = (t - 37.3f) / 3;
        ship->heading = kPi + 7 * kPi * v;
        ship->setScaleXY(1 - v);
    }
    if (at(41.3))
        storyFadeOut();
    if (at(43.3))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}

// --- Flung across the galaxy

CutsceneIntro5::CutsceneIntro5() {
    const float h2 = halfHeight();
    music = storyMusic("musicTheme");
    D3DXVECTOR3 p0, p1;
    route.evaluateAtFraction(p0, 0.0f);
    route.evaluateAtFraction(p1, 1.0f);
    // With both tangents along the line from p0 to p1, the curve stays straight. For a line from
    // (0, 0) to (300, 400) the tangent is (120, 160).
    const float a = std::atan2(p1.y - p0.y, p1.x - p0.x);
    const D3DXVECTOR3 tangent(200 * std::cos(a), 200 * std::sin(a), 0);
    ladderPath.addPoint(p0, tangent);
    ladderPath.addPoint(p1, tangent);

    auto* ship = new PropSpaceship;
    ship->heading = kPi;
    ship->enginePower.setValue(0.25f);
    hero = ship;
    sceneNode->append(ship);
    ladder = new CutsceneLadder;
    // Needs the finished ladderPath; length 0 leaves the ladder empty until 15 s.
    ladder->build(ladderPath, 0);
    sceneNode->append(ladder);
    // Parked above the view until the ladder starts to grow.
    ladderHead = storySprite("ladder:1", D3DXVECTOR3(0, 2 * h2, 0));
    sceneNode->append(ladderHead);
    // 999 s is simply longer than the scene, so the label stays to the end.
    storyLabel(sceneNode, p1 + D3DXVECTOR3(-15, 0, 0), TEXT_CUTSCENEINTRO5X1, 999.0);
}

CutsceneIntro5::~CutsceneIntro5() = default;

void CutsceneIntro5::tickContents(double time, double dt) {
    const float t = float(time);
    PropSpaceship* ship = storyShip(hero);

    {
        // The clamp holds the ship at its start until 3 s and at its goal from 13 s on, so no
        // window is needed. The sine takes the scale from 0.25 up to 1 in mid-flight and back to
        // 0.25.
        const float v = InterpolatedValue::interpolate(5, 0, 1, std::clamp((t - 3) / 10, 0.0f, 1.0f));
        ship->heading = 4 * t;
        ship->scale.x = ship->scale.y = 0.25f + 0.75f * std::sin(kPi * v);
        D3DXVECTOR3 p;
        // Runs the route backwards, from the Solar System at fraction 1 to the far end at 0.
        route.evaluateAtFraction(p, 1 - v);
        storyPlace(ship, p);
    }
    playStoryLines(*this, kIntro5Lines);
    // The ship has been at rest since 13 s, so its position marks the end of the route.
    if (at(14.0)) {
        storyLabel(sceneNode, ship->position + D3DXVECTOR3(15, 0, 0), TEXT_CUTSCENEINTRO5X3, 999.0, true);
        playSound("pop");
    }
    if (during(15.0, 20.0)) {
        // Stops 32 units short of the path's end. For a path of 632 units the ladder is 300 long
        // at 17.5 s; it is rebuilt on each tick of the window, and its head is put at the same
        // distance.
        const float d = (ladderPath.totalLength - 32) * (t - 15) / 5;
        D3DXVECTOR3 p;
        float heading = 0;
        ladderPath.evaluate(p, d, &heading);
        ladderHead->position = p;
        ladderHead->rotation.z = heading;
        ladderHead->invalidate();
        ladder->build(ladderPath, d);
    }
    if (at(20.0)) {
        auto* caption = new TextLabel(10, -10, 0, text(TEXT_CUTSCENEINTRO5X4),
                                      theGlobal ? theGlobal->fontMedium : nullptr, 0xFFFFFF00);
        caption->fadeInTime = 0.5;
        caption->alignFlags = 5;
        caption->bDropShadow = false;
        // Parallel to the ladder.
        D3DXVECTOR3 start;
        float heading = 0;
        ladderPath.evaluate(start, 0, &heading);
        // The added half turn keeps the text on the ladder's line but makes it read from p1
        // towards p0.
        caption->rotation.z = heading + kPi;
        caption->invalidate();
        sceneNode->append(caption);
    }
    if (at(24.5))
        fadeOut();
    if (at(26.5))
        bDone = true;
    CutsceneGalaxy::tickContents(time, dt);
}

// --- Out of the black hole

CutsceneIntro6::CutsceneIntro6() : blackHoleSound(findSound("plasmaMiss")) {
    sceneNode->append(new Starfield(false));
}

CutsceneIntro6::~CutsceneIntro6() {
    blackHoleSound.stop();
}

void CutsceneIntro6::tickContents(double time, double dt) {
    const float t = float(time);
    const float w2 = halfWidth();

    if (at(3.0)) {
        blackHole = new BlackHole(D3DXVECTOR3(0, 0, 0));
        sceneNode->append(blackHole);
        blackHoleSound.setFrequency(0.5f, 0);
        // Silent at once, then up to full volume over a second; set before play so that the sound
        // doesn't start loud.
        blackHoleSound.setVolume(0.0f, 0);
        blackHoleSound.setVolume(1.0f, 1.0);
        blackHoleSound.play();
    }
    // The ship is added after the black hole and is therefore drawn over it.
    if (at(6.0)) {
        auto* ship = new PropSpaceship;
        ship->enginePower.setValue(0.25f);
        hero = ship;
        sceneNode->append(ship);
        addCameraMove(2 * w2, 0, 0, 5.0, 5);
    }
    // No hero before 6 s: a skip by then never shows him.
    PropSpaceship* ship = hero ? storyShip(hero) : nullptr;
    // The ship grows while it unwinds ten turns and ends at heading 0, facing right. At 8.5 s u is
    // 0.5 and out 0.75, so the scale is 0.75 and the heading -5 * kPi.
    if (during(6.0, 11.0) && ship) {
        const float u = (t - 6) / 5;
        const float out = 1 - (1 - u) * (1 - u);
        storyPlace(ship, interpolateVector(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2 * w2, 0, 0), u, 2));
        ship->setScaleXY(out);
        ship->heading = -kTwentyPi + kTwentyPi * out;
    }
    if (at(11.0)) {
        if (blackHole)
            blackHole->bDead = true;
        blackHole = nullptr;
        // Fades over a second instead of breaking off; the channel itself is stopped by the
        // destructor.
        blackHoleSound.setVolume(0.0f, 1.0);
    }
    playStoryLines(*this, kIntro6Lines);
    if (at(45.0) && ship)
        ship->enginePower.setTarget(1.0f, 0);
    // The camera stays at 2 * w2, so 4 * w2 is out of sight. The hero is gone while the line at 47
    // s is spoken.
    if (during(45.0, 48.0) && ship)
        storyPlace(ship,
                   interpolateVector(D3DXVECTOR3(2 * w2, 0, 0), D3DXVECTOR3(4 * w2, 0, 0), (t - 45) / 3, 1));
    if (at(51.0) && ship)
        ship->heading = kPi;
    // Crosses the whole view from right to left in two seconds and leaves it before the fade at 54
    // s.
    if (during(51.0, 53.0) && ship)
        storyPlace(ship,
                   interpolateVector(D3DXVECTOR3(4 * w2, 0, 0), D3DXVECTOR3(0, 0, 0), (t - 51) * 0.5f, 1));
    if (at(54.0))
        storyFadeOut();
    if (at(56.0))
        bDone = true;
    ContextCutscene::tickContents(time, dt);
}
