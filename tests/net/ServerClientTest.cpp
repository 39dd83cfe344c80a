// The server and client roles: the server's id, starting the game, the join snapshot
// and its log line, the client's CONNECT repetition, the emergency key, the hooks run
// once after the snapshot, and the client's quit when its server goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/Console.h"
#include "engine/core/Logger.h"
#include "engine/net/NetConnection.h"
#include "engine/net/QelNetwork.h"
#include "qelplat/dinput.h"
#include "support/FileText.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::TwoRoleHarness;

// CONNECT datagrams waiting in the emulated queue for `to`.
int queuedConnects(const NetAddress& to) {
    int n = 0;
    for (BasicLink* l = theQel->network->emulatedQueue.firstChild; l; l = l->next) {
        const auto* p = static_cast<const EmulatedPacket*>(l);
        static const uint8_t kConnect[8] = {0xFB, 0xFC, 0xFD, 0xFE, 0, 0, 0, 0};
        // The size is tested before the bytes, so a datagram shorter than the marker is not read
        // past its end.
        if (p->to.equals(to) && p->size >= 8 && std::equal(kConnect, kConnect + 8, p->data.get())) ++n;
    }
    return n;
}

// Console lines holding `text`.
int consoleLines(const std::string& text) {
    const auto& lines = theQel->console->lines;
    // Counts lines, not occurrences: a line that holds the text twice still counts once.
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::string logText() { return test::slurp(logFilePath()); }

TEST(ServerTest, SameGeneratorStateGivesTheSameHostUID) {
    test::NullEngine engine;
    qelSrand(1234);
    test::TestServer a("TQZ", 3.60, "host", 0, 4);
    // Reseeding puts the generator back to the state it had before the first server, so the second
    // draws the same id. The third server gets another seed to show that the id does depend on it.
    qelSrand(1234);
    test::TestServer b("TQZ", 3.60, "host", 0, 4);
    qelSrand(99);
    test::TestServer c("TQZ", 3.60, "host", 0, 4);
    THEROLE = nullptr;
    EXPECT_EQ(a.hostUID, b.hostUID);
    EXPECT_NE(a.hostUID, c.hostUID);
    EXPECT_EQ(a.maxNodes, 4);
    EXPECT_TRUE(a.bServer);
}

TEST(ServerTest, HostUIDIsNeverTheSpecialPacketMarker) {
    // The bit a draw gives is bit 16 of the generator's state, which depends only on
    // the state's low 17 bits: these seeds reach every sequence the generator has.
    for (uint32_t seed = 0; seed < (1u << 17); ++seed) {
        qelSrand(seed);
        ASSERT_NE(Server::drawHostUID(), NetHost::SPECIALPACKET) << seed;
    }
    // Otherwise the id is the draw itself, the first bit on top: after srand(1) the
    // generator gives 41, 18467, 6334, 26500, ..., whose low bits read 1100 1000 ...
    qelSrand(1);
    // 41 and 18467 are odd, 6334 and 26500 are even, so the top four bits are 1100, the leading C
    // of the expected value.
    EXPECT_EQ(Server::drawHostUID(), 0xC83FA926u);
}

TEST(ServerTest, StartGameRegistersTheRootAsIdOneAndStartsIt) {
    TwoRoleHarness h;
    test::TestRootObject* root = h.testRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objectUID, 1);
    EXPECT_EQ(h.server->findObject(1), root);
    // The role itself is the parent of the root, so the object tree hangs directly under the role.
    EXPECT_EQ(root->parent, h.server);
    EXPECT_EQ(root->starts, 1);
    // Once the game is started no role is left at work, which is why the tests enter one through
    // onServer().
    EXPECT_EQ(THEROLE, nullptr);
}

