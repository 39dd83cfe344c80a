// The chicken bosses, the mother hen and the sphere ship in a real game of a server
// and a client role: their entrances, wandering legs and shots, a depletion of their
// health (a stage for those that come back, the death for the others), with both
// roles' trees, generators and enemy health in step after every network tick.
#include <functional>

#include "enemies/EarlyBossFixture.h"
#include "game/objects/StripSkin.h"
#include "players/PlayersFixture.h"

namespace test {
namespace {

struct LockstepBoss {
    const char* name;
    // On the server: made, constructed and post-replicated.
    std::function<Enemy*()> make;
    bool bComesBack; // a depletion brings the next stage
    bool bClearsShots;
};

class BossChickenHenSphereLockstepTest : public PlayersFixture, public ::testing::WithParamInterface<LockstepBoss> {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        addEarlyBossResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
        auto playersDigest = harness->digestHook;
        harness->digestHook = [playersDigest](NetRole& role, std::string& text) {
            playersDigest(role, text);
            for (const auto& [id, object] : role.objectMap) {
                if (const auto* e = dynamic_cast<const Enemy*>(object))
                    text += format("enemy %d health %d children %d\n", id, e->health, int(e->count()));
                if (const auto* c = dynamic_cast<const BossChickenClothed*>(object))
                    text += format("clothed %d stage %d\n", id, c->stage);
                if (const auto* h = dynamic_cast<const BossMotherHen*>(object))
                    text += format("hen %d stage %d\n", id, h->stage);
            }
        };
    }

