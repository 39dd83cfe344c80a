// The builders' shared steps, the enemy streams with the four waves built on them,
// the surrounding wave with the Terminators, and the standard formation waves.
#include "game/session/FormationBuilder.h"

#include <cmath>

#include "engine/core/Qel.h"
#include "engine/core/Rect.h"
#include "engine/media/QelGraphics.h"
#include "engine/net/NetRandom.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Chicken.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/Present.h"
#include "game/objects/Mover.h"
#include "game/session/GameController.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kTitleSeconds = 3.0f;

// Without a Qel or its graphics the layout falls back to an 800 by 600 plane, so the builders
// still have usable dimensions.
int32_t fovWidthOrDefault() { return theQel && theQel->graphics ? theQel->graphics->fovWidth : 800; }
int32_t fovHeightOrDefault() { return theQel && theQel->graphics ? theQel->graphics->fovHeight : 600; }

} // namespace

// The halves are divided as integers before the conversion to float: a width of 801 gives w 400
// while fovW stays 801. The two are therefore not interchangeable in the layout formulas.
FormationBuilder::FormationBuilder(GameController& controller)
    : gc(controller), w(float(fovWidthOrDefault() / 2)), h(float(fovHeightOrDefault() / 2)),
      fovW(float(fovWidthOrDefault())), fovH(float(fovHeightOrDefault())) {}

// ---------------------------------------------------------------------------
// Creation steps

EnemyGroupStaggered* FormationBuilder::staggered(double initialDelay, double separationMin, double separationMax) {
    return create<EnemyGroupStaggered>(
        [&](EnemyGroupStaggered& g) { g.construct(initialDelay, separationMin, separationMax); });
}

EnemyGroupLimited* FormationBuilder::limited(int32_t n) {
    return create<EnemyGroupLimited>([&](EnemyGroupLimited& g) { g.construct(n); });
}

EnemyGroup* FormationBuilder::plainGroup() {
    return create<EnemyGroup>([](EnemyGroup& g) { g.construct(); });
}

Chicken* FormationBuilder::chicken() {
    return create<Chicken>([](Chicken& c) { c.construct(); });
}

// The points are added in path order and groupAlphaEnd is set before the mover is queued, so the
// sequencer receives a finished path. Calling this again for the same enemy queues a further path
// behind the first.
BezierMover* FormationBuilder::bezierPath(Enemy* enemy, float speed, bool bTimeBased,
                                          std::initializer_list<PathPoint> points, float groupAlphaEnd) {
    auto* mover = create<BezierMover>([&](BezierMover& m) { m.setSpeed(speed, bTimeBased); });
    for (const PathPoint& point : points) mover->addPoint(point.p, point.t);
    mover->groupAlphaEnd = groupAlphaEnd;
    queue(enemy, mover);
    return mover;
}

// Ending with group alpha 1 means the last point is a slot in the group's frame, while the first
// points are given on the play field.
BezierMover* FormationBuilder::flightIn(Enemy* enemy, float speed, std::initializer_list<PathPoint> points) {
    return bezierPath(enemy, speed, true, points, 1.0f);
}

MoveToMover* FormationBuilder::moveTo(Enemy* enemy, float speed, bool bTimeBased, const D3DXVECTOR3& target) {
    auto* mover = create<MoveToMover>([&](MoveToMover& m) { m.setup(speed, bTimeBased, target); });
    queue(enemy, mover);
    return mover;
}

SpinMover* FormationBuilder::spin(Enemy* enemy, float initialRotation, float rotationRate) {
    auto* mover = create<SpinMover>([&](SpinMover& m) { m.setup(initialRotation, rotationRate); });
    queue(enemy, mover);
    return mover;
}

void FormationBuilder::queue(Enemy* enemy, Mover* mover) { enemy->motionSequencer->rpc_addChild(mover); }

void FormationBuilder::placeAt(Enemy* enemy, const D3DXVECTOR3& position, float heading) {
    enemy->motionSequencer->setRelOutput(position, heading, 0.0f);
}

void FormationBuilder::title(int32_t line, int32_t key) { gc.setMessage(line, key, "", kTitleSeconds); }

void FormationBuilder::waveNumberLine() {
    gc.setMessage(1, 0, formatLanguageNumber(TEXT_WAVEX, gc.wave), kTitleSeconds);
}

void FormationBuilder::waveTitles(int32_t key) {
    waveNumberLine();
    title(2, key);
}

// Each call advances the shared random sequence. Adding, dropping or reordering a draw on one host
// alone would shift all later draws there and break the common layout.
float FormationBuilder::getF(float max) { return THEROLE->netRandom.getF(max); }
uint32_t FormationBuilder::getI(uint32_t n) { return THEROLE->netRandom.getI(n); }

