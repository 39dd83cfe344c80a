// The seven calls of every object, made on the server and run on a client from its
// message; going to a state on both sides; the guards; the checks a client applies
// to a received child.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/QelBaseRpc.h"
#include "net/RoleFixture.h"

namespace {

using test::RoleFixture;
using test::TestNode;

// A node that counts its hooks.
class CountingNode : public TestNode {
public:
    TEST_CLASS_RECORD(CountingNode, "~CountingNode", TestNode)
    void netPostReplicate() override { ++postReplicates; }
    void onStateChange() override { ++stateChanges; }
    // Server node and client copy each count for themselves, so a hook that ran on one host only
    // shows as 1 against 0.
    int postReplicates = 0;
    int stateChanges = 0;
};

// The comma expression calls staticClass() for its effect during static initialisation, so the
// class record exists before a test starts a game. The value itself is never read.
const bool kRegistered [[maybe_unused]] = (CountingNode::staticClass(), true);

// Starts each test with two nodes under the root: a and b are the server's, ca and cb the client's
// copies of them.
class QelBaseRpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.startGame();
        f.onServer([&] {
            a = make(f.server->root);
            b = make(f.server->root);
        });
        f.toClient();
        ASSERT_FALSE(f.client->bPeerFault);
        ca = copy(a);
        cb = copy(b);
    }
    // Registration comes first, because the calls after it name the node in their messages by its
    // objectUID.
    CountingNode* make(QelBase* parent) {
        auto* n = new CountingNode;
        f.server->registerObject(n);
        n->rpc_netPostReplicate();
        parent->rpc_addChild(n);
        return n;
    }
    // Gives null when the client has no object with this id, or has one of another class.
    CountingNode* copy(CountingNode* n) { return dynamic_cast<CountingNode*>(f.client->findObject(n->objectUID, false)); }
    // Sums over every call class, so an unexpected extra call of a different kind also shows up.
    int calls() const {
        int total = 0;
        for (int32_t count : f.server->rpcCount) total += count;
        return total;
    }

    RoleFixture f;
    CountingNode* a = nullptr;
    CountingNode* b = nullptr;
    CountingNode* ca = nullptr;
    CountingNode* cb = nullptr;
};

