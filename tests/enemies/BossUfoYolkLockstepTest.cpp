// The UFO and yolk bosses in a real game of a server and a client role: the saucer's
// cycles with their tentacle shots, its death, and the yolk shell's five breaks with
// the yolk it releases, with both roles' trees, generators and enemy health in step.
#include "enemies/UfoYolkFixture.h"
#include "enemies/EnemiesFixture.h"
#include "players/PlayersFixture.h"

namespace test {
namespace {

class BossUfoYolkLockstepTest : public PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        auto texture = [this](const char* name, int frames) { addTexture(name, 16, 16, frames); };
        auto sound = [this](const std::string& name) { addSound(name); };
        addEnemyResources(qel, texture, sound);
        addUfoYolkResources(qel, texture, sound);
        auto playersDigest = harness->digestHook;
        harness->digestHook = [playersDigest](NetRole& role, std::string& text) {
            playersDigest(role, text);
            for (const auto& [id, object] : role.objectMap) {
                if (const auto* e = dynamic_cast<const Enemy*>(object))
                    text += format("enemy %d health %d children %d state %d\n", id, e->health, int(e->count()),
                                   e->stateBase.state);
            }
        };
    }

    GameController* serverGC() const { return serverRoot()->gameController; }
    GameController* clientGC() const { return clientRoot()->gameController; }

    // On the server, by the creation pattern, into the enemy layer.
    template <class T>
    void serverBoss() {
        onServer([&] {
            auto* boss = new T;
            THEROLE->registerObject(boss);
            boss->construct();
            boss->rpc_netPostReplicate();
            boss->rpc_netPostInitialState();
            serverGC()->enemyLayer->rpc_addChild(boss);
        });
    }
    template <class T>
    static int32_t count(QelBase* layer) {
        int32_t n = 0;
        for (BasicLink* l = layer->firstChild; l; l = l->next) n += dynamic_cast<T*>(static_cast<QelBase*>(l)) != nullptr;
        return n;
    }
    void stepInStep(double s) {
        harness->stepNetworkTicks(int(s * 20), [&] {
            if (harness->clientUpToDate()) {
                EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
            }
        });
    }
    // Every enemy hit on every host alike, by the controller's area damage.
    void damageAll(int32_t amount = 100000000) {
        onServer([&] { serverGC()->damage(serverShip(), amount, 2, D3DXVECTOR3(0, 0, 0)); });
        settle();
    }
};

TEST_F(BossUfoYolkLockstepTest, SaucerCyclesAndDiesInStepOnBothRoles) {
    joinAndPlay();
    serverBoss<BossUfo4>();
    settle();
    ASSERT_EQ(count<BossUfo4>(serverGC()->enemyLayer), 1);
    ASSERT_EQ(count<BossUfo4>(clientGC()->enemyLayer), 1);
    int32_t shotsSeen = 0;
    harness->stepNetworkTicks(120, [&] {
        shotsSeen = std::max(shotsSeen, int32_t(serverGC()->enemyShotLayer->count()));
        if (harness->clientUpToDate()) {
            EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
        }
    });
    EXPECT_GE(shotsSeen, 4);
    expectLockstep();
    // The tentacles on both hosts reach for the same places.
    auto* serverUfo = static_cast<BossUfo4*>(serverGC()->enemyLayer->firstChild);
    auto* clientUfo = static_cast<BossUfo4*>(clientGC()->enemyLayer->firstChild);
    EXPECT_EQ(serverUfo->volleyCount, clientUfo->volleyCount);
    auto* serverArm = static_cast<Tentacle*>(serverUfo->eggGunLeft.target);
    auto* clientArm = static_cast<Tentacle*>(clientUfo->eggGunLeft.target);
    ASSERT_NE(clientArm, nullptr);
    EXPECT_EQ(serverArm->targetLocation, clientArm->targetLocation);

    damageAll();
    EXPECT_EQ(count<BossUfo4>(serverGC()->enemyLayer), 0);
    EXPECT_EQ(count<BossUfo4>(clientGC()->enemyLayer), 0);
    EXPECT_EQ(serverGC()->enemyShotLayer->count(), 0u);
    EXPECT_EQ(clientGC()->enemyShotLayer->count(), 0u);
    EXPECT_EQ(serverPlayer()->_score, clientPlayer()->_score);
    EXPECT_GE(serverPlayer()->_score, 500000);
    EXPECT_EQ(serverGC()->collectibleLayer->count(), clientGC()->collectibleLayer->count());
    expectLockstep();
}

TEST_F(BossUfoYolkLockstepTest, ShellBreaksFiveTimesAndReleasesTheYolkOnBothRoles) {
    joinAndPlay();
    serverBoss<BossYolkShell>();
    settle();
    stepInStep(2.0);
    // Just a stage's health (one player, difficulty 0): the yolk the last break
    // releases survives the same hit.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        damageAll(BossYolkShell::kStageHealth);
        stepInStep(0.5);
        EXPECT_EQ(serverGC()->collectibleLayer->count(), clientGC()->collectibleLayer->count());
    }
    EXPECT_EQ(count<BossYolkShell>(serverGC()->enemyLayer), 0);
    EXPECT_EQ(count<BossYolk>(serverGC()->enemyLayer), 1);
    EXPECT_EQ(count<BossYolk>(clientGC()->enemyLayer), 1);
    stepInStep(6.0); // the entry, then the first wandering path
    expectLockstep();
    damageAll();
    EXPECT_EQ(count<BossYolk>(serverGC()->enemyLayer), 0);
    EXPECT_EQ(serverPlayer()->_score, clientPlayer()->_score);
    expectLockstep();
}

TEST_F(BossUfoYolkLockstepTest, AClientJoiningLaterContinuesTheCycleInStep) {
    // The saucer is made before the client is in: it reaches the client in the join
    // snapshot, tentacles, references and state machine included.
    startGame();
    StateBase& session = serverGC()->stateBase;
    session.state = session.stateGoto = GameController::STATE_NONE;
    session.stateLeft = 0;
    serverBoss<BossUfo2>();
    ASSERT_TRUE(harness->connect());
    ASSERT_TRUE(harness->stepUntil([&] { return clientRoot() && clientRoot()->countPlayers() == 1; }, 400));
    settle();
    auto* clientUfo = dynamic_cast<BossUfo2*>(static_cast<QelBase*>(clientGC()->enemyLayer->firstChild));
    ASSERT_NE(clientUfo, nullptr);
    auto* clientArm = dynamic_cast<Tentacle*>(clientUfo->eggGunOuterRight.target);
    ASSERT_NE(clientArm, nullptr);
    EXPECT_NE(clientArm->tentacleBody.pSkin, nullptr);
    EXPECT_EQ(clientArm->bLong, false);
    stepInStep(8.0);
    auto* serverUfo = static_cast<BossUfo2*>(static_cast<QelBase*>(serverGC()->enemyLayer->firstChild));
    EXPECT_GT(serverUfo->volleyCount, 0);
    EXPECT_EQ(serverUfo->volleyCount, clientUfo->volleyCount);
    EXPECT_EQ(serverUfo->stateBase.state, clientUfo->stateBase.state);
    expectLockstep();
}

} // namespace
} // namespace test
