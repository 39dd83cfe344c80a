// Comets: fixed health and points, the flight, the margin beyond the field before one
// is removed, the client-only tail and spin, the coin and the death flare by detail.
#include "enemies/OtherEnemiesFixture.h"
#include "engine/media/Skin.h"
#include "game/app/GameSettings.h"
#include "game/enemies/Comet.h"
#include "game/objects/SparkFlare.h"
#include "game/players/CollectibleCoin.h"

namespace test {
namespace {

// Makes comets at a chosen place, speed, heading and scale, ticks or kills them by hand, then
// reads back their public fields and the controller's layers. The bench runs as the server by
// default; tests of the tail, the roll and the death flare wrap the making, ticking or dying in
// asClient, because those looks belong to clients. The star system, difficulty and detail are set
// before the comet is made or killed, so that the values under test are in place when it uses
// them.
class CometTest : public OtherEnemiesBench {
protected:
    Comet* comet(const D3DXVECTOR3& at, float speed, float heading, float scale) {
        return spawn<Comet>([&](Comet& c) { c.construct(at, speed, heading, scale); });
    }
};

TEST_F(CometTest, SameToughnessInEveryStarSystem) {
    for (int32_t planet : {0, 4, 12}) {
        gc->planet = planet;
        Comet* c = comet(D3DXVECTOR3(0, 0, 0), 100, kPi / 2, 0.5f);
        EXPECT_EQ(c->health, 300);
        EXPECT_EQ(c->basePoints, 1000);
        EXPECT_FLOAT_EQ(areaOf(c)->radius, 50.0f);
        EXPECT_FLOAT_EQ(c->lootChance[Enemy::LOOT_POWERUP], 0.02f);
        EXPECT_EQ(c->lootChance[Enemy::LOOT_COINRANDOM], 1.0f);
        EXPECT_EQ(c->lootCount[Enemy::LOOT_COINRANDOM], 1);
        // The heading reaches the comet as a 16-bit float, so the expected roll rounds it too:
        // pi/2 becomes 1.5703125, about 0.0005 off, which is far more than the tolerance of 1e-5.
        EXPECT_NEAR(c->rotation.z, f16(kPi / 2) + kPi / 8, 1e-5);
        EXPECT_EQ(c->attackIntervalMin, 0);
    }
}

TEST_F(CometTest, KillGivesPointsAndOneCoin) {
    gc->difficulty = 1;
    PlayerInfo* player = addPlayer();
    Comet* c = comet(D3DXVECTOR3(0, 0, 0), 100, kPi / 2, 1.0f);
    kill(c, player);
    // The 1000 base points count three times at difficulty 1.
    EXPECT_EQ(player->_score, 3000);
    EXPECT_EQ(inLayer<CollectibleCoin>(gc->collectibleLayer).size(), 1u);
}

TEST_F(CometTest, KeepsAMarginOfTwiceItsSkinWidth) {
    const float margin = 2 * findSkin("comet:0")->width;
    const struct {
        const char* name;
        float x;
        float heading;
        bool removed;
    } cases[] = {
        {"inside the margin, moving out", 400 + margin - 4, 0, false},
        {"beyond the margin, moving out", 400 + margin + 20, 0, true},
        {"beyond the margin, moving in", 400 + margin + 20, kPi, false},
        {"beyond the left margin, moving left", -400 - margin - 20, kPi, true},
    };
    for (const auto& c : cases) {
        // At speed 1 a single frame hardly moves the comet, so its starting place and heading
        // decide the case: 20 units past the right margin, heading 0 removes it, while heading pi
        // spares it because it is coming in.
        Comet* comet1 = comet(D3DXVECTOR3(c.x, 0, 0), 1, c.heading, 1.0f);
        // Every case starts off screen, so a comet that survives owes it to the margin or its
        // heading, not to being visible.
        ASSERT_FALSE(comet1->isOnScreen()) << c.name;
        clock = 0;
        run(comet1, kDt);
        EXPECT_EQ(comet1->bDead, c.removed) << c.name;
    }
}

TEST_F(CometTest, TailAndSpinOnClientsOnly) {
    Comet* onServer = comet(D3DXVECTOR3(0, 0, 0), 100, kPi / 2, 1.0f);
    EXPECT_EQ(onServer->tail, nullptr);
    const float roll = onServer->rotation.z;
    run(onServer, 0.25);
    EXPECT_EQ(onServer->rotation.z, roll);

    Comet* c = nullptr;
    asClient([&] {
        c = comet(D3DXVECTOR3(0, -200, 0), 100, kPi / 2, 0.5f);
        ASSERT_NE(c->tail, nullptr);
        EXPECT_EQ(c->tail->parent, c);
        const float spinRoll = c->rotation.z;
        run(c, 0.25);
        EXPECT_NEAR(c->rotation.z, spinRoll + 0.25f * c->spinRate, 1e-4);
    });
    EXPECT_GE(c->tailPhase, 0);
    EXPECT_LT(c->tailPhase, 2 * kPi);
    // The tail's length factor is 2.6 times the comet's scale, here 1.3, which puts the tail 60 *
    // 1.3 = 78 units ahead along the flight. The width swings by a tenth around that factor,
    // between 1.17 and 1.43, as tailPhase turns.
    const float l = 2.6f * 0.5f;
    EXPECT_NEAR(c->tail->position.x, c->position.x + 60 * l * c->direction.x, 1e-3);
    EXPECT_NEAR(c->tail->position.y, c->position.y + 60 * l, 0.01f);
    EXPECT_FLOAT_EQ(c->tail->scale.y, l);
    EXPECT_NEAR(c->tail->scale.x, l * (1 + 0.1f * std::cos(c->tailPhase)), 1e-4);
    EXPECT_NEAR(c->tail->rotation.z, c->heading, 1e-6);
}

TEST_F(CometTest, DeathFlareHasFewerSparksAtLowDetail) {
    for (int32_t detail : {0, 1}) {
        global->settings->detail = detail;
        Comet* c = comet(D3DXVECTOR3(0, 0, 0), 100, kPi / 2, 1.0f);
        asClient([&] { c->die(nullptr); });
        const std::vector<SparkFlare*> flares = inLayer<SparkFlare>(gc->overEffectLayer);
        ASSERT_EQ(flares.size(), 1u);
        EXPECT_EQ(children(flares[0]), detail == 0 ? 10 : 20);
        // Without this the flare of the first pass would still be in the layer and the second pass
        // would count two.
        gc->overEffectLayer->destroyChildren();
    }
}

} // namespace
} // namespace test
