// The ship: its state timeline from waiting through arriving (three seconds of
// invincibility) to play, its destruction with the power cut and the lost life, the
// last life of a local game, a collision with an enemy, and the blaster's overheat
// and recharge, with the client following the server.
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/RPC.h"
#include "game/objects/HitArea.h"
#include "game/players/AddOnInvincibilityRing.h"
#include "game/session/GameController.h"
#include "players/PlayersFixture.h"

namespace {

// An enemy at its least: one area of radius 20 in the game's enemy list, recording
// the hits it takes.
class EnemyProbe : public GameObject {
public:
    TEST_CLASS_RECORD(EnemyProbe, "~EnemyProbe", GameObject)

    class ConstructRpc : public RPC {
    public:
        TEST_CLASS_RECORD(ConstructRpc, "~EnemyProbe::ConstructRpc", RPC)
        ConstructRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
        // The target goes first, then the position. Only x and y matter, as execute() places the
        // enemy at z = 0.
        void serialize(Packet& packet) override {
            serializeTarget(packet, target);
            packet.doVector2(at);
        }
        // Each host that runs this builds its own hit area, centred on the enemy. The area is
        // registered with the current role before it is set up, and joins the enemy's list last,
        // when it is complete.
        void execute() override {
            target->setPosition(at.x, at.y, 0);
            target->invalidate();
            auto* area = new HitArea;
            THEROLE->registerObject(area);
            area->setup(target, D3DXVECTOR3(0, 0, 0), 20);
            area->rpc_netPostReplicate();
            area->rpc_netPostInitialState();
            target->hitAreas.rpc_addChild(area);
        }
        EnemyProbe* target = nullptr;
        D3DXVECTOR3 at{0, 0, 0};
    };

    // This needs the hit area that ConstructRpc::execute() adds, so spawnEnemy() runs that call
    // before rpc_netPostReplicate().
    void netPostReplicate() override { registerHitAreas(&GC->enemyAreas); }
    // The hit is only recorded and the full amount reported as taken. The probe does not destroy
    // itself, so a test can still read its hits afterwards.
    int hit(GameObject* from, int amount, int damageType, const D3DXVECTOR3&, HitArea*) override {
        hits.push_back({from, amount, damageType});
        return amount;
    }

