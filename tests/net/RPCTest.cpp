// Remote calls: whether a call is sent and whether its body runs here, by flags,
// side and the body it is made in; the role's execution flags inside and after a
// body; the order of nested calls; what a receiver runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/Node.h"
#include "net/RoleFixture.h"

namespace {

using test::bodyLog;
using test::makeProbe;
using test::RoleFixture;

enum class Outer { None, Flags2, Flags3, Flags5 };

struct FlagCase {
    int flags;
    bool onServer;
    Outer outer;
    // Expected: the inner call was written to the outgoing message, its body ran here;
    // or the program ends.
    bool sent;
    bool runs;
    bool fatal;
};

std::string caseName(const FlagCase& c) {
    static const char* const outers[] = {"Outside", "InBody2", "InBody3", "InBody5"};
    return "Flags" + std::to_string(c.flags) + (c.onServer ? "Server" : "Client") + outers[int(c.outer)];
}

class RpcFlagTest : public ::testing::TestWithParam<FlagCase> {};

int outerFlags(Outer o) { return o == Outer::Flags2 ? 2 : o == Outer::Flags3 ? 3 : 5; }

TEST_P(RpcFlagTest, SendsAndRunsAsTheRulesSay) {
    const FlagCase& c = GetParam();
    RoleFixture f;
    NetRole* role = c.onServer ? f.server : f.client;
    THEROLE = role;
    const int innerClass = [&] {
        switch (c.flags) {
        case 2: return test::ProbeRpc<2>::staticClass()->index;
        case 3: return test::ProbeRpc<3>::staticClass()->index;
        default: return test::ProbeRpc<5>::staticClass()->index;
        }
    }();

    // The inner call carries 1, the outer 0.
    auto inner = [&] { makeProbe(c.flags, nullptr, {}, 1); };
    auto run = [&] {
        if (c.outer == Outer::None) return inner();
        // The outer body runs here as a received call of those flags would.
        auto outer = [&](auto call) {
            call.action = inner;
            call.executeLocally();
        };
        const int of = outerFlags(c.outer);
        if (of == 2) outer(test::ProbeRpc<2>{});
        else if (of == 3) outer(test::ProbeRpc<3>{});
        else outer(test::ProbeRpc<5>{});
    };

    if (c.fatal) {
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "Can't call '~ProbeRpc" + std::to_string(c.flags) +
                                                               "' client-side\\.(.|\n)*RPC::executeRemotely");
        return;
    }
    run();
    EXPECT_EQ(role->rpcCount[innerClass], c.sent ? 1 : 0);
    const std::string innerName = "~ProbeRpc" + std::to_string(c.flags);
    int innerRuns = 0;
    for (const test::BodyRun& r : bodyLog()) {
        if (r.call != innerName || r.argument != 1) continue;
        EXPECT_EQ(r.onServer, c.onServer);
        ++innerRuns;
        // Inside its body the role's flags are the call's own.
        EXPECT_EQ(r.executesOnServer, (c.flags & 1) != 0);
        EXPECT_EQ(r.executesOnClient, (c.flags & 2) != 0);
    }
    EXPECT_EQ(innerRuns, c.runs ? 1 : 0);
    // Restored after every body.
    EXPECT_FALSE(role->bExecutesOnServer);
    EXPECT_FALSE(role->bExecutesOnClient);
}

// The rule table, with the bodies of flags 2 and 5 that the rules single out.
const FlagCase kFlagCases[] = {
    // flags, server, context, sent, runs, fatal
    {3, true, Outer::None, true, true, false},
    {3, true, Outer::Flags3, false, true, false},
    {3, false, Outer::None, false, false, true},
    {3, false, Outer::Flags3, false, true, false},
    {2, true, Outer::None, true, false, false},
    {2, true, Outer::Flags3, false, false, false},
    {2, false, Outer::None, false, true, false},
    {2, false, Outer::Flags3, false, true, false},
    {5, true, Outer::None, false, true, false},
    {5, true, Outer::Flags3, false, true, false},
    {5, false, Outer::None, true, false, false},
    {5, false, Outer::Flags3, false, false, false},
    // Inside a body of flags 2 on a client, 3 is fatal and 5 goes to the server.
    {3, false, Outer::Flags2, false, false, true},
    {5, false, Outer::Flags2, true, false, false},
    // Inside a body of flags 5 on the server, 3 and 2 reach the clients.
    {3, true, Outer::Flags5, true, true, false},
    {2, true, Outer::Flags5, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, RpcFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return caseName(info.param); });

// The classes of the RPC commands of a message whose calls are all probes.
std::vector<std::string> probeCalls(const Packet& written) {
    std::unique_ptr<Packet> m(test::copyForReading(written));
    std::vector<std::string> names;
    while (!m->isExhausted() && !m->isFailed()) {
        uint8_t bits = 0;
        m->doBit(bits, 0);
        m->doBit(bits, 1);
        EXPECT_EQ(bits, NetRole::CMD_RPC);
        RuntimeClass* c = nullptr;
        m->doClassID(c);
        if (!c) break;
        names.push_back(c->name);
        QelBase* target = nullptr;
        m->doPointer2(target);
        int32_t argument = 0;
        m->doInt(argument);
    }
    return names;
}

