// The ship holds its weapon, missile launcher, add-on node and main area as its own
// parts: a server's network delete of one, an adoption of one and a copy of the ship
// naming another ship's fail the message (the client drops the server and keeps its
// parts). A record lives in the player list only, so nothing the ship destroys can
// take a record with it. An area is the object's whose list has it. The calls whose bodies look their owner up refuse a null
// one, and a ship that was never built enters its arriving state without a crash.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/QelBaseRpc.h"
#include "game/objects/HitArea.h"
#include "game/players/AddOnFryingPan.h"
#include "game/players/AddOnInvincibilityRing.h"
#include "game/players/MissileLauncher.h"
#include "game/players/SuperWeaponLauncherRpc.h"
#include "game/players/WeaponRpc.h"
#include "game/session/GameController.h"
#include "players/PlayersFixture.h"
#include "support/PeerCalls.h"

namespace {

enum Part { WEAPON, LAUNCHER, ADDONS, MAINAREA };

QelBase* partOf(const PlayerObject* ship, int part) {
    switch (part) {
    case WEAPON: return ship->weapon;
    case LAUNCHER: return ship->launcher;
    case ADDONS: return ship->addOns;
    default: return static_cast<QelBase*>(ship->hitAreas.firstChild);
    }
}

class PeerShipPartsTest : public test::PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        startAndJoin();
    }
    bool clientRefuses(const std::function<void()>& send) { return test::clientRefuses(*harness, send); }
    // The ship's copy as the server would write it, without its area list.
    bool shipCopyFails(PlayerObject* ship) { return test::copyWithoutFails(*harness, ship, ship->hitAreas); }
    static HitArea* mainArea(PlayerObject* ship) { return static_cast<HitArea*>(ship->hitAreas.firstChild); }
    void expectPartsKept(const QelBase* const (&kept)[4]) {
        for (int part = WEAPON; part <= MAINAREA; ++part) {
            EXPECT_EQ(partOf(clientShip(), part), kept[part]) << "part " << part;
            EXPECT_EQ(harness->client->findObject(kept[part]->objectUID, false), kept[part]) << "part " << part;
        }
    }
};

class PeerShipPartTest : public PeerShipPartsTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PeerShipPartsTest::SetUp();
        for (int part = WEAPON; part <= MAINAREA; ++part) kept[part] = partOf(clientShip(), part);
        for (const QelBase* part : kept) ASSERT_NE(part, nullptr);
    }
    const QelBase* kept[4] = {};
};

TEST_P(PeerShipPartTest, ADeleteOfAShipsPartFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] { test::sendDelete(partOf(serverShip(), GetParam())); }));
    expectPartsKept(kept);
    // The ship goes on with its parts.
    frames(4);
}

INSTANTIATE_TEST_SUITE_P(EveryPart, PeerShipPartTest, ::testing::Values(WEAPON, LAUNCHER, ADDONS, MAINAREA));

using PeerShipParentlessPartTest = PeerShipPartTest;

TEST_P(PeerShipParentlessPartTest, AnAdoptionOfAShipsPartFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] { test::sendAdoption(serverRoot()->gameController->playerLayer, partOf(serverShip(), GetParam())); }));
    expectPartsKept(kept);
    EXPECT_EQ(kept[GetParam()]->parent, nullptr);
}

// The ship's copy naming one of another ship's parts in place of its own.
TEST_P(PeerShipParentlessPartTest, ACopyOfTheShipNamingAnotherShipsPartFailsTheMessage) {
    PlayerObject* otherShip = addForeignPlayer()->getShip();
    ASSERT_NE(otherShip, nullptr);
    PlayerObject* ship = serverShip();
    ASSERT_FALSE(shipCopyFails(ship));
    QelBase* const own[] = {ship->weapon, ship->launcher, ship->addOns};
    switch (GetParam()) {
    case WEAPON: ship->weapon = otherShip->weapon; break;
    case LAUNCHER: ship->launcher = otherShip->launcher; break;
    default: ship->addOns = otherShip->addOns; break;
    }
    EXPECT_TRUE(shipCopyFails(ship));
    ship->weapon = static_cast<Weapon*>(own[WEAPON]);
    ship->launcher = static_cast<MissileLauncher*>(own[LAUNCHER]);
    ship->addOns = own[ADDONS];
    expectPartsKept(kept);
}

