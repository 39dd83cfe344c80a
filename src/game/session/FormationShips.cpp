// The waves of the other enemies: homing rockets, egg drones, balloon chickens, flying
// saucers and egg ships, each released one by one from a staggered group.
#include <cmath>

#include "engine/core/Rect.h"
#include "game/app/Global.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/ChickenBalloon.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Rocket.h"
#include "game/objects/MotionSequencer.h"
#include "game/session/FormationBuilder.h"
#include "game/session/GameController.h"
#include "language/Language.h"

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

// ---------------------------------------------------------------------------
// Missile strikes

EnemyGroupStaggered* FormationBuilder::missileStrike(int32_t count, float interval, float speed, RocketStart start) {
    title(2, TEXT_WAVEMISSILESTRIKE);
    title(3, TEXT_WAVEMISSILESTRIKEB);
    // Passing interval as both bounds leaves no spread, so the rockets follow at a fixed spacing.
    EnemyGroupStaggered* strike = staggered(0.0, interval, interval);
    for (int32_t i = 0; i < count; ++i) {
        RocketHoming* rocket = create<RocketHoming>([&](RocketHoming& r) { r.construct(speed); });
        strike->addMember(rocket);
        float heading = 0;
        // start returns the position and writes the heading through its last argument. It has a
        // statement of its own because C++ leaves the order of arguments open: inside placeAt's
        // list, heading could be read while it is still 0.
        const D3DXVECTOR3 position = start(i, count, w, h, heading);
        placeAt(rocket, position, heading);
    }
    return strike;
}

EnemyGroupStaggered* FormationBuilder::createMissileStrike(int32_t count, float interval, float speed) {
    return missileStrike(count, interval, speed, [](int32_t i, int32_t n, float w, float h, float& heading) {
        // For two or more rockets t runs from 0 to 1 and spreads them over 1.8w: four rockets
        // stand at x = -0.9w, -0.3w, 0.3w and 0.9w.
        const float t = float(i) / float(n - 1);
        heading = 3.0f * kPi / 2.0f;
        return D3DXVECTOR3(w * (1.8f * t - 0.9f), 1.3f * h, 0);
    });
}

EnemyGroupStaggered* FormationBuilder::createSideMissileStrike(int32_t count, float interval, float speed) {
    return missileStrike(count, interval, speed, [](int32_t i, int32_t, float w, float h, float& heading) {
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        // A fixed divisor, whatever the count.
        const float t = float(i) / 15.0f;
        // Even rockets start on the right, odd ones on the left with the heading mirrored. Rocket
        // 0 starts at y = 0.75h with 135 degrees; rocket 15 has t = 1 and side -1, so it starts at
        // y = -0.75h with 90 - 135 = -45 degrees.
        heading = kPi / 2.0f + side * (kPi / 4.0f + t * 1.5707963f);
        return D3DXVECTOR3(1.3f * side * w, h * (0.75f - 1.5f * t), 0);
    });
}

// ---------------------------------------------------------------------------
// Egg drones

EnemyGroupStaggered* FormationBuilder::eggDroneStart(float separationMin, float separationMax) {
    title(1, TEXT_WAVEEGGDRONEA);
    title(2, TEXT_WAVEEGGDRONE);
    // The drones rise from below the bottom edge, so the area they come out of is marked; false
    // means it is not a safe zone.
    gc.showZone(D3DXVECTOR3(0, -0.9f * h, 0), 0.8f * w, false);
    return staggered(0.0, separationMin, separationMax);
}

EnemyGroupStaggered* FormationBuilder::createEggDrones(int32_t count, float separationMin, float separationMax,
                                                       float speed, float fireDelayMin, float fireDelayMax,
                                                       float interFireDelay) {
    EnemyGroupStaggered* drones = eggDroneStart(separationMin, separationMax);
    for (int32_t i = 0; i < count; ++i) {
        // side also picks, negated, the half the drone climbs in: side 1 with xr = 0.45 gives x =
        // -0.45w, left of the centre.
        const int32_t side = getI(2) == 0 ? 1 : -1;
        const float xr = getF(0.9f);
        Bugle* drone = create<Bugle>([&](Bugle& b) {
            const float fireDelay = fireDelayMin + getF(fireDelayMax - fireDelayMin);
            b.construct(fireDelay, interFireDelay, side);
        });
        const float x = w * xr * float(-side);
        placeAt(drone, D3DXVECTOR3(x, -1.2f * h, 0), 0.0f);
        // The path ends at 1.2h, above the top edge, and the drone ends with it.
        // GameController::tickContents clears a wave once enemyLayer is empty, so enemies that
        // have flown past must not stay alive.
        drone->motionSequencer->setKillWhenDone(true);
        moveTo(drone, speed, false, D3DXVECTOR3(x, 1.2f * h, 0));
        drones->addMember(drone);
    }
    return drones;
}

