// Enemies in a real game of a server and a client role: groups of chickens made by
// the server, their eggs, the kills with loot and points, and both roles' trees,
// generators and enemy health in step after every network tick.
#include "enemies/EnemyPlayersFixture.h"

namespace test {
namespace {

class EnemyLockstepTest : public EnemyPlayersFixture {
protected:
    void SetUp() override {
        EnemyPlayersFixture::SetUp();
        auto playersDigest = harness->digestHook;
        harness->digestHook = [playersDigest](NetRole& role, std::string& text) {
            playersDigest(role, text);
            for (const auto& [id, object] : role.objectMap)
                if (const auto* e = dynamic_cast<const Enemy*>(object))
                    text += format("enemy %d health %d children %d\n", id, e->health, int(e->count()));
        };
    }

    GameController* serverGC() const { return serverRoot()->gameController; }
    GameController* clientGC() const { return clientRoot()->gameController; }

    // On the server, by the creation pattern: a staggered group of n chickens that lay
    // eggs soon, in the enemy layer.
    EnemyGroupStaggered* serverGroup(int n) {
        EnemyGroupStaggered* group = nullptr;
        onServer([&] {
            group = new EnemyGroupStaggered;
            THEROLE->registerObject(group);
            group->construct(0.1, 0.1, 0.2);
            group->rpc_netPostReplicate();
            group->rpc_netPostInitialState();
            serverGC()->enemyLayer->rpc_addChild(group);
            for (int i = 0; i < n; ++i) {
                auto* c = new Chicken;
                THEROLE->registerObject(c);
                c->construct();
                c->rpc_netPostReplicate();
                c->rpc_netPostInitialState();
                c->setBank(i % 2 == 0);
                c->motionSequencer->setRelOutput(D3DXVECTOR3(-100.0f + 50 * i, 150, 0), 0, 0);
                c->firstAttackDelay = 0.25 + 0.1 * i;
                group->addMember(c);
            }
        });
        return group;
    }
    int32_t count(QelBase* layer, const RuntimeClass* kind) const {
        int32_t n = 0;
        for (BasicLink* l = layer->firstChild; l; l = l->next) n += static_cast<QelBase*>(l)->getClass()->isA(kind);
        return n;
    }
};

TEST_F(EnemyLockstepTest, ChickensLayEggsInStepOnBothRoles) {
    joinAndPlay();
    const int32_t eggsBefore = count(serverGC()->enemyShotLayer, Egg::staticClass());
    serverGroup(3);
    int32_t eggsSeen = 0;
    harness->stepNetworkTicks(40, [&] {
        eggsSeen = std::max(eggsSeen, count(serverGC()->enemyShotLayer, Egg::staticClass()) - eggsBefore);
        if (harness->clientUpToDate()) {
            EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
        }
    });
    EXPECT_GE(eggsSeen, 3);
    expectLockstep();
}

TEST_F(EnemyLockstepTest, KillsScoreAndDropLootAlikeOnBothRoles) {
    joinAndPlay();
    serverGroup(4);
    frames(64);
    settle();
    // Every enemy hit on every host alike, by the controller's area damage.
    onServer([&] { serverGC()->damage(serverShip(), 1000000, 2, D3DXVECTOR3(0, 0, 0)); });
    settle();
    EXPECT_GT(serverPlayer()->_score, 0);
    EXPECT_EQ(serverPlayer()->_score, clientPlayer()->_score);
    EXPECT_EQ(serverGC()->waveStats.getEnemiesKilled(), clientGC()->waveStats.getEnemiesKilled());
    EXPECT_GE(serverGC()->waveStats.getEnemiesKilled(), 4);
    EXPECT_EQ(serverGC()->collectibleLayer->count(), clientGC()->collectibleLayer->count());
    EXPECT_GT(serverGC()->collectibleLayer->count(), 0u);
    expectLockstep();
}

} // namespace
} // namespace test