TEST_F(QelBaseRpcTest, EachCallMadeOnTheServerDoesTheSameOnTheClient) {
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ca->parent, f.client->root);
    EXPECT_EQ(a->postReplicates, 1);
    EXPECT_EQ(ca->postReplicates, 1);

    struct Step {
        const char* name;
        std::function<void()> make;
        std::function<void(NetRole*, CountingNode*, CountingNode*)> check; // role, its a, its b
    };
    // The steps build on each other and must keep this order: removeChild unlinks b, addChild
    // hangs it under a, and destroyChildren on a then destroys b.
    const Step steps[] = {
        {"removeChild", [&] { f.server->root->rpc_removeChild(b); },
         [](NetRole*, CountingNode*, CountingNode* y) { EXPECT_EQ(y->parent, nullptr); }},
        {"addChild", [&] { a->rpc_addChild(b); },
         [](NetRole*, CountingNode* x, CountingNode* y) { EXPECT_EQ(y->parent, x); }},
        {"netPostInitialState", [&] { b->rpc_netPostInitialState(); },
         [](NetRole*, CountingNode*, CountingNode* y) { EXPECT_EQ(y->postInitialStates, 1); }},
        {"setState", [&] { a->rpc_setState(6); },
         [](NetRole*, CountingNode* x, CountingNode*) {
             EXPECT_EQ(x->stateBase.state, 6);
             // setState leaves the goto target and the hook alone, unlike the next step, which
             // sets both state and stateGoto to 4 and raises stateChanges from 0 to 1.
             EXPECT_EQ(x->stateBase.stateGoto, 0); // the state only
             EXPECT_EQ(x->stateChanges, 0);
         }},
        {"gotoStateAtOnce", [&] { a->rpc_gotoState(4, 0.0); },
         [](NetRole*, CountingNode* x, CountingNode*) {
             EXPECT_EQ(x->stateBase.state, 4);
             EXPECT_EQ(x->stateBase.stateGoto, 4);
             EXPECT_EQ(x->stateChanges, 1);
         }},
        {"destroyChildren", [&] { a->rpc_destroyChildren(); },
         [](NetRole* role, CountingNode* x, CountingNode*) {
             EXPECT_EQ(x->firstChild, nullptr);
             // The root and a remain; b has gone from the map with a's other children.
             EXPECT_EQ(role->objectMap.size(), 2u);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = calls();
        f.onServer(s.make);
        // Exactly one call per step: whatever its body does on the server must not be sent again
        // as further calls.
        EXPECT_EQ(calls(), before + 1);
        s.check(f.server, a, b);
        const bool bDies = std::string(s.name) == "destroyChildren";
        f.toClient();
        EXPECT_FALSE(f.client->bPeerFault);
        s.check(f.client, ca, cb);
        // From here b and cb point to destroyed nodes, so destroyChildren has to stay the last
        // step.
        if (bDies) break;
    }
}

TEST_F(QelBaseRpcTest, ATimedGotoStateSwitchesOnTheServerWhileClientsWaitForIt) {
    f.onServer([&] { a->rpc_gotoState(4, 2.0); });
    f.toClient();
    EXPECT_EQ(ca->stateBase.stateGoto, 4);
    // The client gets a practically endless wait instead of the server's 2.0 seconds, so its own
    // ticks do not bring on the switch.
    EXPECT_EQ(ca->stateBase.stateLeft, 999999.0);
    EXPECT_EQ(ca->stateBase.state, 0);
    EXPECT_EQ(a->stateBase.stateLeft, 2.0);

    // The server switches after two seconds of ticks (its game code then replicates
    // the state); the client never switches by itself.
    for (int i = 0; i < 15; ++i) f.onServer([&] { a->tick(0, 0.125); });
    // Fifteen ticks make 1.875 seconds, just short of 2.0; the sixteenth reaches it exactly, as
    // 0.125 has no rounding error in binary.
    EXPECT_EQ(a->stateBase.state, 0);
    f.onServer([&] { a->tick(0, 0.125); });
    EXPECT_EQ(a->stateBase.state, 4);
    EXPECT_EQ(a->stateChanges, 1);
    for (int i = 0; i < 16; ++i) f.onClient([&] { ca->tick(0, 0.125); });
    EXPECT_EQ(ca->stateBase.state, 0);
    EXPECT_EQ(ca->stateChanges, 0);

    // Asking again for the state already pending or reached does nothing anywhere.
    const double clientLeft = ca->stateBase.stateLeft;
    // State 4 is reached on the server and still pending on the client. A restarted wait would
    // show as 2.0 on the server, or as a change from clientLeft on the client.
    f.onServer([&] { a->rpc_gotoState(4, 2.0); });
    f.toClient();
    EXPECT_EQ(a->stateChanges, 1);
    EXPECT_EQ(a->stateBase.stateLeft, 0.0);
    EXPECT_EQ(ca->stateBase.stateLeft, clientLeft);
}

TEST_F(QelBaseRpcTest, AGotoStateAlreadyPendingDoesNothingOnAnyHost) {
    // A time of 0.0 switches at once, so the second call meets a state already reached, and both
    // counters stay at 1.
    f.onServer([&] { a->rpc_gotoState(4, 0.0); });
    f.toClient();
    f.onServer([&] { a->rpc_gotoState(4, 0.0); });
    f.toClient();
    EXPECT_EQ(a->stateChanges, 1);
    EXPECT_EQ(ca->stateChanges, 1);
}

TEST_F(QelBaseRpcTest, AClientOutsideABodyCannotChangeTheTree) {
    // The pattern spans several lines: the refusal comes first, and RPC::executeRemotely must be
    // named somewhere after it.
    EXPECT_EXIT(f.onClient([&] { ca->rpc_setState(3); }), ::testing::ExitedWithCode(255),
                "Can't call '_21ae2a05' client-side\\.(.|\n)*RPC::executeRemotely");
}

TEST_F(QelBaseRpcTest, GuardsRunTheirBlockOnOneSideAndRestoreTheFlag) {
    struct GuardCase {
        bool onServer;
        bool broadcast; // else the server-call guard
        bool runs;
    };
    // The block runs when the side fits the guard: broadcast on the server, server call on the
    // client. The other two pairings must skip it.
    const GuardCase cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, true}};
    for (const GuardCase& c : cases) {
        NetRole* role = c.onServer ? f.server : f.client;
        RoleFixture::on(role, [&] {
            // The guards are tried inside a call's body, where both execute flags are set;
            // executeLocally runs the action as that body.
            test::ProbeRpc<3> body;
            body.target = role->root;
            body.action = [&] {
                bool ran = false;
                if (c.broadcast) {
                    NestedBroadcastGuard guard;
                    if (!guard.bSkip) ran = true;
                    // On the server the broadcast guard clears bExecutesOnClient while it lives,
                    // so calls made in the block can go out; on the client the flag stays set.
                    EXPECT_EQ(bool(role->bExecutesOnClient), !c.onServer);
                } else {
                    NestedServerCallGuard guard;
                    if (!guard.bSkip) ran = true;
                    // The mirror case: bExecutesOnServer is cleared on the client and stays set on
                    // the server.
                    EXPECT_EQ(bool(role->bExecutesOnServer), c.onServer);
                }
                EXPECT_EQ(ran, c.runs);
                // The guard's scope has ended, so the flag it cleared must be back while the body
                // is still running.
                EXPECT_TRUE(role->bExecutesOnServer);
                EXPECT_TRUE(role->bExecutesOnClient);
            };
            body.executeLocally();
        });
        // Once the body is over, both flags are down again.
        EXPECT_FALSE(role->bExecutesOnServer);
        EXPECT_FALSE(role->bExecutesOnClient);
    }
}

