// Super weapons between a server and a client: when alt-fire launches one, the
// missile's flight to the centre and the mine's fuse, the blast that strikes every
// enemy once and clears the enemy shots on both hosts, and the effects by detail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/app/GameSettings.h"
#include "game/objects/FlareBig.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/RingEffect.h"
#include "game/players/MissileLauncher.h"
#include "game/players/SuperWeapon.h"
#include "players/PickupFixture.h"

namespace {

using test::PickupFixture;
using test::BulletTarget;

// Drives the launcher on the server and compares what appears there with what the client holds
// once deliver() has run. Tests reach a launch in two ways: launcherTick() goes through the
// alt-fire flags, the stock and the ship's state, while launchFrom() calls the launch itself with
// a chosen origin. Missiles and mines both land in playerShotLayer and are found there by type.
// Objects that a blast may delete are followed by objectUID, because their pointers do not outlive
// them.
class SuperWeaponTest : public PickupFixture {
protected:

    void setStock(int32_t n) {
        // The stock is set on the server alone; deliver() then carries it over, so both hosts
        // start a case with the same count.
        onServer([&] { serverPlayer()->setSuperWeaponCount(n); });
        deliver();
    }

    // One launcher tick on the server with the alt-fire flags given.
    void launcherTick(bool pressed, bool held) {
        // Both flags are cleared again after the tick, so a press lasts for exactly this one call
        // and cannot launch again in later harness steps.
        onServer([&] {
            PlayerInfo* p = serverPlayer();
            p->bAltFirePressed = pressed;
            p->bAltFire = held;
            serverShip()->launcher->tick(harness->time, 0);
            p->bAltFirePressed = false;
            p->bAltFire = false;
        });
    }

    // A launch from `origin` as the launcher's tick makes it.
    void launchFrom(const D3DXVECTOR3& origin) {
        // Neither the flags nor the stock are set up here, which lets a test choose the distance
        // to the centre freely.
        onServer([&] { serverShip()->launcher->launch(origin); });
    }

    template <class T>
    static std::vector<T*> childrenOf(QelBase* node) {
        // Matches come back in child order and include types derived from T. An object already
        // marked dead but still linked is found too. The pointers are borrowed from the layer.
        std::vector<T*> found;
        for (BasicLink* l = node->firstChild; l; l = l->next)
            if (auto* t = dynamic_cast<T*>(l)) found.push_back(t);
        return found;
    }

    // A registered stand-in for an enemy shot, in the enemy-shot layer.
    GameObject* createShot(const D3DXVECTOR3& at) {
        return create<GameObject>(serverGC()->enemyShotLayer, [&](GameObject* g) {
            g->position = at;
            g->invalidate();
        });
    }
};

TEST_F(SuperWeaponTest, AltFireLaunchesOnePerPressWhileTheShipIsInPlayAndStockRemains) {
    struct Case {
        int32_t stock;
        int32_t shipState;
        bool pressed;
        bool held;
        bool launches;
    };
    // The last three rows have both stock and a fresh press, so nothing but the ship's state can
    // hold the launch back.
    const Case cases[] = {
        {0, PlayerObject::STATE_PLAYING, true, true, false},
        {1, PlayerObject::STATE_PLAYING, true, true, true},
        {3, PlayerObject::STATE_PLAYING, false, true, false}, // held, no new press
        {2, PlayerObject::STATE_WAITING, true, true, false},
        {2, PlayerObject::STATE_ARRIVING, true, true, false},
        {2, PlayerObject::STATE_DESTROYED, true, true, false},
    };
    // The statistics are not reset between cases, so the expected total is carried along: 0 after
    // the first case, 1 from the second one on.
    int32_t used = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stock " << c.stock << " state " << c.shipState);
        setStock(c.stock);
        // A missile from an earlier case may still be in the layer, so the launch is measured as a
        // difference and not as a total.
        const size_t before = childrenOf<SuperMissile>(serverGC()->playerShotLayer).size();
        // The state is written straight to the field and put back before deliver(), so it applies
        // to this one launcher tick.
        serverShip()->stateBase.state = c.shipState;
        launcherTick(c.pressed, c.held);
        serverShip()->stateBase.state = PlayerObject::STATE_PLAYING;
        const size_t after = childrenOf<SuperMissile>(serverGC()->playerShotLayer).size();
        EXPECT_EQ(after - before, c.launches ? 1u : 0u);
        EXPECT_EQ(serverPlayer()->_superWeaponCount, c.stock - (c.launches ? 1 : 0));
        used += c.launches;
        deliver();
        EXPECT_EQ(clientPlayer()->_superWeaponCount, serverPlayer()->_superWeaponCount);
        for (bool server : {true, false}) EXPECT_EQ(stats(server).missilesUsed, used);
    }
}

