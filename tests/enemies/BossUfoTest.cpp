// The UFO bosses: their build by variant, the damage they take by difficulty and
// players, the repositioning move, the attack cycle's volleys on schedule, the aim of
// their guns, and a death that clears the enemy shots and drops the loot.
#include "enemies/UfoYolkFixture.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectiblePowerUp.h"

namespace test {
namespace {

// Drives the four UFO boss variants on a test bench with a stepped clock, and compares their
// state, tentacles and shots with literal values or with a replay of the random draws. Tables hold
// the per-variant numbers, together with function pointers that build the matching class, so one
// loop body can serve several bosses. The timed tests share one timeline: a second of waiting, the
// move, a second of aiming, then volleys separated by re-aims. Their run lengths are sums of those
// phases plus a tick or so of margin, so a changed phase length shifts several tests at once.
constexpr float kPi = 3.14159265358979f;

// One expected tentacle: its class name, its offset from the saucer, its resting angle in radians
// and its length flag. The angles run counter-clockwise from the right, so the arm at (-20, -20)
// rests at 5/4 pi, pointing down and to the left.
struct ArmSpec {
    const char* kind;
    D3DXVECTOR3 rel;
    float rest;
    bool bLong;
};

class BossUfoTest : public UfoYolkBench {
public:
    // Public because makeUfo is a free function and can only reach the bench through public
    // members.
    template <class T>
    T* ufo() {
        return boss<T>();
    }
};

using UfoMaker = BossUfo* (*)(BossUfoTest&);

// Gives each variant a maker of the same signature. The result is converted to the base pointer,
// so a table can choose the class at run time.
template <class T>
BossUfo* makeUfo(BossUfoTest& bench) {
    return bench.ufo<T>();
}

// The expected build of one variant. The arms must be listed in the order membersOf returns them,
// because the test compares them index by index.
struct UfoCase {
    const char* name;
    UfoMaker make;
    int32_t health;
    int32_t points;
    std::vector<ArmSpec> arms;
};

// Builds the table once, on the first call, and hands out the same constant object afterwards.
const std::vector<UfoCase>& ufoCases() {
    static const std::vector<UfoCase> cases = {
        {"BossUfo1", makeUfo<BossUfo1>, 20000, 25000,
         {{"TentacleLaserGun", {-20, -20, 0}, 5 * kPi / 4, false},
          {"TentacleLaserGun", {20, -20, 0}, 7 * kPi / 4, false},
          {"TentacleBeamGun", {0, 0, 0}, kPi / 2, true}}},
        {"BossUfo2", makeUfo<BossUfo2>, 80000, 100000,
         {{"TentacleEggGun", {-20, -20, 0}, 5 * kPi / 4, false},
          {"TentacleEggGun", {20, -20, 0}, 7 * kPi / 4, false},
          {"TentacleEggGun", {-40, 0, 0}, 3 * kPi / 4, false},
          {"TentacleEggGun", {40, 0, 0}, kPi / 4, false}}},
        {"BossUfo3", makeUfo<BossUfo3>, 140000, 250000,
         {{"TentacleBoltGun", {-20, -20, 0}, 5 * kPi / 4, false},
          {"TentacleBoltGun", {20, -20, 0}, 7 * kPi / 4, false},
          {"TentacleBoltGun", {-40, 0, 0}, 3 * kPi / 4, false},
          {"TentacleBoltGun", {40, 0, 0}, kPi / 4, false},
          {"TentacleBeamGun", {0, 10, 0}, kPi / 2, true}}},
        {"BossUfo4", makeUfo<BossUfo4>, 180000, 500000,
         {{"TentacleEggGun", {-20, -20, 0}, 5 * kPi / 4, false},
          {"TentacleEggGun", {20, -20, 0}, 7 * kPi / 4, false},
          {"TentacleLaserGun", {-40, 0, 0}, 3 * kPi / 4, true},
          {"TentacleLaserGun", {40, 0, 0}, kPi / 4, true},
          {"TentacleBeamGun", {-10, 10, 0}, kPi / 2, true},
          {"TentacleBeamGun", {10, 10, 0}, kPi / 2, true}}},
    };
    return cases;
}

TEST_F(BossUfoTest, EachVariantBuildsItsSaucerAndTentacles) {
    for (const UfoCase& c : ufoCases()) {
        SCOPED_TRACE(c.name);
        // The counter keeps growing over the loop, so each variant is judged by the difference.
        // BossUfo1 with three arms must add 4, BossUfo4 with six must add 7.
        const int32_t spawnedBefore = gc->waveStats.getEnemiesSpawned();
        BossUfo* ufo = c.make(*this);
        EXPECT_EQ(ufo->health, c.health);
        EXPECT_EQ(ufo->basePoints, c.points);
        // 0x1C is 4 + 8 + 16, the same three damage types that earn the 1.25 factor in the damage
        // test.
        EXPECT_EQ(ufo->vulnerableDamageMask, 0x1Cu);
        EXPECT_FALSE(ufo->bDieWhenEmpty);
        // The saucer and every tentacle count as spawned.
        EXPECT_EQ(gc->waveStats.getEnemiesSpawned() - spawnedBefore, 1 + int32_t(c.arms.size()));
        // Above the top edge, free of any group, banking as it moves.
        EXPECT_EQ(ufo->motionSequencer->relOutputPos, D3DXVECTOR3(0, 600, 0));
        EXPECT_EQ(ufo->motionSequencer->groupAlpha, 0.0f);
        EXPECT_EQ(ufo->motionSequencer->headingEnum, MotionSequencer::HEADING_TILT_SMALL);
        EXPECT_EQ(children(&ufo->hitAreas), 3);
        // The first move is due a second later.
        EXPECT_EQ(ufo->stateBase.stateGoto, 1);
        EXPECT_DOUBLE_EQ(ufo->stateBase.stateLeft, 1.0);

        std::vector<Tentacle*> arms = membersOf<Tentacle>(ufo);
        // An assertion rather than an expectation: the loop below indexes both lists by the same i
        // and must not run past the shorter one.
        ASSERT_EQ(arms.size(), c.arms.size());
        for (size_t i = 0; i < arms.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(arms[i]->getClass()->className, c.arms[i].kind);
            EXPECT_NEAR(arms[i]->motionSequencer->relOutputPos.x, c.arms[i].rel.x, 1e-3);
            EXPECT_NEAR(arms[i]->motionSequencer->relOutputPos.y, c.arms[i].rel.y, 1e-3);
            // The arms carry a group weight of 1 where the saucer has 0, and their positions are
            // checked as offsets from the saucer.
            EXPECT_EQ(arms[i]->motionSequencer->groupAlpha, 1.0f);
            EXPECT_NEAR(arms[i]->restRotation, c.arms[i].rest, 2e-3);
            EXPECT_EQ(arms[i]->bLong, c.arms[i].bLong);
            EXPECT_EQ(arms[i]->health, 0);
            EXPECT_EQ(arms[i]->getGroup(), ufo);
        }
    }
}

// The expected values fit points x type factor / (difficulty + 1) / (1 + 0.5 per extra player),
// with the fraction dropped. For difficulty 2, two players and type 16 that is 1000 x 1.25 / 3 /
// 1.5 = 277.7, giving 277.
TEST_F(BossUfoTest, DamageFollowsTypeDifficultyAndPlayers) {
    struct Case {
        int32_t difficulty;
        int players;
        int32_t damageType;
        int32_t expected;
    };
    // 1000 points of a shot: types 4, 8 and 16 count 1.25 times. Players only join.
    const Case cases[] = {
        {0, 1, 8, 1250}, {1, 1, 8, 625}, {0, 1, 4, 1250}, {2, 1, 1, 333}, {2, 2, 16, 277}, {0, 4, 2, 400},
    };
    // The rows must stay in order of rising player count, since the loop below adds players and
    // has no way to remove them.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " players " << c.players);
        while (root->countPlayers() < c.players) addPlayer();
        gc->difficulty = c.difficulty;
        BossUfo1* ufo = boss<BossUfo1>();
        EXPECT_EQ(areaOf(ufo)->hit(shotOf(nullptr), 1000, c.damageType, ufo->position), c.expected);
        // The health lost must equal the value hit() returned. Each row starts from a new boss
        // with the full 20000.
        EXPECT_EQ(ufo->health, 20000 - c.expected);
        ufo->bDead = true;
    }
}

TEST_F(BossUfoTest, FirstRepositionFliesFromAboveAndSwingsTheTentaclesDown) {
    BossUfo1* ufo = boss<BossUfo1>();
    // A copy of the generator, taken before the boss draws from it, so the same numbers can be
    // predicted without disturbing the real sequence. The draws below must keep the order and the
    // ranges used by the move.
    NetRandom expected = role->netRandom;
    // Offsets the draw so that the end point can fall on either side of the centre. A draw of 0.5
    // gives a = -0.25, which puts end.x at -100.
    const float a = expected.getF(1.5f) - 0.75f;
    const float b = expected.getF(0.25f) + 0.5f;
    const float c = expected.getF(1.5f) - 0.75f;
    expected.getF(0.75f); // drawn all the same, then replaced
    // The left point lies at or below zero and the right one at or above it. Draws of 0.25 would
    // give xLeft = -300 and xRight = 100.
    const float xLeft = 800 * (expected.getF(1.0f) - 1) * 0.5f;
    const float xRight = 800 * expected.getF(1.0f) * 0.5f;

    // One second is the wait before the first move. The extra tick and a half carries the run past
    // the state change without depending on rounding at the boundary.
    run(ufo, 1.0 + 1.5 * kDt);
    ASSERT_EQ(ufo->stateBase.state, 1);
    auto* path = dynamic_cast<BezierMover*>(ufo->motionSequencer->getCurrentMover());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->bTimeBased);
    // On a time-based path a rate of 0.25 per second means 4 seconds of flight, the move time
    // listed for BossUfo1 in the cycle table.
    EXPECT_FLOAT_EQ(path->speed, 0.25f);
    ASSERT_EQ(path->path.segmentCount(), 2);
    const BezierSegment* first = path->path.firstSegment();
    const BezierSegment* second = path->path.lastSegment();
    // a and b are fractions of half the screen, which spans 400 to each side and 300 up and down.
    const D3DXVECTOR3 end(a * 400, b * 300, 0);
    EXPECT_EQ(first->p0, D3DXVECTOR3(0, 600, 0));
    EXPECT_EQ(first->t0, D3DXVECTOR3(0, 100, 0));
    // While the saucer is above the screen the waypoint's height is 0.6 x 300.
    EXPECT_NEAR(first->p1.x, c * 400, 1e-3);
    EXPECT_NEAR(first->p1.y, 180, 1e-3);
    // The tangent at the waypoint is the straight line from start to end. The start is (0, 600),
    // so x is end.x itself and y is end.y - 600.
    EXPECT_NEAR(first->t1.x, end.x, 1e-3);
    EXPECT_NEAR(first->t1.y, end.y - 600, 1e-3);
    EXPECT_NEAR(second->p1.x, end.x, 1e-3);
    EXPECT_NEAR(second->p1.y, end.y, 1e-3);
    EXPECT_EQ(second->t1, D3DXVECTOR3(0, 100, 0));