TEST(ServerTest, JoinSnapshotIsTheFirstMessageAndIsLoggedWithItsSize) {
    // Declared before the harness, so it is destroyed after the client that writes into it.
    std::vector<std::vector<uint8_t>> received;
    TwoRoleHarness::Options options;
    struct RecordingClient : Client {
        using Client::Client;
        void processMessage(Packet* m) override {
            // The bytes are copied before the base class handles the message, so the test can read
            // them again from the start on its own.
            if (record) record->emplace_back(m->buffer, m->buffer + m->getLength());
            Client::processMessage(m);
        }
        std::vector<std::vector<uint8_t>>* record = nullptr;
    };
    options.makeClient = [&] {
        auto* c = new RecordingClient(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "guest", 0);
        c->record = &received;
        return c;
    };
    TwoRoleHarness h(options);
    ASSERT_TRUE(h.connect());
    ASSERT_FALSE(received.empty());

    const std::vector<uint8_t>& snapshot = received.front();
    // The size comes from the message that arrived, which ties the logged number to what the
    // client really received.
    EXPECT_NE(logText().find(format("Server::onConnect(): Sending initial client state: %d bytes",
                                    int(snapshot.size()))),
              std::string::npos);

    // Only the root: SPAWNNAMED of id 1, then COPYOBJ of id 1.
    Packet p;
    std::vector<uint8_t> copy = snapshot;
    // The do-methods write or read depending on the packet's direction: the bytes go in first, and
    // after rewindToRead() the same kind of calls take the fields out in order.
    p.doBytes(copy.data(), int32_t(copy.size()));
    p.rewindToRead();
    uint8_t command = 0;
    // A command is two bits, the low one first. Bit 0 set and bit 1 clear give 1, the SPAWNNAMED;
    // further down only bit 1 is set, which gives 2, the COPYOBJ.
    p.doBit(command, 0);
    p.doBit(command, 1);
    EXPECT_EQ(command, 1);
    RuntimeClass* cls = nullptr;
    p.doClassID(cls);
    EXPECT_EQ(cls, test::TestRootObject::staticClass());
    int32_t id = 0;
    p.doUInt(id);
    EXPECT_EQ(id, 1);
    command = 0;
    p.doBit(command, 0);
    p.doBit(command, 1);
    EXPECT_EQ(command, 2);
    p.doUInt(id);
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(p.isFailed());

    // The root heard of the player after the snapshot, and seeded everyone alike.
    EXPECT_EQ(h.testRoot()->playersConnected, 1);
    // Gives what the server did after the snapshot time to reach the client before the digests are
    // compared.
    h.stepNetworkTicks(2);
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
}

TEST(ServerTest, SnapshotTooLargeForAMessageSendsTheClientAway) {
    TwoRoleHarness h;
    h.onServer([&] {
        // The nodes are made before the first step, so they all belong in the snapshot the joining
        // client would get.
        for (int i = 0; i < 8000; ++i) test::spawnTestNode(h.server->root);
    });
    h.steps(16);
    // The refused client leaves no trace on the server: no node remains and the root never heard
    // of a player. The client is still waiting for its state and quits with 2, the same reason as
    // for a lost server.
    EXPECT_EQ(h.server->getNodeCount(), 0);
    EXPECT_EQ(h.testRoot()->playersConnected, 0);
    EXPECT_TRUE(h.client->bAwaitingInitialState);
    EXPECT_EQ(h.client->quitReason, 2);
    EXPECT_NE(logText().find("Initial client state does not fit a message"), std::string::npos);
}

TEST(ClientTest, StartPrintsWhereItConnects) {
    TwoRoleHarness h;
    // Checked before any step, so the line and the values below come from the start alone, not
    // from a tick or an accept.
    EXPECT_EQ(consoleLines("     C  Client::start |   Connecting to " + h.server->connection->address.toString()), 1);
    EXPECT_TRUE(h.client->serverAddress.equals(h.server->connection->address));
    EXPECT_EQ(h.client->maxNodes, 1);
    EXPECT_EQ(h.client->hostUID, 0u);
}

