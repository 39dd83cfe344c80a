// NetHost over the emulated local host: cutting messages into datagrams, in-order
// delivery through loss, duplication and reordering, old sequences, resend requests
// and their answers, the time-out of a silent peer, node names and node removal while
// messages are being processed.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/NetTestWorld.h"

namespace {

using test::Bytes;
using test::RecordingHost;

// Drives two NetHosts over an emulated network whose queues and clock the tests control. The
// constructor joins client to server, so a test starts with one node on each side and the next
// datagram either way numbered 1. A message given to sendMessage or sendToAll becomes datagrams in
// the world's queue; a test lets them through, or takes them out, inspects them and injects a
// chosen subset. service() on the receiving host then reads what has arrived, and the recorded
// messages, node fields and statistics are compared. Time-outs and resend delays pass by
// world.advance, not by waiting.
class NetHostTest : public ::testing::Test {
protected:
    // The server must be made first: the test that destroys it finds it as the first entry of
    // world.hosts.
    NetHostTest() {
        server = world.makeHost(true);
        client = world.makeHost(false);
        world.handshake(client, server);
    }

    // Looked up anew on each call, because service() can remove the node and a kept pointer would
    // dangle. Null once the host has no node left.
    Node* serverNode() { return server->firstNode(); }
    Node* clientNode() { return client->firstNode(); }
    // A reference into the host's connection, so it is good only as long as that connection lives.
    const NetAddress& serverAddress() { return server->connection->address; }
    const NetAddress& clientAddress() { return client->connection->address; }

