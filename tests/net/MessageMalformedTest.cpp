// Malformed messages between connected roles: classes out of range or of the wrong
// kind, unknown object ids, spawn and copy commands from a client, truncated
// payloads. Each message is dropped without changing the receiver's tree and without
// stopping the program; a server drops the client that sent it, a client drops its
// server and quits with the disconnected reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/RuntimeClass.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::TwoRoleHarness;

enum Command { SPAWNOBJ = 0, SPAWNNAMED = 1, COPYOBJ = 2, RPCCALL = 3 };

// Writes commands the way a role does, and also what no role would write.
struct MessageWriter {
    void command(int c) {
        uint8_t bits = uint8_t(c);
        packet.doBit(bits, 0);
        packet.doBit(bits, 1);
    }
    // A class of the table by C++ name, or a test class by registered name.
    void classOf(const char* name) {
        RuntimeClassManager* m = RuntimeClassManager::getInstance();
        RuntimeClass* c = name[0] == '~' ? m->findByName(name) : m->findByClassName(name);
        ASSERT_NE(c, nullptr) << name;
        packet.doClassID(c);
    }
    void number(int32_t v) { packet.doUInt(v); }
    void raw(std::vector<uint8_t> bytes) { packet.doBytes(bytes.data(), int32_t(bytes.size())); }

    Packet packet;
};

int32_t classCount() { return int32_t(RuntimeClassManager::getInstance()->classArray.size()); }

struct MalformedCase {
    const char* name;
    bool fromServer; // else the client sends it
    std::function<void(MessageWriter&)> write;
};

class MessageMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MessageMalformedTest, IsDroppedAndItsSenderLeaves) {
    const MalformedCase& c = GetParam();
    TwoRoleHarness h;
    h.onServer([&] { test::spawnTestNode(h.server->root); });
    ASSERT_TRUE(h.connect());
    h.stepNetworkTicks(2);
    ASSERT_TRUE(h.clientUpToDate());
    const std::string serverBefore = h.serverDigest();
    const std::string clientBefore = h.clientDigest();
    ASSERT_EQ(serverBefore, clientBefore);

    MessageWriter w;
    c.write(w);
    // A message of its own, behind everything the sender has sent so far.
    if (c.fromServer) {
        h.server->sendMessage(&w.packet, h.serverNode());
    } else {
        h.client->sendMessage(&w.packet, h.clientNode());
    }
    h.stepNetworkTicks(3);

    NetRole* receiver = c.fromServer ? static_cast<NetRole*>(h.client) : h.server;
    EXPECT_TRUE(receiver->bPeerFault);
    EXPECT_EQ(receiver->peersDropped, 1);
    EXPECT_EQ(h.server->getNodeCount(), 0);
    EXPECT_EQ(h.client->getNodeCount(), 0);
    EXPECT_EQ(h.client->quitReason, 2);
    EXPECT_EQ(h.testRoot()->playersDisconnected, 1);
    EXPECT_EQ(h.serverDigest(), serverBefore);
    EXPECT_EQ(h.clientDigest(), clientBefore);
}

const MalformedCase kCases[] = {
    // From the server.
    {"SpawnClassOutOfRange", true, [](MessageWriter& w) { w.command(SPAWNOBJ); w.number(classCount()); }},
    {"SpawnCallClass", true, [](MessageWriter& w) { w.command(SPAWNOBJ); w.classOf("QelBase::AddChildRpc"); }},
    {"SpawnClassWithoutFactory", true, [](MessageWriter& w) { w.command(SPAWNOBJ); w.classOf("Console"); }},
    {"SpawnNamedAfterSnapshot", true,
     [](MessageWriter& w) { w.command(SPAWNNAMED); w.classOf("~TestNode"); w.number(1); }},
    {"CopyUnknownId", true, [](MessageWriter& w) { w.command(COPYOBJ); w.number(9999); }},
    {"CallUnknownTarget", true,
     [](MessageWriter& w) { w.command(RPCCALL); w.classOf("QelBase::AddChildRpc"); w.number(9999); w.number(1); }},
    {"CallTruncated", true, [](MessageWriter& w) { w.command(RPCCALL); w.classOf("QelBase::AddChildRpc"); }},
    {"CallObjectClass", true, [](MessageWriter& w) { w.command(RPCCALL); w.classOf("~TestNode"); w.number(1); }},
    {"ClassIndexCutShort", true, [](MessageWriter& w) { w.command(SPAWNOBJ); w.raw({0x80}); }},
    {"ClassIndexOverlong", true, [](MessageWriter& w) { w.command(RPCCALL); w.raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); }},
    // From the client: no spawn or copy command is taken from it, and its calls are checked.
    {"ClientSpawn", false, [](MessageWriter& w) { w.command(SPAWNOBJ); w.classOf("~TestNode"); }},
    {"ClientSpawnNamedRoot", false,
     [](MessageWriter& w) { w.command(SPAWNNAMED); w.classOf("~TestRootObject"); w.number(1); }},
    {"ClientCopy", false, [](MessageWriter& w) { w.command(COPYOBJ); w.number(1); }},
    {"ClientCallClassOutOfRange", false, [](MessageWriter& w) { w.command(RPCCALL); w.number(classCount() + 7); }},
    {"ClientCallTruncated", false,
     [](MessageWriter& w) { w.command(RPCCALL); w.classOf("QelBase::SetStateRpc"); w.number(1); }},
    {"ClientCallObjectClass", false, [](MessageWriter& w) { w.command(RPCCALL); w.classOf("~TestNode"); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageMalformedTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
