// Presents: size sets the hit radius and the coins, fixed health and points, the drift,
// removal only once off screen and moving outwards, and the client-side spin.
#include "enemies/OtherEnemiesFixture.h"
#include "game/enemies/Present.h"
#include "game/objects/ParticleBurst.h"
#include "game/players/CollectibleCoin.h"

namespace test {
namespace {

// Presents are spawned with their whole motion given up front, so most tests need only a start
// point, speed, heading and scale, and then read the fields or tick with `run`. Headings are in
// radians with 0 to the right and pi / 2 up. Death is reached in three ways that must stay apart:
// by shots, which score and drop coins; by leaving the screen, which counts as no kill; and by a
// direct `die` as a client, which shows only the effects.
class PresentTest : public OtherEnemiesBench {
protected:
    Present* present(const D3DXVECTOR3& at, float speed, float heading, float scale) {
        return spawn<Present>([&](Present& p) { p.construct(at, speed, heading, scale); });
    }
};

// One row of the scale table, filled by position: the scale given to the present, then the hit
// radius and coin count expected from it.
struct PresentSizeCase {
    float scale;
    float radius;
    int32_t coins;
};

class PresentSizeTest : public PresentTest, public ::testing::WithParamInterface<PresentSizeCase> {};

TEST_P(PresentSizeTest, ScaleSetsRadiusAndCoins) {
    const PresentSizeCase& c = GetParam();
    Present* p = present(D3DXVECTOR3(0, 0, 0), 0, 0, c.scale);
    EXPECT_NEAR(areaOf(p)->radius, c.radius, 0.05f);
    // The offset of the hit area is the same at every scale; only its radius grows.
    EXPECT_EQ(areaOf(p)->relativePos, D3DXVECTOR3(0, 10, 0));
    EXPECT_EQ(p->lootCount[Enemy::LOOT_COINRANDOM], c.coins);
    EXPECT_EQ(p->lootChance[Enemy::LOOT_COINRANDOM], 1.0f);
    EXPECT_EQ(Present::coinCount(c.scale), c.coins);
}

INSTANTIATE_TEST_SUITE_P(Table, PresentSizeTest,
                         ::testing::Values(PresentSizeCase{1.0f, 48.0f, 5}, PresentSizeCase{0.35f, 16.8f, 1},
                                           PresentSizeCase{0.25f, 12.0f, 1}, PresentSizeCase{0.5f, 24.0f, 2},
                                           PresentSizeCase{0.625f, 30.0f, 3}, PresentSizeCase{0.85f, 40.8f, 4},
                                           PresentSizeCase{1.5f, 72.0f, 5}));

TEST_F(PresentTest, HealthAndPointsDoNotGrowWithTheStarSystem) {
    for (int32_t planet : {0, 7, 12}) {
        gc->planet = planet;
        Present* p = present(D3DXVECTOR3(0, 0, 0), 0, 0, 1.0f);
        EXPECT_EQ(p->health, 100) << planet;
        EXPECT_EQ(p->basePoints, 1000) << planet;
        EXPECT_FLOAT_EQ(p->lootChance[Enemy::LOOT_POWERUP], 1.0f / 60);
        EXPECT_FLOAT_EQ(p->lootChance[Enemy::LOOT_GIFT], 1.0f / 30);
    }
}

TEST_F(PresentTest, TwoHitsOpenItAtDifficultyOne) {
    gc->difficulty = 1;
    PlayerInfo* player = addPlayer();
    Present* p = present(D3DXVECTOR3(0, 0, 0), 0, 0, 1.0f);
    // At difficulty 1 a shot of 100 does 50, so health of 100 lasts for exactly two. The same
    // difficulty turns the 1000 base points into 3000.
    EXPECT_EQ(areaOf(p)->hit(shotOf(player), 100, 2, p->position), 50);
    EXPECT_FALSE(p->bDead);
    EXPECT_EQ(areaOf(p)->hit(shotOf(player), 100, 2, p->position), 50);
    EXPECT_TRUE(p->bDead);
    EXPECT_EQ(player->_score, 3000);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 1);
    EXPECT_EQ(inLayer<CollectibleCoin>(gc->collectibleLayer).size(), 5u);
}

TEST_F(PresentTest, DriftsAlongItsHeading) {
    Present* p = present(D3DXVECTOR3(-100, 0, 0), 128, kPi / 2, 0.5f);
    // Half a second at 128 units a second is 64 units, all of it upwards at this heading.
    run(p, 0.5);
    EXPECT_NEAR(p->position.x, -100, 0.1f);
    EXPECT_NEAR(p->position.y, 64, 0.1f);
    EXPECT_FALSE(p->bDead);
}

// A start and a motion, with whether the present must be gone after a single tick. `name` only
// labels a failure.
struct LeaveCase {
    const char* name;
    D3DXVECTOR3 start;
    float speed;
    float heading;
    bool removedAtOnce;
};

TEST_F(PresentTest, RemovedOnlyWhenOffScreenAndMovingOutwards) {
    const LeaveCase cases[] = {
        {"right, moving right", D3DXVECTOR3(500, 0, 0), 100, 0, true},
        {"left, moving in", D3DXVECTOR3(-500, 0, 0), 100, 0, false},
        {"above, moving down", D3DXVECTOR3(0, 420, 0), 100, -kPi / 2, false},
        {"below, moving down", D3DXVECTOR3(0, -420, 0), 100, -kPi / 2, true},
        {"above, standing", D3DXVECTOR3(0, 420, 0), 0, 0, true},
        {"on screen, moving out", D3DXVECTOR3(0, 0, 0), 100, 0, false},
    };
    for (const LeaveCase& c : cases) {
        Present* p = present(c.start, c.speed, c.heading, 0.5f);
        clock = 0;
        // One tick at speed 100 moves it less than 2 units, so each present is judged on the side
        // where it started. Standing still off screen counts as leaving, because it would never
        // come back in.
        run(p, kDt);
        EXPECT_EQ(p->bDead, c.removedAtOnce) << c.name;
    }
    // One that came in from above crosses the field and goes once past the bottom.
    Present* p = present(D3DXVECTOR3(0, 420, 0), 400, -kPi / 2, 0.5f);
    // At 400 units a second the way from 420 down past -300 takes about 1.8 s, well within the 5
    // s. The position check proves that it was not removed at the top, where it also started off
    // screen.
    run(p, 5);
    EXPECT_TRUE(p->bDead);
    EXPECT_LT(p->position.y, -300);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 0);
}

