// The connection handshake: CONNECT decided by room, game id and version; ACCEPT and
// REJECT taken only from the server that was asked; DISCONNECT only with the exact
// address and id; duplicate CONNECTs; the console lines; the CONNECT rate limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "net/NetTestWorld.h"

namespace {

using test::Bytes;
using test::DatagramWriter;
using test::RecordingHost;

// The console lines are compared whole, so the spacing in these two prefixes has to match the
// host's output exactly. They differ in the column of the S or C, which tells a server's line from
// a client's.
const std::string kServerMark = "S       NetHost::serviceInPacketSpecial |   ";
const std::string kClientMark = "     C  NetHost::serviceInPacketSpecial |   ";

// Every test gets its own world, so console lines, queued packets and the clock start afresh each
// time. The hosts are handed out as plain pointers that the tests do not free.
class HandshakeTest : public ::testing::Test {
protected:
    bool hasLine(const std::string& line) {
        const auto& lines = world.consoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // A special packet: marker and command, then the fields.
    static DatagramWriter special(uint32_t command) {
        DatagramWriter w;
        w.u32(NetHost::SPECIALPACKET).u32(command);
        return w;
    }

    test::NetWorld world;
};

// The refusal is the exact text the client must report; it is read only when accepted is false.
struct VersionCase {
    const char* name;
    // The version travels as a 32-bit float, and 3.6f widened to double is about 3.5999999, just
    // below 3.60. The case of equal versions must still be accepted, so a comparison of the
    // widened value with 3.60 would be wrong.
    double clientVersion;
    std::string gameID;
    bool accepted;
    std::string refusal;
};

class ConnectDecisionTest : public HandshakeTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ConnectDecisionTest, ServerDecidesByGameIdAndVersion) {
    const VersionCase& c = GetParam();
    RecordingHost* server = world.makeHost(true);
    RecordingHost* client = world.makeHost(false, c.clientVersion, c.gameID);
    world.handshake(client, server);

