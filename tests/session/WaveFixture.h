// Scaffolding of the wave tests: a census of what a wave built (by enemy kind), the
// motion of every enemy as text for comparing the roles, and the control points of a
// mover's path.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Util.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossChickenClothed.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereShip.h"
#include "game/enemies/BossUfo.h"
#include "game/enemies/BossYolkShell.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/Chicken.h"
#include "game/enemies/ChickenBalloon.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Present.h"
#include "game/enemies/Rocket.h"
#include "game/objects/MotionSequencer.h"
#include "game/objects/Mover.h"
#include "enemies/EnemiesFixture.h"

namespace test {

// What the waves' enemies and the ship's first two weapons look up, each one the engine
// root does not hold yet, through the fixture's helpers.
template <class AddTexture, class AddSound>
void addWaveResources(Qel* qel, AddTexture&& addTexture, AddSound&& addSound) {
    // Runs first, so the two loops below only fill in the names that are still not found after it.
    // Both callables are passed on as plain lvalues, not forwarded, because the loops call them
    // again afterwards.
    addEnemyResources(qel, addTexture, addSound);
    // The first entry has to name its pair type: the bare braces after it take no part in type
    // deduction, so without it the loop would not compile.
    for (const auto& [name, frames] :
         {std::pair<const char*, int>{"present", 4}, {"asteroid", 4}, {"asteroidLava", 4}, {"flyingSaucer", 4},
          {"comet", 2}, {"cometTail", 2}, {"bugle", 2}, {"eggShip", 2}, {"rocket", 2}, {"bulletZigZag", 2},
          {"exhaust", 2}, {"flareSmall", 3}, {"lightning", 1}, {"bulletDefault", 2}, {"particle1", 2}, {"glint", 2}})
        if (!qel->resourceManager->find(name, false)) addTexture(name, frames);
    for (const char* name : {"lightningMiss", "lightningHit", "defaultWeaponSound", "sleighBells", "bugleBeep",
                             "bugleZap", "explosionSmall", "explosionMedium", "tubePop", "saucerEngine", "zigzagZap",
                             "rocketSound", "rock1", "rock2", "rock3", "rock4", "ricochet1", "ricochet2", "ricochet3"})
        if (!qel->resourceManager->find(name, false)) addSound(name);
}

// Enemies by kind (groups not counted).
struct WaveCensus {
    int chickens = 0;
    int wandering = 0;
    int balloons = 0;
    int asteroids = 0;
    int comets = 0;
    int presents = 0;
    int rockets = 0;
    // Counts Bugle objects, the class the formation tests collect as egg drones.
    int drones = 0;
    int saucers = 0;
    int eggShips = 0;
    // Five boss classes share this counter, so a census tells how many bosses a wave brought but
    // not which.
    int bosses = 0;

    // Compares all the counters, also those left at 0: a wave of 60 chickens and one stray comet
    // differs from a census of 60 chickens.
    bool operator==(const WaveCensus&) const = default;