TEST(RpcNestingTest, ACallIsWrittenBeforeTheCallsItsBodyMakes) {
    RoleFixture f;
    THEROLE = f.server;
    // A server-only block inside a body of flags 3 reaches the clients after the outer call.
    makeProbe(3, nullptr, [] {
        makeProbe(3, nullptr); // each client makes this one itself
        NestedBroadcastGuard guard;
        EXPECT_FALSE(guard.bSkip);
        makeProbe(2, nullptr);
    });
    EXPECT_EQ(probeCalls(f.server->outgoing), (std::vector<std::string>{"~ProbeRpc3", "~ProbeRpc2"}));
    EXPECT_FALSE(f.server->bExecutesOnServer);
    EXPECT_FALSE(f.server->bExecutesOnClient);
}

TEST(RpcNestingTest, NestedBodiesRestoreTheFlagsOfTheBodyAroundThem) {
    RoleFixture f;
    THEROLE = f.server;
    std::vector<std::pair<bool, bool>> seen;
    auto flags = [&] { seen.emplace_back(f.server->bExecutesOnServer, f.server->bExecutesOnClient); };
    makeProbe(5, nullptr, [&] {
        flags();
        makeProbe(3, nullptr, flags);
        flags();
    });
    flags();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {true, false}, {false, false}}));
}

TEST(RpcReceiveTest, TheServerRunsOnlyWhatClientsMayCall) {
    RoleFixture f;
    f.startGame();
    Node sender;
    f.onClient([&] {
        makeProbe(5, f.client->root, {}, 17);
        // What a client never sends: written as if it had.
        test::ProbeRpc<3> call;
        call.target = f.client->root;
        f.client->sendRPC(&call);
    });
    bodyLog().clear();
    f.toServer(&sender);

    ASSERT_EQ(bodyLog().size(), 1u);
    EXPECT_EQ(bodyLog()[0].call, "~ProbeRpc5");
    EXPECT_TRUE(bodyLog()[0].executesOnServer);
    EXPECT_FALSE(bodyLog()[0].executesOnClient);
    EXPECT_EQ(test::ProbeRpc<5>::lastArgument(), 17);
    // The body knows who sent it, to check that the sender owns its target.
    EXPECT_EQ(test::ProbeRpc<5>::lastSender(), &sender);
    EXPECT_FALSE(f.server->bPeerFault);
    EXPECT_EQ(f.server->currentSender(), nullptr);
}

TEST(RpcReceiveTest, AClientCallsBodyReachesEveryClient) {
    RoleFixture f;
    f.startGame();
    f.onClient([&] { makeProbe(5, f.client->root); });
    f.toServer();
    EXPECT_EQ(f.server->outgoing.getLength(), 0);

    // The server's own run of a client call: calls of flags 3 made in it are sent.
    f.onServer([&] { makeProbe(5, f.server->root, [&] { makeProbe(3, f.server->root); }); });
    EXPECT_EQ(probeCalls(f.server->outgoing), std::vector<std::string>{"~ProbeRpc3"});
}

struct TargetCase {
    const char* name;
    // The target id written after the class; 0 is null, -1 the id of a plain node.
    int32_t targetId;
};

class RpcTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(RpcTargetTest, AReceivedCallNeedsAKnownTargetOfItsOwnerClass) {
    RoleFixture f;
    f.startGame();
    f.onServer([&] { test::spawnTestNode(f.server->root); });
    f.toClient();
    ASSERT_FALSE(f.client->bPeerFault);
    const int32_t nodeId = f.client->nextObjectUID - 1;
    ASSERT_NE(dynamic_cast<test::TestNode*>(f.client->findObject(nodeId, false)), nullptr);

    // The seed call acts on the root object only.
    test::MessageWriter w;
    w.command(NetRole::CMD_RPC);
    w.cls(NetRootObject::SeedRpc::staticClass());
    w.id(uint32_t(GetParam().targetId < 0 ? nodeId : GetParam().targetId));
    uint32_t seed = 99;
    w.p.doRawDWORD(seed);
    w.p.rewindToRead();
    const int32_t before = f.client->netRandom.index;
    f.onClient([&] { f.client->processMessage(&w.p); });

    EXPECT_TRUE(f.client->bPeerFault);
    EXPECT_EQ(f.client->netRandom.index, before);
    EXPECT_EQ(f.client->peerFaultText, "malformed RPC command");
}

INSTANTIATE_TEST_SUITE_P(Targets, RpcTargetTest,
                         ::testing::Values(TargetCase{"Null", 0}, TargetCase{"Unknown", 999},
                                           TargetCase{"OfAnotherClass", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