    // The left arm to the left point, the right one and the centred beam to the right.
    auto* left = static_cast<Tentacle*>(ufo->laserGunLeft.target);
    auto* right = static_cast<Tentacle*>(ufo->laserGunRight.target);
    auto* beam = static_cast<Tentacle*>(ufo->beamGun.target);
    EXPECT_NEAR(left->targetLocation.x, xLeft, 0.5);
    EXPECT_NEAR(right->targetLocation.x, xRight, 0.5);
    EXPECT_NEAR(beam->targetLocation.x, xRight, 0.5);
    for (Tentacle* arm : {left, right, beam}) {
        // -300 is the bottom edge, so the arms swing down to it whatever their x.
        EXPECT_EQ(arm->targetLocation.y, -300);
        EXPECT_FLOAT_EQ(arm->bendValue.speed, 0.25f);
    }
}

// Complements the test above: with the saucer inside the screen, the fourth draw is used instead
// of being replaced by 0.6.
TEST_F(BossUfoTest, LaterRepositionsDrawTheirWaypointHeight) {
    BossUfo1* ufo = boss<BossUfo1>();
    run(ufo, 1.0 + 1.5 * kDt);
    // The saucer is on screen now: the next move's waypoint takes the fourth draw.
    ufo->motionSequencer->clear();
    // Puts the saucer at y = 100, well below the top edge at 300, after the running move has been
    // cleared.
    ufo->motionSequencer->setRelOutput(D3DXVECTOR3(0, 100, 0), 0, 0);
    ufo->motionSequencer->computeOutput();
    // Copied only now because the first move has already consumed numbers. The three draws that
    // follow are discarded to bring the copy to the fourth.
    NetRandom expected = role->netRandom;
    expected.getF(1.5f);
    expected.getF(0.25f);
    expected.getF(1.5f);
    const float d = expected.getF(0.75f);
    ufo->reposition(0.5);
    auto* path = dynamic_cast<BezierMover*>(ufo->motionSequencer->getCurrentMover());
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->path.firstSegment()->p1.y, d * 300, 1e-3);
}