TEST_F(PresentTest, SpinsAndCarriesItsRibbonOnClientsOnly) {
    Present* p = present(D3DXVECTOR3(0, 0, 0), 64, 0, 0.75f);
    // The rate can have either sign, so only its size is bounded.
    EXPECT_GE(std::fabs(p->spinRate), 0.25f);
    EXPECT_LE(std::fabs(p->spinRate), 0.5f);
    const float roll = p->rotation.z;
    run(p, 0.5);
    EXPECT_EQ(p->rotation.z, roll);
    asClient([&] { run(p, 0.5); });
    // Only the client's half second turns it: a rate of 0.5 would add 0.25 to the roll, and the
    // server's half second before it adds nothing.
    EXPECT_NEAR(p->rotation.z, roll + 0.5f * p->spinRate, 1e-4);
    EXPECT_EQ(p->ribbon.position, p->position);
    EXPECT_EQ(p->ribbon.rotation, p->rotation);
    EXPECT_EQ(p->ribbon.scale, p->scale);
}

TEST_F(PresentTest, DeathPuffsOnClientsInTheBoxColour) {
    Present* p = present(D3DXVECTOR3(0, 0, 0), 0, 0, 1.0f);
    asClient([&] { p->die(nullptr); });
    EXPECT_EQ(children(gc->overEffectLayer), 1);
    // The list holds plain links, so the child is cast to `QelBase` before its real type can be
    // asked for. An empty layer gives null here and fails the check without a crash.
    EXPECT_NE(dynamic_cast<SmokeBurst*>(static_cast<QelBase*>(gc->overEffectLayer->firstChild)), nullptr);
}

} // namespace
} // namespace test
