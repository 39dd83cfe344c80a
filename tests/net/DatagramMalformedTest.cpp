// Malformed datagrams from a connected peer or a stranger: each is dropped without
// stopping the program; a peer whose stream is broken is disconnected, and what the
// well-formed part carried is kept.
#include <gtest/gtest.h>

#include <functional>

#include "net/NetTestWorld.h"

namespace {

using test::Bytes;
using test::Chunk;
using test::DatagramWriter;
using test::dataChunk;
using test::normalDatagram;
using test::resendChunk;
using test::RecordingHost;

// Chooses the source address of the injected datagrams: the client that completed the handshake,
// or a host that has an address but no connection to the server.
enum class From { Peer, Stranger };

// The datagrams come from a function because the peer's host id exists only once the handshake has
// run inside the test.
struct MalformedCase {
    const char* name;
    From from;
    // The datagrams, given the peer's host id.
    std::function<std::vector<Bytes>(uint32_t)> build;
    // When false, the server must count one dropped peer and the client must lose its node too;
    // when true, both sides keep their single node.
    bool peerKept;
    // The messages the server must have handed on, in order; empty when nothing in the datagrams
    // may get through.
    std::vector<Bytes> delivered;
    // Further checks on the server.
    std::function<void(test::NetWorld&, RecordingHost*)> check = nullptr;
};

// The marker stands where a normal datagram has the sender's id, and the command follows it.
DatagramWriter special(uint32_t command) {
    DatagramWriter w;
    w.u32(NetHost::SPECIALPACKET).u32(command);
    return w;
}

// The version is an acceptable one, so a case built with this fails by the length of its strings
// and not by its age.
Bytes connect(const std::string& game, const std::string& name) {
    return special(NetHost::CONNECT).text(game).f32(3.6f).text(name).bytes;
}

std::vector<Bytes> one(Bytes b) { return {std::move(b)}; }

class DatagramMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(DatagramMalformedTest, IsDroppedWithoutStoppingTheProgram) {
    const MalformedCase& c = GetParam();
    test::NetWorld world;
    RecordingHost* server = world.makeHost(true);
    RecordingHost* client = world.makeHost(false);
    RecordingHost* stranger = world.makeHost(false);
    world.handshake(client, server);
    ASSERT_EQ(server->getNodeCount(), 1);
    // The server has sent two datagrams the peer has not acknowledged yet.
    for (int k = 0; k < 2; ++k) {
        auto m = test::messageOf({uint8_t(k)});
        server->sendToAll(m.get());
    }
    // Taking the two datagrams off the network keeps the client from acknowledging them. It also
    // leaves the client's queue empty, so the service call further down handles just what the
    // server sends in response to the case.
    world.takeQueued(client->connection->address);

    const NetAddress from = c.from == From::Peer ? client->connection->address : stranger->connection->address;
    // Everything is queued before the single service call, so the server must cope with the whole
    // batch in one go, including the 200 datagrams of the flood.
    for (const Bytes& d : c.build(client->hostUID)) world.inject(from, server->connection->address, d);
    server->service();