// Received children a client must refuse: loops, the root, linked objects, non-children.
TEST_F(QelBaseRpcTest, AReceivedCallThatWouldBreakTheTreeFailsTheMessage) {
    CountingNode* x = nullptr;
    f.onServer([&] {
        f.server->root->rpc_removeChild(b);
        // Both hosts now hold a under the root, and apart from that b with x below it.
        x = make(b); // b, unlinked, holds x
    });
    f.toClient();
    ASSERT_FALSE(f.client->bPeerFault);
    const int32_t root = 1;
    const int32_t ia = a->objectUID;
    const int32_t ib = b->objectUID;
    const int32_t ix = x->objectUID;
    struct ChildCase {
        const char* name;
        bool add; // else remove
        int32_t target;
        int32_t child;
    };
    // As b has no parent, AddItself and AddAnAncestor can be refused only for the loop they would
    // make: b under b, or b under its own child x. AddALinkedObject offers a, which still hangs
    // under the root.
    const ChildCase cases[] = {
        {"AddTheRoot", true, ib, root},   {"AddItself", true, ib, ib},  {"AddAnAncestor", true, ix, ib},
        {"AddALinkedObject", true, ib, ia}, {"AddNull", true, ia, 0},     {"RemoveANonChild", false, ia, ib},
    };
    // Writes each object's id with its parent pointer, so any relinking on the client changes the
    // text.
    auto tree = [&] {
        std::string t;
        for (auto& [id, o] : f.client->objectMap) t += format("%d<%p ", id, static_cast<void*>(o->parent));
        return t;
    };
    const std::string before = tree();
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is written by hand so that the bad call reaches the client without running
        // on the server. The order is command, call class, target id, child id.
        test::MessageWriter w;
        w.command(NetRole::CMD_RPC);
        w.cls(c.add ? QelBase::AddChildRpc::staticClass() : QelBase::RemoveChildRpc::staticClass());
        w.id(uint32_t(c.target));
        w.id(uint32_t(c.child));
        w.p.rewindToRead();
        // Cleared for each case, or the fault of the case before would satisfy the check below.
        f.client->bPeerFault = false;
        f.onClient([&] { f.client->processMessage(&w.p); });
        EXPECT_TRUE(f.client->bPeerFault);
        // The refusal has to come before any link is changed, not halfway through.
        EXPECT_EQ(tree(), before);
    }
    // b and x go back into the tree, to die with it.
    f.onServer([&] { f.server->root->rpc_addChild(b); });
    f.toClient();
    // A valid call still takes effect after the six refused ones.
    EXPECT_EQ(f.client->findObject(ib)->parent, f.client->root);
}

} // namespace
