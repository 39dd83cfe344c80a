// A construct call builds an object's parts once. From the server, a second construct
// of a group or of the controller, or one for an object whose join snapshot gave it its
// parts, fails the message: the client drops the server and keeps only the first nodes,
// so none is left naming a holder that died. A base construct that lands on a subclass
// is still taken once. The controller's copy names only its own children as its parts,
// a peer takes no fixed part out of its place, and an enemy carries no pickup it would
// die with.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/ObjectRef.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRootObject.h"
#include "game/enemies/EnemyGroup.h"
#include "game/players/Collectible.h"
#include "game/objects/Starfield.h"
#include "game/session/ContextSpace.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObjectRpc.h"
#include "game/session/GameControllerRpc.h"
#include "support/PeerCalls.h"
#include "session/JoiningClient.h"
#include "session/SessionStatesFixture.h"

namespace {

class PeerConstructTest : public test::SessionStatesFixture {
protected:
    void SetUp() override {
        SessionStatesFixture::SetUp();
        startAndJoin();
    }
    // The server's calls as it sends them, not run there; true when the client dropped
    // the server for them.
    bool clientRefuses(const std::function<void()>& send) { return test::clientRefuses(*harness, send); }
    template <class T>
    T* clientCopy(const QelBase* serverObject) {
        return test::clientCopy<T>(*harness, serverObject);
    }
    // A group of the kind (0 plain, 1 staggered, 2 limited), built on every host and put
    // in the enemy layer.
    EnemyGroup* makeGroup(int kind) {
        EnemyGroup* group = nullptr;
        harness->onServer([&] {
            if (kind == 1) {
                auto* staggered = new EnemyGroupStaggered;
                THEROLE->registerObject(staggered);
                staggered->construct(1000, 1, 1);
                group = staggered;
            } else if (kind == 2) {
                auto* limited = new EnemyGroupLimited;
                THEROLE->registerObject(limited);
                limited->construct(0);
                group = limited;
            } else {
                group = new EnemyGroup;
                THEROLE->registerObject(group);
                group->construct();
            }
            group->bDieWhenEmpty = false;
            gcServer()->enemyLayer->rpc_addChild(group);
        });
        return group;
    }
    // The group's construct call of its kind, as the server would send it again.
    static void sendConstruct(EnemyGroup* group, int kind) {
        if (kind == 1) {
            EnemyGroupStaggered::ConstructRpc call;
            call.target = static_cast<EnemyGroupStaggered*>(group);
            call.send();
        } else if (kind == 2) {
            EnemyGroupLimited::ConstructRpc call;
            call.target = static_cast<EnemyGroupLimited*>(group);
            call.send();
        } else {
            EnemyGroup::ConstructRpc call;
            call.target = group;
            call.send();
        }
    }
    // The client's objects that name `holder` as theirs (by address: it may be gone).
    int namingHolder(const void* holder) const {
        int n = 0;
        for (const auto& entry : harness->client->objectMap) n += entry.second->heldBy == holder;
        return n;
    }
    void deleteOnClient(QelBase* replica) { test::deleteAsServerDoes(*harness->client, replica); }
};

// Parameter: the group's kind. Its first construct made 2 held nodes (sequencer and
// carried items), 3 with a waiting node.
class PeerConstructRepeatTest : public PeerConstructTest, public ::testing::WithParamInterface<int> {};

TEST_P(PeerConstructRepeatTest, ASecondConstructFailsAndLeavesNoNodeNamingTheDeletedHolder) {
    EnemyGroup* group = makeGroup(GetParam());
    auto* copy = clientCopy<EnemyGroup>(group);
    ASSERT_NE(copy, nullptr);
    const int held = namingHolder(copy);
    EXPECT_EQ(held, GetParam() == 0 ? 2 : 3);
    EXPECT_TRUE(clientRefuses([&] { sendConstruct(group, GetParam()); }));
    EXPECT_EQ(namingHolder(copy), held);
    EXPECT_EQ(harness->client->peerFaultText, "malformed RPC command");
    deleteOnClient(copy);
    EXPECT_EQ(namingHolder(copy), 0);
}

INSTANTIATE_TEST_SUITE_P(PlainStaggeredLimited, PeerConstructRepeatTest, ::testing::Values(0, 1, 2));

// The plain group's construct on a staggered group is taken, once: the group's own
// construct after it would make its nodes again.
TEST_F(PeerConstructTest, ABaseConstructOnASubclassIsTakenOnce) {
    EnemyGroupStaggered* group = nullptr;
    harness->onServer([&] {
        group = new EnemyGroupStaggered;
        THEROLE->registerObject(group);
        EnemyGroup::ConstructRpc call;
        sendCall(call, static_cast<EnemyGroup*>(group));
        group->bDieWhenEmpty = false;
        gcServer()->enemyLayer->rpc_addChild(group);
    });
    auto* copy = clientCopy<EnemyGroupStaggered>(group);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(harness->stepUntil([&] { return copy->parent != nullptr; }, 64));
    EXPECT_FALSE(harness->client->bPeerFault);
    EXPECT_NE(copy->motionSequencer, nullptr);
    EXPECT_EQ(copy->waitingMembers, nullptr);
    EXPECT_TRUE(clientRefuses([&] { sendConstruct(group, 1); }));
    EXPECT_EQ(copy->waitingMembers, nullptr);
}

// A group in the join snapshot comes with its nodes: a construct after it fails.
TEST_F(PeerConstructTest, AConstructAfterTheJoinSnapshotFailsTheMessage) {
    EnemyGroup* group = makeGroup(1);
    test::JoiningClient late;
    ASSERT_TRUE(late.join(*harness->server));
    auto* copy = late.find<EnemyGroupStaggered>(group);
    ASSERT_NE(copy, nullptr);
    QelBase* waiting = copy->waitingMembers;
    ASSERT_NE(waiting, nullptr);
    EnemyGroupStaggered::ConstructRpc call;
    call.target = static_cast<EnemyGroupStaggered*>(group);
    EXPECT_FALSE(late.receiveCall(*harness->server, call));
    EXPECT_EQ(copy->waitingMembers, waiting);
}

// The controller came with the snapshot, its parts with it.
TEST_F(PeerConstructTest, ASecondConstructOfTheControllerFailsTheMessage) {
    GameController* gc = gcClient();
    QelBase* layer = gc->enemyLayer;
    const size_t children = gc->count();
    EXPECT_TRUE(clientRefuses([&] {
        GameController::ConstructRpc call;
        call.target = gcServer();
        call.send();
    }));
    EXPECT_EQ(gc->enemyLayer, layer);
    EXPECT_EQ(gc->count(), children);
}

// A joining client's controller takes its parts from its copy. The copy names, as the
// player layer: 0 a node elsewhere in the tree, 1 a child of the controller of another
// class, 2 a layer that is a part already (the enemy layer).
class PeerControllerCopyTest : public PeerConstructTest, public ::testing::WithParamInterface<int> {};

TEST_P(PeerControllerCopyTest, ACopyNamingAnotherNodeAsALayerFailsTheMessage) {
    QelBase* named = nullptr;
    harness->onServer([&] {
        if (GetParam() == 2) {
            named = gcServer()->enemyLayer;
            return;
        }
        named = GetParam() == 0 ? new QelBase : new Enemy;
        THEROLE->registerObject(named);
        (GetParam() == 0 ? gcServer()->underEffectLayer : static_cast<QelBase*>(gcServer()))->rpc_addChild(named);
    });
    harness->stepNetworkTicks(1);
    QelBase* const own = gcServer()->playerLayer;
    test::JoiningClient late;
    EXPECT_FALSE(late.joinWith(
        *harness->server, gcServer(), [&] { gcServer()->playerLayer = named; },
        [&] { gcServer()->playerLayer = own; }));
    GameController* copy = late.find<GameController>(gcServer());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->playerLayer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ElsewhereOtherClassOrAPart, PeerControllerCopyTest, ::testing::Values(0, 1, 2));

TEST_F(PeerConstructTest, TheJoinSnapshotGivesTheControllerItsOwnChildrenAsParts) {
    test::JoiningClient late;
    ASSERT_TRUE(late.join(*harness->server));
    GameController* copy = late.find<GameController>(gcServer());
    ASSERT_NE(copy, nullptr);
    for (QelBase* part : {static_cast<QelBase*>(copy->space), copy->enemyLayer, copy->playerLayer}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->parent, copy);
    }
    EXPECT_EQ(copy->enemyLayer->objectUID, gcServer()->enemyLayer->objectUID);
}