    struct Hit {
        GameObject* from;
        int amount;
        int damageType;
    };
    std::vector<Hit> hits;
};

// The comma expression runs both staticClass() calls during static initialisation, before any test
// starts; the value itself is not needed.
const bool kEnemyProbeRegistered [[maybe_unused]] =
    (EnemyProbe::staticClass(), EnemyProbe::ConstructRpc::staticClass(), true);

class PlayerObjectTest : public test::PlayersFixture {
protected:
    // On the server, outside any body: the clients make their copy.
    EnemyProbe* spawnEnemy(const D3DXVECTOR3& at) {
        EnemyProbe* enemy = nullptr;
        // The enemy is registered before the call that names it as target is sent. The server then
        // builds its own copy with executeLocally(), and the layer receives the enemy last. The
        // pointer returned is the server's copy, so its hits are those dealt on the server.
        onServer([&] {
            enemy = new EnemyProbe;
            THEROLE->registerObject(enemy);
            EnemyProbe::ConstructRpc call;
            call.target = enemy;
            call.at = at;
            call.send();
            call.executeLocally();
            enemy->rpc_netPostReplicate();
            enemy->rpc_netPostInitialState();
            GC->enemyLayer->rpc_addChild(enemy);
        });
        return enemy;
    }
    static bool areasActive(const PlayerObject* ship) {
        // Only the first area is looked at, and the ship must have one.
        return static_cast<const HitArea*>(ship->hitAreas.firstChild)->bActive;
    }
    // Frames until the server ship enters `state`; the count, or -1.
    int framesUntil(int32_t state, int limit = 1000) {
        // The state is checked before each frame, so a ship already in it gives 0. A state entered
        // only by the last permitted frame still gives -1.
        for (int n = 0; n < limit; ++n) {
            if (serverShip()->stateBase.state == state) return n;
            frame();
        }
        return -1;
    }
};

TEST_F(PlayerObjectTest, ANewShipWaitsThenArrivesLowAndProtectedThenPlays) {
    startAndJoin();
    PlayerObject* ship = serverShip();
    ASSERT_EQ(ship->stateBase.state, PlayerObject::STATE_WAITING);
    EXPECT_FALSE(areasActive(ship));
    EXPECT_FALSE(ship->canFire(true));
    EXPECT_EQ(ship->weapon->type, Weapon::TYPE_DEFAULT);
    EXPECT_EQ(ship->weapon->powerLevel, 0);
    // Joining has already used up part of the waiting time. Adding it to the counted frames makes
    // the one-second check independent of how long the join took: 0.25 s waited plus 48 frames of
    // 1/64 s is 1 s.
    const double waited = ship->stateBase.timeInState;

    const int toArrive = framesUntil(PlayerObject::STATE_ARRIVING);
    EXPECT_NEAR(waited + toArrive * test::TwoRoleHarness::kFrame, 1.0, 1.5 * test::TwoRoleHarness::kFrame);
    EXPECT_FLOAT_EQ(ship->_refPosition.y, -150);
    EXPECT_FLOAT_EQ(ship->position.y, -150 - 256); // the full respawn kick at first
    EXPECT_TRUE(areasActive(ship));
    EXPECT_TRUE(ship->isProtected());
    EXPECT_FALSE(ship->canFire(true));

    EXPECT_EQ(framesUntil(PlayerObject::STATE_PLAYING), 64); // one second later
    EXPECT_TRUE(ship->canFire(false));
    EXPECT_TRUE(ship->isProtected());
    hitServerShip();
    EXPECT_EQ(ship->stateBase.state, PlayerObject::STATE_PLAYING); // the ring holds

    // The ring goes three seconds after the arrival; then a hit destroys the ship.
    int ringFrames = 0;
    while (ship->isProtected() && ringFrames < 400) {
        frame();
        ++ringFrames;
    }
    // Of the three seconds, or 192 frames, 64 went by while arriving, which leaves 128 in play.
    EXPECT_NEAR(ringFrames, 128, 1);
    EXPECT_NEAR(ship->position.y, -150, 0.01);
    settle();
    EXPECT_EQ(clientShip()->stateBase.state, PlayerObject::STATE_PLAYING);
    EXPECT_FALSE(clientShip()->isProtected());
    expectLockstep();
}

TEST_F(PlayerObjectTest, ADestroyedShipLosesALifeAndPowerAndComesBack) {
    joinAndPlayUnprotected();
    const struct {
        // The rows fit a loss of half the level, rounded up, but at most five: 20 loses 5, 7 loses
        // 4 and 1 loses 1.
        int32_t level;
        int32_t after;
    } cuts[] = {{20, 15}, {10, 5}, {7, 3}, {1, 0}, {0, 0}};
    // Nine lives outlast the five hits of the table, so the ship comes back after every one.
    int32_t lives = 9;
    onServer([&] { serverPlayer()->setLives(lives); });
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.level);
        // The blaster is left half full so that the 1.0 expected after the loss shows a refill.
        // The weapon type is expected to survive; only its level is cut.
        onServer([&] {
            serverShip()->setWeapon(Weapon::TYPE_NEUTRON, c.level);
            serverShip()->setBlaster(0.5f);
        });
        // The ship has no ring at this point in any round, since a protected ship would keep
        // playing and lose nothing.
        hitServerShip();
        --lives;
        EXPECT_EQ(serverShip()->stateBase.state, PlayerObject::STATE_DESTROYED);
        EXPECT_FALSE(areasActive(serverShip()));
        // Waiting one second later.
        EXPECT_EQ(framesUntil(PlayerObject::STATE_WAITING), 64);
        settle();
        for (PlayerInfo* record : {serverPlayer(), clientPlayer()}) {
            EXPECT_EQ(record->_lives, lives);
            EXPECT_EQ(record->getShip()->weapon->type, Weapon::TYPE_NEUTRON);
            EXPECT_EQ(record->getShip()->weapon->powerLevel, c.after);
            EXPECT_FLOAT_EQ(record->getShip()->_blaster, 1.0f);
        }
        EXPECT_EQ(serverRoot()->gameController->waveStats.livesLost, 9 - lives);
        // Then arriving and playing again.
        ASSERT_GE(framesUntil(PlayerObject::STATE_PLAYING), 0);
        while (serverShip()->isProtected()) frame();
    }
    expectLockstep();
}