TEST(ClientTest, FirstTickSendsConnectAndWithoutAcceptTheNextFollowsAfterMoreThanASecond) {
    TwoRoleHarness h;
    // A server that does not tick leaves the datagrams in the queue, so the queue's count grows
    // with each CONNECT and a rise marks the moment of sending.
    h.bTickServer = false;
    const NetAddress to = h.server->connection->address;
    std::vector<double> sentAt;
    for (int i = 0; i < 200; ++i) {
        h.step();
        if (queuedConnects(to) > int(sentAt.size())) sentAt.push_back(h.time);
    }
    ASSERT_GE(sentAt.size(), 3u);
    EXPECT_EQ(sentAt[0], TwoRoleHarness::kFrame); // the very first tick
    for (size_t i = 1; i < sentAt.size(); ++i) {
        // The wait must be strictly longer than a second, and the CONNECT goes out in the first
        // frame after that, hence at most one frame late.
        EXPECT_GT(sentAt[i] - sentAt[i - 1], 1.0);
        EXPECT_LE(sentAt[i] - sentAt[i - 1], 1.0 + TwoRoleHarness::kFrame);
    }
}

TEST(ClientTest, AcceptArrivingLaterStopsTheRepetition) {
    TwoRoleHarness h;
    // The CONNECT of the first tick waits in the queue meanwhile. At 0.3 s no second one is due
    // yet, so the server finds exactly one when it starts ticking.
    h.bTickServer = false;
    while (h.time < 0.3) h.step();
    h.bTickServer = true;
    ASSERT_TRUE(h.connect());
    h.steps(3 * 64);
    EXPECT_EQ(consoleLines("New Connect attempt from"), 1);
    // After the accept the next attempt lies so far in the future that it does not come due.
    EXPECT_GT(h.client->nextConnectTime, 999999.0);
}

TEST(ClientTest, PlaybackClientNeverConnects) {
    TwoRoleHarness::Options options;
    options.clientGameType = 4;
    TwoRoleHarness h(options);
    h.steps(3 * 64);
    // An empty queue alone would prove little, because a ticking server takes datagrams out. The
    // console and the node count show that none arrived either.
    EXPECT_EQ(queuedConnects(h.server->connection->address), 0);
    EXPECT_EQ(consoleLines("New Connect attempt from"), 0);
    EXPECT_EQ(h.server->getNodeCount(), 0);
}

// One row of the key table: the expected reason is 7 where the shortcut fires and 0 where the
// client keeps running.
struct EmergencyCase {
    const char* name;
    std::vector<int> heldBefore; // down from the frame before
    std::vector<int> pressedNow; // go down in the tested frame
    int32_t quitReason;
};

class EmergencyKeyTest : public ::testing::TestWithParam<EmergencyCase> {};

TEST_P(EmergencyKeyTest, CtrlAltXQuitsOnlyInTheFrameXGoesDown) {
    const EmergencyCase& c = GetParam();
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    // These keys get a frame of their own, so in the tested frame they are already down and do not
    // count as newly pressed.
    for (int key : c.heldBefore) plat::null::setKey(key, true);
    h.step();
    EXPECT_EQ(h.client->quitReason, 0);
    for (int key : c.pressedNow) plat::null::setKey(key, true);
    h.step();
    EXPECT_EQ(h.client->quitReason, c.quitReason);
    h.step(); // still held: nothing new
    EXPECT_EQ(h.client->quitReason, c.quitReason);
}

