// Chickens and balloon chickens: tuning by star system and progress, the rare
// chicken, hit reactions, eggs, the balloon stages and their fall.
#include <cmath>

#include "enemies/EnemiesFixture.h"
#include "game/objects/Mover.h"
#include "qelplat/backend.h"

namespace test {
namespace {

// Each test spawns chickens on the enemy bench, sets the controller's planet or progress
// beforehand where the tuning depends on it, and then hits, ticks or fires them directly. Damage
// goes through the hit area, as a shot from killer, so that health, stages, score and loot change
// together. Balloon chickens pass through numbered stages, each with fresh health, before the fall
// in which a further hit kills them. The network call tests write a call into a packet and read it
// back, checking that values out of range make the packet fail.
constexpr float kPi = 3.14159265358979f;

class ChickenTest : public EnemyBench {
protected:
    // The engine clock, which the hit sounds are timed by, moves on.
    void advanceClock(double seconds) { plat::null::advancePerformanceCounter(int64_t(std::llround(seconds * 1e9))); }
    ChickenBalloon* balloon(int32_t stage) {
        return spawn<ChickenBalloon>([&](ChickenBalloon& b) { b.construct(stage); });
    }
    void kill(Enemy* e, int amount = 100000) {
        // Hits the first hit area rather than the enemy. The damage need not kill: a balloon
        // chicken may only lose a stage.
        static_cast<HitArea*>(e->hitAreas.firstChild)->hit(shotOf(killer), amount, 2, e->position);
    }
    // Null until a test adds a player; tests that check the score must do so before their first
    // kill.
    PlayerInfo* killer = nullptr;
};

// One table row. Health is 100 times the planet, with planet 0 counted as 1, and points are 1000
// plus 100 for each planet above 1: planet 9 gives 900 and 1800. The skin follows no such sum;
// planet 10 is back at 0.
struct PlanetCase {
    int32_t planet;
    int32_t health;
    int32_t points;
    int32_t skin;
};

class ChickenPlanetTest : public ChickenTest, public ::testing::WithParamInterface<PlanetCase> {};

TEST_P(ChickenPlanetTest, GrowsWithTheStarSystem) {
    const PlanetCase& c = GetParam();
    gc->planet = c.planet;
    // Rare chickens aside (one in 200), every chicken follows the table.
    Chicken* ch = nullptr;
    // A rare chicken has its own skin and would break the comparison, so another is spawned. At
    // one in 200, five rare ones in a row are practically impossible.
    for (int i = 0; i < 5 && (!ch || ch->_skinEnum == Chicken::RARESKIN); ++i) ch = chicken();
    EXPECT_EQ(ch->health, c.health);
    EXPECT_EQ(ch->basePoints, c.points);
    EXPECT_EQ(ch->_skinEnum, c.skin);
    EXPECT_EQ(ch->pSkin, findSkin(format("chickenBody:%d", c.skin)));
    ASSERT_EQ(children(&ch->hitAreas), 1);
    EXPECT_EQ(areaOf(ch)->radius, 16.0f);
    EXPECT_EQ(areaOf(ch)->relativePos, D3DXVECTOR3(0, -8, 0));
    EXPECT_EQ(ch->attackIntervalMin, 3.0);
    EXPECT_EQ(ch->attackIntervalMax, 30.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChickenPlanetTest,
                         ::testing::Values(PlanetCase{0, 100, 1000, 0}, PlanetCase{1, 100, 1000, 0},
                                           PlanetCase{3, 300, 1200, 6}, PlanetCase{9, 900, 1800, 21},
                                           PlanetCase{10, 1000, 1900, 0}, PlanetCase{12, 1200, 2100, 24}));

TEST_F(ChickenTest, LootChancesFollowTheGamesProgress) {
    gc->waveProgress = 0;
    Chicken* early = chicken();
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_POWERUP], 1.0f / 45);
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_GIFT], 1.0f / 50);
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_FOOD1], 1.0f / 70);
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_FOODRANDOM], 0.05f);
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_FOOD0], 0.8f);
    // Progress is read when a chicken is made, so the second one needs a new spawn. From start to
    // end the power-up chance rises from 1/45 to 1/30 and the gift chance from 1/50 to 1/30.
    gc->waveProgress = 1;
    Chicken* late = chicken();
    EXPECT_FLOAT_EQ(late->lootChance[Enemy::LOOT_POWERUP], 1.0f / 30);
    EXPECT_FLOAT_EQ(late->lootChance[Enemy::LOOT_GIFT], 1.0f / 30);
}