    EXPECT_EQ(server->messages, c.delivered);
    EXPECT_EQ(server->getNodeCount(), c.peerKept ? 1 : 0);
    EXPECT_EQ(server->peersDropped, c.peerKept ? 0 : 1);
    // A dropped peer is told; nothing is ever answered to a stranger.
    client->service();
    EXPECT_EQ(client->getNodeCount(), c.peerKept ? 1 : 0);
    EXPECT_TRUE(world.takeQueued(stranger->connection->address).empty());
    if (c.check) c.check(world, server);
}

// Builds a number of six bytes with seven payload bits each. Its value is only 1, but 32 bits
// never need more than five bytes, so the reader has to stop on the length and not on the value.
// With inAck set, a valid sequence of 1 and one more byte come first, which moves the bad number
// to the acknowledgement.
Bytes overlongHead(uint32_t uid, bool inAck) {
    DatagramWriter w;
    w.u32(uid);
    if (inAck) w.leb(1).byte(0x02);
    w.raw({0x81, 0x80, 0x80, 0x80, 0x80, 0x00});
    return w.bytes;
}

// The table separates two outcomes. Data from the peer that breaks the stream, such as a truncated
// number, a chunk past the end or a sequence far ahead, costs it the connection. A failed
// checksum, a wrong id, an unreadable command or anything from a stranger just loses the datagram.
// The window is inclusive: a sequence equal to SEQUENCEWINDOW is kept waiting in inQarrived, while
// 5000 disconnects.
const MalformedCase kCases[] = {
    {"SecondDataChunk", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid, 1, false, 0, {dataChunk({1}), dataChunk({2})})); }, true,
     {{1}}},
    {"FragmentFlood", From::Peer,
     [](uint32_t uid) {
         std::vector<Bytes> out;
         // The sequences run from 1 without a gap, so the window is not what ends the connection.
         // The flag is true in each datagram, so no message is ever completed and the unfinished
         // data keeps growing.
         for (uint32_t s = 1; s <= 200; ++s) out.push_back(normalDatagram(uid, s, true, 0, {dataChunk({7, 7})}));
         return out;
     },
     false, {}},
    {"SequenceJump", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid, 5000, false, 0, {dataChunk({1})})); }, false, {}},
    {"SequenceAtTheWindowEdge", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid, NetHost::SEQUENCEWINDOW, false, 0, {dataChunk({1})})); },
     true, {},
     [](test::NetWorld&, RecordingHost* s) { EXPECT_EQ(s->firstNode()->inQarrived.count(), 1u); }},
    {"SequenceAboveInt32", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid, 0xFFFFFFFFu, false, 0, {dataChunk({1})})); }, false, {}},
    {"ChunkPastTheEnd", From::Peer,
     [](uint32_t uid) {
         Chunk c = dataChunk({1, 2, 3});
         // The chunk claims 10 bytes while 3 follow, so reading it would run past the datagram.
         c.length = 10;
         return one(normalDatagram(uid, 1, false, 0, {c}));
     },
     false, {}},
    {"ChunkLengthAtTheLimitOfItsInteger", From::Peer,
     [](uint32_t uid) {
         Chunk c = dataChunk({1, 2, 3});
         // Added to a read position in 32 bits this length wraps: 20 + 0xFFFFFFFF gives 19. A
         // bounds check made on such a sum would let the chunk through.
         c.length = 0xFFFFFFFFu;
         return one(normalDatagram(uid, 1, false, 0, {c}));
     },
     false, {}},
    {"ChunkOver512Bytes", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid, 1, false, 0, {dataChunk(Bytes(600, 1))})); }, false, {}},
    {"BadCrc", From::Peer,
     [](uint32_t uid) {
         Chunk c = dataChunk({1, 2, 3});
         // Only the checksum is wrong; the layout can be read to its end, so the peer keeps its
         // connection.
         c.crc = 0xDEADBEEF;
         return one(normalDatagram(uid, 1, false, 0, {c}));
     },
     true, {},
     [](test::NetWorld& w, RecordingHost* s) {
         const std::string line = "NetHost::serviceInPacketNormal(): WARNING: received corrupt packet contents (from=" +
                                  s->firstNode()->address.toString() + ", sequence=1)";
         EXPECT_NE(w.logText().find(line), std::string::npos);
         // The corrupt datagram must not count as received. With sequenceIn still at 0, an intact
         // copy of sequence 1 can be taken later.
         EXPECT_EQ(s->firstNode()->sequenceIn, 0);
     }},
    {"OverlongSequence", From::Peer, [](uint32_t uid) { return one(overlongHead(uid, false)); }, false, {}},
    {"OverlongAcknowledgement", From::Peer, [](uint32_t uid) { return one(overlongHead(uid, true)); }, false, {}},
    {"TruncatedHeader", From::Peer, [](uint32_t uid) { return one(DatagramWriter().u32(uid).byte(0x85).bytes); },
     false, {}},
    {"TruncatedResendRequest", From::Peer,
     [](uint32_t uid) { return one(DatagramWriter().u32(uid).leb(1).byte(0x00).leb(0).byte(0x80).bytes); }, false,
     {}},
    {"AcknowledgementBeyondWhatWasSent", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid, 1, false, 1000, {dataChunk({5})})); }, true, {{5}},
     [](test::NetWorld&, RecordingHost* s) {
         // An acknowledgement of 1000 is cut down to the two datagrams really sent. Both leave the
         // unacknowledged queue, and the message in the same datagram is still delivered.
         EXPECT_EQ(s->firstNode()->sequenceAcked, 2);
         EXPECT_EQ(s->firstNode()->outQunacked.count(), 0u);
     }},
    {"EightResendRequests", From::Peer,
     [](uint32_t uid) {
         // Eight requests for the same sequence arrive in one datagram; seven are counted and the
         // eighth is left out, without harm to the connection.
         std::vector<Chunk> chunks(8, resendChunk(1));
         return one(normalDatagram(uid, 1, false, 0, chunks));
     },
     true, {},
     [](test::NetWorld&, RecordingHost* s) { EXPECT_EQ(s->connection->getStats()->resendRequests, 7); }},
    {"ShorterThanAnId", From::Peer, [](uint32_t) { return one({1, 2, 3}); }, true, {}},
    {"UnknownSender", From::Peer,
     [](uint32_t uid) { return one(normalDatagram(uid ^ 1, 1, false, 0, {dataChunk({1})})); }, true, {}},
    {"RightIdFromAnotherAddress", From::Stranger,
     [](uint32_t uid) { return one(normalDatagram(uid, 1, false, 0, {dataChunk({1})})); }, true, {}},
    {"ConnectGameIdTooLong", From::Stranger,
     [](uint32_t) { return one(connect(std::string(40, 'x') + "TQZ", "a")); }, true, {}},
    {"ConnectNameTooLong", From::Stranger, [](uint32_t) { return one(connect("TQZ", std::string(17, 'n'))); }, true,
     {}},
    {"ConnectStringLongerThanThePacket", From::Stranger,
     [](uint32_t) { return one(special(NetHost::CONNECT).text("TQZ", 5000).bytes); }, true, {}},
    {"ConnectTruncatedAfterTheGameId", From::Stranger,
     [](uint32_t) { return one(special(NetHost::CONNECT).text("TQZ").bytes); }, true, {}},
    {"AcceptNobodyAskedFor", From::Stranger,
     [](uint32_t) { return one(special(NetHost::ACCEPT).text("TQZ").f32(3.6f).u32(1).u32(2).bytes); }, true, {}},
    {"UnknownCommand", From::Stranger, [](uint32_t) { return one(special(7).bytes); }, true, {}},
    {"NoCommand", From::Stranger, [](uint32_t) { return one(DatagramWriter().u32(NetHost::SPECIALPACKET).byte(0).bytes); },
     true, {}},
    {"DisconnectWithoutId", From::Peer, [](uint32_t) { return one(special(NetHost::DISCONNECT).byte(1).bytes); },
     true, {}},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, DatagramMalformedTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