// The volleys of one cycle: the shots each one adds, by kind.
using Volley = std::map<std::string, int>;

// The schedule of one variant in seconds: the length of the move, the pause after a volley, the
// re-aim before the next one, and the shots expected from each volley in turn.
struct CycleCase {
    const char* name;
    UfoMaker make;
    double moveTime;
    double afterVolley;
    double reaim;
    std::vector<Volley> volleys;
};

TEST_F(BossUfoTest, EachCycleFiresItsVolleysOnSchedule) {
    const Volley beamAndLasers = {{"BulletTaperBeamRed", 1}, {"BulletThickLaser", 2}};
    const Volley lasers = {{"BulletThickLaser", 2}};
    const Volley eggs4 = {{"Egg", 4}};
    const Volley bolts = {{"BulletPurpleBolt", 4}};
    const Volley beamAndBolts = {{"BulletPurpleBolt", 4}, {"BulletTaperBeamRed", 1}};
    const Volley opening = {{"BulletTaperBeamRed", 2}, {"BulletThickLaser", 2}, {"Egg", 1}};
    const Volley egg = {{"Egg", 1}};
    const CycleCase cases[] = {
        {"BossUfo1", makeUfo<BossUfo1>, 4.0, 1.0, 0.5, {beamAndLasers, lasers, beamAndLasers}},
        {"BossUfo2", makeUfo<BossUfo2>, 10.0 / 3, 0.1, 0.4, {eggs4, eggs4, eggs4, eggs4}},
        {"BossUfo3", makeUfo<BossUfo3>, 20.0 / 7, 0.1, 0.4, {bolts, beamAndBolts, bolts}},
        {"BossUfo4", makeUfo<BossUfo4>, 2.5, 0.1, 0.1, {opening, egg, egg, egg, egg, egg, egg, egg}},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        BossUfo* ufo = c.make(*this);
        // Shots left by the previous variant would enter the first snapshot and distort the
        // counts, so the layer is emptied before it is taken.
        gc->enemyShotLayer->rpc_destroyChildren();
        const double start = clock;
        // The states seen after each tick, with the time since creation.
        std::vector<std::pair<int32_t, double>> seen = {{ufo->stateBase.state, 0.0}};
        std::vector<Volley> fired;
        Volley before = shotsByKind();
        // The cycle ends one re-aim short of this sum, less another half second. For BossUfo1 the
        // run lasts 11 seconds and the next move starts at 10, so that move is still under way at
        // the end and adds no further state.
        run(ufo, 2.5 + c.moveTime + double(c.volleys.size()) * (c.afterVolley + c.reaim), [&] {
            const int32_t state = ufo->stateBase.state;
            // Only changes are recorded, so a state lasting many ticks appears once, with the time
            // of the first tick on which it was seen.
            if (state == seen.back().first) return;
            seen.push_back({state, clock - start});
            // State 3 is the firing state. Its shots must be in the layer on the very tick the
            // state appears, because the count is taken only here.
            if (state != 3) return;
            Volley now = shotsByKind();
            Volley added;
            // Looking up a kind missing from the earlier snapshot yields zero. A kind that did not
            // increase gets no entry, which is why a lasers-only volley must compare equal without
            // a beam at zero.
            for (const auto& [kind, n] : now)
                if (n > before[kind]) added[kind] = n - before[kind];
            fired.push_back(added);
            before = now;
        });
        EXPECT_EQ(fired, c.volleys);
        // 0, move, aim, the first volley, then a re-aim before each further volley; the
        // last re-aim moves on within its own tick.
        const size_t n = c.volleys.size();
        // Three volleys give 9 entries: 0, 1, 2, 3, 4, 3, 4, 3, 1. The size is asserted first
        // because the checks below index into the list.
        ASSERT_EQ(seen.size(), 4 + 2 * (n - 1) + 1);
        const double slack = 2 * kDt;
        EXPECT_EQ(seen[1].first, 1);
        EXPECT_NEAR(seen[1].second, 1.0, slack);
        EXPECT_EQ(seen[2].first, 2);
        EXPECT_NEAR(seen[2].second, 1.0 + c.moveTime, slack);
        EXPECT_EQ(seen[3].first, 3);
        // The first volley comes after one second of waiting, the move and one second of aiming: 6
        // seconds for BossUfo1.
        double t = 2.0 + c.moveTime;
        EXPECT_NEAR(seen[3].second, t, slack);
        for (size_t v = 1; v < n; ++v) {
            EXPECT_EQ(seen[2 + 2 * v].first, 4);
            // The tolerance widens with each volley, as every timed state may end slightly late on
            // a tick and the delays add up.
            EXPECT_NEAR(seen[2 + 2 * v].second, t + c.afterVolley, slack * double(v + 1));
            t += c.afterVolley + c.reaim;
            EXPECT_EQ(seen[3 + 2 * v].first, 3);
            EXPECT_NEAR(seen[3 + 2 * v].second, t, slack * double(v + 1));
        }
        EXPECT_EQ(seen.back().first, 1);
        EXPECT_NEAR(seen.back().second, t + c.afterVolley, slack * double(n + 1));
        ufo->bDead = true;
    }
}

