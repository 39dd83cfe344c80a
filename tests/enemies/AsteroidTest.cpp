// Asteroids: the size tables by star system, the animation frames, the flight and the
// departure rule, the loot, and the death effects by type.
#include "enemies/OtherEnemiesFixture.h"
#include "engine/core/Packet.h"
#include "engine/media/Texture.h"
#include "game/enemies/Asteroid.h"
#include "game/objects/ParticleBurst.h"
#include "game/players/CollectibleCoin.h"

namespace test {
namespace {

// Spawns asteroids into a bench world and checks what construct gives them, how they animate, fly
// and leave the screen, and what their death pays out and shows. The rock helper calls construct
// inside the spawn callback, so settings in gc that construct depends on, such as planet and
// waveProgress, have to be in place before it is called. Flight cases step the object with run,
// while death cases go through kill or call die directly. Effects are compared between the server
// role and code wrapped in asClient.
class AsteroidTest : public OtherEnemiesBench {
protected:
    Asteroid* rock(int32_t type, const D3DXVECTOR3& at, float speed, float heading, int32_t size) {
        return spawn<Asteroid>([&](Asteroid& a) { a.construct(type, at, speed, heading, size); });
    }
};

struct AsteroidCase {
    int32_t size;
    int32_t planet;
    int32_t health;
    int32_t points;
    float scale;
    float radius;
};

class AsteroidSizeTest : public AsteroidTest, public ::testing::WithParamInterface<AsteroidCase> {};

TEST_P(AsteroidSizeTest, FollowsItsSizeAndTheStarSystem) {
    const AsteroidCase& c = GetParam();
    gc->planet = c.planet;
    Asteroid* a = rock(0, D3DXVECTOR3(0, 0, 0), 100, 0, c.size);
    EXPECT_EQ(a->health, c.health);
    EXPECT_EQ(a->basePoints, c.points);
    EXPECT_EQ(a->scale.x, c.scale);
    EXPECT_EQ(a->scale.y, c.scale);
    EXPECT_FLOAT_EQ(areaOf(a)->radius, c.radius);
    // The coin count is the size itself, so the smallest rock has a count of 0 and drops no coin
    // even when its 0.1 chance comes up.
    EXPECT_EQ(a->lootCount[Enemy::LOOT_COINRANDOM], c.size);
    EXPECT_FLOAT_EQ(a->lootChance[Enemy::LOOT_COINRANDOM], 0.1f);
    EXPECT_EQ(a->attackIntervalMin, 0);
}

// Rows that repeat a size show what the planet changes: size 2 goes from 300 to 600 health and
// from 400 to 600 points between planets 0 and 5, with scale and radius unchanged.
INSTANTIATE_TEST_SUITE_P(Table, AsteroidSizeTest,
                         ::testing::Values(AsteroidCase{0, 0, 100, 100, 0.6f, 14.4f},
                                           AsteroidCase{1, 1, 200, 200, 1.0f, 24.0f},
                                           AsteroidCase{2, 0, 300, 400, 1.5f, 36.0f},
                                           AsteroidCase{2, 5, 600, 600, 1.5f, 36.0f},
                                           AsteroidCase{0, 5, 200, 300, 0.6f, 14.4f},
                                           AsteroidCase{1, 12, 750, 750, 1.0f, 24.0f}));

// The chances double over the progress range, from 1/60 at 0 to 1/30 at 1.
TEST_F(AsteroidTest, PickupChancesFollowTheGamesProgress) {
    gc->waveProgress = 0;
    Asteroid* early = rock(0, D3DXVECTOR3(0, 0, 0), 100, 0, 1);
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_GIFT], 1.0f / 60);
    EXPECT_FLOAT_EQ(early->lootChance[Enemy::LOOT_POWERUP], 1.0f / 60);
    gc->waveProgress = 1;
    Asteroid* late = rock(0, D3DXVECTOR3(0, 0, 0), 100, 0, 1);
    EXPECT_FLOAT_EQ(late->lootChance[Enemy::LOOT_GIFT], 1.0f / 30);
    EXPECT_FLOAT_EQ(late->lootChance[Enemy::LOOT_POWERUP], 1.0f / 30);
}