// A fixed part taken out of its place, put under the player record and deleted with it:
// 0 the enemy layer (out of the controller), 1 the controller, 2 the player list (out
// of the root).
class PeerFixedPartRemoveTest : public PeerConstructTest, public ::testing::WithParamInterface<int> {};

TEST_P(PeerFixedPartRemoveTest, TakingAFixedPartOutFailsTheMessage) {
    auto pick = [&](MyRootObject* root) -> QelBase* {
        if (GetParam() == 0) return root->gameController->enemyLayer;
        return GetParam() == 1 ? static_cast<QelBase*>(root->gameController) : root->playerInfoList;
    };
    QelBase* part = pick(clientRoot());
    const BasicLink* place = part->parent;
    const int32_t uid = part->objectUID;
    EXPECT_TRUE(clientRefuses([&] {
        QelBase* serverPart = pick(serverRoot());
        test::sendRemoval(static_cast<QelBase*>(serverPart->parent), serverPart);
        test::sendAdoption(serverPlayer(), serverPart);
        test::sendDelete(serverPlayer());
    }));
    EXPECT_EQ(harness->client->findObject(uid, false), part);
    EXPECT_EQ(part->parent, place);
}

INSTANTIATE_TEST_SUITE_P(LayerControllerOrPlayerList, PeerFixedPartRemoveTest, ::testing::Values(0, 1, 2));