    const std::string from = client->connection->address.toString();
    EXPECT_TRUE(hasLine(kServerMark + "New Connect attempt from " + from));
    // Both sides must agree on the outcome: a refused client leaves no node on the server, and an
    // accepted one has a node at each end.
    EXPECT_EQ(server->getNodeCount(), c.accepted ? 1 : 0);
    EXPECT_EQ(client->getNodeCount(), c.accepted ? 1 : 0);
    EXPECT_EQ(hasLine(kServerMark + "Accepting connection..."), c.accepted);
    EXPECT_EQ(hasLine(kServerMark + "Done."), c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(client->failures.empty());
        EXPECT_EQ(server->connected, (std::vector<std::string>{"pilot"}));
        EXPECT_EQ(client->connected, (std::vector<std::string>{"ServerPlayer"}));
        EXPECT_TRUE(hasLine(kClientMark + "Connection acccepted by " + server->connection->address.toString()));
        // The ids cross over: each side's node carries the other's host id.
        EXPECT_EQ(client->firstNode()->nodeUID, server->hostUID);
        EXPECT_EQ(client->hostUID, server->firstNode()->nodeUID);
    } else {
        // The server composes the refusal and sends it in the REJECT, and the client reports it
        // unchanged.
        EXPECT_EQ(client->failures, (std::vector<std::string>{c.refusal}));
        EXPECT_TRUE(server->connected.empty());
    }
}

// NaN compares false with everything, so a bare "less than the minimum" test would let it in; it
// has to be refused. The game id needs to contain the code and not equal it: "xxTQZyy" passes,
// "TQ" does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectDecisionTest,
    ::testing::Values(
        VersionCase{"Current", 3.60, "TQZ", true, ""}, VersionCase{"Newer", 3.61, "TQZ", true, ""},
        VersionCase{"Older", 3.59, "TQZ", false, "You need at least version 3.60 of the game (you have 3.59)."},
        VersionCase{"NaN", std::nan(""), "TQZ", false, "You need at least version 3.60 of the game (you have nan)."},
        VersionCase{"CodeInside", 3.60, "xxTQZyy", true, ""},
        VersionCase{"TwoLettersOnly", 3.60, "TQ", false, "Incompatible game."}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(HandshakeTest, ClientRefusesAServerThatIsTooOldWithoutSendingAnything) {
    RecordingHost* server = world.makeHost(true, 3.59);
    RecordingHost* client = world.makeHost(false);
    // The steps are written out so that the client runs last. Any answer it gave to the ACCEPT
    // would still lie in the server's queue when that is checked.
    client->sendConnect(server->connection->address);
    server->service();
    client->service();
    EXPECT_EQ(client->failures,
              (std::vector<std::string>{"Server must be at least version 3.60 of the game (it's 3.59)."}));
    EXPECT_EQ(client->getNodeCount(), 0);
    // An old server gets no REJECT back, unlike one that answers with a foreign game id.
    EXPECT_TRUE(world.takeQueued(server->connection->address).empty());
}

TEST_F(HandshakeTest, FullServerRejectsWithItsText) {
    RecordingHost* server = world.makeHost(true);
    // The first client takes the only place, so the second is refused for room alone; its version
    // and game id are fine.
    server->maxNodes = 1;
    RecordingHost* first = world.makeHost(false);
    RecordingHost* second = world.makeHost(false);
    world.handshake(first, server);
    world.handshake(second, server);
    EXPECT_EQ(server->getNodeCount(), 1);
    EXPECT_TRUE(hasLine(kServerMark + "Sending FULL to " + second->connection->address.toString()));
    EXPECT_EQ(second->failures, (std::vector<std::string>{"Server is full."}));
    EXPECT_EQ(second->getNodeCount(), 0);
}

TEST_F(HandshakeTest, RepeatedConnectFromAConnectedAddressChangesNothing) {
    RecordingHost* server = world.makeHost(true);
    RecordingHost* client = world.makeHost(false, 3.60, "TQZ", "");
    world.handshake(client, server);
    ASSERT_EQ(server->getNodeCount(), 1);
    // An empty name in the CONNECT is replaced by the server.
    EXPECT_EQ(server->firstNode()->name, "Anonymous");
    Node* node = server->firstNode();

    // The rate limit does not answer one address twice within its interval. The clock moves on so
    // that the repeated CONNECT gets past it and reaches the check for an existing node.
    world.advance(1.0);
    client->sendConnect(server->connection->address);
    server->service();
    EXPECT_TRUE(hasLine(kServerMark + client->connection->address.toString() + " already exists"));
    EXPECT_EQ(server->getNodeCount(), 1);
    // The same pointer shows that the node was kept and not removed and built again, which would
    // lose the state of its stream.
    EXPECT_EQ(server->firstNode(), node);
    EXPECT_EQ(server->connected.size(), 1u);
    EXPECT_TRUE(world.takeQueued(client->connection->address).empty());
}

TEST_F(HandshakeTest, AcceptCountsOnlyFromTheServerAskedAndOnlyOnce) {
    RecordingHost* server = world.makeHost(true);
    RecordingHost* client = world.makeHost(false);
    // The stranger is a server too, so its ACCEPT can be turned down only for the address it comes
    // from.
    RecordingHost* stranger = world.makeHost(true);
    const NetAddress clientAt = client->connection->address;
    // Each ACCEPT carries a different server id, so the id in the client's node shows which one
    // was taken. The second number is the host id assigned to the client.
    auto accept = [&](uint32_t serverUID) {
        return special(NetHost::ACCEPT).text("TQZ").f32(3.6f).u32(serverUID).u32(0x1234).bytes;
    };

    // Before any CONNECT, and from a stranger afterwards: ignored, no console line.
    world.inject(stranger->connection->address, clientAt, accept(0x111));
    client->service();
    client->sendConnect(server->connection->address);
    // The CONNECT is thrown away and the server is not serviced in this test, so the client sees
    // no ACCEPT but the ones made here.
    world.takeQueued(server->connection->address);
    world.inject(stranger->connection->address, clientAt, accept(0x222));
    client->service();
    EXPECT_EQ(client->getNodeCount(), 0);
    // The id 0x1234 from the ignored packets must not stick: the client's host id stays 0 until an
    // ACCEPT counts.
    EXPECT_EQ(client->hostUID, 0u);
    EXPECT_TRUE(world.consoleLines().empty());

    // From the server asked: connected.
    world.inject(server->connection->address, clientAt, accept(0x333));
    client->service();
    ASSERT_EQ(client->getNodeCount(), 1);
    EXPECT_EQ(client->firstNode()->nodeUID, 0x333u);
    EXPECT_EQ(client->hostUID, 0x1234u);

    // A second ACCEPT is ignored after its console line.
    world.inject(server->connection->address, clientAt, accept(0x444));
    client->service();
    // The two lines come from the ACCEPTs with 0x333 and 0x444. The line is written before the
    // client finds that it is already connected, so it does not prove a new connection; the node
    // and its id do.
    EXPECT_EQ(std::count(world.consoleLines().begin(), world.consoleLines().end(),
                         kClientMark + "Connection acccepted by " + server->connection->address.toString()),
              2);
    EXPECT_EQ(client->getNodeCount(), 1);
    EXPECT_EQ(client->firstNode()->nodeUID, 0x333u);
    EXPECT_EQ(client->connected.size(), 1u);
}

TEST_F(HandshakeTest, AcceptWithAForeignGameIdIsAnsweredWithReject) {
    RecordingHost* client = world.makeHost(false);
    // No host listens here; the address serves as a sender and as a queue in which the client's
    // answer can be read.
    const NetAddress serverAt(NetAddress::LOCALHOST, 9000);
    client->sendConnect(serverAt);
    // Removes the CONNECT, so that the queue read at the end holds the answer to the ACCEPT and
    // nothing else.
    world.takeQueued(serverAt);
    world.inject(serverAt, client->connection->address,
                 special(NetHost::ACCEPT).text("QQQ").f32(3.6f).u32(1).u32(2).bytes);
    client->service();
    EXPECT_EQ(client->getNodeCount(), 0);
    const std::vector<Bytes> sent = world.takeQueued(serverAt);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], special(NetHost::REJECT).text("Incompatible game.").bytes);
}