    // The first cast that fits wins, so an object adds to one counter at most. ChickenWandering is
    // asked before Chicken to keep the wanderers out of `chickens`. Whatever no cast fits, a null
    // pointer included, changes nothing.
    void count(QelBase* object) {
        if (dynamic_cast<ChickenWandering*>(object))
            ++wandering;
        else if (dynamic_cast<Chicken*>(object))
            ++chickens;
        else if (dynamic_cast<ChickenBalloon*>(object))
            ++balloons;
        else if (dynamic_cast<Asteroid*>(object))
            ++asteroids;
        else if (dynamic_cast<Comet*>(object))
            ++comets;
        else if (dynamic_cast<Present*>(object))
            ++presents;
        else if (dynamic_cast<RocketHoming*>(object))
            ++rockets;
        else if (dynamic_cast<Bugle*>(object))
            ++drones;
        else if (dynamic_cast<FlyingSaucer*>(object))
            ++saucers;
        else if (dynamic_cast<EggShip*>(object))
            ++eggShips;
        else if (dynamic_cast<BossChicken*>(object) || dynamic_cast<BossMotherHen*>(object) ||
                 dynamic_cast<BossSphereShip*>(object) || dynamic_cast<BossUfo*>(object) ||
                 dynamic_cast<BossYolkShell*>(object))
            ++bosses;
    }
    // Every object the role registered from id `firstId` on.
    static WaveCensus of(NetRole& role, int32_t firstId) {
        // Take `firstId` from the role's nextObjectUID before the wave is built. With 120, an
        // object registered as 118 is left out and 121 is counted.
        WaveCensus c;
        for (const auto& [id, object] : role.objectMap)
            if (id >= firstId) c.count(object);
        return c;
    }
    // The career test takes 0 here for a wave that ends by itself. A new counter must be added to
    // this sum and to the output operator by hand; the defaulted comparison picks it up alone.
    int total() const {
        return chickens + wandering + balloons + asteroids + comets + presents + rockets + drones + saucers + eggShips +
               bosses;
    }
};

// Lets GoogleTest print both censuses by name when a comparison fails. It has to stay in the
// namespace of WaveCensus to be found.
inline std::ostream& operator<<(std::ostream& os, const WaveCensus& c) {
    return os << "chickens " << c.chickens << " wandering " << c.wandering << " balloons " << c.balloons
              << " asteroids " << c.asteroids << " comets " << c.comets << " presents " << c.presents << " rockets "
              << c.rockets << " drones " << c.drones << " saucers " << c.saucers << " eggShips " << c.eggShips
              << " bosses " << c.bosses;
}

// A path's points and tangents in order.
inline std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> pathPoints(const BezierMover& mover) {
    // Stays empty for a mover without segments, so callers that index the result or take back()
    // need a path with at least one.
    std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> points;
    for (const BasicLink* l = mover.path.segments.firstChild; l; l = l->next) {
        const auto* s = static_cast<const BezierSegment*>(l);
        // Only the first segment gives its start; later ones add just their end, on the
        // understanding that they begin where the one before stopped. Five segments give six
        // points.
        if (points.empty()) points.emplace_back(s->p0, s->t0);
        points.emplace_back(s->p1, s->t1);
    }
    return points;
}

// The motion every registered sequencer and mover of the role was given, one line
// each in id order: what the two roles of a game must agree on beyond the ids.
inline std::string motionDigest(NetRole& role) {
    std::string text;
    // Three decimals hide tiny float differences: 1.0001 and 1.0004 both print as 1.000. The z
    // part is left out.
    auto v = [](const D3DXVECTOR3& p) { return format("(%.3f %.3f)", p.x, p.y); };
    for (const auto& [id, object] : role.objectMap) {
        if (auto* s = dynamic_cast<MotionSequencer*>(object)) {
            // The string v() returns lives until the end of the whole statement, so its c_str()
            // stays valid while format reads it.
            text += format("%d seq %s %.4f %.2f kill %d loop %d\n", id, v(s->relOutputPos).c_str(),
                           s->relOutputHeading, s->groupAlpha, s->bKillWhenDone, s->bLooping);
        } else if (auto* b = dynamic_cast<BezierMover*>(object)) {
            // The line is left open here; the loop adds a position and a tangent for each path
            // point before the line break closes it.
            text += format("%d bezier %.3f %d end %.2f", id, b->speed, b->bTimeBased, b->groupAlphaEnd);
            for (const auto& [p, t] : pathPoints(*b)) text += " " + v(p) + v(t);
            text += "\n";
        } else if (auto* m = dynamic_cast<MoveToMover*>(object)) {
            text += format("%d moveTo %.3f %d %s\n", id, m->speed, m->bTimeBased, v(m->posTo).c_str());
        } else if (auto* r = dynamic_cast<SpinMover*>(object)) {
            text += format("%d spin %.3f\n", id, r->rotationRate);
        } else if (auto* e = dynamic_cast<Enemy*>(object)) {
            text += format("%d enemy %s health %d\n", id, v(e->position).c_str(), e->health);
        }
    }
    return text;
}

} // namespace test
