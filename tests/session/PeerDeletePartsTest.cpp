// The game's fixed parts die only with the game: a server's network delete of the
// controller, one of its sub-contexts or layers, or a destroy of the children that
// hold them fails the message (the client drops the server and keeps its parts), and
// so do a delete or an adoption of what an enemy holds without a parent (its
// sequencer, a group's waiting node), a copy naming another one, and an adoption or an
// added member that would leave an enemy under what it holds, while the objects in
// play are still deleted as before.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>

#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRootObject.h"
#include "game/enemies/EnemyGroup.h"
#include "game/objects/MotionSequencer.h"
#include "game/session/ContextSpace.h"
#include "session/JoiningClient.h"
#include "session/SessionStatesFixture.h"
#include "support/PeerCalls.h"

namespace {

class PeerDeletePartsTest : public test::SessionStatesFixture {
protected:
    void SetUp() override {
        SessionStatesFixture::SetUp();
        startAndJoin();
    }
    bool clientRefuses(const std::function<void()>& send) { return test::clientRefuses(*harness, send); }
    bool copyFails(QelBase* serverObject) { return test::copyFails(*harness, serverObject); }
    template <class T>
    T* clientCopy(const QelBase* serverObject) {
        return test::clientCopy<T>(*harness, serverObject);
    }
    static void sendDelete(QelBase* obj) { test::sendDelete(obj); }
};

TEST_F(PeerDeletePartsTest, ADeleteOfTheControllersSpaceFailsTheMessage) {
    ContextSpace* space = gcClient()->space;
    EXPECT_TRUE(clientRefuses([&] { sendDelete(gcServer()->space); }));
    EXPECT_EQ(gcClient()->space, space);
    EXPECT_EQ(harness->client->findObject(space->objectUID, false), space);
}

TEST_F(PeerDeletePartsTest, ADeleteOfTheControllerFailsTheMessage) {
    GameController* gc = gcClient();
    const int32_t uid = gc->objectUID;
    EXPECT_TRUE(clientRefuses([&] { sendDelete(gcServer()); }));
    EXPECT_EQ(harness->client->findObject(uid, false), gc);
}

TEST_F(PeerDeletePartsTest, DestroyingTheControllersChildrenFailsTheMessage) {
    QelBase* layer = gcClient()->enemyLayer;
    const int32_t uid = layer->objectUID;
    EXPECT_TRUE(clientRefuses([&] {
        QelBase::DestroyChildrenRpc call;
        call.target = gcServer();
        call.send();
    }));
    EXPECT_EQ(harness->client->findObject(uid, false), layer);
}

class PeerHeldNodeTest : public PeerDeletePartsTest {
protected:
    void SetUp() override {
        PeerDeletePartsTest::SetUp();
        harness->onServer([&] {
            group = new EnemyGroup;
            THEROLE->registerObject(group);
            group->construct();
            // Empty, it stays: the server alone decides a group's end.
            group->bDieWhenEmpty = false;
            gcServer()->enemyLayer->rpc_addChild(group);
        });
        const int32_t uid = group->motionSequencer->objectUID;
        ASSERT_TRUE(harness->stepUntil([&] { return harness->client->findObject(uid, false) != nullptr; }, 64))
            << harness->client->peerFaultText;
        clientSequencer = dynamic_cast<MotionSequencer*>(harness->client->findObject(uid, false));
        ASSERT_NE(clientSequencer, nullptr);
        ASSERT_FALSE(harness->client->bPeerFault);
    }
    void expectKept() {
        EXPECT_EQ(harness->client->findObject(clientSequencer->objectUID, false), clientSequencer);
        EXPECT_EQ(clientSequencer->parent, nullptr);
    }
    EnemyGroup* group = nullptr;
    MotionSequencer* clientSequencer = nullptr;
};

TEST_F(PeerHeldNodeTest, ADeleteOfAnEnemysSequencerFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] { sendDelete(group->motionSequencer); }));
    expectKept();
}

TEST_F(PeerHeldNodeTest, AnAdoptionOfAnEnemysSequencerFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] {
        QelBase::AddChildRpc call;
        call.target = gcServer()->enemyLayer;
        call.obj = group->motionSequencer;
        call.send();
    }));
    expectKept();
}