TEST_F(HandshakeTest, RejectCountsOnlyFromTheServerAskedAndNeverOnAServer) {
    RecordingHost* server = world.makeHost(true);
    RecordingHost* client = world.makeHost(false);
    RecordingHost* stranger = world.makeHost(true);
    const Bytes reject = special(NetHost::REJECT).text("Go away.").bytes;

    client->sendConnect(server->connection->address);
    // Without this the server could still find the CONNECT when it is serviced at the end and take
    // the client in.
    world.takeQueued(server->connection->address);
    world.inject(stranger->connection->address, client->connection->address, reject);
    client->service();
    EXPECT_TRUE(client->failures.empty());

    world.inject(server->connection->address, client->connection->address, reject);
    client->service();
    EXPECT_EQ(client->failures, (std::vector<std::string>{"Go away."}));

    // Now the same packet goes the other way, from the client to the server. A server has asked
    // nobody, so it must not report a failure.
    world.inject(client->connection->address, server->connection->address, reject);
    server->service();
    EXPECT_TRUE(server->failures.empty());
}

// A CONNECT is decided field by field: room first, before any string is read, then
// the game id, the version and the name, each read where it is decided on.
struct ConnectOrderCase {
    const char* name;
    bool full;
    Bytes fields; // after the command
    std::string refusal; // the REJECT's text; empty when nothing is answered
};
// The test library finds this by the type of its argument and uses it to print a parameter;
// without it the struct would be shown as a dump of its bytes.
void PrintTo(const ConnectOrderCase& c, std::ostream* os) { *os << c.name; }


