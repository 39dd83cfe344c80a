// The root's parts keep what a server sends sound: the player list takes records
// only, the root holds its overlay, and the root's copy names the player list it has
// and a next object id above every id in use. Each else fails the message (the client
// drops the server).
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRootObject.h"
#include "game/menus/ContextPause.h"
#include "game/objects/Mover.h"
#include "game/session/GameController.h"
#include "session/SessionStatesFixture.h"
#include "support/PeerCalls.h"

namespace {

class PeerListsTest : public test::SessionStatesFixture {
protected:
    void SetUp() override {
        SessionStatesFixture::SetUp();
        startAndJoin();
    }
    bool clientRefuses(const std::function<void()>& send) { return test::clientRefuses(*harness, send); }
    bool rootCopyFails() { return test::copyWithoutFails(*harness, serverRoot(), *serverRoot()); }
};

TEST_F(PeerListsTest, AnAdoptionIntoThePlayerListOfAnotherClassFailsTheMessage) {
    QelBase* node = test::madeOnServer<QelBase>(*harness);
    EXPECT_TRUE(clientRefuses([&] { test::sendAdoption(serverRoot()->playerInfoList, node); }));
    EXPECT_EQ(clientRoot()->countPlayers(), 1);
    test::discard(*harness, node);
}

// A mover outside a sequencer has none to read as it starts (a fatal assertion).
TEST_F(PeerListsTest, AnAdoptionOfAMoverOutsideASequencerFailsTheMessage) {
    SpeedMover* mover = test::madeOnServer<SpeedMover>(*harness);
    EXPECT_TRUE(clientRefuses([&] { test::sendAdoption(serverRoot()->gameController->enemyLayer, mover); }));
    const QelBase* clientMover = harness->client->findObject(mover->objectUID, false);
    ASSERT_NE(clientMover, nullptr);
    EXPECT_EQ(clientMover->parent, nullptr);
    test::discard(*harness, mover);
}

// Colour markup that does not read is fatal where the message is laid out.
TEST_F(PeerListsTest, ASystemMessageWhoseMarkupDoesNotReadFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] {
        MyRootObject::SystemMessageRpc call;
        call.target = serverRoot();
        call.message = "Hi \x1E{FF";
        call.send();
    }));
}

class PeerOverlayTest : public PeerListsTest {
protected:
    void SetUp() override {
        PeerListsTest::SetUp();
        harness->onServer([&] {
            pause = new ContextPause;
            THEROLE->registerObject(pause);
            serverRoot()->setOverlay(pause);
        });
        ASSERT_TRUE(harness->stepUntil([&] { return clientRoot()->contextOverlay != nullptr; }, 200));
        clientPause = clientRoot()->contextOverlay;
    }
    // Another pause overlay of the server's, under `parent` or without one.
    ContextPause* otherPause(QelBase* parent) {
        ContextPause* other = test::madeOnServer<ContextPause>(*harness);
        if (parent) harness->onServer([&] { parent->rpc_addChild(other); });
        return other;
    }
    void expectKept() {
        EXPECT_EQ(clientRoot()->contextOverlay, clientPause);
        EXPECT_EQ(clientPause->parent, nullptr);
        EXPECT_EQ(harness->client->findObject(clientPause->objectUID, false), clientPause);
    }
    ContextPause* pause = nullptr;
    ContextOverlay* clientPause = nullptr;
};

// Under an enemy, the overlay would die with it while the root still shows it.
TEST_F(PeerOverlayTest, AnAdoptionOfTheOverlayFailsTheMessage) {
    EXPECT_TRUE(clientRefuses([&] { test::sendAdoption(gcServer()->enemyLayer, pause); }));
    expectKept();
}

TEST_F(PeerOverlayTest, ANewOverlayWithAParentFailsTheMessage) {
    ContextPause* other = otherPause(gcServer()->enemyLayer);
    EXPECT_TRUE(clientRefuses([&] {
        MyRootObject::SetOverlayRpc call;
        call.target = serverRoot();
        call.obj = other;
        call.send();
    }));
    expectKept();
}

TEST_F(PeerOverlayTest, TheRootsCopyNamingAnotherOverlayFailsTheMessage) {
    ContextPause* other = otherPause(nullptr);
    ASSERT_FALSE(rootCopyFails());
    serverRoot()->contextOverlay = other;
    EXPECT_TRUE(rootCopyFails());
    serverRoot()->contextOverlay = pause;
    expectKept();
    test::discard(*harness, other);
}

TEST_F(PeerListsTest, TheRootsCopyNamingAnotherPlayerListFailsTheMessage) {
    QelBase* const list = clientRoot()->playerInfoList;
    QelBase* const own = serverRoot()->playerInfoList;
    serverRoot()->playerInfoList = gcServer()->enemyLayer;
    EXPECT_TRUE(rootCopyFails());
    serverRoot()->playerInfoList = own;
    EXPECT_EQ(clientRoot()->playerInfoList, list);
}

// A controller under an enemy would die with it while the root still names it: the
// root's copy names the controller it has.
TEST_F(PeerListsTest, TheRootsCopyNamingAnotherControllerFailsTheMessage) {
    GameController* const controller = clientRoot()->gameController;
    GameController* other = test::madeOnServer<GameController>(*harness);
    QelBase* holder = test::madeOnServer<QelBase>(*harness);
    harness->onServer([&] {
        test::sendAdoption(gcServer()->underEffectLayer, holder);
        test::sendAdoption(holder, other);
    });
    ASSERT_TRUE(harness->stepUntil([&] { return test::clientCopy<QelBase>(*harness, other)->parent != nullptr; }, 64));
    GameController* const own = serverRoot()->gameController;
    serverRoot()->gameController = other;
    const bool failed = rootCopyFails();
    serverRoot()->gameController = own;
    EXPECT_TRUE(failed);
    EXPECT_EQ(clientRoot()->gameController, controller);
    // What the client does with a copy it took: the holder goes, the controller with it.
    harness->onServer([&] { NetRootObject::netDelete(THEROLE->root, holder); });
    harness->stepNetworkTicks(2);
    EXPECT_EQ(clientRoot()->gameController, controller);
    // The server sent the adoptions without running them: its controller has no parent.
    test::discard(*harness, other);
}

// The next id the root's copy gives: one in use (the player list's), or a free one
// below an id in use (the numbering would come to that id later).
class PeerNextIdTest : public PeerListsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PeerNextIdTest, TheRootsCopyGivingANextIdNotAboveEveryIdInUseFailsTheMessage) {
    int32_t next = serverRoot()->playerInfoList->objectUID;
    QelBase* later = nullptr;
    if (!GetParam()) {
        QelBase* freed = test::madeOnServer<QelBase>(*harness);
        later = test::madeOnServer<QelBase>(*harness);
        next = freed->objectUID;
        harness->onServer([&] { freed->destroy(); });
        ASSERT_TRUE(harness->stepUntil([&] { return !harness->client->findObject(next, false); }, 64));
    }
    NetRole& server = *harness->server;
    const int32_t before = harness->client->nextObjectUID;
    const int32_t own = server.nextObjectUID;
    server.nextObjectUID = next;
    EXPECT_TRUE(rootCopyFails());
    server.nextObjectUID = own;
    EXPECT_EQ(harness->client->nextObjectUID, before);
    if (later) test::discard(*harness, later);
}

INSTANTIATE_TEST_SUITE_P(InUseOrBelowOne, PeerNextIdTest, ::testing::Bool());

} // namespace