INSTANTIATE_TEST_SUITE_P(WeaponLauncherOrAddOns, PeerShipParentlessPartTest, ::testing::Values(WEAPON, LAUNCHER, ADDONS));

// The record named as the ship's add-on node, or put under it, would die with the
// ship it destroys.
TEST_F(PeerShipPartsTest, ACopyOfTheShipNamingARecordAsItsAddOnNodeFailsTheMessage) {
    PlayerObject* ship = serverShip();
    QelBase* own = ship->addOns;
    ship->addOns = serverPlayer();
    EXPECT_TRUE(shipCopyFails(ship));
    ship->addOns = own;
    EXPECT_EQ(clientShip()->addOns->objectUID, own->objectUID);
}

TEST_F(PeerShipPartsTest, AnAdoptionOfARecordOutsideThePlayerListFailsTheMessage) {
    PlayerInfo* other = addForeignPlayer();
    PlayerInfo* clientOther = test::clientCopy<PlayerInfo>(*harness, other);
    ASSERT_NE(clientOther, nullptr);
    EXPECT_TRUE(clientRefuses([&] {
        test::sendRemoval(serverRoot()->playerInfoList, other);
        test::sendAdoption(serverShip()->addOns, other);
    }));
    EXPECT_EQ(clientShip()->addOns->firstChild, nullptr);
    // The removal went through before the adoption was refused: back in the list, the
    // record ends with the game.
    EXPECT_EQ(clientOther->parent, nullptr);
    if (!clientOther->parent) clientRoot()->playerInfoList->addChild(clientOther);
}

// A game object's area list takes areas only, and an area names no holder but the
// object whose list has it (the holder may die while the area lives on): a plain node
// in the ship's list, or the ship's area given the other ship as its holder by its
// set-up or its copy, fails the message.
TEST_F(PeerShipPartsTest, ACopyListingANodeThatIsNoAreaFailsTheMessage) {
    QelBase* node = test::madeOnServer<QelBase>(*harness);
    QelBase* clientNode = harness->client->findObject(node->objectUID, false);
    ASSERT_NE(clientNode, nullptr);
    PlayerObject* ship = serverShip();
    HitArea* area = mainArea(ship);
    // The list the copy writes: the node alone.
    ship->hitAreas.remove(area);
    ship->hitAreas.append(node);
    const bool failed = test::copyFails(*harness, ship);
    ship->hitAreas.remove(node);
    ship->hitAreas.append(area);
    EXPECT_TRUE(failed);
    EXPECT_EQ(clientNode->parent, nullptr);
    EXPECT_EQ(clientShip()->hitAreas.firstChild->next, nullptr);
    test::discard(*harness, node);
}

TEST_F(PeerShipPartsTest, AnAreasSetUpNamingAnotherHolderFailsTheMessage) {
    PlayerObject* otherShip = addForeignPlayer()->getShip();
    EXPECT_TRUE(clientRefuses([&] {
        HitArea::SetupRpc call;
        call.target = mainArea(serverShip());
        call._holder = otherShip;
        call._radius = PlayerObject::kHitRadius;
        call.send();
    }));
    EXPECT_EQ(mainArea(clientShip())->holder, clientShip());
}

TEST_F(PeerShipPartsTest, AnAreasCopyNamingAnotherHolderFailsTheMessage) {
    PlayerObject* otherShip = addForeignPlayer()->getShip();
    HitArea* area = mainArea(serverShip());
    ASSERT_FALSE(test::copyFails(*harness, area));
    area->holder = otherShip;
    EXPECT_TRUE(test::copyFails(*harness, area));
    area->holder = serverShip();
    EXPECT_EQ(mainArea(clientShip())->holder, clientShip());
}

// Calls whose bodies look up their target's owner (fatal without one), sent for an
// object of the server's that has none; the object stays out of the tree, so only the
// call's body could reach the look-up.
struct OwnerlessCall {
    const char* name;
    std::function<QelBase*()> make;
    std::function<void(QelBase*)> send;
};

template <class T>
QelBase* made() {
    T* obj = new T;
    THEROLE->registerObject(obj);
    return obj;
}

QelBase* weaponOf(int32_t type) {
    Weapon* weapon = Weapon::createByType(type);
    THEROLE->registerObject(weapon);
    return weapon;
}