TEST_F(ChickenTest, RareChickenKeepsItsSkinAndCoins) {
    Chicken* rare = nullptr;
    // At one in 200, the chance that 3000 chickens include no rare one is about 3 in ten million.
    for (int i = 0; i < 3000 && !rare; ++i) {
        Chicken* c = chicken();
        if (c->_skinEnum == Chicken::RARESKIN) rare = c;
    }
    ASSERT_NE(rare, nullptr);
    EXPECT_EQ(rare->lootChance[Enemy::LOOT_COIN2], 1.0f);
    EXPECT_EQ(rare->lootCount[Enemy::LOOT_COIN2], 3);
    // An ordinary skin change must leave a rare chicken as it is.
    rare->setSkinEnum(3);
    EXPECT_EQ(rare->_skinEnum, Chicken::RARESKIN);
}

TEST_F(ChickenTest, PluckSoundAtMostEveryHalfSecond) {
    Chicken* c = chicken();
    // Starts the clock well above zero, so the first pluck is not held back and leaves a time
    // greater than 0.
    advanceClock(10);
    c->onHit(c->position, false);
    const double first = c->lastPluckTime;
    EXPECT_GT(first, 0);
    EXPECT_FLOAT_EQ(c->hurtOffset.value, 8.0f);
    advanceClock(0.3);
    c->onHit(c->position, false);
    EXPECT_EQ(c->lastPluckTime, first);
    // This hit comes 0.6 seconds after the first pluck. The silent one at 0.3 did not move the
    // recorded time, so frequent hits cannot hold the sound off for good.
    advanceClock(0.3);
    c->onHit(c->position, false);
    EXPECT_GT(c->lastPluckTime, first);
}

TEST_F(ChickenTest, LethalHitNeitherBouncesNorPlucks) {
    Chicken* c = chicken();
    // With ten seconds gone the throttle would allow a pluck, so only the lethal flag can explain
    // the silence.
    advanceClock(10);
    c->onHit(c->position, true);
    EXPECT_EQ(c->lastPluckTime, 0);
    EXPECT_EQ(c->hurtOffset.value, 0);
}

TEST_F(ChickenTest, AttackLaysAnEggBelowFallingStraightDown) {
    gc->waveProgress = 0.5f;
    Chicken* c = chicken();
    // The fall speed is random, so many eggs are laid to test its range.
    for (int i = 0; i < 50; ++i) c->sendAttack(D3DXVECTOR3(64, 100, 0), 0);
    ASSERT_EQ(children(gc->enemyShotLayer), 50);
    for (BasicLink* l = gc->enemyShotLayer->firstChild; l; l = l->next) {
        auto* egg = static_cast<Egg*>(l);
        // Each egg starts 10 below the point passed to sendAttack.
        EXPECT_EQ(egg->position, D3DXVECTOR3(64, 90, 0));
        EXPECT_NEAR(egg->heading, -kPi / 2, 1e-6);
        const float speed = -egg->velocity.y;
        EXPECT_NEAR(egg->velocity.x, 0, 1e-3);
        EXPECT_GE(speed, 50.0f);
        // At progress 0.5 the bound is 50 + 50 + 100 = 200, so speeds lie from 50 up to but not
        // including 200. Progress widens the range and leaves its lower end alone.
        EXPECT_LT(speed, 50.0f + 50 + 200 * 0.5f);
        EXPECT_EQ(egg->pSkin, findSkin("egg:0"));
    }
}