// ---------------------------------------------------------------------------
// Streams

D3DXVECTOR3 FormationBuilder::enterAlongHeading(float cosA, float sinA, float heading) const {
    // The rectangle is given as left, top, right, bottom with y upwards, so y0 is the larger y.
    const Rect entry{-w - 50.0f, h + 50.0f, w + 50.0f, -h - 50.0f};
    // The draw becomes a signed distance from the centre, from -500 to 500: a draw of 1.5 gives
    // 250.
    const float d = (getF(2.0f) - 1.0f) * 500.0f;
    D3DXVECTOR3 p(d * cosA, d * sinA, 0);
    // The ray result is an offset, hence the addition to p. With w 400, h 300 and heading 0, d 250
    // gives (0, 250), which is moved left to (-450, 250); d 400 gives (0, 400), already above the
    // edge at 350, and stays.
    if (entry.x0 <= p.x && p.x < entry.x1 && entry.y1 < p.y && p.y <= entry.y0)
        p = p + rayToRectangleEdge(p, heading + kPi, entry);
    return p;
}

EnemyGroupStaggered* FormationBuilder::createAsteroidStream(int32_t type, int32_t count, float heading,
                                                            float speedMin, float speedMax, double duration) {
    // 60 rocks over 15 s give one every 0.25 s; the equal minimum and maximum passed on make the
    // spacing fixed.
    const double separation = duration / count;
    EnemyGroupStaggered* stream = staggered(0.0, separation, separation);
    // A quarter turn from the heading gives the direction of the cross line on which the rocks are
    // spread.
    const float cosA = std::cos(heading + kPi / 2);
    const float sinA = std::sin(heading + kPi / 2);
    for (int32_t i = 0; i < count; ++i) {
        const float r = getF(1.0f);
        // An even draw gives size 0 for 60 percent of the rocks, size 1 for 30 and size 2 for 10.
        const int32_t size = r <= 0.6f ? 0 : r <= 0.9f ? 1 : 2;
        const D3DXVECTOR3 p = enterAlongHeading(cosA, sinA, heading);
        // Larger sizes are faster, and size 2 goes beyond speedMax: with speeds 50 to 150, a
        // fraction of 1.5 gives 200. Only one branch runs, so each rock takes one draw here
        // whatever its size.
        const float fraction = size == 0 ? getF(0.5f) : size == 1 ? 0.5f + getF(0.5f) : 1.0f + getF(0.5f);
        const float speed = speedMin + fraction * (speedMax - speedMin);
        Asteroid* rock = create<Asteroid>([&](Asteroid& a) { a.construct(type, p, speed, heading, size); });
        stream->addMember(rock);
    }
    return stream;
}

EnemyGroupStaggered* FormationBuilder::createCometStream(int32_t count, float speed, float scaleMin, float scaleMax,
                                                         double duration) {
    const double separation = duration / count;
    EnemyGroupStaggered* stream = staggered(0.0, separation, separation);
    for (int32_t i = 0; i < count; ++i) {
        const float scale = scaleMin + getF(scaleMax - scaleMin);
        // Keeps the start within 90 percent of the half width: x lies between -360 and 360 on an
        // 800 wide plane.
        const float x = 0.5f * fovW * (getF(1.8f) - 0.9f);
        // Starts 256 units below the bottom edge, out of view, and the heading of a quarter turn
        // then sends the comet straight up.
        const D3DXVECTOR3 start(x, -256.0f - h, 0);
        Comet* comet = create<Comet>([&](Comet& c) { c.construct(start, speed, kPi / 2, scale); });
        stream->addMember(comet);
    }
    return stream;
}

EnemyGroupStaggered* FormationBuilder::createPresentStream(int32_t count, float heading, float speedMin,
                                                           float speedMax, double duration) {
    const double separation = duration / count;
    EnemyGroupStaggered* stream = staggered(0.0, separation, separation);
    const float cosA = std::cos(heading + kPi / 2);
    const float sinA = std::sin(heading + kPi / 2);
    for (int32_t i = 0; i < count; ++i) {
        // Scale, speed and position are drawn in this order for each present; scales run from 0.35
        // to 1.
        const float scale = 0.35f + getF(0.65f);
        const float speed = speedMin + getF(speedMax - speedMin);
        const D3DXVECTOR3 p = enterAlongHeading(cosA, sinA, heading);
        Present* present = create<Present>([&](Present& g) { g.construct(p, speed, heading, scale); });
        stream->addMember(present);
    }
    return stream;
}

void FormationBuilder::createPresentWave(EnemyGroupStaggered* waveGroup) {
    const float f = float(gc.planet) / 9.0f;
    // From 247.5 to 292.5 degrees, a cone of 45 degrees centred on straight down.
    const float heading = 11.0f * kPi / 8.0f + getF(kPi / 4.0f);
    waveGroup->addMember(createPresentStream(60, heading, 150.0f + 250.0f * f, 150.0f + 450.0f * f, 15.0));
}