// Left and right Ctrl and Alt serve equally and an extra Shift does no harm. A missing modifier,
// another letter, or an X that was down before the modifiers gives no quit.
INSTANTIATE_TEST_SUITE_P(
    Keys, EmergencyKeyTest,
    ::testing::Values(EmergencyCase{"CtrlAltThenX", {DIK_LCONTROL, DIK_LMENU}, {DIK_X}, 7},
                      EmergencyCase{"AllAtOnce", {}, {DIK_RCONTROL, DIK_RMENU, DIK_X}, 7},
                      EmergencyCase{"WithShift", {DIK_LCONTROL, DIK_LMENU, DIK_LSHIFT}, {DIK_X}, 7},
                      EmergencyCase{"CtrlX", {DIK_LCONTROL}, {DIK_X}, 0},
                      EmergencyCase{"AltX", {DIK_LMENU}, {DIK_X}, 0},
                      EmergencyCase{"XHeldThenCtrlAlt", {DIK_X}, {DIK_LCONTROL, DIK_LMENU}, 0},
                      EmergencyCase{"CtrlAltOther", {DIK_LCONTROL, DIK_LMENU}, {DIK_Z}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientTest, PostInitialStateHooksRunOnceAfterTheSnapshot) {
    TwoRoleHarness h;
    test::TestNode* before = nullptr;
    h.onServer([&] { before = test::spawnTestNode(h.server->root); });
    ASSERT_TRUE(h.connect());
    h.stepNetworkTicks(1);

    auto* clientRoot = h.clientTestRoot();
    ASSERT_NE(clientRoot, nullptr);
    // The client has its own copy of the object, found by the server's id; the cast gives null if
    // the id is missing or belongs to another type.
    auto* clientBefore = dynamic_cast<test::TestNode*>(h.client->findObject(before->objectUID, false));
    ASSERT_NE(clientBefore, nullptr);
    EXPECT_EQ(clientRoot->postInitialStates, 1);
    EXPECT_EQ(clientBefore->postInitialStates, 1);

    // An object made after the join gets its hook through its own call, once.
    test::TestNode* after = nullptr;
    h.onServer([&] { after = test::spawnTestNode(h.server->root); });
    // Many ticks, so that a hook running again on a later tick would show up in the counts below,
    // for the old objects as well as the new one.
    h.stepNetworkTicks(20);
    auto* clientAfter = dynamic_cast<test::TestNode*>(h.client->findObject(after->objectUID, false));
    ASSERT_NE(clientAfter, nullptr);
    EXPECT_EQ(clientAfter->postInitialStates, 1);
    EXPECT_EQ(clientRoot->postInitialStates, 1);
    EXPECT_EQ(clientBefore->postInitialStates, 1);
}

enum class ServerLoss { Disconnect, Silence, Destroyed };

class ServerLossTest : public ::testing::TestWithParam<ServerLoss> {};

TEST_P(ServerLossTest, ClientQuitsWithTheDisconnectedReasonAndStaysAlone) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    switch (GetParam()) {
    case ServerLoss::Disconnect: // DISCONNECT to every node, as a leaving server sends it
        h.server->removeAllNodes();
        h.steps(8);
        break;
    case ServerLoss::Silence: // nothing more: the client times the server out
        h.bTickServer = false;
        // Brackets the timeout: after 256 silent frames the client must still be there, and 128
        // frames later it must have quit.
        h.steps(4 * 64);
        EXPECT_EQ(h.client->quitReason, 0);
        h.steps(2 * 64);
        break;
    case ServerLoss::Destroyed: // its emulated DISCONNECT goes with its connection
        THEROLE = nullptr;
        delete h.server;
        // The harness goes on stepping, so its pointer must not keep naming the deleted server.
        // With no DISCONNECT arriving, the client needs the full 384 frames of the silent case to
        // notice.
        h.server = nullptr;
        h.steps(6 * 64);
        break;
    }
    EXPECT_EQ(h.client->quitReason, 2);
    EXPECT_EQ(h.client->getNodeCount(), 0);
    // Never connected again.
    h.bTickServer = true;
    h.steps(3 * 64);
    EXPECT_EQ(h.client->getNodeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ServerLossTest,
                         ::testing::Values(ServerLoss::Disconnect, ServerLoss::Silence, ServerLoss::Destroyed));

TEST(RoleTest, StopLinesAreLogged) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    THEROLE = nullptr;
    delete h.client;
    // Cleared after the delete so that the harness does not use or delete the role a second time.
    h.client = nullptr;
    delete h.server;
    h.server = nullptr;
    // Read only after both deletes, because the two lines are written by the destructors.
    const std::string log = logText();
    EXPECT_NE(log.find("Client::~Client(): CLIENT stop"), std::string::npos);
    EXPECT_NE(log.find("Server::~Server(): SERVER stop"), std::string::npos);
}

} // namespace