    // Owns both hosts; the pointers below borrow them and dangle once an entry is erased from
    // world.hosts.
    test::NetWorld world;
    RecordingHost* server = nullptr;
    RecordingHost* client = nullptr;
};

// A message size and the data lengths expected of its datagrams, in sending order. The lengths add
// up to the size, and an empty message still has one entry, of length 0.
struct SizeCase {
    size_t size;
    std::vector<uint32_t> fragments;
};

// The largest message a packet holds: 129 pieces of 509 bytes, the last one trimmed.
std::vector<uint32_t> fullPacketFragments() {
    std::vector<uint32_t> f(128, 509);
    // 128 * 509 = 65152, which leaves 384 bytes for the last piece.
    f.push_back(65536 - 128 * 509);
    return f;
}

class FragmentSizeTest : public NetHostTest, public ::testing::WithParamInterface<SizeCase> {};

// Pieces are of even length instead of full ones with a short tail: 512 bytes go out as 257 + 255,
// not 511 + 1, and 1024 as 342 + 342 + 340. The last piece takes what the equal ones leave.
TEST_P(FragmentSizeTest, MessageIsCutIntoDatagramsOfAtMost512BytesAndJoinedAgain) {
    const SizeCase& c = GetParam();
    ASSERT_NE(clientNode(), nullptr);
    const Bytes bytes = test::patternBytes(c.size);
    auto message = test::messageOf(bytes);
    ASSERT_TRUE(server->sendMessage(message.get(), serverNode()));

    // Taking the datagrams off the queue keeps them from the client until the loop injects them,
    // so each can be parsed first.
    const std::vector<Bytes> datagrams = world.takeQueued(clientAddress());
    ASSERT_EQ(datagrams.size(), c.fragments.size());
    Bytes joined;
    for (size_t k = 0; k < datagrams.size(); ++k) {
        const test::ParsedDatagram d = test::parseDatagram(datagrams[k]);
        ASSERT_TRUE(d.ok) << "datagram " << k;
        EXPECT_EQ(d.senderUID, server->hostUID);
        EXPECT_EQ(d.sequence, k + 1);
        // The flag is set on all pieces but the last; it tells the receiver where the message
        // ends.
        EXPECT_EQ(d.more, k + 1 < datagrams.size());
        EXPECT_EQ(d.dataLength, c.fragments[k]);
        EXPECT_EQ(d.crc, crc32(d.payload.data(), int(d.payload.size())));
        EXPECT_FALSE(d.resend.has_value());
        joined.insert(joined.end(), d.payload.begin(), d.payload.end());
        // Passed on byte for byte, so the client joins exactly what was checked here.
        world.inject(serverAddress(), clientAddress(), datagrams[k]);
    }
    EXPECT_EQ(joined, bytes);
    // Every datagram is kept until acknowledged.
    EXPECT_EQ(serverNode()->outQunacked.count(), c.fragments.size());

    client->service();
    ASSERT_EQ(client->messages.size(), 1u);
    EXPECT_EQ(client->messages[0], bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FragmentSizeTest,
                         ::testing::Values(SizeCase{0, {0}}, SizeCase{511, {511}}, SizeCase{512, {257, 255}},
                                           SizeCase{1000, {501, 499}}, SizeCase{1024, {342, 342, 340}},
                                           SizeCase{65536, fullPacketFragments()}));

TEST_F(NetHostTest, EmptyMessageIsOneDatagramWithAnEmptyChunkAndCrcZero) {
    auto message = test::messageOf({});
    server->sendMessage(message.get(), serverNode());
    const std::vector<Bytes> datagrams = world.takeQueued(clientAddress());
    ASSERT_EQ(datagrams.size(), 1u);
    // id, sequence 1, flag byte (data chunk in bit 1), ack 0, length 0, CRC 0.
    const uint32_t id = server->hostUID;
    // The id goes out low byte first. Sequence, flags, acknowledgement and length take one byte
    // each at these values, and with the four CRC bytes that makes 12 bytes for a message without
    // content.
    EXPECT_EQ(datagrams[0], (Bytes{uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24), 1, 0x02, 0,
                                   0, 0, 0, 0, 0}));
}

TEST_F(NetHostTest, MessageTooLongForTheFragmentLimitIsNotSent) {
    // The packet has room for the extra byte, so it is sendMessage that refuses the message and
    // not the packet that fails while being filled.
    Packet big(Packet::FLAG_DEFAULT, NetHost::MAXMESSAGESIZE + 1);
    Bytes bytes(size_t(NetHost::MAXMESSAGESIZE + 1), 7);
    big.doBytes(bytes.data(), int32_t(bytes.size()));
    EXPECT_FALSE(server->sendMessage(&big, serverNode()));
    // A refused message must use up no sequence number: the peer would wait for a datagram that
    // was never sent.
    EXPECT_EQ(serverNode()->sequenceOut, 0);
    EXPECT_TRUE(world.takeQueued(clientAddress()).empty());
}

TEST_F(NetHostTest, DeliversEveryMessageOnceAndInOrderThroughAFaultyNetwork) {
    // The faults start after the handshake, so the connection itself is made over a perfect
    // network.
    theQel->network->faults.enable(20240611, 0.1, 0.05, 0.1);
    std::vector<Bytes> sent;
    for (int tick = 0; tick < 400; ++tick) {
        // Content is sent for the first 10 simulated seconds only. The other 10 carry empty
        // messages, which reveal gaps left near the end and give the resends time to fill them.
        if (tick < 200) {
            // Sizes run from 0 to 1199 bytes, so one to three datagrams each: tick 0 sends 0
            // bytes, tick 3 sends 1191 and tick 4 sends 1588 % 1200 = 388.
            sent.push_back(test::patternBytes(size_t((tick * 397) % 1200), uint32_t(tick)));
            auto message = test::messageOf(sent.back());
            server->sendToAll(message.get());
        } else {
            auto empty = test::messageOf({});
            server->sendToAll(empty.get());
        }
        // The client has to send as well, since its acknowledgements and resend requests travel in
        // its own datagrams.
        auto reply = test::messageOf({});
        client->sendToAll(reply.get());
        server->service();
        client->service();
        world.advance(0.05);
        ASSERT_NE(clientNode(), nullptr) << "tick " << tick;
        ASSERT_NE(serverNode(), nullptr) << "tick " << tick;
    }
    // Without these three checks a run in which no fault happened would pass and prove nothing.
    EXPECT_GT(theQel->network->faults.dropped, 0);
    EXPECT_GT(theQel->network->faults.duplicated, 0);
    EXPECT_GT(theQel->network->faults.reordered, 0);
    // The trailing empty messages arrive too; the content ones come first, in order.
    ASSERT_GE(client->messages.size(), sent.size());
    // How many trailing empty messages have arrived by now depends on the faults, so they are cut
    // off before the comparison.
    client->messages.resize(sent.size());
    EXPECT_EQ(client->messages, sent);
    // The resends are summed over the connection's total and the record getStats() returns, so it
    // does not matter which of them holds the count.
    EXPECT_GT(server->connection->total.resends + server->connection->getStats()->resends, 0);
}

TEST_F(NetHostTest, OldSequenceIsDroppedBeforeItsAcknowledgementIsRead) {
    auto message = test::messageOf({1, 2, 3});
    server->sendMessage(message.get(), serverNode());
    server->sendMessage(message.get(), serverNode());
    const std::vector<Bytes> datagrams = world.takeQueued(clientAddress());
    ASSERT_EQ(datagrams.size(), 2u);
    // The client gets sequences 1, 2, 1, 2. The second pass lies at or below sequenceIn and is
    // dropped, which leaves two messages.
    for (int pass = 0; pass < 2; ++pass)
        for (const Bytes& d : datagrams) world.inject(serverAddress(), clientAddress(), d);
    client->service();
    EXPECT_EQ(client->messages.size(), 2u);
    EXPECT_EQ(clientNode()->sequenceIn, 2);

    // The client sends one datagram; an old one claiming to acknowledge it changes nothing.
    auto reply = test::messageOf({});
    client->sendMessage(reply.get(), clientNode());
    ASSERT_EQ(clientNode()->outQunacked.count(), 1u);
    // Sequence 2 has already been received, and the acknowledgement of 1 names the very datagram
    // the client has outstanding. Were it read before the sequence check, sequenceAcked would
    // become 1 and the queue would empty.
    world.inject(serverAddress(), clientAddress(),
                 test::normalDatagram(server->hostUID, 2, false, 1, {test::dataChunk({9})}));
    client->service();
    EXPECT_EQ(clientNode()->sequenceAcked, 0);
    EXPECT_EQ(clientNode()->outQunacked.count(), 1u);
    EXPECT_EQ(client->messages.size(), 2u);
}

TEST_F(NetHostTest, MissingDatagramsAreAskedForInTurnAndSentAgain) {
    // Five one-datagram messages; datagrams 2 and 4 are lost.
    for (uint8_t k = 1; k <= 5; ++k) {
        auto message = test::messageOf({k});
        server->sendMessage(message.get(), serverNode());
    }
    const std::vector<Bytes> datagrams = world.takeQueued(clientAddress());
    ASSERT_EQ(datagrams.size(), 5u);
    // Indices 0, 2 and 4 are sequences 1, 3 and 5. Message 1 is delivered; 3 and 5 wait, because
    // handing them over would break the order.
    for (size_t k : {0u, 2u, 4u}) world.inject(serverAddress(), clientAddress(), datagrams[k]);
    client->service();
    EXPECT_EQ(client->messages, (std::vector<Bytes>{{1}}));
    EXPECT_EQ(clientNode()->sequenceIn, 1);

    // Each of the client's messages asks for the next gap: 2, 4, 2.
    std::vector<uint32_t> asked;
    std::vector<Bytes> requests;
    for (int k = 0; k < 3; ++k) {
        auto reply = test::messageOf({});
        client->sendMessage(reply.get(), clientNode());
        for (const Bytes& d : world.takeQueued(serverAddress())) {
            const test::ParsedDatagram p = test::parseDatagram(d);
            ASSERT_TRUE(p.ok);
            EXPECT_EQ(p.ack, 1u);
            if (p.resend) asked.push_back(*p.resend);
            // Only the requests for 2 and 4 are kept. The client's third datagram is lost here,
            // which leaves the server with a gap of its own.
            if (k < 2) requests.push_back(d);
        }
    }
    EXPECT_EQ(asked, (std::vector<uint32_t>{2, 4, 2}));
    for (const Bytes& d : requests) world.inject(clientAddress(), serverAddress(), d);

    // Too soon after the first sending (1.1 round trips) a request is only counted.
    server->service();
    ConnectionStats* stats = server->connection->getStats();
    EXPECT_EQ(stats->resendRequests, 2);
    EXPECT_EQ(stats->resends, 0);
    EXPECT_TRUE(world.takeQueued(clientAddress()).empty());
    // The acknowledgement took datagram 1 off the unacknowledged queue.
    EXPECT_EQ(serverNode()->sequenceAcked, 1);
    EXPECT_EQ(serverNode()->findUnacked(1), nullptr);

    // Later the same requests are answered with the stored datagrams, unchanged.
    world.advance(0.5);
    // The client's turn goes on where it stood, after 2, so these ask for 4 and then 2. They come
    // behind the datagram lost above, so the server has to read their requests although it cannot
    // deliver them yet.
    for (int k = 0; k < 2; ++k) {
        auto reply = test::messageOf({});
        client->sendMessage(reply.get(), clientNode());
    }
    server->service();
    const std::vector<Bytes> resent = world.takeQueued(clientAddress());
    // Datagram 4 comes back before 2, in the order asked. Once 2 is in, the client can deliver 2
    // to 5 in one go.
    EXPECT_EQ(resent, (std::vector<Bytes>{datagrams[3], datagrams[1]}));
    for (const Bytes& d : resent) world.inject(serverAddress(), clientAddress(), d);
    client->service();
    EXPECT_EQ(client->messages, (std::vector<Bytes>{{1}, {2}, {3}, {4}, {5}}));
}

TEST_F(NetHostTest, SilentPeerTimesOutAfterFiveSecondsWithoutADisconnect) {
    ASSERT_NE(serverNode(), nullptr);
    // 4.9 seconds of silence are within the limit, and 0.2 more make 5.1, which is past it. The
    // server is given nothing to read in between.
    world.advance(4.9);
    server->service();
    EXPECT_NE(serverNode(), nullptr);
    world.advance(0.2);
    server->service();
    EXPECT_EQ(serverNode(), nullptr);
    EXPECT_EQ(server->disconnected, (std::vector<std::string>{"pilot"}));
    EXPECT_TRUE(world.takeQueued(clientAddress()).empty());
}

TEST_F(NetHostTest, PeerWhoseDatagramsNeverCloseTheGapTimesOut) {
    // Datagram 1 of every message is lost, so the server's sequenceIn never moves.
    bool first = true;
    // 120 ticks of 0.05 are 6 seconds, enough to pass the limit of 5; the loop ends early once the
    // node is gone.
    for (int tick = 0; tick < 120 && serverNode(); ++tick) {
        auto message = test::messageOf({uint8_t(tick)});
        client->sendMessage(message.get(), clientNode());
        for (const Bytes& d : world.takeQueued(serverAddress())) {
            // Just the first datagram sent is held back; the later ones all arrive. Traffic alone
            // must therefore not count as a sign of life, only progress of sequenceIn.
            if (!first) world.inject(clientAddress(), serverAddress(), d);
            first = false;
        }
        server->service();
        // Tick 98 is serviced 4.9 seconds after the start, so up to there the node must still
        // exist.
        if (tick < 99) {
            ASSERT_NE(serverNode(), nullptr) << "tick " << tick;
        }
        world.advance(0.05);
    }
    EXPECT_EQ(serverNode(), nullptr);
    EXPECT_TRUE(server->messages.empty());
}

TEST_F(NetHostTest, PeerThatNeverAcknowledgesIsDroppedBeforeLeavingItsWindow) {
    auto message = test::messageOf({1});
    // The clock stands still and the client is not serviced, so the count of unacknowledged
    // datagrams is what decides. Exactly SEQUENCEWINDOW of them are tolerated, and one more costs
    // the peer its node.
    for (int k = 0; k < NetHost::SEQUENCEWINDOW; ++k) server->sendMessage(message.get(), serverNode());
    server->service();
    ASSERT_NE(serverNode(), nullptr);
    server->sendMessage(message.get(), serverNode());
    server->service();
    EXPECT_EQ(serverNode(), nullptr);
    EXPECT_EQ(server->peersDropped, 1);
}

TEST_F(NetHostTest, NodeNamesGetANumberedSuffixUpTo15) {
    Packet from;
    auto add = [&](const std::string& name) {
        // The port follows the node count, so each added node has an address of its own.
        from.address = NetAddress(0x0A000001, uint16_t(4000 + server->getNodeCount()));
        return server->addNode(&from, name)->name;
    };
    EXPECT_EQ(add("pilot"), "pilot-1"); // the handshake's node is "pilot"
    std::vector<std::string> names;
    // The first gets the plain name, the next fifteen get -1 to -15, and the seventeenth gets -15
    // again. Names are therefore not unique and cannot serve as a key.
    for (int k = 0; k < 17; ++k) names.push_back(add(""));
    std::vector<std::string> expected = {"Anonymous"};
    for (int k = 1; k <= 15; ++k) expected.push_back("Anonymous-" + std::to_string(k));
    expected.push_back("Anonymous-15");
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(server->addNode(&from, "")->address.equals(from.address));
}

TEST_F(NetHostTest, RemovingANodeWhileItsMessagesAreProcessedSkipsTheRest) {
    RecordingHost* second = world.makeHost(false, 3.60, "TQZ", "wing");
    world.advance(1.0);
    world.handshake(second, server);
    ASSERT_EQ(server->getNodeCount(), 2);
    // Read now, because the node it belongs to is destroyed further down.
    const uint32_t firstPeerUID = serverNode()->nodeUID;

    for (uint8_t k = 1; k <= 3; ++k) {
        auto a = test::messageOf({k});
        client->sendToAll(a.get());
        auto b = test::messageOf({uint8_t(0x10 + k)});
        second->sendToAll(b.get());
    }
    // The node is dropped from within the handler of its first message, while its messages 2 and 3
    // are already waiting. They must be skipped, and the second peer's three must still come
    // through.
    server->whenMessage = [&](Packet* m) {
        if (m->buffer[0] == 1) server->dropPeer(m->sourceNode, "test");
    };
    server->service();
    EXPECT_EQ(server->messages, (std::vector<Bytes>{{1}, {0x11}, {0x12}, {0x13}}));
    EXPECT_EQ(server->getNodeCount(), 1);
    EXPECT_EQ(serverNode()->name, "wing");
    EXPECT_EQ(server->findNodeByHostIDOnly(firstPeerUID), nullptr);
    EXPECT_EQ(server->disconnected, (std::vector<std::string>{"pilot"}));

    // The dropped peer was told.
    client->service();
    EXPECT_EQ(clientNode(), nullptr);
}

TEST_F(NetHostTest, DestroyingAHostSendsDisconnectToEveryNode) {
    RecordingHost* second = world.makeHost(false, 3.60, "TQZ", "wing");
    world.advance(1.0);
    world.handshake(second, server);
    ASSERT_EQ(server->getNodeCount(), 2);
    // A dying emulated connection flushes what it sent: keep it until the clients read.
    std::unique_ptr<NetConnection> connection(server->connection);
    server->bOwnsConnection = false;
    // Erasing the entry destroys the host; from here on the server pointer and the helpers that
    // use it must not be touched.
    world.hosts.erase(world.hosts.begin()); // the server
    client->service();
    second->service();
    EXPECT_EQ(client->getNodeCount(), 0);
    EXPECT_EQ(second->getNodeCount(), 0);
    EXPECT_EQ(client->disconnected, (std::vector<std::string>{"ServerPlayer"}));
}

} // namespace