// The stock goes 2, 1, 1, 0, 0 over the four ticks: the held tick launches nothing, and the last
// press finds the stock empty.
TEST_F(SuperWeaponTest, TwoPressesLaunchTwoAndEmptyTheStock) {
    setStock(2);
    launcherTick(true, true);
    launcherTick(false, true);
    launcherTick(true, true);
    launcherTick(true, true);
    EXPECT_EQ(childrenOf<SuperMissile>(serverGC()->playerShotLayer).size(), 2u);
    EXPECT_EQ(serverPlayer()->_superWeaponCount, 0);
}

TEST_F(SuperWeaponTest, AMissileFliesStraightToTheCentreAndItsBlastStrikesEveryEnemyOnBothHosts) {
    BulletTarget* near = makeTarget(200, 100, 10);
    BulletTarget* far = makeTarget(-350, 250, 10);
    GameObject* shot = createShot(D3DXVECTOR3(-300, -200, 0));
    const int32_t shotId = shot->objectUID; // the blast deletes it
    deliver();
    const D3DXVECTOR3 origin(150, -200, 0);
    launchFrom(origin);
    std::vector<SuperMissile*> missiles = childrenOf<SuperMissile>(serverGC()->playerShotLayer);
    ASSERT_EQ(missiles.size(), 1u);
    SuperMissile* missile = missiles[0];
    // The centre is (0, 0), so the direction from (150, -200) is (-150, 200).
    EXPECT_NEAR(missile->heading, std::atan2(200.0f, -150.0f), 1e-5);
    EXPECT_EQ(missile->rotation.z, missile->heading);
    // The UID is kept because the loop below ends when the missile is gone, after which the
    // pointer must not be used.
    const int32_t id = missile->objectUID;

    int32_t frames = 0;
    // The limit of 256 frames, four seconds, ends the loop if the missile never explodes.
    while (harness->server->findObject(id, false) && frames < 64 * 4) {
        // On the line from the origin to the centre all the way.
        EXPECT_NEAR(missile->position.x * origin.y - missile->position.y * origin.x, 0.0f, 0.5f);
        harness->step();
        ++frames;
    }
    // 250 units away at 25/s plus 150/s²: 186 units to the edge of the blast zone.
    EXPECT_NEAR(frames / 64.0, 1.41, 0.05);
    // The client removes its copy when the server's messages arrive, so its side is checked after
    // this.
    deliver();
    EXPECT_EQ(harness->client->findObject(id, false), nullptr);

    // The targets lie about 224 and 430 units from the centre, yet each must take the same single
    // hit: the blast does not weaken with distance. The client copies can be null, hence the check
    // before use.
    for (BulletTarget* d : {near, far, clientCopy<BulletTarget>(near), clientCopy<BulletTarget>(far)}) {
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->hits.size(), 1u);
        EXPECT_EQ(d->hits[0].amount, 10000);
        EXPECT_EQ(d->hits[0].damageType, 0);
        EXPECT_EQ(d->hits[0].fromUID, id);
    }
    EXPECT_EQ(harness->server->findObject(shotId, false), nullptr);
    EXPECT_EQ(serverGC()->enemyShotLayer->count(), 0u);
    EXPECT_EQ(clientGC()->enemyShotLayer->count(), 0u);
    EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
}

// The origin is about 42 units from the centre, inside the zone of roughly 64 units where the
// flight in the test above ends. The target at 100 units is outside it and is still struck, so the
// zone decides when the missile explodes, not whom it hits.
TEST_F(SuperWeaponTest, AMissileLaunchedAtTheCentreExplodesInTheFirstServerTick) {
    BulletTarget* dummy = makeTarget(-100, 0, 10);
    deliver();
    launchFrom(D3DXVECTOR3(30, 30, 0));
    harness->step();
    ASSERT_EQ(dummy->hits.size(), 1u);
    // The exploded missile may be unlinked already or still be in the layer marked dead; either
    // counts as exploded.
    EXPECT_TRUE(childrenOf<SuperMissile>(serverGC()->playerShotLayer).empty() ||
                childrenOf<SuperMissile>(serverGC()->playerShotLayer)[0]->bDead);
}