// With the ship at x = 100, one volley fired moves the outer guns 100 and the inner guns 50 to
// each side, giving 0, 50, 150 and 200.
TEST_F(BossUfoTest, EggGunsConvergeOnTheShipThenFanOut) {
    playerWithShipAt(D3DXVECTOR3(100, -200, 0));
    BossUfo2* ufo = boss<BossUfo2>();
    auto targetX = [](const ObjectRef& ref) { return static_cast<Tentacle*>(ref.target)->targetLocation.x; };
    // Up to the first aim: all four on the ship.
    run(ufo, 1.0 + 10.0 / 3 + 2 * kDt);
    ASSERT_EQ(ufo->stateBase.state, 2);
    for (const ObjectRef* gun : {&ufo->eggGunOuterLeft, &ufo->eggGunInnerLeft, &ufo->eggGunInnerRight,
                                 &ufo->eggGunOuterRight}) {
        EXPECT_NEAR(targetX(*gun), 100, 0.1);
        EXPECT_NEAR(static_cast<Tentacle*>(gun->target)->targetLocation.y, -200, 0.1);
        EXPECT_FLOAT_EQ(static_cast<Tentacle*>(gun->target)->bendValue.speed, 1.0f);
    }
    // The re-aim after the first volley: 100 and 50 apart per volley fired.
    run(ufo, 1.0 + 0.1 + kDt);
    ASSERT_EQ(ufo->stateBase.state, 4);
    ASSERT_EQ(ufo->volleyCount, 1);
    EXPECT_NEAR(targetX(ufo->eggGunOuterLeft), 0, 0.1);
    EXPECT_NEAR(targetX(ufo->eggGunInnerLeft), 50, 0.1);
    EXPECT_NEAR(targetX(ufo->eggGunInnerRight), 150, 0.1);
    EXPECT_NEAR(targetX(ufo->eggGunOuterRight), 200, 0.1);
    EXPECT_FLOAT_EQ(static_cast<Tentacle*>(ufo->eggGunOuterLeft.target)->bendValue.speed, 3.0f);
}

