// The overlay stack on a client, as a misbehaving server drives it: a sequence number
// outside 1 ... 14 fails the server's message (the client drops the server and goes
// on), a post-replicate call on an overlay that was never typed plays nothing, and a
// second copy of an overlay replaces its sequence instead of appending it again.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "cutscenes/CutsceneFixture.h"
#include "cutscenes/StoryFixture.h"
#include "engine/core/Packet.h"
#include "game/cutscenes/OverlayStack.h"
#include "session/SessionFixture.h"

namespace {

class OverlayStackPeerTest : public test::WithCutsceneResources<test::SessionFixture> {
public:
    static std::string queuedNames(const OverlayStack& s) {
        std::string names;
        for (BasicLink* l = s.queue.firstChild; l; l = l->next) {
            const std::string mangled = typeid(*static_cast<QelBase*>(l)).name();
            names += mangled.substr(mangled.find_first_not_of("0123456789")) + " ";
        }
        return names;
    }

protected:
    void SetUp() override {
        SessionFixture::SetUp();
        installCutscenes();
        startAndJoin();
    }
    void TearDown() override {
        removeCutscenes();
        SessionFixture::TearDown();
    }

    // A registered overlay on the server, set up by `setUp` there (its calls reach the
    // client), the server's root's overlay.
    OverlayStack* serverOverlay(const std::function<void(OverlayStack&)>& setUp) {
        OverlayStack* s = nullptr;
        harness->onServer([&] {
            s = new OverlayStack;
            THEROLE->registerObject(s);
            setUp(*s);
            serverRoot()->setOverlay(s);
        });
        return s;
    }
    OverlayStack* clientCopy(const OverlayStack* s) const {
        return dynamic_cast<OverlayStack*>(harness->client->findObject(s->objectUID, false));
    }
    // What the server gathered is sent at its next network tick and taken in.
    bool clientUpToDate(int frames = 64) {
        harness->stepNetworkTicks(1);
        return harness->stepUntil([&] { return harness->clientUpToDate(); }, frames);
    }
};

TEST_F(OverlayStackPeerTest, ASequenceNumberOutsideTheTableFailsTheServersMessage) {
    for (int32_t type : {0, 15, -1}) {
        SCOPED_TRACE(type);
        Packet call;
        OverlayStack* s = serverOverlay([&](OverlayStack& o) { o.setType(3); });
        ASSERT_TRUE(clientUpToDate());
        THEROLE = harness->server;
        OverlayStack::SetTypeRpc rpc;
        rpc.target = s;
        rpc._type = type;
        rpc.serialize(call);
        call.rewindToRead();
        THEROLE = harness->client;
        OverlayStack::SetTypeRpc received;
        received.serialize(call);
        EXPECT_TRUE(call.isFailed());

        // The copy in a join snapshot, likewise.
        Packet copy;
        THEROLE = harness->server;
        s->_type = type;
        s->netReplicate(copy);
        copy.rewindToRead();
        THEROLE = harness->client;
        OverlayStack fresh;
        fresh.netReplicate(copy);
        EXPECT_TRUE(copy.isFailed());
        THEROLE = nullptr;
        s->_type = 3;
    }
}

TEST_F(OverlayStackPeerTest, TheClientDropsAServerThatSendsAnUnknownSequenceAndGoesOn) {
    OverlayStack* s = serverOverlay([](OverlayStack& o) { o.setType(3); });
    ASSERT_TRUE(clientUpToDate());
    harness->onServer([&] {
        s->setType(15);
        s->rpc_netPostReplicate();
    });
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->bPeerFault; }, 64));
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_DISCONNECTED);
    harness->steps(8);
}

TEST_F(OverlayStackPeerTest, APostReplicateOnAnOverlayNeverTypedPlaysNothing) {
    OverlayStack* s = serverOverlay([](OverlayStack& o) { o.rpc_netPostReplicate(); });
    ASSERT_TRUE(clientUpToDate());
    // With nothing queued it is done at once and asks the server to close it.
    EXPECT_TRUE(!clientCopy(s) || clientCopy(s)->queuedCount() == 0);
    EXPECT_FALSE(harness->client->bPeerFault);
    EXPECT_TRUE(harness->stepUntil([&] { return !serverRoot()->contextOverlay; }, 200));
}

TEST_F(OverlayStackPeerTest, ASecondCopyReplacesTheSequence) {
    OverlayStack* s = serverOverlay([](OverlayStack& o) {
        o.setType(3);
        o.rpc_netPostReplicate();
    });
    ASSERT_TRUE(clientUpToDate());
    // The first cutscene is playing when the copy comes again.
    harness->steps(4);
    ASSERT_EQ(clientCopy(s)->queuedCount(), 2);
    ASSERT_NE(clientCopy(s)->current, nullptr);
    harness->onServer([&] { s->rpc_netPostReplicate(); });
    ASSERT_TRUE(clientUpToDate());
    EXPECT_EQ(queuedNames(*clientCopy(s)), "CutsceneGalaxyMap CutsceneFoodDetour ");
    EXPECT_FALSE(harness->client->bPeerFault);
}

// Every sequence's resources: another type in the copy leaves its own sequence only.
class OverlayStackCopyTest : public test::StoryFixture {};

TEST_F(OverlayStackCopyTest, ACopyOfAnotherTypeHoldsThatSequenceOnly) {
    OverlayStack s;
    s._type = 1;
    s.netPostReplicate();
    s._type = 13;
    s.netPostReplicate();
    EXPECT_EQ(OverlayStackPeerTest::queuedNames(s), "CutsceneArrivingAtSol CutsceneMeanwhile4 ");
}

} // namespace