TEST_F(SuperWeaponTest, TheAlternativeSuperWeaponIsAMineThatExplodesWhereItWasLaidOneSecondLater) {
    // This profile entry chooses the weapon: 1 makes the launcher lay a mine, 0 makes it fire a
    // missile.
    profile().unlockableOn[5] = 1;
    BulletTarget* dummy = makeTarget(-100, 200, 10);
    deliver();
    setStock(1);
    // Kept as a copy, since the ship is moved away further down while the mine must stay here.
    const D3DXVECTOR3 laidAt = serverShip()->position;
    launcherTick(true, true);
    std::vector<SuperMine*> mines = childrenOf<SuperMine>(serverGC()->playerShotLayer);
    ASSERT_EQ(mines.size(), 1u);
    EXPECT_TRUE(childrenOf<SuperMissile>(serverGC()->playerShotLayer).empty());
    SuperMine* mine = mines[0];
    const int32_t id = mine->objectUID;
    EXPECT_EQ(mine->position, laidAt);
    // A mine counts in the same statistic as a missile.
    EXPECT_EQ(stats(true).missilesUsed, 1);

    // The ship flies off; the mine stays. 63 frames of 1/64 s leave a sliver of fuse.
    onServer([&] { serverShip()->setRefPosition(D3DXVECTOR3(300, 100, 0)); });
    // 63/64 s is about 0.984 s, just short of the fuse; the single step after it reaches 1.0 s.
    harness->steps(63);
    EXPECT_TRUE(dummy->hits.empty());
    EXPECT_EQ(mine->position, laidAt);
    harness->step();
    ASSERT_EQ(dummy->hits.size(), 1u);
    EXPECT_EQ(dummy->hits[0].fromUID, id);
    deliver();
    BulletTarget* copy = clientCopy<BulletTarget>(dummy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->hits.size(), 1u);
    EXPECT_EQ(stats(false).missilesUsed, 1);
    EXPECT_TRUE(childrenOf<SuperMine>(clientGC()->playerShotLayer).empty());
    EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
}

TEST_F(SuperWeaponTest, TheEffectsFollowTheDetailSettingOnTheClientOnly) {
    struct Case {
        int32_t detail;
        size_t rings;
        size_t particles;
        size_t flares;
    };
    const Case cases[] = {{1, 1, 40, 1}, {0, 0, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail);
        global->settings->detail = c.detail;
        // Effects of the previous case would otherwise be counted again, and the check for exactly
        // one burst would fail in the second case.
        for (QelBase* layer : {serverGC()->overEffectLayer, clientGC()->overEffectLayer}) layer->destroyChildren();

        // The previous case leaves the entry at 1, so it must be put back for a missile to be
        // launched.
        profile().unlockableOn[5] = 0;
        // 20 units from the centre is close enough for the blast to come in the very next step.
        launchFrom(D3DXVECTOR3(20, 0, 0));
        harness->step();
        deliver();
        std::vector<RingEffect*> rings = childrenOf<RingEffect>(clientGC()->overEffectLayer);
        std::vector<ExplosionBurst*> bursts = childrenOf<ExplosionBurst>(clientGC()->overEffectLayer);
        EXPECT_EQ(rings.size(), c.rings);
        if (!rings.empty()) {
            // The mask drops the alpha byte, so just the red, green and blue parts are compared
            // and the ring's fading does not matter.
            EXPECT_EQ(rings[0]->color.argb & 0x00FFFFFFu, SuperMissile::kRingColour & 0x00FFFFFFu);
        }
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0]->count(), c.particles);
        // The detail setting is shared by both hosts here, so an empty server layer shows that the
        // host, not the setting, keeps effects off the server.
        EXPECT_EQ(serverGC()->overEffectLayer->count(), 0u);

        profile().unlockableOn[5] = 1;
        launchFrom(D3DXVECTOR3(-20, 0, 0));
        deliver();
        std::vector<SuperMine*> mines = childrenOf<SuperMine>(clientGC()->playerShotLayer);
        ASSERT_EQ(mines.size(), 1u);
        // The flare hangs on the mine itself as a child, not in the effect layer.
        EXPECT_EQ(childrenOf<FlareBig>(mines[0]).size(), c.flares);
        std::vector<SuperMine*> serverMines = childrenOf<SuperMine>(serverGC()->playerShotLayer);
        ASSERT_EQ(serverMines.size(), 1u);
        EXPECT_TRUE(childrenOf<FlareBig>(serverMines[0]).empty());
        // 80 frames are 1.25 s, enough to pass the mine's fuse of one second.
        harness->steps(80);
        deliver();
        EXPECT_TRUE(childrenOf<SuperMine>(clientGC()->playerShotLayer).empty());
        // The missile's ring has faded by now; the mine's is new.
        rings = childrenOf<RingEffect>(clientGC()->overEffectLayer);
        ASSERT_EQ(rings.size(), c.rings);
        if (!rings.empty()) {
            EXPECT_EQ(rings[0]->color.argb & 0x00FFFFFFu, SuperMine::kRingColour & 0x00FFFFFFu);
        }
    }
}

} // namespace