EnemyGroupStaggered* FormationBuilder::createEggDronePairs(int32_t count, float separationMin, float separationMax,
                                                           float speed, float fireDelayMin, float fireDelayMax,
                                                           float interFireDelay) {
    EnemyGroupStaggered* pairs = eggDroneStart(separationMin, separationMax);
    for (int32_t i = 0; i < count; ++i) {
        const float x = w * (getF(1.6f) - 0.8f);
        // The pair is a group that carries the path itself, while its two drones hold an offset
        // from it. It joins the staggered group as one member, so both drones are released
        // together.
        EnemyGroup* pair = plainGroup();
        pair->motionSequencer->setKillWhenDone(true);
        placeAt(pair, D3DXVECTOR3(x, -1.2f * h, 0), 0.0f);
        moveTo(pair, speed, false, D3DXVECTOR3(x, 1.2f * h, 0));
        // Drawn once for the pair, outside the inner loop, so that both drones get the same delay.
        const float fireDelay = fireDelayMin + getF(fireDelayMax - fireDelayMin);
        for (int32_t facing : {-1, 1}) {
            Bugle* drone = create<Bugle>([&](Bugle& b) { b.construct(fireDelay, interFireDelay, facing); });
            // 44 to the left for facing -1, to the right for 1: the drones fly 88 apart.
            drone->motionSequencer->setRelOutput(D3DXVECTOR3(44.0f * float(facing), 0, 0), 0.0f, 1.0f);
            pair->addMember(drone);
        }
        pairs->addMember(pair);
    }
    return pairs;
}

// ---------------------------------------------------------------------------
// Balloons

EnemyGroupStaggered* FormationBuilder::createBalloons(int32_t count, float interval, float speedMin, float speedMax,
                                                      int32_t stageMin, int32_t stageMax) {
    waveTitles(TEXT_WAVEBALLOON);
    EnemyGroupStaggered* balloons = staggered(0.0, interval, interval);
    for (int32_t i = 0; i < count; ++i) {
        const float side = getI(2) == 0 ? 1.0f : -1.0f;
        const float y0 = h * (getF(1.0f) - 0.25f);
        ChickenBalloon* balloon = create<ChickenBalloon>([&](ChickenBalloon& b) {
            // The + 1 makes stageMax reachable: for 1 to 3, getI(3) yields 0, 1 or 2 and the stage
            // is 1, 2 or 3. stageMin must not exceed stageMax, as the difference is cast to
            // unsigned.
            const int32_t startingStage = stageMin + int32_t(getI(uint32_t(stageMax - stageMin + 1)));
            b.construct(startingStage);
        });
        balloon->motionSequencer->setKillWhenDone(true);
        const float speed = speedMin + getF(speedMax - speedMin);
        const D3DXVECTOR3 t(100.0f * side, 0, 0);
        // The second and fourth points lie 50 higher and the tangents are level, so the balloon
        // bobs twice on its way. Side 1 crosses from left to right, side -1 from right to left.
        bezierPath(balloon, speed, false,
                   {{D3DXVECTOR3(-1.1f * side * w, y0, 0), t},
                    {D3DXVECTOR3(-0.5f * side * w, y0 + 50.0f, 0), t},
                    {D3DXVECTOR3(0, y0, 0), t},
                    {D3DXVECTOR3(0.5f * side * w, y0 + 50.0f, 0), t},
                    {D3DXVECTOR3(1.1f * side * w, y0, 0), t}},
                   -1.0f);
        balloons->addMember(balloon);
    }
    return balloons;
}

// ---------------------------------------------------------------------------
// Saucers