// A weapon that had the server's player as its owner (so that it has a power level)
// and then lost it.
QelBase* weaponThatLostItsOwner() {
    auto* weapon = static_cast<Weapon*>(weaponOf(Weapon::TYPE_DEFAULT));
    weapon->setOwner(static_cast<PlayerInfo*>(currentRootObject()->playerInfoList->firstChild));
    weapon->GameObject::setOwner(nullptr);
    return weapon;
}

template <class Call>
void sendTo(QelBase* target, const std::function<void(Call&)>& fill = {}) {
    Call call;
    call.target = dynamic_cast<decltype(call.target)>(target);
    if (fill) fill(call);
    call.send();
}

const OwnerlessCall kOwnerlessCalls[] = {
    {"frying pan construct", made<AddOnFryingPan>,
     [](QelBase* t) { static_cast<AddOnFryingPan*>(t)->construct(nullptr, 40, 1, 0); }},
    {"ring construct", made<AddOnInvincibilityRing>,
     [](QelBase* t) { static_cast<AddOnInvincibilityRing*>(t)->construct(nullptr, 3); }},
    {"weapon fire", weaponThatLostItsOwner, [](QelBase* t) { sendTo<Weapon::FireRpc>(t); }},
    {"beam power level", [] { return weaponOf(Weapon::TYPE_LIGHTNING); },
     [](QelBase* t) {
         sendTo<Weapon::SetPowerLevelRpc>(t, [](Weapon::SetPowerLevelRpc& c) { c._powerLevel = 3; });
     }},
    {"weapon owner", [] { return weaponOf(Weapon::TYPE_PLASMA); },
     [](QelBase* t) { sendTo<Weapon::SetOwnerRpc>(t); }},
    {"launcher launch", made<MissileLauncher>, [](QelBase* t) { sendTo<SuperWeaponLauncher::LaunchRpc>(t); }},
};

class PeerOwnerlessCallTest : public PeerShipPartsTest, public ::testing::WithParamInterface<OwnerlessCall> {};

TEST_P(PeerOwnerlessCallTest, ACallWithoutAnOwnerFailsTheMessage) {
    QelBase* target = nullptr;
    onServer([&] { target = GetParam().make(); });
    EXPECT_TRUE(clientRefuses([&] { GetParam().send(target); })) << GetParam().name;
    test::discard(*harness, target);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, PeerOwnerlessCallTest, ::testing::ValuesIn(kOwnerlessCalls));

// An add-on on the ship whose owner a peer then clears: its ticks find no ship to
// follow, and go on.
TEST_F(PeerShipPartsTest, AnAddOnWhoseOwnerIsClearedGoesOnTicking) {
    AddOnInvincibilityRing* ring = nullptr;
    onServer([&] {
        ring = static_cast<AddOnInvincibilityRing*>(made<AddOnInvincibilityRing>());
        ring->construct(serverPlayer(), 3);
        ring->rpc_netPostReplicate();
        ring->rpc_netPostInitialState();
        serverShip()->addOns->rpc_addChild(ring);
    });
    auto* clientRing = test::clientCopy<AddOnInvincibilityRing>(*harness, ring);
    ASSERT_NE(clientRing, nullptr);
    onServer([&] {
        GameObject::SetOwnerRpc call;
        call.target = ring;
        call.send();
    });
    settle();
    frames(4);
    EXPECT_EQ(clientRing->owner.target, nullptr);
    EXPECT_FALSE(harness->client->bPeerFault);
}

// A ship the server made and never built has no add-on node to put its ring in.
TEST_F(PeerShipPartsTest, AShipWithoutPartsEntersItsArrivingStateWithoutItsRing) {
    PlayerObject* bare = test::madeOnServer<PlayerObject>(*harness);
    auto* clientBare = dynamic_cast<PlayerObject*>(harness->client->findObject(bare->objectUID, false));
    ASSERT_NE(clientBare, nullptr);
    onServer([&] {
        QelBase::GotoStateRpc call;
        call.target = bare;
        call._stateGoto = PlayerObject::STATE_ARRIVING;
        call.send();
    });
    settle();
    EXPECT_EQ(clientBare->stateBase.state, PlayerObject::STATE_ARRIVING);
    EXPECT_EQ(clientBare->addOns, nullptr);
    test::discard(*harness, bare);
}

} // namespace