void FormationBuilder::createCometWave(EnemyGroupStaggered* waveGroup) {
    const float f = float(gc.waveInPlanet) / 9.0f;
    // The fraction is cut off: wave 5 gives 31.1 and so 31 comets, while wave 0 gives 20.
    const int32_t n = int32_t(20.0f + 20.0f * f);
    // Later waves are faster but smaller: at f 0 the scales are 0.4 to 1 at speed 150, at f 1 they
    // are 0.125 to 0.25 at speed 350.
    waveGroup->addMember(createCometStream(n, 150.0f + 200.0f * f, 0.4f - 0.275f * f, 1.0f - 0.75f * f, 12.0));
}

void FormationBuilder::createMeteorStormWave(EnemyGroupStaggered* waveGroup) {
    const float f = float(gc.waveInPlanet) / 9.0f;
    // A full turn, so this storm can come from any side, unlike the asteroid wave with its
    // downward headings.
    const float heading = getF(kTwoPi);
    waveGroup->addMember(createAsteroidStream(1, 60, heading, 50.0f + 300.0f * f, 150.0f + 550.0f * f, 15.0));
}

void FormationBuilder::createAsteroidWave(EnemyGroupStaggered* waveGroup) {
    const float f = float(gc.planet) / 12.0f;
    // From 202.5 to 337.5 degrees, so the rocks come down steeply or at a slant but never rise.
    const float heading = 9.0f * kPi / 8.0f + getF(3.0f * kPi / 4.0f);
    waveGroup->addMember(createAsteroidStream(0, 60, heading, 50.0f + 300.0f * f, 150.0f + 550.0f * f, 15.0));
}

// ---------------------------------------------------------------------------
// Surrounding wave

EnemyGroupLimited* FormationBuilder::createSurroundingWave(int32_t count, int32_t maxActive) {
    EnemyGroupLimited* group = limited(maxActive);
    const Rect around{-1.1f * w, 1.1f * h, 1.1f * w, -1.1f * h};
    for (int32_t i = 0; i < count; ++i) {
        auto* c = create<ChickenWandering>([](ChickenWandering& x) { x.construct(); });
        c->setBank(true);
        // The ray starts at the origin, so its offset is also the position: with w 400, angle 0
        // gives (440, 0), a tenth of the half width outside the screen.
        placeAt(c, rayToRectangleEdge(D3DXVECTOR3(0, 0, 0), getF(kTwoPi), around), 0.0f);
        group->addMember(c);
    }
    return group;
}

EnemyGroupLimited* FormationBuilder::createTerminators(int32_t count, int32_t maxActive) {
    title(2, TEXT_WAVETERMINATORS);
    title(3, TEXT_WAVETERMINATORSB);
    // The two zones mirror each other in x, low on the screen: with w 400 and h 300 they are
    // centred at (-200, -240) and (200, -240).
    gc.showZone(D3DXVECTOR3(-0.5f * w, -0.8f * h, 0), 0.45f * w, false);
    gc.showZone(D3DXVECTOR3(0.5f * w, -0.8f * h, 0), 0.45f * w, false);
    return createSurroundingWave(count, maxActive);
}

// ---------------------------------------------------------------------------
// Standard formation waves

void FormationBuilder::createStandardFormation(EnemyGroupStaggered* waveGroup) {
    const int32_t s = gc.planet;
    // Only waves 0, 3 and 6 are handled; for another wave no title is shown and no member added.
    switch (gc.waveInPlanet) {
    case 0:
        if (s == 1) {
            title(2, TEXT_WAVESOBEGINS);
        } else {
            waveTitles(TEXT_WAVECLASSICINVASION);
        }
        // Even and odd systems get the two different variants of the swoop.
        waveGroup->addMember(createSwoopFormation(s % 2 == 0));
        break;
    case 3:
        // The remainder picks one of six consecutive text keys, so the names repeat after six
        // systems: system 7 uses the same key as system 1.
        title(2, TEXT_WAVEDOUBLE0 + s % 6);
        // System 1 shows a second title line on messenger 3 in place of the wave number on
        // messenger 1.
        if (s == 1)
            title(3, TEXT_WAVEDOUBLEB);
        else
            waveNumberLine();
        waveGroup->addMember(createRowFormation(2));
        break;
    case 6:
        title(2, TEXT_WAVETREBLE0 + s % 6);
        if (s == 1)
            title(3, TEXT_WAVETREBLEB);
        else
            waveNumberLine();
        waveGroup->addMember(createColumnFormation(3));
        break;
    default: break;
    }
}