// The space's own star field (made on each host, not registered) stays: the space
// fades it in every tick.
TEST_F(PeerConstructTest, DestroyingASubContextsOwnChildrenFailsTheMessage) {
    ContextSpace* space = gcClient()->space;
    Starfield* stars = space->hyperspaceStars;
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(clientRefuses([&] {
        QelBase::DestroyChildrenRpc call;
        call.target = gcServer()->space;
        call.send();
    }));
    ASSERT_EQ(space->hyperspaceStars, stars);
    EXPECT_EQ(stars->parent, space);
}

// A pickup that holds a group whose member carries it: the member would destroy the
// pickup and, through it, itself.
TEST_F(PeerConstructTest, CarryingAPickupTheEnemyDiesWithFailsTheMessage) {
    Enemy* member = nullptr;
    EnemyGroup* group = nullptr;
    Collectible* pickup = nullptr;
    harness->onServer([&] {
        member = new Enemy;
        THEROLE->registerObject(member);
        Enemy::ConstructRpc call;
        sendCall(call, member);
        group = new EnemyGroup;
        THEROLE->registerObject(group);
        group->construct();
        pickup = new Collectible;
        THEROLE->registerObject(pickup);
    });
    ASSERT_NE(clientCopy<Collectible>(pickup), nullptr);
    EXPECT_TRUE(clientRefuses([&] {
        test::sendAdoption(pickup, group);
        EnemyGroup::AddMemberRpc join;
        join.target = group;
        join.obj = member;
        join.send();
        Enemy::AddCarriedRpc carry;
        carry.target = member;
        carry._carried = pickup;
        carry.send();
    }));
    auto* copy = clientCopy<Enemy>(member);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->carriedItems->firstChild, nullptr);
    // None of them is in the tree: each goes on its own, the innermost first.
    for (QelBase* replica : {static_cast<QelBase*>(copy), clientCopy<QelBase>(group), clientCopy<QelBase>(pickup)})
        deleteOnClient(replica);
    harness->onServer([&] {
        for (QelBase* o : {static_cast<QelBase*>(member), static_cast<QelBase*>(group), static_cast<QelBase*>(pickup)})
            NetRootObject::netDelete(THEROLE->root, o);
    });
}

