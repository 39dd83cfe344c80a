// The first four bosses on one role: the chicken bosses' tuning, entrance, wandering,
// eggs, looks and death; the clothed boss's stages and clothes; the mother hen's
// stages and rings; the sphere ship's stops, beams and spin.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "enemies/EarlyBossFixture.h"
#include "game/objects/StripSkin.h"
#include "game/players/Collectible.h"

namespace test {
namespace {

// Puts the early bosses on a one-role bench and compares their tuning, movement, attacks, stages
// and deaths with expected values. Bosses are made through chickenBoss or plainBoss, stepped with
// run, and hit through hitBoss, while single attacks are called directly so that their shots can
// be counted in gc's enemyShotLayer. That layer is shared by all bosses of a test, so cases that
// count again clear it first. Tests run as the server unless an AsClient object is alive, and that
// is where sounds, wobble and falling clothes are checked.
constexpr float kPi = std::numbers::pi_v<float>;

// ---------------------------------------------------------------------------
// Chicken bosses

struct ChickenBossCase {
    const char* name;
    // A plain function pointer, because the table of cases is built before there is any fixture to
    // call a method on.
    BossChicken* (*make)(EarlyBossBench&);
    int32_t points;
    int32_t health;
    float speed;
    float eggMin, eggMax;
    float size;
    // The lower edge of the box the boss wanders in. The other three edges are the same for all
    // variants and are checked as constants.
    float bottom;
    double firstDelay;
    double intervalMin, intervalMax;
    std::vector<std::pair<int32_t, std::pair<float, int32_t>>> loot; // index -> (chance, count)
};

class BossChickenTest : public EarlyBossBench {
public:
    template <class T>
    static BossChicken* make(EarlyBossBench& bench) {
        // The downcast holds only while make is called with a fixture derived from
        // BossChickenTest, as the table test does.
        return static_cast<BossChickenTest&>(bench).chickenBoss<T>();
    }
};

class BossChickenTableTest : public BossChickenTest, public ::testing::WithParamInterface<ChickenBossCase> {};

TEST_P(BossChickenTableTest, VariantFollowsItsTable) {
    const ChickenBossCase& c = GetParam();
    addPlayer();
    BossChicken* b = c.make(*this);
    EXPECT_EQ(b->basePoints, c.points);
    EXPECT_EQ(b->health, c.health);
    EXPECT_EQ(b->flightSpeed, c.speed);
    EXPECT_EQ(b->eggSpeedMin, c.eggMin);
    EXPECT_EQ(b->eggSpeedMax, c.eggMax);
    EXPECT_EQ(b->size, c.size);
    EXPECT_EQ(b->targetBottom, c.bottom);
    EXPECT_EQ(b->targetLeft, -300);
    EXPECT_EQ(b->targetRight, 300);
    EXPECT_EQ(b->targetTop, 300);
    EXPECT_EQ(b->firstAttackDelay, c.firstDelay);
    EXPECT_EQ(b->attackIntervalMin, c.intervalMin);
    EXPECT_EQ(b->attackIntervalMax, c.intervalMax);
    EXPECT_EQ(b->attacksPerBurst, 1);
    EXPECT_EQ(b->resistantDamageMask, 8u);
    EXPECT_EQ(b->vulnerableDamageMask, 18u);
    // Goes over every loot index, not just those in the row, so an index the row leaves out must
    // have chance 0 and count 0.
    for (int32_t i = 0; i < Enemy::LOOTCOUNT; ++i) {
        auto it = std::find_if(c.loot.begin(), c.loot.end(), [&](const auto& e) { return e.first == i; });
        EXPECT_EQ(b->lootChance[i], it == c.loot.end() ? 0.0f : it->second.first) << i;
        EXPECT_EQ(b->lootCount[i], it == c.loot.end() ? 0 : it->second.second) << i;
    }
    // Three areas that shrink with the boss.
    std::vector<std::pair<D3DXVECTOR3, float>> areas;
    for (BasicLink* l = b->hitAreas.firstChild; l; l = l->next) {
        auto* a = static_cast<HitArea*>(l);
        areas.emplace_back(a->relativePos, a->radius);
    }
    // Stops here on a wrong count, as the checks below index three entries.
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].first, D3DXVECTOR3(0, -32, 0));
    // Only the radii shrink, not the offsets: at size 0.7 the body circle is 35 and the side
    // circles 22.4, still 64 to either side.
    EXPECT_FLOAT_EQ(areas[0].second, 50 * c.size);
    EXPECT_EQ(areas[1].first, D3DXVECTOR3(64, 0, 0));
    EXPECT_FLOAT_EQ(areas[1].second, 32 * c.size);
    EXPECT_EQ(areas[2].first, D3DXVECTOR3(-64, 0, 0));
    EXPECT_FLOAT_EQ(areas[2].second, 32 * c.size);
    // The starting phase is held to its range [0, 1) and not to a value.
    EXPECT_GE(b->flapPhase, 0.0f);
    EXPECT_LT(b->flapPhase, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BossChickenTableTest,
    ::testing::Values(
        ChickenBossCase{"One", &BossChickenTest::make<BossChicken1>, 10000, 50000, 60, 50, 150, 1.0f, 0, 6.0, 3.0,
                        10.0, {{6, {1.0f, 1}}, {7, {1.0f, 1}}, {8, {1.0f, 1}}, {9, {1.0f, 5}}, {10, {1.0f, 10}}}},
        ChickenBossCase{"Two",
                        &BossChickenTest::make<BossChicken2>,
                        100000,
                        60000,
                        80,
                        50,
                        200,
                        1.0f,
                        -100,
                        3.0,
                        0.25,
                        1.5,
                        {{1, {1.0f, 1}}, {6, {1.0f, 1}}, {7, {1.0f, 1}}, {8, {1.0f, 1}}, {9, {1.0f, 1}}, {10, {1.0f, 5}}}},
        ChickenBossCase{"Three",
                        &BossChickenTest::make<BossChicken3>,
                        100000,
                        40000,
                        100,
                        50,
                        250,
                        0.7f,
                        -100,
                        3.0,
                        0.5,
                        2.0,
                        {{0, {0.5f, 1}}, {1, {1.0f, 1}}, {7, {1.0f, 1}}, {8, {1.0f, 1}}, {9, {1.0f, 1}}, {10, {1.0f, 3}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BossChickenTest, EntersFromAboveThenWandersInsideItsBox) {
    BossChicken1* b = chickenBoss<BossChicken1>(-100);
    // The sequencer's first child is the leg being flown, which at this point is the entrance.
    auto* entrance = static_cast<BezierMover*>(b->motionSequencer->firstChild);
    ASSERT_NE(entrance, nullptr);
    // The entrance drops 300 units straight down at the x passed to the maker, and its starting
    // tangent points down too.
    EXPECT_EQ(entrance->path.firstSegment()->p0, D3DXVECTOR3(-100, 450, 0));
    EXPECT_EQ(entrance->path.lastSegment()->p1, D3DXVECTOR3(-100, 150, 0));
    EXPECT_EQ(entrance->path.firstSegment()->t0, D3DXVECTOR3(0, -200, 0));

    std::vector<D3DXVECTOR3> targets;
    // Legs are told apart by their id, since a new mover could be allocated at the address of one
    // already freed.
    int32_t current = entrance->objectUID;
    run(b, 120, [&] {
        auto* now = static_cast<BezierMover*>(b->motionSequencer->firstChild);
        // The sequencer may have no leg at this moment, so the pointer is tested before its id is
        // read.
        if (now && now->objectUID != current) {
            current = now->objectUID;
            targets.push_back(legTarget(b));
            // Each leg leaves from where the boss is, heading as it flew.
            EXPECT_NEAR(now->path.firstSegment()->p0.x, b->motionSequencer->absOutputPos.x, 0.5f);
            EXPECT_NEAR(now->path.firstSegment()->p0.y, b->motionSequencer->absOutputPos.y, 0.5f);
        }
    });
    // With too few legs the box checks below would prove little.
    ASSERT_GE(targets.size(), 3u);
    for (const D3DXVECTOR3& t : targets) {
        EXPECT_GE(t.x, -300.5f);
        EXPECT_LT(t.x, 300.5f);
        // The first boss never comes lower than y = 0.
        EXPECT_GE(t.y, -0.5f);
        EXPECT_LT(t.y, 300.5f);
    }
    // The drawn body bobs around the sequencer's point.
    EXPECT_EQ(b->basePosition, b->motionSequencer->absOutputPos);
    // The bob is 16 units either way: phase 0 puts the body 16 below the base point and phase 0.5
    // puts it 16 above.
    EXPECT_NEAR(b->position.y - b->basePosition.y, -16 * std::cos(2 * kPi * b->flapPhase), 1e-3);
}

TEST_F(BossChickenTest, FirstEggAfterItsDelayThenOnItsSchedule) {
    addPlayer();
    BossChicken1* b = chickenBoss<BossChicken1>();
    std::vector<double> eggTimes;
    int32_t seen = 0;
    run(b, 60, [&] {
        const int32_t n = children(gc->enemyShotLayer);
        // Catches up with the layer's count, so several eggs in one step would each get an entry.
        for (; seen < n; ++seen) eggTimes.push_back(time);
    });
    ASSERT_GE(eggTimes.size(), 3u);
    // The first server tick schedules it 6 s ahead; it comes in the first later tick.
    EXPECT_NEAR(eggTimes[0], 6.0 + 2.0 / 64, 1e-9);
    // A due time that falls between two ticks waits for the next one, hence the slack of one tick
    // on the upper bound and none on the lower.
    for (size_t i = 1; i < eggTimes.size(); ++i) {
        EXPECT_GE(eggTimes[i] - eggTimes[i - 1], 3.0);
        EXPECT_LE(eggTimes[i] - eggTimes[i - 1], 10.0 + 1.0 / 64);
    }
}

TEST_F(BossChickenTest, EggsFallFromBelowTheBossScaledByItsSize) {
    for (BossChicken* b : {static_cast<BossChicken*>(chickenBoss<BossChicken2>()),
                           static_cast<BossChicken*>(chickenBoss<BossChicken3>())}) {
        gc->enemyShotLayer->rpc_destroyChildren();
        // Place and speed vary from egg to egg, so a batch of 40 is held to the ranges.
        for (int i = 0; i < 40; ++i) b->sendAttack(D3DXVECTOR3(100, 50, 0), 0);
        ASSERT_EQ(children(gc->enemyShotLayer), 40);
        for (BasicLink* l = gc->enemyShotLayer->firstChild; l; l = l->next) {
            auto* egg = static_cast<Egg*>(l);
            // The eggs start in a box that scales with the boss: for size 1 x runs from 50 to 150
            // and y from 0 to 50, for size 0.7 from 65 to 135 and from 15 to 50.
            EXPECT_GE(egg->position.x, 100 - 50 * b->size - 1e-3f);
            EXPECT_LT(egg->position.x, 100 + 50 * b->size + 1e-3f);
            EXPECT_GE(egg->position.y, 50 - 50 * b->size - 1e-3f);
            EXPECT_LE(egg->position.y, 50.0f);
            EXPECT_NEAR(egg->heading, -kPi / 2, 1e-6);
            // The heading is straight down, so the whole speed is in the negative y component.
            const float speed = -egg->velocity.y;
            EXPECT_GE(speed, b->eggSpeedMin - 1e-3f);
            EXPECT_LE(speed, b->eggSpeedMax + 1e-3f);
            EXPECT_EQ(egg->pSkin, findSkin("egg:0"));
        }
    }
}

TEST_F(BossChickenTest, DeathScoresDropsItsLootAndClearsEveryEnemyShot) {
    PlayerInfo* p = addPlayer();
    gc->difficulty = 1;
    BossChicken1* b = chickenBoss<BossChicken1>();
    // A second boss with shots of its own shows that the clearing is not limited to the eggs of
    // the one that dies.
    BossChicken2* other = chickenBoss<BossChicken2>();
    for (int i = 0; i < 3; ++i) other->sendAttack(D3DXVECTOR3(0, 0, 0), 0);
    b->sendAttack(D3DXVECTOR3(0, 0, 0), 0);
    ASSERT_EQ(children(gc->enemyShotLayer), 4);

    // Difficulty 1 halves the damage.
    EXPECT_EQ(hitBoss(b, 100000, p), 50000);
    // The halved damage of 50000 is exactly this boss's health, so reaching zero is enough to die.
    EXPECT_TRUE(b->bDead);
    EXPECT_FALSE(other->bDead);
    // The base score is 10000, and the factor 3 goes with difficulty 1.
    EXPECT_EQ(p->_score, 3 * 10000);
    // The other boss's eggs go too.
    EXPECT_EQ(children(gc->enemyShotLayer), 0);
    // The counts of this boss's loot row, 18 in all. Their chances are all 1, so the number is
    // fixed.
    EXPECT_EQ(children(gc->collectibleLayer), 1 + 1 + 1 + 5 + 10);
}

TEST_F(BossChickenTest, LooksOfAMomentFollowTheFlapAndTheWobble) {
    // Breathing: one flap of 2 s, and the wobble term only after a hit.
    EXPECT_FLOAT_EQ(BossChicken::breathingFactor(0, 0), 1 + 1.0f / 32);
    EXPECT_FLOAT_EQ(BossChicken::breathingFactor(0.5f, 0), 1 - 1.0f / 32);
    // A quarter into the flap the breathing term is zero, which leaves the wobble's share alone:
    // 0.05 * 0.125 = 0.00625.
    EXPECT_NEAR(BossChicken::breathingFactor(0.25f, 0.125f), 1 + 0.05f * 0.125f, 1e-6);
    // Lean: -pi/16 flying right, +pi/16 flying left, none straight up.
    EXPECT_NEAR(BossChicken::leanAngle(0), -kPi / 16, 1e-6);
    EXPECT_NEAR(BossChicken::leanAngle(kPi), kPi / 16, 1e-6);
    // Straight up has no sideways part, so it falls midway between the two leans.
    EXPECT_NEAR(BossChicken::leanAngle(kPi / 2), 0, 1e-6);
    // Wings from 5pi/16 down to -pi/4 over a flap.
    EXPECT_NEAR(BossChicken::wingAngle(0, 0, 0), 5 * kPi / 16, 1e-6);
    // From phase 0 to 0.5 the wing sweeps 9pi/16 in all, and the other half of the flap has to
    // bring it back.
    EXPECT_NEAR(BossChicken::wingAngle(0.5f, 0, 0), -kPi / 4, 1e-6);
    // The calm face at rest, the last one from a wobble of 0.8 on.
    EXPECT_EQ(BossChicken::headFrame(0, 3), 0);
    EXPECT_EQ(BossChicken::headFrame(0.5f, 3), 1);
    EXPECT_EQ(BossChicken::headFrame(0.8f, 3), 2);
    // A full wobble must stay on the last of three frames, index 2, and not run on to 3.
    EXPECT_EQ(BossChicken::headFrame(1.0f, 3), 2);
    // With one frame there is no other face to show, however strong the wobble.
    EXPECT_EQ(BossChicken::headFrame(1.0f, 1), 0);
}

TEST_F(BossChickenTest, PartsHangOffTheBossAndTheWingsBend) {
    BossChicken2* b = chickenBoss<BossChicken2>();
    {
        // The scope ends the client role before the checks, and the pose from that half second
        // stays on the parts.
        AsClient client(role);
        run(b, 0.5);
    }
    D3DXVECTOR3 headAt;
    b->head.local2world(headAt, D3DXVECTOR3(0, 0, 0));
    D3DXVECTOR3 expected;
    // Both points are compared in world space, so the check holds whatever lean and breathing the
    // boss has at that moment.
    b->local2world(expected, D3DXVECTOR3(0, -2, 0));
    EXPECT_NEAR(headAt.x, expected.x, 1e-3);
    EXPECT_NEAR(headAt.y, expected.y, 1e-3);
    auto* wing = static_cast<StripSkin*>(b->wings[0].pSkin);
    EXPECT_NEAR(wing->bend, BossChicken::wingAngle(b->flapPhase, 0, time), 1e-4);
    EXPECT_EQ(wing->segments, effectDetail() != 0 ? 16 : 8);
    // The second wing and leg are mirror images: the negative x scale flips the same artwork.
    EXPECT_EQ(b->wings[1].scale, D3DXVECTOR3(-1, 1, 1));
    EXPECT_EQ(b->legs[1].scale, D3DXVECTOR3(-1, 1, 1));
    // The leg swings against the wing by an eighth of its bend, so a bend of pi/4 turns it by
    // -pi/32.
    EXPECT_NEAR(b->legs[0].rotation.z, -0.125f * wing->bend, 1e-4);
    EXPECT_EQ(b->head.pSkin, findSkin("chickenBossHead:0"));
}

TEST_F(BossChickenTest, HitReactionRunsOnClientsWithItsThrottles) {
    BossChicken2* b = chickenBoss<BossChicken2>();
    // Nothing on the server.
    b->onHit(b->position, false);
    EXPECT_EQ(b->hitWobble, 0);
    AsClient client(role);
    // The last times start at 0, so the clock is moved well away from there before the first hit;
    // otherwise the throttles could hold it back.
    advanceClock(10);
    b->onHit(b->position, false);
    EXPECT_EQ(b->hitWobble, 1.0f);
    const double pluck = b->lastPluckTime;
    const double feathers = b->lastFeatherTime;
    EXPECT_GT(pluck, 0);
    EXPECT_EQ(feathers, pluck);
    // 0.3 s later: feathers again, no pluck.
    advanceClock(0.3);
    // Lowered by hand so that the return to 1 shows that this hit set it again.
    b->hitWobble = 0.2f;
    b->onHit(b->position, false);
    EXPECT_EQ(b->hitWobble, 1.0f);
    EXPECT_GT(b->lastFeatherTime, feathers);
    // Feathers and plucks keep separate times: the feather time has moved on here and the pluck
    // time has not.
    EXPECT_EQ(b->lastPluckTime, pluck);
    // A killing hit never plucks.
    advanceClock(1.0);
    b->onHit(b->position, true);
    EXPECT_EQ(b->lastPluckTime, pluck);
    // The wobble decays by 2 per second.
    run(b, 0.25);
    // Nothing has stepped the boss since the wobble was last at 1, so a quarter second takes off 2
    // * 0.25 and leaves 0.5.
    EXPECT_NEAR(b->hitWobble, 0.5f, 1e-4);
}

// ---------------------------------------------------------------------------
// Clothed chicken bosses

struct ClothedCase {
    const char* name;
    BossChickenClothed* (*make)(EarlyBossBench&);
    // The number of the last stage, counted from 0, so a boss takes maxStage + 1 depletions to
    // kill.
    int32_t maxStage;
    // What each stage adds to the base of 1000: at 2000 per stage, stage 3 starts with 7000.
    int32_t healthPerStage;
    int32_t points;
    float speed;
    double intervalMin, intervalMax;
    float eggMax;
};

class BossClothedTest : public EarlyBossBench {
public:
    template <class T>
    static BossChickenClothed* make(EarlyBossBench& bench) {
        // As with the plain chickens, the cast needs the bench to be a BossClothedTest.
        return static_cast<BossClothedTest&>(bench).plainBoss<T>();
    }
};

class BossClothedTableTest : public BossClothedTest, public ::testing::WithParamInterface<ClothedCase> {};

TEST_P(BossClothedTableTest, LosesOneItemPerDepletionThenDies) {
    const ClothedCase& c = GetParam();
    PlayerInfo* p = addPlayer();
    BossChickenClothed* b = c.make(*this);
    EXPECT_EQ(b->maxStage, c.maxStage);
    EXPECT_EQ(b->healthPerStage, c.healthPerStage);
    EXPECT_EQ(b->flightSpeed, c.speed);
    EXPECT_EQ(b->attackIntervalMin, c.intervalMin);
    EXPECT_EQ(b->attackIntervalMax, c.intervalMax);
    EXPECT_EQ(b->eggSpeedMin, 100);
    EXPECT_EQ(b->eggSpeedMax, c.eggMax);
    EXPECT_EQ(b->firstAttackDelay, 3.0);
    EXPECT_EQ(b->stage, 0);
    EXPECT_EQ(b->health, 1000);
    // Down the middle of the screen.
    EXPECT_EQ(legTarget(b), D3DXVECTOR3(0, 150, 0));

    int32_t total = 0;
    // The bound is inclusive: the hit at maxStage is the one that kills, and those before it move
    // the boss to the next stage.
    for (int32_t s = 0; s <= c.maxStage; ++s) {
        ASSERT_EQ(b->stage, s);
        ASSERT_EQ(b->health, c.healthPerStage * s + 1000);
        total += b->health;
        // Checked ahead of every hit, so losing clothes must not pay; the points come with the
        // death.
        EXPECT_EQ(p->_score, 0);
        // Takes exactly the health that is left, so nothing in this loop depends on how a surplus
        // is treated.
        hitBoss(b, b->health, p);
    }
    // For the first boss this is 1000 * 8 + 2000 * 28 = 64000 over its eight stages.
    EXPECT_EQ(total, 1000 * (c.maxStage + 1) + c.healthPerStage * c.maxStage * (c.maxStage + 1) / 2);
    EXPECT_TRUE(b->bDead);
    EXPECT_EQ(p->_score, c.points);
    // 19 pickups from the death alone, as the overkill test finds none after a stage change.
    EXPECT_EQ(children(gc->collectibleLayer), 1 + 1 + 1 + 1 + 5 + 10);
}

INSTANTIATE_TEST_SUITE_P(Table, BossClothedTableTest,
                         ::testing::Values(ClothedCase{"One", &BossClothedTest::make<BossChickenClothed1>, 7, 2000,
                                                       75000, 100, 4.0, 5.0, 200},
                                           ClothedCase{"Two", &BossClothedTest::make<BossChickenClothed2>, 9, 2500,
                                                       300000, 150, 3.0, 4.0, 250},
                                           ClothedCase{"Three", &BossClothedTest::make<BossChickenClothed3>, 11, 3000,
                                                       600000, 200, 2.0, 3.0, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BossClothedTest, OverkillAdvancesOneStageAndTheSurplusIsLost) {
    PlayerInfo* p = addPlayer();
    auto* b = plainBoss<BossChickenClothed1>();
    // The whole damage is reported although just 1000 health was there to lose.
    EXPECT_EQ(hitBoss(b, 1000000, p), 1000000);
    EXPECT_EQ(b->stage, 1);
    // Stage 1 starts at its full 2000 + 1000, with none of the surplus taken off.
    EXPECT_EQ(b->health, 3000);
    EXPECT_FALSE(b->bDead);
    EXPECT_EQ(p->_score, 0);
    EXPECT_EQ(children(gc->collectibleLayer), 0);
}

// Items go one at a time, but what lies beneath shows only once it is uncovered: losing the pants
// at stage 7 reveals the underwear, losing the coat at 8 the shirt, and losing the shirt at 9 the
// undershirt.
TEST_F(BossClothedTest, ClothesFollowTheStage) {
    auto* b = plainBoss<BossChickenClothed3>();
    struct Worn {
        int32_t stage;
        const char* shown; // s c p C h u U: scarf cap pants coat shirt underwear undershirt
        // Index 0 and 1 match those of wings and legs. The item at index 1 is lost first.
        bool gloves[2];
        bool boots[2];
    };
    const Worn table[] = {
        {0, "scpC...", {true, true}, {true, true}},   {1, "scpC...", {true, false}, {true, true}},
        {2, "scpC...", {false, false}, {true, true}}, {3, ".cpC...", {false, false}, {true, true}},
        {4, ".cpC...", {false, false}, {true, false}}, {5, ".cpC...", {false, false}, {false, false}},
        {6, "..pC...", {false, false}, {false, false}}, {7, "...C.u.", {false, false}, {false, false}},
        {8, "....hu.", {false, false}, {false, false}}, {9, ".....uU", {false, false}, {false, false}},
        {10, "......U", {false, false}, {false, false}}, {11, ".......", {false, false}, {false, false}},
    };
    // The order must match the letters of Worn::shown, since one index reads both.
    Renderable* parts[] = {&b->scarf, &b->cap, &b->pants, &b->coat, &b->shirt, &b->underwear, &b->undershirt};
    const Quad* glove = textureFrame(findTexture("bossClothesGloves"), 0);
    for (const Worn& w : table) {
        // As a client receiving the boss in a snapshot: no falling effects.
        b->stage = w.stage;
        // The same boss is dressed again for each row, so the result has to follow from the stage
        // alone and not from what it wore before.
        b->netPostReplicate();
        for (int i = 0; i < 7; ++i) EXPECT_EQ(!parts[i]->bHidden, w.shown[i] != '.') << w.stage << " part " << i;
        for (int i = 0; i < 2; ++i) {
            auto* strip = static_cast<StripSkin*>(b->wings[i].pSkin);
            // A glove is known by the texture on the wing's strip, as the wing is a bent strip and
            // not a plain skin.
            EXPECT_EQ(strip->pTexture == glove->pTexture, w.gloves[i]) << w.stage << " wing " << i;
            EXPECT_EQ(b->legs[i].pSkin == findSkin("bossClothesBoots:0"), w.boots[i]) << w.stage << " leg " << i;
            if (!w.boots[i]) {
                EXPECT_EQ(b->legs[i].pSkin, findSkin("chickenBoss:1"));
            }
        }
    }
    EXPECT_EQ(b->body.pSkin, findSkin("bossClothesNaked:0"));
}

TEST_F(BossClothedTest, ItemFallsOnClientsWithARisingSound) {
    auto* b = plainBoss<BossChickenClothed1>();
    const int32_t before = children(gc->overEffectLayer);
    // Stage 0 from the construction showed nothing.
    EXPECT_EQ(before, 0);
    {
        AsClient client(role);
        // The local call changes the stage in the present role, so the effects can be counted for
        // a client and then for the server.
        b->local_setStage(1);
    }
    EXPECT_EQ(children(gc->overEffectLayer), 2); // the falling glove and its smoke
    // The scope above has ended, so this runs as the server: the stage moves on and the count of
    // effects stays.
    b->local_setStage(2);
    EXPECT_EQ(children(gc->overEffectLayer), 2); // nothing on the server
    // The function returns an offset from the normal pitch of 1. The values fit 0.75 plus 0.5 *
    // stage / 11, which is 0.795 at stage 1 and 1.25 at 11; beyond 11 the pitch is held.
    EXPECT_NEAR(1 + BossChickenClothed::loseClothingPitch(1), 0.795f, 1e-3);
    EXPECT_NEAR(1 + BossChickenClothed::loseClothingPitch(11), 1.25f, 1e-6);
    EXPECT_NEAR(1 + BossChickenClothed::loseClothingPitch(12), 1.25f, 1e-6);
}

TEST_F(BossClothedTest, AttackIsARingOfTenBigEggsFromOnePoint) {
    auto* b = plainBoss<BossChickenClothed2>();
    b->sendAttack(D3DXVECTOR3(-40, 120, 0), 0);
    ASSERT_EQ(children(gc->enemyShotLayer), 10);
    std::vector<float> headings;
    for (BasicLink* l = gc->enemyShotLayer->firstChild; l; l = l->next) {
        auto* egg = static_cast<Egg*>(l);
        EXPECT_EQ(egg->position, D3DXVECTOR3(-40, 120, 0));
        EXPECT_EQ(egg->pSkin, findSkin("egg:3"));
        const float speed = std::hypot(egg->velocity.x, egg->velocity.y);
        // The limits are the second boss's egg speeds, 100 to 250. The velocity's length is
        // compared because the eggs fly in different directions.
        EXPECT_GE(speed, 100 - 1e-2f);
        EXPECT_LE(speed, 250 + 1e-2f);
        EXPECT_GE(egg->heading, 0);
        EXPECT_LE(egg->heading, 2 * kPi);
        headings.push_back(egg->heading);
    }
    std::sort(headings.begin(), headings.end());
    // After sorting, unequal ends mean that the ten eggs do not all share one heading. Their
    // spacing is not checked.
    EXPECT_NE(headings.front(), headings.back());
}

TEST_F(BossClothedTest, StageCallsOutsideTheRangeFailOnReceipt) {
    auto* b = plainBoss<BossChickenClothed1>();
    // The limit on receipt is 11 for every clothed boss, the highest stage of the third one, so 11
    // passes even for this boss, whose own last stage is 7.
    for (int32_t s : {-1, 0, 11, 12}) {
        BossChickenClothed::SetStageRpc call;
        call.target = b;
        call._bossStage = s;
        Packet packet;
        call.serialize(packet);
        packet.rewindToRead();
        BossChickenClothed::SetStageRpc received;
        received.serialize(packet);
        EXPECT_EQ(packet.isFailed(), s < 0 || s > 11) << s;
    }
}

// ---------------------------------------------------------------------------
// Mother hen

class BossMotherHenTest : public EarlyBossBench {};

TEST_F(BossMotherHenTest, NineStagesOfMoreHealthAndAMoreOpaqueOverlay) {
    PlayerInfo* p = addPlayer();
    auto* hen = plainBoss<BossMotherHen>();
    EXPECT_EQ(hen->pSkin, findSkin("bossMotherHen:0"));
    EXPECT_EQ(hen->stageOverlay.pSkin, findSkin("bossMotherHen:1"));
    ASSERT_EQ(children(&hen->hitAreas), 1);
    EXPECT_EQ(areaOf(hen)->radius, 90);
    EXPECT_EQ(areaOf(hen)->relativePos, D3DXVECTOR3(0, -25, 0));
    // Each stage adds 32 to the overlay's alpha. Stage 8 would make 256, one more than a byte
    // holds, so it ends at 255.
    const uint8_t alphas[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    int32_t total = 0;
    for (int32_t s = 0; s <= 8; ++s) {
        ASSERT_EQ(hen->stage, s);
        EXPECT_EQ(hen->health, 1000 * s + 500);
        EXPECT_EQ(hen->stageOverlay.color.argb >> 24, alphas[s]) << s;
        // The colour part stays white, so the overlay is faded by its alpha and not tinted.
        EXPECT_EQ(hen->stageOverlay.color.argb & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(p->_score, 0);
        // Sums the health the stages started with, not the damage dealt, which is far more.
        total += hen->health;
        // An overkill advances exactly one stage.
        hitBoss(hen, 100000, p);
    }
    // 1000 * (0 + 1 + ... + 8) + 9 * 500 = 36000 + 4500.
    EXPECT_EQ(total, 40500);
    EXPECT_TRUE(hen->bDead);
    EXPECT_EQ(p->_score, 50000);
    EXPECT_EQ(countIn<Collectible>(gc->collectibleLayer), 1);
}

TEST_F(BossMotherHenTest, RingsHaveOneBoltPerStageEvenlySpaced) {
    auto* hen = plainBoss<BossMotherHen>();
    for (int32_t s : {0, 3, 8}) {
        hen->setStage(s);
        // Removes the ring of the stage before, which would otherwise be counted with this one.
        gc->enemyShotLayer->rpc_destroyChildren();
        hen->sendAttack(D3DXVECTOR3(10, 20, 0), 0);
        // Stages 0, 3 and 8 give 1, 4 and 9 bolts.
        ASSERT_EQ(countIn<BulletPurpleBolt>(gc->enemyShotLayer), s + 1);
        std::vector<float> headings;
        for (BasicLink* l = gc->enemyShotLayer->firstChild; l; l = l->next) {
            auto* bolt = static_cast<BulletPurpleBolt*>(l);
            EXPECT_EQ(bolt->speed, 256);
            EXPECT_EQ(bolt->position, D3DXVECTOR3(10, 20, 0));
            headings.push_back(bolt->heading);
        }
        // The headings are compared in firing order without sorting, so they must rise steadily:
        // by pi/2 at stage 3. Stage 0 has a single bolt and nothing to compare.
        for (size_t i = 1; i < headings.size(); ++i)
            EXPECT_NEAR(headings[i] - headings[i - 1], 2 * kPi / float(s + 1), 1e-4) << s;
    }
}

TEST_F(BossMotherHenTest, FiresEveryTwoSecondsAndDeathClearsTheShots) {
    PlayerInfo* p = addPlayer();
    auto* hen = plainBoss<BossMotherHen>();
    std::vector<double> rings;
    int32_t seen = 0;
    run(hen, 9.0, [&] {
        const int32_t n = children(gc->enemyShotLayer);
        // A rise in the count marks one ring however many bolts it has, and the count is followed
        // downwards too, so bolts that leave do not hide the next ring.
        if (n > seen) rings.push_back(time);
        seen = n;
    });
    // Rings come at about 2, 4, 6 and 8 s, so nine seconds hold four.
    ASSERT_EQ(rings.size(), 4u);
    // The first tick sets the ring two seconds ahead, and a tick after that time fires it, which
    // makes two ticks on top of the delay.
    EXPECT_NEAR(rings[0], 2.0 + 2.0 / 64, 1e-9);
    for (size_t i = 1; i < rings.size(); ++i) EXPECT_NEAR(rings[i] - rings[i - 1], 2.0, 1.0 / 64 + 1e-9);
    // Her legs stay in the upper half, starting and ending at rest.
    EXPECT_GE(legTarget(hen).y, -0.5f);
    EXPECT_LT(legTarget(hen).y, 200.5f);
    EXPECT_EQ(static_cast<BezierMover*>(hen->motionSequencer->firstChild)->path.lastSegment()->t1,
              D3DXVECTOR3(0, 0, 0));

    // At the last stage the next depletion kills instead of cracking her further.
    hen->setStage(8);
    hitBoss(hen, 100000, p);
    EXPECT_TRUE(hen->bDead);
    EXPECT_EQ(children(gc->enemyShotLayer), 0);
}

TEST_F(BossMotherHenTest, CrackSoundOnClientsAtMostEveryHalfSecond) {
    auto* hen = plainBoss<BossMotherHen>();
    hen->onHit(hen->position, false);
    EXPECT_EQ(hen->lastCrackTime, 0);
    AsClient client(role);
    advanceClock(10);
    // A killing hit makes no crack and must also leave the time untouched, or the ordinary hit
    // that follows would be held back.
    hen->onHit(hen->position, true);
    EXPECT_EQ(hen->lastCrackTime, 0);
    hen->onHit(hen->position, false);
    const double first = hen->lastCrackTime;
    EXPECT_GT(first, 0);
    advanceClock(0.2);
    hen->onHit(hen->position, false);
    EXPECT_EQ(hen->lastCrackTime, first);
    // Now 0.6 s after the first crack but 0.4 s after the hit that was held back, so a silent hit
    // must not restart the half second.
    advanceClock(0.4);
    hen->onHit(hen->position, false);
    EXPECT_GT(hen->lastCrackTime, first);
}

TEST_F(BossMotherHenTest, JoiningClientSeesTheOverlayOfTheStage) {
    auto* hen = plainBoss<BossMotherHen>();
    // The stage as a snapshot brings it, then the post-replication of the joiner.
    hen->stage = 5;
    hen->netPostReplicate();
    EXPECT_EQ(hen->stageOverlay.color.argb >> 24, 160u);
}

// ---------------------------------------------------------------------------
// Sphere ship

class BossSphereShipTest : public EarlyBossBench {};

TEST_F(BossSphereShipTest, CrossOfBeamsAtEveryStopNoneDuringTheEntrance) {
    auto* ship = plainBoss<BossSphereShip>();
    EXPECT_EQ(ship->health, 100000);
    EXPECT_EQ(ship->basePoints, 75000);
    EXPECT_EQ(ship->attackIntervalMin, 0);
    EXPECT_EQ(ship->vulnerableDamageMask, 4u);
    EXPECT_EQ(ship->pSkin, findSkin("sphereship:0"));
    ASSERT_EQ(children(&ship->hitAreas), 1);
    EXPECT_EQ(areaOf(ship)->radius, 80);

    // The two runs bracket the end of the entrance at 4 s: no beams at 3.9 s, four at 4.1 s.
    run(ship, 3.9);
    EXPECT_EQ(children(gc->enemyShotLayer), 0);
    run(ship, 0.2);
    ASSERT_EQ(countIn<BulletTaperBeamGreen>(gc->enemyShotLayer), 4);
    int i = 0;
    for (BasicLink* l = gc->enemyShotLayer->firstChild; l; l = l->next, ++i) {
        auto* beam = static_cast<BulletTaperBeamGreen*>(l);
        // The beams are a quarter turn apart in firing order: 0, pi/2, pi and 3pi/2.
        EXPECT_NEAR(beam->heading, float(i) * kPi / 2, 1e-6);
        EXPECT_NEAR(beam->spread, kPi / 8, 1e-6);
        EXPECT_NEAR(beam->position.x, 0, 0.5f);
        EXPECT_NEAR(beam->position.y, 150, 0.5f);
    }
    // The next hop is already under way here, so its target can be held to the ship's box.
    const D3DXVECTOR3 hop = legTarget(ship);
    EXPECT_GE(hop.x, -300.5f);
    EXPECT_LT(hop.x, 300.5f);
    EXPECT_GE(hop.y, -150.5f);
    EXPECT_LT(hop.y, 200.5f);
    // Four seconds a hop.
    run(ship, 3.8);
    EXPECT_EQ(children(gc->enemyShotLayer), 4);
    run(ship, 0.3);
    // The first four beams are still in the layer, so the second cross makes eight.
    EXPECT_EQ(children(gc->enemyShotLayer), 8);
}

TEST_F(BossSphereShipTest, DeathLeavesTheBeamsInFlight) {
    PlayerInfo* p = addPlayer();
    auto* ship = plainBoss<BossSphereShip>();
    // Fires the cross directly, without waiting for the entrance to end.
    ship->sendStopAttack(ship->position);
    ASSERT_EQ(children(gc->enemyShotLayer), 4);
    // The last argument is the damage type, here the one in the ship's vulnerable mask.
    hitBoss(ship, 200000, p, 4);
    EXPECT_TRUE(ship->bDead);
    EXPECT_EQ(p->_score, 75000);
    EXPECT_EQ(children(gc->enemyShotLayer), 4);
    EXPECT_EQ(countIn<Collectible>(gc->collectibleLayer), 1);
}

TEST_F(BossSphereShipTest, SpinBuildsUpToOneTurnASecond) {
    float rate = 0;
    // Heading right turns the ship clockwise. The rate must stop at one turn a second and stay
    // there for the remaining calls.
    for (int i = 0; i < 200; ++i) rate = BossSphereShip::nextSpinRate(rate, 0);
    EXPECT_FLOAT_EQ(rate, -2 * kPi);
    // Turning back covers twice the range, from -2pi to 2pi, so it gets twice the calls.
    for (int i = 0; i < 400; ++i) rate = BossSphereShip::nextSpinRate(rate, kPi);
    EXPECT_FLOAT_EQ(rate, 2 * kPi);
    // Flying straight up has no sideways part, so a spin already there is neither built up nor
    // slowed.
    EXPECT_NEAR(BossSphereShip::nextSpinRate(1.0f, kPi / 2), 1.0f, 1e-6);
    // The spin is the clients' alone.
    auto* ship = plainBoss<BossSphereShip>();
    run(ship, 1.0);
    EXPECT_EQ(ship->spinRate, 0);
    AsClient client(role);
    // The same second of flight in the client role turns the ship, while the server's left the
    // rate at 0.
    run(ship, 1.0);
    EXPECT_NE(ship->rotation.z, 0);
}

TEST_F(BossSphereShipTest, RicochetOnClientsAtMostEveryHalfSecond) {
    auto* ship = plainBoss<BossSphereShip>();
    AsClient client(role);
    advanceClock(10);
    // A killing hit gives no ricochet and leaves the time at 0, so the next hit is free to sound.
    ship->onHit(ship->position, true);
    EXPECT_EQ(ship->lastRicochetTime, 0);
    ship->onHit(ship->position, false);
    const double first = ship->lastRicochetTime;
    EXPECT_GT(first, 0);
    // Still within the half second, so the time of the first ricochet must stand.
    advanceClock(0.3);
    ship->onHit(ship->position, false);
    EXPECT_EQ(ship->lastRicochetTime, first);
}

} // namespace
} // namespace test