TEST_F(PlayerObjectTest, TheLastLifeOfALocalGameLeavesTheShipDestroyed) {
    joinAndPlayUnprotected();
    onServer([&] { serverPlayer()->setLives(1); });
    hitServerShip();
    // A ship with lives left would be waiting again after one second, so three seconds show that
    // this one stays destroyed.
    seconds(3);
    settle();
    for (PlayerInfo* record : {serverPlayer(), clientPlayer()}) {
        EXPECT_TRUE(record->bOutOfLives);
        EXPECT_EQ(record->_lives, 0);
        EXPECT_EQ(record->getShip()->stateBase.state, PlayerObject::STATE_DESTROYED);
    }
}

TEST_F(PlayerObjectTest, ACollisionDestroysTheShipAndDeals5000OfType1ToTheEnemy) {
    joinAndPlayUnprotected();
    const D3DXVECTOR3 at = serverShip()->position;
    EnemyProbe* enemy = spawnEnemy(at + D3DXVECTOR3(30, 0, 0)); // radii 18 + 20 overlap
    frame();
    settle();
    EXPECT_EQ(serverShip()->stateBase.state, PlayerObject::STATE_DESTROYED);
    // Further frames ran in settle(), yet the enemy took a single hit: the destroyed ship does not
    // collide again.
    ASSERT_EQ(enemy->hits.size(), 1u);
    EXPECT_EQ(enemy->hits[0].amount, 5000);
    EXPECT_EQ(enemy->hits[0].damageType, 1);
    EXPECT_EQ(enemy->hits[0].from, serverShip());
    EXPECT_EQ(clientPlayer()->_lives, 4);
    expectLockstep();
}

TEST_F(PlayerObjectTest, AnEmptyBlasterOverheatsAndRechargesInAbout2Point86Seconds) {
    joinAndPlayUnprotected();
    // The mark of -1 lets a later value of 0 or more prove that the sound played during this test.
    sound("overheat")->lastPlayTime = -1;
    // Counted before the blaster empties, so that the check below sees exactly one new effect,
    // although the recharge lasts many frames.
    const uint32_t effectsBefore = clientRoot()->gameController->overEffectLayer->count();
    onServer([&] { serverShip()->setBlaster(-0.3f); }); // raised to 0
    EXPECT_FLOAT_EQ(serverShip()->_blaster, 0.0f);
    frame();
    EXPECT_TRUE(serverShip()->_bBlasterRecharging);
    // Recharging blocks canFire(false) but not canFire(true), whereas a waiting or arriving ship
    // refuses canFire(true) as well.
    EXPECT_FALSE(serverShip()->canFire(false));
    EXPECT_TRUE(serverShip()->canFire(true));
    settle();
    EXPECT_TRUE(clientShip()->_bBlasterRecharging);
    EXPECT_EQ(clientRoot()->gameController->overEffectLayer->count(), effectsBefore + 1); // "OVERHEAT!"
    EXPECT_GE(sound("overheat")->lastPlayTime, 0);

    int n = 0;
    // The limit ends the loop if the recharge never completes, and the time check below then
    // fails, as 400 frames are 6.25 s.
    while (serverShip()->_bBlasterRecharging && n < 400) {
        frame();
        ++n;
    }
    // A full charge at 0.35 per second takes 1 / 0.35 = 2.857 s, about 183 frames of 1/64 s.
    EXPECT_NEAR(n * test::TwoRoleHarness::kFrame, 1.0 / 0.35, 0.05);
    EXPECT_FLOAT_EQ(serverShip()->_blaster, 1.0f);
    settle();
    EXPECT_FALSE(clientShip()->_bBlasterRecharging);
}

TEST_F(PlayerObjectTest, TheChatLineAndTipsShowInTheShipsBubbleOnTheClient) {
    startAndJoin();
    onServer([&] { serverShip()->say(0, "Hello there", 0); });
    settle();
    EXPECT_GT(clientShip()->speechBubble.timeLeft, 0);
    // The line is spoken on the server, but its own copy of the bubble stays empty; the time runs
    // only on the client's.
    EXPECT_EQ(serverShip()->speechBubble.timeLeft, 0);
}

} // namespace