EnemyGroupStaggered* FormationBuilder::createSaucers(int32_t count, float separationMin, float separationMax,
                                                     float speedMin, float speedMax) {
    waveTitles(TEXT_WAVESAUCERS);
    EnemyGroupStaggered* saucers = staggered(0.0, separationMin, separationMax);
    for (int32_t i = 0; i < count; ++i) {
        const float y = h * (getF(1.25f) - 0.5f);
        const int32_t size = int32_t(getI(4));
        // size is 0 to 3, so the speed grows in quarters of the range: with 100 and 200 the four
        // sizes fly at 100, 125, 150 and 175.
        const float speed = speedMin + (float(size) / 4.0f) * (speedMax - speedMin);
        FlyingSaucer* saucer = create<FlyingSaucer>([&](FlyingSaucer& f) { f.construct(size); });
        saucer->motionSequencer->setKillWhenDone(true);
        placeAt(saucer, D3DXVECTOR3(-1.2f * w, y, 0), 0.0f);
        moveTo(saucer, speed, false, D3DXVECTOR3(1.2f * w, y, 0));
        saucers->addMember(saucer);
    }
    return saucers;
}

// ---------------------------------------------------------------------------
// Egg ships

EnemyGroupStaggered* FormationBuilder::createEggShipsIn(int32_t count, float separationMin, float separationMax,
                                                        float speedMin, float speedMax) {
    waveTitles(TEXT_WAVEEGGSHIPSIN);
    gc.showZone(D3DXVECTOR3(0, -0.9f * h, 0), 0.8f * w, false);
    EnemyGroupStaggered* ships = staggered(0.0, separationMin, separationMax);
    for (int32_t i = 0; i < count; ++i) {
        const float x = w * (getF(1.6f) - 0.8f);
        // The sideways part of the tangents, 25 to 125. Its sign alternates from point to point
        // below, which bends a path of constant x into a snake; a larger swing makes wider bends.
        const float swing = getF(100.0f) + 25.0f;
        EggShip* ship = create<EggShip>([](EggShip& e) { e.construct(); });
        ship->motionSequencer->setKillWhenDone(true);
        ships->addMember(ship);
        const float speed = speedMin + getF(speedMax - speedMin);
        bezierPath(ship, speed, false,
                   {{D3DXVECTOR3(x, -1.3f * h, 0), D3DXVECTOR3(swing, 50.0f, 0)},
                    {D3DXVECTOR3(x, -0.6f * h, 0), D3DXVECTOR3(-swing, 50.0f, 0)},
                    {D3DXVECTOR3(x, 0, 0), D3DXVECTOR3(swing, 50.0f, 0)},
                    {D3DXVECTOR3(x, 0.6f * h, 0), D3DXVECTOR3(-swing, 50.0f, 0)},
                    {D3DXVECTOR3(x, 1.3f * h, 0), D3DXVECTOR3(swing, 50.0f, 0)}},
                   -1.0f);
    }
    return ships;
}

EnemyGroupStaggered* FormationBuilder::createEggShipFlyBy(int32_t count, float interval, float speed,
                                                          bool bSafeZone) {
    waveTitles(TEXT_WAVEEGGSHIPFLYBY);
    if (bSafeZone) gc.showZone(D3DXVECTOR3(0, 0, 0), 100.0f, true);
    const Rect exitRect{-1.3f * w, 1.3f * h, 1.3f * w, -1.3f * h};
    EnemyGroupStaggered* ships = staggered(0.0, interval, interval);
    // With a safe zone of radius 100 at the centre, the middle point lies 200 out on the far side,
    // and the longer tangent there widens the turn. Without one the ship passes 100 from the
    // centre on the side it came from.
    const float passX = bSafeZone ? -200.0f : 100.0f;
    const float climb = bSafeZone ? 300.0f : 150.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        const float a = getF(1.5707964f);
        // a covers the first quadrant, so the ray leaves through the right or the top edge;
        // multiplying x by side mirrors the exit for odd ships. With a = 0 it is (1.3w, 0),
        // mirrored (-1.3w, 0).
        D3DXVECTOR3 exit = rayToRectangleEdge(D3DXVECTOR3(0, 0, 0), a, exitRect);
        exit.x *= side;
        EggShip* ship = create<EggShip>([](EggShip& e) { e.construct(); });
        ship->motionSequencer->setKillWhenDone(true);
        ships->addMember(ship);
        bezierPath(ship, speed, false,
                   {{D3DXVECTOR3(1.3f * side * w, -1.3f * h, 0), D3DXVECTOR3(-100.0f * side, 100.0f, 0)},
                    {D3DXVECTOR3(passX * side, 0, 0), D3DXVECTOR3(0, climb, 0)},
                    {exit, D3DXVECTOR3(200.0f * side * std::cos(a), 200.0f * std::sin(a), 0)}},
                   -1.0f);
    }
    return ships;
}
