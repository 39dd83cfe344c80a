// The yolk shell and the yolk: the shell's five breaks with their swarms and pickups,
// the yolk it releases, the yolk's entry, wandering, looks and death.
#include "enemies/UfoYolkFixture.h"
#include "engine/core/Util.h"
#include "game/objects/RingEffect.h"
#include "game/objects/Splat.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"

namespace test {
namespace {

// The tests hit the shell and the yolk directly and read the results from the shared controller
// gc: its layers, wave statistics and difficulty. A shell absorbs four lethal hits by refilling
// its health, and the fifth kills it and puts a yolk in the enemy layer. The yolk tests make their
// own yolk instead of breaking a shell first. What needs movement runs the boss through simulated
// time, while the break tests let no time pass between hits, so earlier pickups and swarms are
// still there to be counted.
class BossYolkTest : public UfoYolkBench {
protected:
    int32_t swarms() const { return int32_t(inLayer<EnemyGroupLimited>(gc->enemyLayer).size()); }
};

TEST_F(BossYolkTest, ShellSinksFromAboveWithFourRayGuns) {
    BossYolkShell* shell = boss<BossYolkShell>();
    EXPECT_EQ(shell->health, 80000);
    EXPECT_EQ(gc->waveStats.getHealthSpawned(), 80000);
    EXPECT_EQ(shell->bossStage, 0);
    EXPECT_FALSE(shell->bDieWhenEmpty);
    // One and a half skin heights (16 here) above the top edge.
    EXPECT_EQ(shell->motionSequencer->relOutputPos, D3DXVECTOR3(0, 324, 0));
    auto* sink = dynamic_cast<MoveToMover*>(shell->motionSequencer->getCurrentMover());
    ASSERT_NE(sink, nullptr);
    // The speed is a fraction of the path per second: at 0.1 the 24 units from 324 down to 300
    // take ten seconds. Read as units per second it would take 240.
    EXPECT_FLOAT_EQ(sink->speed, 0.1f);
    ASSERT_EQ(children(&shell->hitAreas), 1);
    EXPECT_EQ(areaOf(shell)->radius, 750);

    const std::vector<YolkRaygun*> guns = membersOf<YolkRaygun>(shell);
    ASSERT_EQ(guns.size(), 4u);
    // The stretches are not mirror images: the leftmost gun stops at -200, while the rightmost
    // starts at 180, where its neighbour ends.
    const float stretches[4][2] = {{-360, -200}, {-180, -20}, {20, 180}, {180, 360}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(guns[i]->_movementXmin, stretches[i][0], 0.2);
        EXPECT_NEAR(guns[i]->_movementXmax, stretches[i][1], 0.2);
    }
    // Ten seconds down to the top edge, and there it stays.
    run(shell, 10.5);
    EXPECT_NEAR(shell->position.y, 300, 0.5);
}

TEST_F(BossYolkTest, EachOfTheFirstFourBreaksRefillsAndSendsASwarm) {
    PlayerInfo* killer = addPlayer();
    BossYolkShell* shell = boss<BossYolkShell>();
    // After break n the spawned health holds n + 1 shell healths and 2 + 4 + ... + 2n = n(n + 1)
    // chickens of 100. For n = 2 that is 240000 + 600.
    for (int32_t stage = 1; stage <= 4; ++stage) {
        SCOPED_TRACE(stage);
        // Pickups from earlier breaks stay in the layer, so each break is measured against a count
        // taken just before it.
        const int32_t pickups = children(gc->collectibleLayer);
        const int32_t gifts = int32_t(inLayer<CollectibleGift>(gc->collectibleLayer).size());
        kill(shell, killer);
        // The lethal hit is turned into a refill: the stage moves on, and neither death nor score
        // follows yet.
        EXPECT_FALSE(shell->bDead);
        EXPECT_EQ(shell->bossStage, stage);
        EXPECT_EQ(shell->health, 80000);
        EXPECT_EQ(killer->_score, 0);
        // Every stage's health, and 100 for each swarm chicken so far.
        EXPECT_EQ(gc->waveStats.getHealthSpawned(), 80000 * (stage + 1) + 100 * stage * (stage + 1));
        // Two gifts and two atoms just above the top edge.
        EXPECT_EQ(children(gc->collectibleLayer), pickups + 4);
        EXPECT_EQ(int32_t(inLayer<CollectibleGift>(gc->collectibleLayer).size()), gifts + 2);
        // This covers the pickups of earlier breaks too; they are still in the band from 315 to
        // 390 because nothing has moved them between hits.
        for (auto* p : inLayer<Collectible>(gc->collectibleLayer)) {
            EXPECT_GE(p->position.y, 1.05f * 300 - 1e-3);
            EXPECT_LE(p->position.y, 1.3f * 300 + 1e-3);
        }
        // 2 x stage wandering chickens, at most stage of them awake.
        auto* swarm = inLayer<EnemyGroupLimited>(gc->enemyLayer).back();
        // The limit and the size differ: at stage 3 six chickens are waiting, and the group's
        // limit is three.
        EXPECT_EQ(swarm->_n, stage);
        EXPECT_EQ(children(swarm->waitingMembers), 2 * stage);
        EXPECT_EQ(swarms(), stage);
    }
}

TEST_F(BossYolkTest, TheFifthBreakReleasesTheYolkAndScores) {
    PlayerInfo* killer = addPlayer();
    // At this difficulty the shell's million is expected nine times over.
    gc->difficulty = 2;
    BossYolkShell* shell = boss<BossYolkShell>();
    for (int i = 0; i < 4; ++i) kill(shell, killer);
    // The first four breaks have already left pickups, so the last one is checked by what it adds.
    const int32_t atoms = int32_t(inLayer<CollectiblePowerUp>(gc->collectibleLayer).size());
    const int32_t coins = int32_t(inLayer<CollectibleCoin>(gc->collectibleLayer).size());
    ASSERT_TRUE(inLayer<BossYolk>(gc->enemyLayer).empty());

    kill(shell, killer);
    EXPECT_TRUE(shell->bDead);
    EXPECT_EQ(killer->_score, 1000000 * 9);
    ASSERT_EQ(inLayer<BossYolk>(gc->enemyLayer).size(), 1u);
    EXPECT_EQ(int32_t(inLayer<CollectiblePowerUp>(gc->collectibleLayer).size()), atoms + 4);
    EXPECT_EQ(int32_t(inLayer<CollectibleCoin>(gc->collectibleLayer).size()), coins + 30);
}

TEST_F(BossYolkTest, YolkFallsInThroughTheField) {
    BossYolk* yolk = boss<BossYolk>();
    EXPECT_EQ(yolk->health, 200000);
    ASSERT_EQ(children(&yolk->hitAreas), 1);
    EXPECT_EQ(areaOf(yolk)->radius, 120);
    EXPECT_EQ(areaOf(yolk)->relativePos, D3DXVECTOR3(15, 0, 0));
    auto* entry = dynamic_cast<BezierMover*>(yolk->motionSequencer->getCurrentMover());
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->speed, 0.2f);
    // Time based at 0.2, the two segments together take five seconds, from 900 through 300 to
    // -300.
    EXPECT_TRUE(entry->bTimeBased);
    ASSERT_EQ(entry->path.segmentCount(), 2);
    EXPECT_EQ(entry->path.firstSegment()->p0, D3DXVECTOR3(0, 900, 0));
    EXPECT_EQ(entry->path.firstSegment()->p1, D3DXVECTOR3(0, 300, 0));
    EXPECT_EQ(entry->path.firstSegment()->t1, D3DXVECTOR3(0, -10, 0));
    EXPECT_EQ(entry->path.lastSegment()->p1, D3DXVECTOR3(0, -300, 0));
    // The end tangent matters beyond the entry: the first wandering path starts with the same one,
    // so the yolk keeps its direction at the join.
    EXPECT_EQ(entry->path.lastSegment()->t1, D3DXVECTOR3(0, -300, 0));
}

TEST_F(BossYolkTest, AfterTheEntryItWandersFromWhereItArrived) {
    BossYolk* yolk = boss<BossYolk>();
    // Half a second more than the five seconds of the entry, so the first wandering path is
    // already the current mover.
    run(yolk, 5.5);
    auto* wander = dynamic_cast<BezierMover*>(yolk->motionSequencer->getCurrentMover());
    ASSERT_NE(wander, nullptr);
    EXPECT_FLOAT_EQ(wander->speed, 0.5f);
    const BezierSegment* path = wander->path.firstSegment();
    ASSERT_NE(path, nullptr);
    // From the bottom edge, heading down, to a target inside the wander box.
    EXPECT_NEAR(path->p0.y, -300, 1.0);
    EXPECT_NEAR(path->t0.x, 0, 1.0);
    EXPECT_NEAR(path->t0.y, -300, 1.0);
    // The target box includes its lower bounds and excludes its upper ones, as the paired GE and
    // LT checks show.
    EXPECT_GE(path->p1.x, -350);
    EXPECT_LT(path->p1.x, 350);
    EXPECT_GE(path->p1.y, -250);
    EXPECT_LT(path->p1.y, 250);
}

TEST_F(BossYolkTest, LooksFollowTheDamageFraction) {
    struct Case {
        int32_t health;
        float scale;
        float spinLimit;
    };
    // The rows follow from the damage fraction f: scale is 2 - f and the spin limit is 2 pi f.
    // Health 20000 of 200000 gives f = 0.9, so 1.1 and 1.8 pi.
    for (const Case& c : {Case{200000, 2.0f, 0.0f}, Case{100000, 1.5f, kPi}, Case{20000, 1.1f, 1.8f * kPi}}) {
        SCOPED_TRACE(c.health);
        BossYolk* yolk = boss<BossYolk>();
        yolk->health = c.health;
        const float f = yolk->damageFraction();
        asClient([&] { run(yolk, 2.0); });
        EXPECT_NEAR(yolk->scale.x, c.scale, 1e-5);
        EXPECT_NEAR(yolk->scale.y, c.scale, 1e-5);
        EXPECT_NEAR(yolk->scale.z, c.scale, 1e-5);
        // The colour runs from white to magenta as f grows; only the green channel changes.
        EXPECT_EQ(yolk->yolkPart.color.argb, lerpColor(0xFFFFFFFF, 0xFFFF00FF, f));
        EXPECT_LE(std::fabs(yolk->spinRate), c.spinLimit + 1e-5);
        // Retires this case's yolk before the next one is made.
        yolk->bDead = true;
    }
}

TEST_F(BossYolkTest, AHitQuiversTheWhiteAndBubblesAtMostEveryHalfSecond) {
    BossYolk* yolk = boss<BossYolk>();
    asClient([&] {
        // Moves the clock off zero first, so that a recorded bubble time can be told from the
        // initial value.
        advanceClock(1.0);
        yolk->onHit(yolk->position, false);
        EXPECT_EQ(yolk->wobble, 1.0f);
        const double first = yolk->lastBubbleTime;
        EXPECT_GT(first, 0);
        advanceClock(0.3);
        // Cleared by hand to show that the second hit sets it again although its bubbles are held
        // back.
        yolk->wobble = 0;
        yolk->onHit(yolk->position, false);
        EXPECT_EQ(yolk->wobble, 1.0f);
        EXPECT_EQ(yolk->lastBubbleTime, first);
        // Now 0.6 seconds after the first bubbles, so the half-second limit no longer explains an
        // unchanged time: the lethal flag does.
        advanceClock(0.3);
        yolk->onHit(yolk->position, true);
        EXPECT_EQ(yolk->lastBubbleTime, first);
    });
}

TEST_F(BossYolkTest, YolkDeathScoresAndBursts) {
    PlayerInfo* killer = addPlayer();
    BossYolk* yolk = boss<BossYolk>();
    // The kill runs in the client role, because the ring and splat are checked along with the
    // score.
    asClient([&] { kill(yolk, killer); });
    EXPECT_EQ(killer->_score, 1000000);
    EXPECT_EQ(inLayer<RingEffect>(gc->overEffectLayer).size(), 1u);
    EXPECT_EQ(inLayer<Splat>(gc->overEffectLayer).size(), 1u);
}

} // namespace
} // namespace test