    GameController* serverGC() const { return serverRoot()->gameController; }
    GameController* clientGC() const { return clientRoot()->gameController; }
    Enemy* bossIn(GameController* gc) const { return static_cast<Enemy*>(gc->enemyLayer->firstChild); }
    // The client's copy of a server object.
    QelBase* clientObject(QelBase* serverObject) const {
        return harness->client->findObject(serverObject->objectUID, false);
    }
    // By the creation pattern, into `layer`.
    template <class T, class Construct>
    static T* spawnOn(QelBase* layer, Construct&& construct) {
        auto* boss = new T;
        THEROLE->registerObject(boss);
        construct(*boss);
        boss->rpc_netPostReplicate();
        boss->rpc_netPostInitialState();
        layer->rpc_addChild(boss);
        return boss;
    }
};

TEST_P(BossChickenHenSphereLockstepTest, FightsAndFallsInStepOnBothRoles) {
    const LockstepBoss& c = GetParam();
    joinAndPlay();
    if (HasFatalFailure()) return;
    onServer([&] { serverGC()->enemyLayer->rpc_addChild(c.make()); });
    settle();
    ASSERT_NE(bossIn(clientGC()), nullptr);
    EXPECT_EQ(bossIn(clientGC())->getClass(), bossIn(serverGC())->getClass());

    // Long enough for each one's first shots (the sphere ship's first stop at 4 s, the
    // first chicken boss's first egg at 6 s).
    int32_t shotsSeen = 0;
    harness->stepNetworkTicks(160, [&] {
        shotsSeen = std::max(shotsSeen, int32_t(clientGC()->enemyShotLayer->count()));
        if (harness->clientUpToDate()) {
            EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
        }
    });
    EXPECT_GE(shotsSeen, 1);
    expectLockstep();

    const int32_t shotsBefore = int32_t(serverGC()->enemyShotLayer->count());
    onServer([&] { serverGC()->damage(serverShip(), 100000000, 2, D3DXVECTOR3(0, 0, 0)); });
    settle();
    if (c.bComesBack) {
        ASSERT_NE(bossIn(serverGC()), nullptr);
        ASSERT_NE(bossIn(clientGC()), nullptr);
        EXPECT_FALSE(bossIn(serverGC())->bDead);
        EXPECT_EQ(bossIn(clientGC())->health, bossIn(serverGC())->health);
        EXPECT_GT(bossIn(clientGC())->health, 0);
        EXPECT_EQ(serverPlayer()->_score, 0);
    } else {
        EXPECT_EQ(serverGC()->enemyLayer->count(), 0u);
        EXPECT_EQ(clientGC()->enemyLayer->count(), 0u);
        EXPECT_GT(serverPlayer()->_score, 0);
        EXPECT_EQ(clientPlayer()->_score, serverPlayer()->_score);
        EXPECT_GT(clientGC()->collectibleLayer->count(), 0u);
        EXPECT_EQ(clientGC()->collectibleLayer->count(), serverGC()->collectibleLayer->count());
        if (c.bClearsShots) {
            EXPECT_EQ(serverGC()->enemyShotLayer->count(), 0u);
            EXPECT_EQ(clientGC()->enemyShotLayer->count(), 0u);
        } else if (shotsBefore > 0) {
            EXPECT_GT(serverGC()->enemyShotLayer->count(), 0u);
        }
    }
    harness->stepNetworkTicks(20);
    expectLockstep();
}

// A client that joins during the fight receives each boss with its stage, place and
// phase in the snapshot, and dresses or cracks it without the falling effects.
TEST_F(BossChickenHenSphereLockstepTest, JoiningClientSeesEachBossAsTheServerHasIt) {
    startGame();
    BossChicken2* chicken = nullptr;
    BossChickenClothed3* clothed = nullptr;
    BossMotherHen* hen = nullptr;
    onServer([&] {
        QelBase* layer = serverGC()->enemyLayer;
        chicken = spawnOn<BossChicken2>(layer, [](BossChicken2& b) { b.BossChicken::construct(100.0f); });
        clothed = spawnOn<BossChickenClothed3>(layer, [](BossChickenClothed3& b) { b.construct(); });
        hen = spawnOn<BossMotherHen>(layer, [](BossMotherHen& b) { b.construct(); });
        clothed->setStage(8);
        hen->setStage(5);
    });
    ASSERT_TRUE(harness->connect());
    settle();

    auto* c = dynamic_cast<BossChicken2*>(clientObject(chicken));
    auto* cc = dynamic_cast<BossChickenClothed3*>(clientObject(clothed));
    auto* ch = dynamic_cast<BossMotherHen*>(clientObject(hen));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(cc, nullptr);
    ASSERT_NE(ch, nullptr);
    // Both fly on from the snapshot alike (the frames since differ by the transit).
    EXPECT_NEAR(c->basePosition.x, chicken->basePosition.x, 2.0f);
    EXPECT_NEAR(c->basePosition.y, chicken->basePosition.y, 8.0f);
    EXPECT_NEAR(c->flapPhase, chicken->flapPhase, 0.05f);
    EXPECT_EQ(c->health, chicken->health);

    EXPECT_EQ(cc->stage, 8);
    EXPECT_EQ(cc->health, 3000 * 8 + 1000);
    EXPECT_FALSE(cc->shirt.bHidden);
    EXPECT_FALSE(cc->underwear.bHidden);
    EXPECT_TRUE(cc->coat.bHidden);
    EXPECT_TRUE(cc->pants.bHidden);
    EXPECT_TRUE(cc->undershirt.bHidden);
    const Quad* bareWing = textureFrame(findTexture("chickenBossWing"), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(static_cast<StripSkin*>(cc->wings[i].pSkin)->pTexture, bareWing->pTexture);
        EXPECT_EQ(cc->legs[i].pSkin, findSkin("chickenBoss:1"));
    }
    EXPECT_EQ(ch->stage, 5);
    EXPECT_EQ(ch->stageOverlay.color.argb >> 24, 160u);
    // Nothing fell on the joining client.
    EXPECT_EQ(clientGC()->overEffectLayer->count(), 0u);
    expectLockstep();
}

template <class T, class Construct>
std::function<Enemy*()> made(Construct construct) {
    return [construct] {
        auto* boss = new T;
        THEROLE->registerObject(boss);
        construct(*boss);
        boss->rpc_netPostReplicate();
        boss->rpc_netPostInitialState();
        return boss;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Bosses, BossChickenHenSphereLockstepTest,
    ::testing::Values(
        LockstepBoss{"ChickenOne", made<BossChicken1>([](BossChicken1& b) { b.construct(0.0f); }), false, true},
        LockstepBoss{"ChickenTwo", made<BossChicken2>([](BossChicken2& b) { b.BossChicken::construct(-200.0f); }),
                     false, true},
        LockstepBoss{"Clothed", made<BossChickenClothed1>([](BossChickenClothed1& b) { b.construct(); }), true,
                     true},
        LockstepBoss{"MotherHen", made<BossMotherHen>([](BossMotherHen& b) { b.construct(); }), true, true},
        LockstepBoss{"SphereShip", made<BossSphereShip>([](BossSphereShip& b) { b.construct(); }), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace test