// A controller the server made and never constructed holds no parts. A call that uses
// them fails the message: 0 a zone marker (under the effects layer), 1 a HUD message,
// 2 a HUD message for this client's host.
class PeerUnbuiltControllerTest : public PeerConstructTest, public ::testing::WithParamInterface<int> {};

TEST_P(PeerUnbuiltControllerTest, ACallThatUsesItsPartsFailsTheMessage) {
    GameController* unbuilt = test::madeOnServer<GameController>(*harness);
    const uint32_t host = harness->client->hostUID;
    EXPECT_TRUE(clientRefuses([&] {
        if (GetParam() == 0) {
            GameController::ZoneRpc call;
            call.target = unbuilt;
            call.radius = 40;
            call.send();
        } else if (GetParam() == 1) {
            GameController::MessageRpc call;
            call.target = unbuilt;
            call.messengerI = 1;
            call.message = "x";
            call.send();
        } else {
            GameController::HostMessageRpc call;
            call.target = unbuilt;
            call.hostUID = host;
            call.messengerI = 1;
            call.message = "x";
            call.send();
        }
    }));
    test::discard(*harness, unbuilt);
}

INSTANTIATE_TEST_SUITE_P(ZoneMessageOrHostMessage, PeerUnbuiltControllerTest, ::testing::Values(0, 1, 2));

// A construct leaves all the parts or none: a joining client's copy with one missing
// fails, and the client's controller holds none.
TEST_F(PeerConstructTest, AControllerCopyWithoutOneOfItsPartsFailsTheMessage) {
    QelBase* const own = gcServer()->underEffectLayer;
    test::JoiningClient late;
    EXPECT_FALSE(late.joinWith(
        *harness->server, gcServer(), [&] { gcServer()->underEffectLayer = nullptr; },
        [&] { gcServer()->underEffectLayer = own; }));
    GameController* copy = late.find<GameController>(gcServer());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->holdsParts());
}

// A joining client's root may name a controller that has no parts yet (its copy comes
// later, or never): what goes on its layers meanwhile (the ship's overheat text) is
// shown nowhere.
TEST_F(PeerConstructTest, AnOverheatUnderAControllerWithoutItsPartsIsShownNowhere) {
    runUntilState(GameController::STATE_PLAYING);
    ASSERT_TRUE(harness->stepUntil([&] { return serverPlayer()->getShip() != nullptr; }, 400));
    GameController* unbuilt = test::madeOnServer<GameController>(*harness);
    GameController* const built = gcServer();
    MyRootObject* const root = serverRoot();
    test::JoiningClient late;
    ASSERT_TRUE(late.joinWith(
        *harness->server, unbuilt,
        [&] {
            root->append(unbuilt);
            root->gameController = unbuilt;
        },
        [&] {
            root->remove(unbuilt);
            root->gameController = built;
        }))
        << late.client->peerFaultText;
    ASSERT_EQ(late.root()->gameController, late.find<GameController>(unbuilt));
    PlayerObject::SetBlasterRechargingRpc call;
    call.target = serverPlayer()->getShip();
    call._bBlasterRecharging = true;
    EXPECT_TRUE(late.receiveCall(*harness->server, call));
    EXPECT_TRUE(late.find<PlayerObject>(serverPlayer()->getShip())->_bBlasterRecharging);
    test::discard(*harness, unbuilt);
}

} // namespace