using PeerHeldCopyTest = PeerHeldNodeTest;

TEST_F(PeerHeldCopyTest, ACopyWhoseChildrenNameTheSequencerFailsTheMessage) {
    QelBase* layer = gcServer()->enemyLayer;
    layer->append(group->motionSequencer);
    EXPECT_TRUE(copyFails(layer));
    layer->remove(group->motionSequencer);
    expectKept();
}

TEST_F(PeerHeldCopyTest, ACopyOfTheEnemyNamingAnotherSequencerFailsTheMessage) {
    MotionSequencer* other = nullptr;
    harness->onServer([&] {
        other = new MotionSequencer;
        THEROLE->registerObject(other);
        // In the tree, so that both roles' copies go with it.
        gcServer()->underEffectLayer->rpc_addChild(other);
    });
    const int32_t otherUid = other->objectUID;
    harness->stepNetworkTicks(1);
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->findObject(otherUid, false) != nullptr; }, 64));
    MotionSequencer* own = group->motionSequencer;
    group->motionSequencer = other;
    EXPECT_TRUE(copyFails(group));
    group->motionSequencer = own;
    expectKept();
    EXPECT_EQ(dynamic_cast<EnemyGroup*>(harness->client->findObject(group->objectUID, false))->motionSequencer,
              clientSequencer);
}

// A sequencer's copy that names another node to keep its finished movers: one the
// enemy dies with and of another class (its layer), or one an enemy holds (its
// carried items).
class PeerFinishedNodeCopyTest : public PeerHeldCopyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PeerFinishedNodeCopyTest, ACopyOfTheSequencerNamingAnotherFinishedNodeFailsTheMessage) {
    QelBase* node = GetParam() ? gcServer()->enemyLayer : group->carriedItems;
    MotionSequencer* sequencer = group->motionSequencer;
    QelBase* own = sequencer->getFinishedMovers();
    QelBase* clientOwn = clientSequencer->getFinishedMovers();
    ASSERT_NE(own, nullptr);
    sequencer->finishedMovers.assign(node);
    EXPECT_TRUE(copyFails(sequencer));
    sequencer->finishedMovers.assign(own);
    EXPECT_EQ(clientSequencer->getFinishedMovers(), clientOwn);
    expectKept();
}

INSTANTIATE_TEST_SUITE_P(LayerOrCarriedItems, PeerFinishedNodeCopyTest, ::testing::Bool());

// The group taken out of its layer and put under its own sequencer would die with the
// sequencer it destroys.
TEST_F(PeerHeldNodeTest, AnAdoptionOfTheEnemyUnderItsOwnSequencerFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] {
        QelBase::RemoveChildRpc out;
        out.target = gcServer()->enemyLayer;
        out.obj = group;
        out.send();
        QelBase::AddChildRpc in;
        in.target = group->motionSequencer;
        in.obj = group;
        in.send();
    }));
    expectKept();
    EXPECT_EQ(clientSequencer->firstChild, nullptr);
    // The removal went through before the adoption was refused: the client's copy of
    // the group has no parent now. Back in its layer, it ends with the game.
    QelBase* copy = harness->client->findObject(group->objectUID, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    gcClient()->enemyLayer->addChild(copy);
}

// A node that an enemy's copy gave it while it had none is that enemy's from then on:
// another enemy's copy naming it fails the message.
TEST_F(PeerHeldCopyTest, ANodeAnEnemysCopyGaveItIsHeldByThatEnemy) {
    Enemy* first = nullptr;
    Enemy* second = nullptr;
    QelBase* node = nullptr;
    harness->onServer([&] {
        node = new QelBase;
        THEROLE->registerObject(node);
        for (Enemy** e : {&first, &second}) {
            *e = new Enemy;
            THEROLE->registerObject(*e);
            gcServer()->enemyLayer->rpc_addChild(*e);
        }
    });
    QelBase* clientNode = clientCopy<QelBase>(node);
    ASSERT_NE(clientCopy<Enemy>(second), nullptr);
    ASSERT_NE(clientNode, nullptr);
    // The server's enemy takes it as a holder does, so that it frees it as it goes.
    first->carriedItems = node;
    MyRootObject::hold(first, node);
    ASSERT_FALSE(copyFails(first));
    ASSERT_EQ(clientCopy<Enemy>(first)->carriedItems, clientNode);
    second->carriedItems = node;
    EXPECT_TRUE(copyFails(second));
    second->carriedItems = nullptr;
    EXPECT_EQ(clientCopy<Enemy>(second)->carriedItems, nullptr);
}