// The expected frames fit phase times (frames - 1) cut to a whole number: 0.99 with 4 frames is
// 2.97, so frame 2, and a single frame gives 0.
TEST_F(AsteroidTest, AnimationNeverShowsTheLastFrame) {
    const struct {
        float phase;
        int32_t frames;
        int32_t frame;
    } cases[] = {{0.0f, 4, 0}, {0.34f, 4, 1}, {0.99f, 4, 2}, {0.5f, 1, 0}, {0.99f, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(Asteroid::frameAt(c.phase, c.frames), c.frame) << c.phase;

    for (int32_t type : {0, 1}) {
        Asteroid* a = rock(type, D3DXVECTOR3(0, 0, 0), 300, 0, 1);
        Texture* frames = findTexture(type == 0 ? "asteroid" : "asteroidLava");
        EXPECT_EQ(a->frameTexture, frames);
        EXPECT_FLOAT_EQ(a->animRate, 1.0f);
        bool seen[4] = {};
        // At a rate of 1 a second of flight takes in a whole cycle, so the first three frames must
        // all turn up and the fourth must not.
        run(a, 1.0, [&] {
            for (int i = 0; i < 4; ++i) seen[i] |= a->pSkin == frames->skins[size_t(i)];
        });
        EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << type;
        EXPECT_FALSE(seen[3]) << type;
    }
}

TEST_F(AsteroidTest, FliesStraightAndTiltsWithinAQuarterTurn) {
    Asteroid* a = rock(0, D3DXVECTOR3(-200, 0, 0), 200, kPi / 4, 0);
    // The tolerance is the allowed tilt: pi/4 either way of the heading, here from about 0 to
    // pi/2.
    EXPECT_NEAR(a->rotation.z, f16(kPi / 4), kPi / 4 + 1e-4);
    run(a, 1.0);
    // One second at speed 200 and 45 degrees adds about 141.4 on both axes, ending near (-58.6,
    // 141.4).
    EXPECT_NEAR(a->position.x, -200 + 200 * std::cos(f16(kPi / 4)), 0.05f);
    EXPECT_NEAR(a->position.y, 200 * std::sin(f16(kPi / 4)), 0.05f);
}

// Being off screen is not enough: the rock at the left is on its way back in and stays. Moving
// along the edge counts as leaving, so the one heading straight up at x = 500 goes.
TEST_F(AsteroidTest, RemovedOnlyOffScreenWhileMovingOutwards) {
    const struct {
        const char* name;
        D3DXVECTOR3 start;
        float heading;
        int32_t size;
        bool removed;
    } cases[] = {
        {"right, moving straight up", D3DXVECTOR3(500, 0, 0), kPi / 2, 1, true},
        {"left, moving right", D3DXVECTOR3(-500, 0, 0), 0, 1, false},
        {"below, moving down", D3DXVECTOR3(0, -400, 0), -kPi / 2, 1, true},
        // Beyond the edge, but its bounds still reach into the view.
        {"just past the right edge", D3DXVECTOR3(405, 0, 0), 0, 2, false},
    };
    for (const auto& c : cases) {
        Asteroid* a = rock(0, c.start, 10, c.heading, c.size);
        clock = 0;
        run(a, kDt);
        EXPECT_EQ(a->bDead, c.removed) << c.name;
    }
    // Flying off is not a kill, so the removed rocks must not appear in the wave's statistics.
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 0);
}

TEST_F(AsteroidTest, KillScoresAndDropsCoinsBySize) {
    gc->planet = 5;
    gc->difficulty = 2;
    PlayerInfo* player = addPlayer();
    Asteroid* big = rock(0, D3DXVECTOR3(0, 0, 0), 100, 0, 2);
    // A certain chance takes the luck out of the drop, leaving the count to decide.
    big->lootChance[Enemy::LOOT_COINRANDOM] = 1.0f;
    kill(big, player);
    EXPECT_TRUE(big->bDead);
    // 600 is the base score of size 2 on planet 5, and the factor 9 goes with difficulty 2.
    EXPECT_EQ(player->_score, 600 * 9);
    EXPECT_EQ(inLayer<CollectibleCoin>(gc->collectibleLayer).size(), 2u);

    Asteroid* small = rock(0, D3DXVECTOR3(0, 0, 0), 100, 0, 0);
    small->lootChance[Enemy::LOOT_COINRANDOM] = 1.0f;
    kill(small, player);
    // Still the two coins of the big rock: size 0 has a count of 0, so even a certain chance adds
    // none.
    EXPECT_EQ(inLayer<CollectibleCoin>(gc->collectibleLayer).size(), 2u);
    // It does not split.
    EXPECT_EQ(inLayer<Asteroid>(gc->enemyLayer).size(), 2u);
}

TEST_F(AsteroidTest, DeathBurstByTypeOnClients) {
    const struct {
        int32_t type;
        bool smoke, fire;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const auto& c : cases) {
        Asteroid* a = rock(c.type, D3DXVECTOR3(0, 0, 0), 100, 0, 1);
        // The same object dies twice, first in the server role and then as a client, so the
        // effects can be put down to the role alone.
        a->die(nullptr);
        EXPECT_EQ(children(gc->overEffectLayer), 0) << "no effects on the server";
        asClient([&] { a->die(nullptr); });
        EXPECT_EQ(inLayer<SmokeBurst>(gc->overEffectLayer).size(), c.smoke ? 1u : 0u) << c.type;
        EXPECT_EQ(inLayer<ExplosionBurst>(gc->overEffectLayer).size(), c.fire ? 1u : 0u) << c.type;
        // Empties the layer so that the next type counts its bursts from zero.
        gc->overEffectLayer->destroyChildren();
    }
}

TEST_F(AsteroidTest, ConstructCallWithAnUnknownSizeFailsOnReceipt) {
    // Not built yet: the call is its first construct.
    auto* a = spawn<Asteroid>([](Asteroid&) {});
    // Sizes 0 to 2 are valid, so -1 and 3 test just outside both ends.
    for (int32_t size : {-1, 0, 2, 3}) {
        Asteroid::ConstructRpc call;
        call.target = a;
        call._size = size;
        Packet packet;
        call.serialize(packet);
        // The same serialize writes the call and, after the rewind, reads it back. A bad size
        // shows up as a failed packet.
        packet.rewindToRead();
        Asteroid::ConstructRpc received;
        received.serialize(packet);
        EXPECT_EQ(packet.isFailed(), size < 0 || size > 2) << size;
    }
}

} // namespace
} // namespace test