TEST_F(ChickenTest, KilledChickenScoresAndDropsItsLoot) {
    killer = addPlayer();
    gc->waveStats.setFlightTime(100);
    Chicken* c = chicken();
    // All random loot is cleared first, so the one certain food item is the only thing that can
    // drop.
    for (float& chance : c->lootChance) chance = 0;
    c->setLoot(Enemy::LOOT_FOOD0, 1.0f, 1);
    kill(c);
    EXPECT_TRUE(c->bDead);
    EXPECT_EQ(killer->_score, 1000);
    EXPECT_EQ(children(gc->collectibleLayer), 1);
}

TEST_F(ChickenTest, WingFramesSweepForwardAndBack) {
    // The expected frames fit a sweep that reaches the last frame at phase 0.5 and then returns:
    // with 4 frames, phase 0.25 is halfway up, 1.5, cut to 1, and 0.75 is halfway back, again 1. A
    // single frame gives 0 throughout.
    const struct {
        float phase;
        int32_t frames;
        int32_t frame;
    } cases[] = {{0.0f, 4, 0}, {0.25f, 4, 1}, {0.49f, 4, 2}, {0.5f, 4, 3}, {0.75f, 4, 1}, {0.99f, 4, 0},
                 {0.5f, 1, 0},  {0.3f, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(Chicken::wingFrame(c.phase, c.frames), c.frame) << c.phase;
}

TEST_F(ChickenTest, SkinCallsOutsideTheRangeFailOnReceipt) {
    Chicken* c = chicken();
    // The values straddle both ends of the valid range, 0 to 24 inclusive.
    for (int32_t skin : {-1, 0, 24, 25}) {
        Chicken::SetSkinEnumRpc call;
        call.target = c;
        call._skinEnum = skin;
        Packet packet;
        call.serialize(packet);
        packet.rewindToRead();
        Chicken::SetSkinEnumRpc received;
        // The same serialize call writes or reads depending on the packet's mode, so the range
        // check shows up in the packet after reading, not in the call object.
        received.serialize(packet);
        EXPECT_EQ(packet.isFailed(), skin < 0 || skin > 24) << skin;
    }
}

TEST_F(ChickenTest, WanderingChickenFliesToARandomPointWithoutPlayers) {
    auto* w = spawn<ChickenWandering>([](ChickenWandering& c) { c.construct(); });
    // The flight is chosen in the tick, not in construct, so one step is needed before the mover
    // can be inspected.
    w->tick(1.0 / 64, 1.0 / 64);
    auto* mover = dynamic_cast<BezierMover*>(w->motionSequencer->firstChild);
    ASSERT_NE(mover, nullptr);
    const D3DXVECTOR3 target = mover->path.lastSegment()->p1;
    // The target keeps within nine tenths of the half field, 360 across and 270 up or down; the
    // extra 0.5 is slack for rounding.
    EXPECT_LE(std::fabs(target.x), 0.9f * 400 + 0.5f);
    EXPECT_LE(std::fabs(target.y), 0.9f * 300 + 0.5f);
    EXPECT_EQ(mover->path.lastSegment()->t1, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(mover->speed, 100.0f);
}

// ---------------------------------------------------------------------------
// Balloon chicken

TEST_F(ChickenTest, BalloonLosesBalloonsThenFallsThenScores) {
    killer = addPlayer();
    gc->waveStats.setFlightTime(100);
    ChickenBalloon* b = balloon(3);
    EXPECT_EQ(b->health, 100);
    // 150 against a health of 100 costs one stage only: the surplus 50 is not carried over, and
    // the next stage starts at a full 100.
    kill(b, 150);
    EXPECT_EQ(b->_enemyStage, 4);
    EXPECT_FALSE(b->bDead);
    EXPECT_EQ(b->health, 100);
    kill(b, 150);
    EXPECT_EQ(b->_enemyStage, ChickenBalloon::MAXSTAGE);
    // The last stage is the fall. The chicken is removed when the movement ends, so reaching the
    // bottom is an end without a kill.
    EXPECT_TRUE(b->motionSequencer->bKillWhenDone);
    auto* fall = dynamic_cast<MoveToMover*>(b->motionSequencer->firstChild);
    ASSERT_NE(fall, nullptr);
    // Losing balloons gives neither score nor a counted kill; both come once, with the hit during
    // the fall.
    EXPECT_EQ(killer->_score, 0);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 0);
    kill(b, 150);
    EXPECT_TRUE(b->bDead);
    EXPECT_EQ(killer->_score, 5000);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 1);
    // Each refill counts as spawned health: 100 at the start and 100 for each of the two stages
    // gained.
    EXPECT_EQ(gc->waveStats.getHealthSpawned(), 300);
}

TEST_F(ChickenTest, BalloonOverkillRule) {
    killer = addPlayer();
    gc->waveStats.setFlightTime(100);
    // A hit kills outright when it exceeds the health of 100 by at least 1000: 1100 does, 1099
    // only costs a stage. In the outright case the stage stays at 0.
    const struct {
        int amount;
        bool dies;
    } cases[] = {{5000, true}, {1100, true}, {1099, false}, {100, false}};
    for (const auto& c : cases) {
        ChickenBalloon* b = balloon(0);
        kill(b, c.amount);
        EXPECT_EQ(b->bDead, c.dies) << c.amount;
        EXPECT_EQ(b->_enemyStage, c.dies ? 0 : 1) << c.amount;
    }
}

TEST_F(ChickenTest, BalloonFallsStraightDownBelowTheField) {
    ChickenBalloon* b = balloon(4);
    // The fall starts from the sequencer's current output, so this sets the x = 50 that the target
    // must keep.
    b->motionSequencer->absOutputPos = D3DXVECTOR3(50, 100, 0);
    kill(b, 150);
    auto* fall = dynamic_cast<MoveToMover*>(b->motionSequencer->firstChild);
    ASSERT_NE(fall, nullptr);
    // The target is 60 below the bottom edge at -300, so the chicken is out of the field before
    // the movement ends.
    EXPECT_EQ(fall->posTo, D3DXVECTOR3(50, -360, 0));
    EXPECT_EQ(fall->speed, 100.0f);
    EXPECT_EQ(b->pSkin, findSkin("chickenBalloon:5"));
}

TEST_F(ChickenTest, BalloonPopPitchByStage) {
    // The pitch rises by 0.3125 a stage from -0.25: stage 3 gives -0.25 + 0.9375 = 0.6875.
    const float expected[] = {-0.25f, 0.0625f, 0.375f, 0.6875f};
    for (int32_t stage = 0; stage < 4; ++stage) EXPECT_FLOAT_EQ(ChickenBalloon::popPitch(stage), expected[stage]);
}

TEST_F(ChickenTest, BalloonStagesOutsideTheRangeFailOnReceipt) {
    // Not built yet: the call is its first construct.
    auto* b = spawn<ChickenBalloon>([](ChickenBalloon&) {});
    // Stage 5 tells the two calls apart: a chicken can be put into the fall by a stage change, but
    // cannot be constructed in it.
    for (int32_t stage : {-1, 0, 4, 5, 6}) {
        ChickenBalloon::ConstructRpc construct;
        construct.target = b;
        construct.startingStage = stage;
        ChickenBalloon::SetStageRpc setStage;
        setStage.target = b;
        setStage._enemyStage = stage;
        // Separate packets, because at stage 5 one call must fail while the other passes.
        Packet a, s;
        construct.serialize(a);
        setStage.serialize(s);
        a.rewindToRead();
        s.rewindToRead();
        ChickenBalloon::ConstructRpc readConstruct;
        ChickenBalloon::SetStageRpc readStage;
        readConstruct.serialize(a);
        readStage.serialize(s);
        EXPECT_EQ(a.isFailed(), stage < 0 || stage > 4) << stage;
        EXPECT_EQ(s.isFailed(), stage < 0 || stage > 5) << stage;
    }
}

} // namespace
} // namespace test