TEST_F(BossUfoTest, WithoutAPlayerOnlyTheBeamSweepsToTheCorners) {
    BossUfo1* ufo = boss<BossUfo1>();
    auto* beam = static_cast<Tentacle*>(ufo->beamGun.target);
    auto* laser = static_cast<Tentacle*>(ufo->laserGunLeft.target);
    run(ufo, 5.0 + 2 * kDt);
    ASSERT_EQ(ufo->stateBase.state, 2);
    // Kept by value, so the last check compares against the position at this moment and not
    // against the live target.
    const D3DXVECTOR3 swung = laser->targetLocation;
    // 320 is 0.8 of the half width of 400, so the beam aims at a point short of the side, on the
    // bottom edge.
    EXPECT_NEAR(beam->targetLocation.x, -320, 0.1);
    EXPECT_EQ(beam->targetLocation.y, -300);
    // The re-aim before volley 1 sweeps the beam to the other corner at a quarter rate.
    run(ufo, 1.0 + 1.0 + kDt);
    ASSERT_EQ(ufo->stateBase.state, 4);
    EXPECT_NEAR(beam->targetLocation.x, 320, 0.1);
    // A quarter of the 3.0 that the egg guns use on their re-aim.
    EXPECT_FLOAT_EQ(beam->bendValue.speed, 0.75f);
    // The lasers have no ship to aim at: they stay where the move swung them.
    EXPECT_EQ(laser->targetLocation, swung);
}