class ConnectOrderTest : public HandshakeTest, public ::testing::WithParamInterface<ConnectOrderCase> {};

TEST_P(ConnectOrderTest, RefusesAtTheFirstFailingField) {
    const ConnectOrderCase& c = GetParam();
    RecordingHost* server = world.makeHost(true);
    // With no places at all the server is full for the very first CONNECT, so no other client has
    // to be connected beforehand.
    server->maxNodes = c.full ? 0 : 8;
    const NetAddress from(NetAddress::LOCALHOST, 9001);
    world.inject(from, server->connection->address, special(NetHost::CONNECT).raw(c.fields).bytes);
    server->service();

    EXPECT_EQ(server->getNodeCount(), 0);
    EXPECT_EQ(hasLine(kServerMark + "Sending FULL to " + from.toString()), c.full);
    const std::vector<Bytes> sent = world.takeQueued(from);
    // A field that cannot be read gets silence, while a field that was read and found unacceptable
    // gets a REJECT.
    if (c.refusal.empty()) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], special(NetHost::REJECT).text(c.refusal).bytes);
    }
}

// A name of 17 characters is too long and its packet is dropped unanswered. Put behind another bad
// field, it shows that the decision fell earlier: a REJECT can come back only if the name was not
// reached.
const std::string kLongName(17, 'n');

// In OldVersionWithNameTooLong there is room and "TQZ" fits, then 3.5 is below 3.60, so the REJECT
// names 3.50 and the long name plays no part. With version 3.6 the same name is reached and
// nothing is sent. NoVersion ends after one of the four bytes of the float and is dropped as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectOrderTest,
    ::testing::Values(
        ConnectOrderCase{"FullWithNameTooLong", true, DatagramWriter().text("TQZ").f32(3.6f).text(kLongName).bytes,
                         "Server is full."},
        ConnectOrderCase{"FullWithNothingAfterTheCommand", true, {}, "Server is full."},
        ConnectOrderCase{"FullWithGameIdTooLong", true, DatagramWriter().text(std::string(40, 'x')).bytes,
                         "Server is full."},
        ConnectOrderCase{"ForeignGameWithNameTooLong", false,
                         DatagramWriter().text("XYZ").f32(3.6f).text(kLongName).bytes, "Incompatible game."},
        ConnectOrderCase{"ForeignGameWithNothingAfterIt", false, DatagramWriter().text("XYZ").bytes,
                         "Incompatible game."},
        ConnectOrderCase{"OldVersionWithNameTooLong", false,
                         DatagramWriter().text("TQZ").f32(3.5f).text(kLongName).bytes,
                         "You need at least version 3.60 of the game (you have 3.50)."},
        ConnectOrderCase{"GameIdTooLong", false, DatagramWriter().text(std::string(40, 'x')).bytes, ""},
        ConnectOrderCase{"NameTooLong", false, DatagramWriter().text("TQZ").f32(3.6f).text(kLongName).bytes, ""},
        ConnectOrderCase{"NoVersion", false, DatagramWriter().text("TQZ").byte(1).bytes, ""}),
    [](const ::testing::TestParamInfo<ConnectOrderCase>& info) { return std::string(info.param.name); });

// Each flag that is false changes one part of an otherwise valid DISCONNECT, so a case shows that
// this part alone is enough to keep the node.
struct DisconnectCase {
    const char* name;
    bool sameIP;
    bool samePort;
    bool sameID;
    bool removes;
};

class DisconnectTest : public HandshakeTest, public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(DisconnectTest, NeedsTheExactAddressAndId) {
    const DisconnectCase& c = GetParam();
    RecordingHost* server = world.makeHost(true);
    RecordingHost* client = world.makeHost(false);
    world.handshake(client, server);
    ASSERT_EQ(server->getNodeCount(), 1);