// A group that keeps its waiting members in a node of its own, the staggered group or
// the limited one, with a member group waiting there (a long delay or a limit of none
// keeps it waiting).
class WaitingNodeFixture : public PeerDeletePartsTest {
protected:
    void makeGroup(bool bStaggered) {
        harness->onServer([&] {
            if (bStaggered) {
                auto* staggered = new EnemyGroupStaggered;
                THEROLE->registerObject(staggered);
                staggered->construct(1000, 1, 1);
                group = staggered;
            } else {
                auto* limited = new EnemyGroupLimited;
                THEROLE->registerObject(limited);
                limited->construct(0);
                group = limited;
            }
            group->bDieWhenEmpty = false;
            gcServer()->enemyLayer->rpc_addChild(group);
            member = new EnemyGroup;
            THEROLE->registerObject(member);
            member->construct();
            member->bDieWhenEmpty = false;
            if (auto* staggered = dynamic_cast<EnemyGroupStaggered*>(group))
                staggered->addMember(member);
            else
                static_cast<EnemyGroupLimited*>(group)->addMember(member);
        });
        clientMember = clientCopy<EnemyGroup>(member);
        ASSERT_TRUE(harness->stepUntil([&] { return clientMember && clientMember->parent; }, 64));
        clientGroup = clientCopy<EnemyGroup>(group);
        ASSERT_NE(clientGroup, nullptr);
        clientWaiting = waitingOf(clientGroup);
        ASSERT_NE(clientWaiting, nullptr);
        ASSERT_EQ(clientMember->parent, clientWaiting);
        ASSERT_FALSE(harness->client->bPeerFault);
    }
    static QelBase*& waitingOf(EnemyGroup* g) {
        if (auto* staggered = dynamic_cast<EnemyGroupStaggered*>(g)) return staggered->waitingMembers;
        return dynamic_cast<EnemyGroupLimited&>(*g).waitingMembers;
    }
    // The client's group keeps its waiting node, registered and parentless, with the
    // member in it.
    void expectKept() {
        EXPECT_EQ(waitingOf(clientGroup), clientWaiting);
        EXPECT_EQ(harness->client->findObject(clientWaiting->objectUID, false), clientWaiting);
        EXPECT_EQ(clientWaiting->parent, nullptr);
        EXPECT_EQ(clientWaiting->firstChild, clientMember);
        EXPECT_EQ(clientMember->firstChild, nullptr);
    }
    // The group was taken out of its layer before the refused call: on the client too,
    // it goes back there so that it ends with the game.
    void putBackInLayer() {
        EXPECT_EQ(clientGroup->parent, nullptr);
        if (!clientGroup->parent) gcClient()->enemyLayer->addChild(clientGroup);
    }
    void sendRemoveFromLayer() {
        QelBase::RemoveChildRpc out;
        out.target = gcServer()->enemyLayer;
        out.obj = group;
        out.send();
    }
    EnemyGroup* group = nullptr;
    EnemyGroup* member = nullptr;
    EnemyGroup* clientGroup = nullptr;
    EnemyGroup* clientMember = nullptr;
    QelBase* clientWaiting = nullptr;
};

// Parameter: the staggered group (true) or the limited one.
class PeerWaitingNodeTest : public WaitingNodeFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WaitingNodeFixture::SetUp();
        makeGroup(GetParam());
    }
};

TEST_P(PeerWaitingNodeTest, ADeleteOfTheWaitingNodeFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] { sendDelete(waitingOf(group)); }));
    expectKept();
}

// Under its own waiting node, the group would die with the node it destroys.
TEST_P(PeerWaitingNodeTest, AnAdoptionOfTheGroupUnderItsWaitingNodeFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] {
        sendRemoveFromLayer();
        QelBase::AddChildRpc in;
        in.target = waitingOf(group);
        in.obj = group;
        in.send();
    }));
    expectKept();
    putBackInLayer();
}