TEST_F(BossUfoTest, DeathClearsTheShotsDropsTheLootAndScores) {
    PlayerInfo* killer = addPlayer();
    gc->difficulty = 1;
    BossUfo1* ufo = boss<BossUfo1>();
    run(ufo, 6.0 + 2 * kDt); // through the first volley
    // Makes sure there is something to clear. Without it the check for an empty layer after the
    // kill could pass for no reason.
    ASSERT_GT(children(gc->enemyShotLayer), 0);
    const int32_t killedBefore = gc->waveStats.getEnemiesKilled();

    kill(ufo, killer);
    EXPECT_TRUE(ufo->bDead);
    EXPECT_EQ(children(gc->enemyShotLayer), 0);
    // At difficulty 1 the base 25000 points are paid three times over, 75000 in total.
    EXPECT_EQ(killer->_score, 25000 * 3);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), killedBefore + 1);
    // One atom and fifteen coins.
    EXPECT_EQ(inLayer<CollectiblePowerUp>(gc->collectibleLayer).size(), 1u);
    EXPECT_EQ(inLayer<CollectibleCoin>(gc->collectibleLayer).size(), 15u);
    // A hit on the dead saucer changes nothing.
    EXPECT_EQ(kill(ufo, killer), 0);
    EXPECT_EQ(killer->_score, 25000 * 3);
}

TEST_F(BossUfoTest, OnlyNonLethalHitsRicochetAndAtMostEveryHalfSecond) {
    BossUfo1* ufo = boss<BossUfo1>();
    asClient([&] {
        advanceClock(1.0);
        ufo->onHit(ufo->position, false);
        const double first = ufo->lastRicochetTime;
        EXPECT_GT(first, 0);
        // 0.3 seconds after the first ricochet is inside the half-second limit, so the stored time
        // must not move.
        advanceClock(0.3);
        ufo->onHit(ufo->position, false);
        EXPECT_EQ(ufo->lastRicochetTime, first);
        advanceClock(0.3);
        // By now 0.6 seconds have passed and the limit no longer applies, so only the lethal flag
        // can hold the ricochet back. The same hit without the flag then goes through at the same
        // clock time.
        ufo->onHit(ufo->position, true);
        EXPECT_EQ(ufo->lastRicochetTime, first);
        ufo->onHit(ufo->position, false);
        EXPECT_GT(ufo->lastRicochetTime, first);
    });
}

} // namespace
} // namespace test