    NetAddress from = client->connection->address;
    // Another address of the loopback block, with the port left as it was.
    if (!c.sameIP) from.setIP(0x7F000002);
    if (!c.samePort) from.setPort(uint16_t(from.getPort() + 100));
    // Flipping the lowest bit always gives a different id, whatever the server assigned.
    const uint32_t id = c.sameID ? client->hostUID : client->hostUID ^ 1;
    world.inject(from, server->connection->address, special(NetHost::DISCONNECT).u32(id).bytes);
    server->service();

    EXPECT_EQ(server->getNodeCount(), c.removes ? 0 : 1);
    EXPECT_EQ(server->disconnected.size(), c.removes ? 1u : 0u);
    // Only a node's own address is heard at all.
    const bool logged =
        world.logText().find("SERVER: New DISCONNECT notify from " + from.toString()) != std::string::npos;
    // The address is checked before the id. With the right address and a wrong id the notice is
    // logged, yet the node stays; with a wrong address not even the line appears.
    EXPECT_EQ(logged, c.sameIP && c.samePort);
    // No DISCONNECT goes back.
    EXPECT_TRUE(world.takeQueued(client->connection->address).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DisconnectTest,
                         ::testing::Values(DisconnectCase{"Exact", true, true, true, true},
                                           DisconnectCase{"OtherIP", false, true, true, false},
                                           DisconnectCase{"OtherPort", true, false, true, false},
                                           DisconnectCase{"OtherId", true, true, false, false}),
                         [](const ::testing::TestParamInfo<DisconnectCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HandshakeTest, ConnectFloodIsAnsweredOnlyAtTheLimitedRate) {
    RecordingHost* server = world.makeHost(true);
    server->maxNodes = 0; // every answer is a REJECT, so nodes never time out here
    const NetAddress serverAt = server->connection->address;
    const Bytes connect = special(NetHost::CONNECT).text("TQZ").f32(3.6f).text("spoof").bytes;
    // Counts over the whole console since the start of the test, so the expected numbers below are
    // running totals. The line appears for a refused CONNECT too, provided that the rate limit let
    // it through.
    auto answered = [&] {
        const auto& lines = world.consoleLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("New Connect attempt from") != std::string::npos;
        });
    };
    // The 20 packets come from 20 different addresses, and each call uses a new range, so the
    // limit per address plays no part and only the shared tokens decide.
    auto flood = [&](uint32_t firstIP) {
        for (uint32_t k = 0; k < 20; ++k) world.inject(NetAddress(firstIP + k, 1000), serverAt, connect);
        server->service();
    };
    const int burst = int(NetHost::CONNECTBURST);
    flood(0x0A000000);
    // The full stock of tokens is spent on the first packets, and the remaining 20 - burst are
    // counted as throttled.
    EXPECT_EQ(answered(), burst);
    EXPECT_EQ(server->connectsThrottled, 20 - burst);

    // One address is not answered twice within the interval, even with tokens left.
    world.advance(10.0);
    for (int k = 0; k < 3; ++k) world.inject(NetAddress(0x0B000001, 5000), serverAt, connect);
    server->service();
    EXPECT_EQ(answered(), burst + 1);

    // Tokens come back with time.
    world.advance(0.5);
    flood(0x0C000000);
    // One token was spent on the single address and half a second brings it back, so this flood
    // gets a full burst again: burst + 1 + burst. Had the stock grown past the burst during the
    // long wait, more would be answered here.
    EXPECT_EQ(answered(), 2 * burst + 1);
    // Each flood throttles 20 - burst packets, and the last 2 are the repeats from the single
    // address.
    EXPECT_EQ(server->connectsThrottled, 2 * (20 - burst) + 2);
}

} // namespace