// The member's add-member call would put the group under its own member, inside the
// group's waiting node.
TEST_P(PeerWaitingNodeTest, AnAddedMemberUnderWhatItHoldsFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] {
        sendRemoveFromLayer();
        EnemyGroup::AddMemberRpc call;
        call.target = member;
        call.obj = group;
        call.send();
    }));
    expectKept();
    putBackInLayer();
}

INSTANTIATE_TEST_SUITE_P(StaggeredOrLimited, PeerWaitingNodeTest, ::testing::Bool());

// A joining client's group takes its waiting node from its copy (the copy comes last
// here, after every other): a copy naming another node fails the message and leaves the
// group without one. The node is one of another class that has no parent and no holder
// (an enemy), a plain one another object holds (the group's carried items) or a plain
// one with a parent (the player list).
class PeerWaitingCopyTest : public WaitingNodeFixture,
                            public ::testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    void SetUp() override {
        WaitingNodeFixture::SetUp();
        makeGroup(std::get<0>(GetParam()));
    }
};

TEST_P(PeerWaitingCopyTest, ACopyOfTheGroupNamingAnotherWaitingNodeFailsTheMessage) {
    Enemy* loose = nullptr;
    harness->onServer([&] {
        loose = new Enemy;
        THEROLE->registerObject(loose);
    });
    QelBase* const nodes[] = {loose, group->carriedItems, serverRoot()->playerInfoList};
    QelBase*& waiting = waitingOf(group);
    QelBase* const own = waiting;
    {
        test::JoiningClient late;
        EXPECT_FALSE(late.joinWith(
            *harness->server, group, [&] { waiting = nodes[std::get<1>(GetParam())]; }, [&] { waiting = own; }));
        auto* copy = late.find<EnemyGroup>(group);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(waitingOf(copy), nullptr);
        // Neither is in the tree now: the waiting node goes with the member in it.
        late.remove(loose);
        late.remove(own);
    }
    harness->onServer([&] { NetRootObject::netDelete(THEROLE->root, loose); });
    EXPECT_FALSE(harness->client->bPeerFault);
}

INSTANTIATE_TEST_SUITE_P(StaggeredOrLimited, PeerWaitingCopyTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1, 2)));

// A client joining during a wave with a staggered and a limited group whose members
// wait: each group takes its own waiting node, with its member in it.
TEST_F(WaitingNodeFixture, AClientJoiningWhileMembersWaitTakesEachGroupsWaitingNode) {
    runUntilState(GameController::STATE_PLAYING);
    makeGroup(true);
    EnemyGroup* const staggered = group;
    EnemyGroup* const staggeredMember = member;
    makeGroup(false);
    test::JoiningClient late;
    ASSERT_TRUE(late.join(*harness->server)) << late.client->peerFaultText;
    for (const auto& [serverGroup, serverMember] : {std::pair{staggered, staggeredMember}, std::pair{group, member}}) {
        auto* copy = late.find<EnemyGroup>(serverGroup);
        ASSERT_NE(copy, nullptr);
        QelBase* waiting = waitingOf(copy);
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->objectUID, waitingOf(serverGroup)->objectUID);
        EXPECT_EQ(MyRootObject::holderOf(waiting), copy);
        EXPECT_EQ(waiting->parent, nullptr);
        EXPECT_EQ(waiting->firstChild, late.find<EnemyGroup>(serverMember));
        EXPECT_NE(waiting->firstChild, nullptr);
    }
}

TEST_F(PeerDeletePartsTest, ObjectsInPlayAreStillDeleted) {
    int32_t id = 0;
    harness->onServer([&] {
        auto* node = new QelBase;
        THEROLE->registerObject(node);
        gcServer()->enemyLayer->rpc_addChild(node);
        id = node->objectUID;
    });
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->findObject(id, false) != nullptr; }, 64));
    harness->onServer([&] { gcServer()->enemyLayer->rpc_destroyChildren(); });
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->findObject(id, false) == nullptr; }, 64));
    EXPECT_FALSE(harness->client->bPeerFault);
}

} // namespace
