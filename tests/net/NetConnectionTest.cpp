// Connections: emulated 127.0.0.1 ports with isolated queues, real loopback sockets,
// the traffic statistics per second with their history, and the simulation of a
// poor network.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Packet.h"
#include "engine/core/TimeKeeper.h"
#include "engine/net/NetConnection.h"
#include "engine/net/QelNetwork.h"
#include "media/GraphicsFixture.h"
#include "net/NetTestWorld.h"
#include "qelplat/media_backend.h"

namespace {

using test::Bytes;

// The match is for the text plus its CR LF, so a logged line that goes on after the text does not
// count. The start is not anchored, so the text may also be the tail of a longer line.
bool logged(const std::string& log, const std::string& line) { return log.find(line + "\r\n") != std::string::npos; }

class NetConnectionTest : public ::testing::Test {
protected:
    // The caller owns the connection. Tests keep it in a local variable, so it is destroyed before
    // the fixture's world, which its destructor still needs for flushing the emulated queue.
    std::unique_ptr<NetConnection> connect(uint32_t ip = NetAddress::LOCALHOST, uint16_t port = 0) {
        return std::make_unique<NetConnection>(NetAddress(ip, port));
    }
    // Sends n bytes of a pattern.
    void send(NetConnection& from, const NetAddress& to, size_t n, uint32_t seed = 1) {
        auto p = test::messageOf(test::patternBytes(n, seed));
        from.sendRaw(p.get(), to);
    }
    // Copies the payload out, so the comparison does not depend on how long the packet's buffer
    // stays unchanged.
    static Bytes bytesOf(const Packet* p) { return Bytes(p->buffer, p->buffer + p->getLength()); }
    // A socket connection's datagrams arrive at once on loopback; the retries only
    // cover a busy machine.
    static Packet* receiveSoon(NetConnection& c) {
        // Gives up after 200 polls with a sleep of 1 ms between them, so a datagram that never
        // arrives fails the test after about 0.2 s or more instead of hanging it.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (Packet* p = c.receive()) return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }

    // A fresh world for each test: the clock starts at 0 and emulated ports at 1, which the
    // literal ports and times below rely on.
    test::NetWorld world;
};

TEST_F(NetConnectionTest, EmulatedPortsCountUpAndOpenNoSocket) {
    auto server = std::make_unique<NetConnection>(NetAddress("localhost", 0));
    auto client = std::make_unique<NetConnection>(NetAddress("localhost", 0));
    EXPECT_EQ(server->address.toString(), "127.0.0.1:1");
    EXPECT_EQ(client->address.toString(), "127.0.0.1:2");
    EXPECT_TRUE(server->bEmulated);
    EXPECT_EQ(server->wsaSocket, SOCKET(0));
    // The counter holds the next port to give out: 1 and 2 are taken, so 3 follows.
    EXPECT_EQ(theQel->network->nextEmulatedPort, 3);
    // A port asked for is replaced all the same, and ports are not reused.
    client.reset();
    // Port 2 has just been freed and 23006 is asked for, yet the counter decides. Reusing 2 could
    // let a new connection receive datagrams still queued for the old one.
    EXPECT_EQ(connect(NetAddress::LOCALHOST, 23006)->address.toString(), "127.0.0.1:3");
    EXPECT_TRUE(logged(world.logText(),
                       "NetConnection::NetConnection(): Creating emulated localhost connection: 127.0.0.1:1."));
}

TEST_F(NetConnectionTest, EmulatedDatagramReachesOnlyItsReceiverWithTheSenderAddress) {
    // Declarators are initialized from left to right, so a gets port 1 and b port 2.
    auto a = connect(), b = connect();
    world.advance(2.5);
    const Bytes sent = test::patternBytes(30);
    auto p = test::messageOf(sent);
    a->sendRaw(p.get(), b->address);
    EXPECT_DOUBLE_EQ(p->time, world.now());

    // Emulated connections share one queue in the network object. The wrong receiver polls first,
    // which must neither return the datagram nor remove it, or b would find nothing below.
    EXPECT_EQ(a->receive(), nullptr); // not for 127.0.0.1:1
    // Time passes between sending and receiving to tell the two stamps apart: the sent packet
    // carries 2.5, the received one 2.75.
    world.advance(0.25);
    Packet* got = b->receive();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, &b->receiveBuffer); // no simulation: the buffer itself
    EXPECT_FALSE(got->bWriting);
    EXPECT_EQ(bytesOf(got), sent);
    EXPECT_TRUE(got->address.equals(a->address));
    EXPECT_DOUBLE_EQ(got->time, world.now());
    b->releasePacket(got); // the buffer is not deleted
    b->releasePacket(nullptr);
    EXPECT_EQ(b->receive(), nullptr);
}

TEST_F(NetConnectionTest, StatisticsCountTwentyEightHeaderBytesPerDatagram) {
    auto a = connect(), b = connect();
    send(*a, b->address, 10);
    // An empty datagram is still a datagram: receive returns a packet of length 0 for it, not
    // null, and it costs its 28 header bytes. The two together make 10 + 28 + 28 = 66 bytes, of
    // which 10 are payload.
    send(*a, b->address, 0);
    while (Packet* p = b->receive()) b->releasePacket(p);

    const ConnectionStats* out = a->getStats();
    EXPECT_EQ(out->packetsOut, 2);
    EXPECT_EQ(out->bytesOut, 10 + 28 + 28);
    EXPECT_EQ(out->payloadOut, 10);
    EXPECT_EQ(out->packetsIn, 0);
    const ConnectionStats* in = b->getStats();
    EXPECT_EQ(in->packetsIn, 2);
    EXPECT_EQ(in->bytesIn, 66);
    EXPECT_EQ(in->payloadIn, 10);
    EXPECT_EQ(in->packetsOut, 0);
}

TEST_F(NetConnectionTest, StatisticsRollOverOncePerSecondAndKeepTenSeconds) {
    auto a = connect(), b = connect();
    world.advance(5.0);
    // The connection was made at time 0, but its first block starts at 5.0, so blocks begin with
    // the first use of the statistics.
    ConnectionStats* first = a->getStats();
    EXPECT_DOUBLE_EQ(first->start, 5.0);
    EXPECT_DOUBLE_EQ(first->end, 6.0);
    send(*a, b->address, 4);
    world.advance(0.5);
    EXPECT_EQ(a->getStats(), first); // same second, same block
    // The total takes in a block when that block is closed, so the packet just sent is not in it
    // yet.
    EXPECT_EQ(a->total.packetsOut, 0);

    world.advance(0.75); // now 6.25
    // Sending at 6.25 is itself what closes the block that ended at 6.0. The 6-byte packet
    // therefore counts in the new block, and the total holds just the first one: 4 + 28 = 32
    // bytes.
    send(*a, b->address, 6);
    ConnectionStats* second = a->getStats();
    ASSERT_NE(second, first);
    EXPECT_DOUBLE_EQ(second->start, 6.0); // from the old block's end, not from now
    EXPECT_EQ(second->packetsOut, 1);
    EXPECT_EQ(a->total.packetsOut, 1);
    EXPECT_EQ(a->total.bytesOut, 4 + 28);

    // Ten more seconds of calls: the first block is gone, at most ten are kept.
    for (int s = 0; s < 10; ++s) {
        world.advance(1.0);
        a->getStats();
    }
    // Twelve blocks have been made by now, two above and ten in the loop, so the two oldest are
    // gone. Their counts survive in the total, which is why it still shows both packets.
    EXPECT_EQ(a->history.count(), 10u);
    EXPECT_NE(a->history.firstChild, static_cast<BasicLink*>(first));
    EXPECT_EQ(a->total.packetsOut, 2);
    EXPECT_EQ(a->total.bytesOut, 4 + 6 + 56);
}

TEST_F(NetConnectionTest, AfterAPauseTheBlocksCatchUpOneSecondPerCall) {
    auto a = connect();
    ConnectionStats* first = a->getStats();
    // The clock jumps to 30 while the open block covers 0 to 1. A call opens a single new block at
    // the old end, so the next two calls give blocks starting at 1 and 2, well behind the clock.
    world.advance(30.0);
    ConnectionStats* next = a->getStats();
    EXPECT_DOUBLE_EQ(next->start, first->end);
    EXPECT_DOUBLE_EQ(a->getStats()->start, first->end + 1.0);
}

TEST_F(NetConnectionTest, ClearAndAddCoverEveryCounter) {
    ConnectionStats a, b;
    int32_t ConnectionStats::*counters[] = {
        &ConnectionStats::packetsOut, &ConnectionStats::packetsIn,      &ConnectionStats::bytesOut,
        &ConnectionStats::bytesIn,    &ConnectionStats::payloadOut,     &ConnectionStats::payloadIn,
        &ConnectionStats::resendRequests, &ConnectionStats::resends,    &ConnectionStats::packetsLost,
        &ConnectionStats::outOfOrder,
    };
    // A different value in every counter makes a swapped or forgotten field show up. The ten named
    // counters get 1 to 10, and the command counts go on from 11.
    int v = 1;
    for (auto c : counters) a.*c = v++;
    for (int32_t& c : a.commandCounts) c = v++;
    // Adding twice to a zeroed block must give exactly double, which also tells adding from plain
    // assignment.
    b.add(a);
    b.add(a);
    v = 1;
    for (auto c : counters) EXPECT_EQ(b.*c, 2 * v++);
    for (int32_t c : b.commandCounts) EXPECT_EQ(c, 2 * v++);
    b.countCommand(3);
    // The array has a slot 4, so a wrong bound would not crash but change it. Slot 3 started as 14
    // and becomes 2 * 14 + 1 = 29, while slot 4 stays at 2 * 15 = 30.
    b.countCommand(4); // only the four commands are counted
    b.countCommand(-1);
    EXPECT_EQ(b.commandCounts[3], 2 * 14 + 1);
    EXPECT_EQ(b.commandCounts[4], 2 * 15);
    // Clearing resets the counters but not the time span, so the start must keep this value.
    b.start = 3.0;
    b.clear();
    for (auto c : counters) EXPECT_EQ(b.*c, 0);
    for (int32_t c : b.commandCounts) EXPECT_EQ(c, 0);
    EXPECT_DOUBLE_EQ(b.start, 3.0);
}

TEST_F(NetConnectionTest, DeletingAnEmulatedConnectionFlushesWhatItSent) {
    auto a = connect(), b = connect(), c = connect();
    send(*a, b->address, 5);
    send(*a, c->address, 5);
    send(*c, b->address, 7);
    // Flushing goes by sender: both datagrams from a leave the queue, whoever they were for, and
    // the one from c stays. Hence the length of 1 in the log, nothing for c, and 7 bytes for b.
    a.reset();
    EXPECT_TRUE(logged(world.logText(),
                       "QelNetwork::flushEmulatedPackets(): Flushed packets for 127.0.0.1:1, queue length is now 1."));
    EXPECT_EQ(c->receive(), nullptr);
    Packet* p = b->receive();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->address.equals(c->address));
    EXPECT_EQ(p->getLength(), 7);
}

TEST_F(NetConnectionTest, AnOverlongEmulatedDatagramIsDroppedWithoutOverflow) {
    auto a = connect(), b = connect();
    const Bytes big(size_t(b->receiveBuffer.capacity) + 100, 0x42);
    // Queued directly, without sendRaw, so that the receiving side alone has to cope with the
    // length.
    theQel->network->queueEmulatedPacket(a->address, b->address, big.data(), int32_t(big.size()));
    send(*a, b->address, 3);
    // A single call passes over the overlong datagram and returns the one behind it. The dropped
    // one is not counted as received, so packetsIn is 1.
    Packet* p = b->receive();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLength(), 3);
    EXPECT_EQ(b->getStats()->packetsIn, 1);
    EXPECT_EQ(b->receive(), nullptr);
}

TEST_F(NetConnectionTest, SimulatedLossDropsAndEndsThePass) {
    auto a = connect(), b = connect();
    b->simulatedLoss = 1.0;
    send(*a, b->address, 4);
    send(*a, b->address, 4);
    // A simulated loss happens after receipt, so the datagram counts both as received and as lost.
    // The call then returns null although another datagram is waiting, so null does not mean that
    // the queue is empty.
    EXPECT_EQ(b->receive(), nullptr);
    EXPECT_EQ(b->getStats()->packetsLost, 1);
    EXPECT_EQ(b->getStats()->packetsIn, 1); // the second waits for the next pass
    EXPECT_EQ(b->receive(), nullptr);
    EXPECT_EQ(b->getStats()->packetsLost, 2);
}

// Delivery is due latency seconds after receipt.
TEST_F(NetConnectionTest, SimulatedLatencyHoldsCopiesBack) {
    auto a = connect(), b = connect();
    b->simulatedLatency = 0.2;
    send(*a, b->address, 8, 1);
    EXPECT_EQ(b->receive(), nullptr); // received at 0, due at 0.2
    world.advance(0.15);
    send(*a, b->address, 9, 2);
    EXPECT_EQ(b->receive(), nullptr); // due at 0.35
    EXPECT_EQ(b->inQsimulated.count(), 2u);

    // It is now 0.25: the first copy, due at 0.2, comes out, and the second, due at 0.35, is still
    // held back until the clock reaches 0.4 below.
    world.advance(0.1);
    Packet* first = b->receive();
    ASSERT_NE(first, nullptr);
    // A delayed packet must be a copy, since the receive buffer is used again for later datagrams
    // while this one waits. It has to go back through releasePacket like any other.
    EXPECT_NE(first, &b->receiveBuffer);
    EXPECT_EQ(bytesOf(first), test::patternBytes(8, 1));
    EXPECT_TRUE(first->address.equals(a->address));
    b->releasePacket(first);
    EXPECT_EQ(b->receive(), nullptr);

    world.advance(0.15);
    Packet* second = b->receive();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bytesOf(second), test::patternBytes(9, 2));
    b->releasePacket(second);
    EXPECT_EQ(b->inQsimulated.count(), 0u);
}

TEST_F(NetConnectionTest, WithoutEmulationTheLocalHostGetsASocket) {
    // Set before connecting, because a connection chooses between emulation and a socket when it
    // is constructed.
    theQel->network->bEmulateLocalhost = false;
    auto a = connect();
    EXPECT_FALSE(a->bEmulated);
    EXPECT_NE(a->wsaSocket, SOCKET(0));
    EXPECT_EQ(a->address.getIP(), NetAddress::LOCALHOST);
    EXPECT_NE(a->address.getPort(), 0); // the port the system chose
    const std::string log = world.logText();
    EXPECT_TRUE(logged(log, "NetConnection::NetConnection(): Binding to address: 127.0.0.1:0."));
    EXPECT_TRUE(logged(log, "NetConnection::NetConnection(): Bound to address: " + a->address.toString() + "."));
    // A socket connection takes no number from the emulated ports.
    EXPECT_EQ(theQel->network->nextEmulatedPort, 1);
}

TEST_F(NetConnectionTest, OtherAddressesAlwaysGetASocket) {
    auto a = connect(0x7F000002); // still loopback, but not 127.0.0.1
    EXPECT_FALSE(a->bEmulated);
    EXPECT_EQ(a->address.getIP(), 0x7F000002u);
    EXPECT_NE(a->address.getPort(), 0);
}

TEST_F(NetConnectionTest, SocketRoundTripOnLoopback) {
    theQel->network->bEmulateLocalhost = false;
    auto a = connect(), b = connect();
    // Receiving does not block: with nothing waiting it returns null at once, and that normal case
    // must not be logged as a failed recvfrom, as the last check confirms.
    EXPECT_EQ(b->receive(), nullptr); // nothing waiting: no warning either
    const Bytes sent = test::patternBytes(512);
    auto p = test::messageOf(sent);
    a->sendRaw(p.get(), b->address);
    Packet* got = receiveSoon(*b);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(bytesOf(got), sent);
    EXPECT_TRUE(got->address.equals(a->address));
    EXPECT_EQ(b->getStats()->bytesIn, 512 + 28);
    EXPECT_EQ(a->getStats()->bytesOut, 512 + 28);
    EXPECT_EQ(world.logText().find("WARNING: recvfrom()"), std::string::npos);
}

TEST_F(NetConnectionTest, ABusyPortIsFatalWithTheErrorName) {
    theQel->network->bEmulateLocalhost = false;
    auto a = connect();
    const NetAddress taken = a->address;
    // The statement runs in a child process, so its exit does not end the test run, while a keeps
    // the port busy. The braces matter: with parentheses the statement would declare a new
    // variable named taken.
    EXPECT_EXIT(NetConnection{taken}, ::testing::ExitedWithCode(255),
                "WSAEADDRINUSE.*Statement: bind\\(wsaSocket,address\\.getSockAddr\\(\\),sizeofSockAddr\\)");
}

// A datagram longer than UDP allows: the socket refuses it, and so does the emulated
// local host. It is counted all the same.
TEST_F(NetConnectionTest, AFailedSendIsLoggedAndCounted) {
    const std::string warning = "NetConnection::sendRaw(): WARNING: sendto() failed with error WSAEMSGSIZE.\r\n";
    // The world's log keeps growing over both rounds, so the expected number of warnings is 1
    // after the first and 2 after the second.
    size_t warnings = 0;
    for (bool emulated : {true, false}) {
        SCOPED_TRACE(emulated ? "emulated" : "socket");
        theQel->network->bEmulateLocalhost = emulated;
        auto a = connect(), b = connect();
        std::vector<uint8_t> tooLong(size_t(NetConnection::MAXDATAGRAM) + 1);
        Packet p(Packet::FLAG_DEFAULT, int32_t(tooLong.size()));
        p.doBytes(tooLong.data(), int32_t(tooLong.size()));
        a->sendRaw(&p, b->address);
        const std::string log = world.logText();
        size_t count = 0;
        for (size_t at = log.find(warning); at != std::string::npos; at = log.find(warning, at + 1)) ++count;
        EXPECT_EQ(count, ++warnings);
        EXPECT_EQ(a->getStats()->packetsOut, 1);
        EXPECT_EQ(a->getStats()->payloadOut, NetConnection::MAXDATAGRAM + 1);
        // In the emulated round this shows that the refused datagram never entered the queue, so
        // the receiver has nothing to find.
        EXPECT_EQ(theQel->network->queueLength(), 0);
        EXPECT_EQ(b->receive(), nullptr);
    }
}

// The traffic graph on the null device: the outline, then one point per block.
class NetConnectionGraphTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        start();
        // The clocks go back to zero before the time keeper is created, so it starts from a known
        // time whichever tests ran before. The network follows, as connections need both.
        plat::null::resetClocks();
        root.root->timeKeeper = new TimeKeeper;
        root.root->network = new QelNetwork;
    }
    void TearDown() override {
        // Taken down in reverse order, the network before the time keeper. The pointers are
        // cleared so that the base fixture's teardown does not meet deleted objects.
        delete root.root->network;
        root.root->network = nullptr;
        delete root.root->timeKeeper;
        root.root->timeKeeper = nullptr;
        GraphicsFixture::TearDown();
    }
    // Moves both of the null platform's clocks by the same time, so they stay in step. Adding 0.5
    // rounds to the nearest millisecond instead of cutting off: 1.25 s becomes 1250000000 counter
    // ticks and 1250 ms.
    static void advance(double seconds) {
        plat::null::advancePerformanceCounter(int64_t(seconds * 1e9));
        plat::null::advanceMilliseconds(uint32_t(seconds * 1000.0 + 0.5));
    }
    std::vector<plat::null::DrawRecord> draw(NetConnection& c) {
        // Earlier records are dropped first, so the result holds this graph's draws alone.
        plat::null::clearDrawRecords();
        graphics->dxDevice->BeginScene();
        c.drawGraph(nullptr, "packets out", &ConnectionStats::packetsOut, 0.0f, 100.0f, 200.0f, 0.0f);
        graphics->dxDevice->EndScene();
        return plat::null::drawRecords();
    }
};

TEST_F(NetConnectionGraphTest, PlotsEveryKeptBlockAgainstAScaleOfOneAndAQuarterTheLargest) {
    NetConnection c(NetAddress(NetAddress::LOCALHOST, 0));
    // The counts are written straight into the open block, with no traffic needed. Steps of 1.25 s
    // pass exactly one block end each time, at 1.25 and at 2.5, which leaves three blocks with 2,
    // 4 and 1.
    c.getStats()->packetsOut = 2;
    EXPECT_TRUE(draw(c).empty()); // one block is no graph
    advance(1.25);
    c.getStats()->packetsOut = 4;
    advance(1.25);
    c.getStats()->packetsOut = 1;

    const std::vector<plat::null::DrawRecord> draws = draw(c);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices.size(), 5u); // the outline
    const plat::null::DrawRecord& line = draws[1];
    EXPECT_EQ(line.type, D3DPT_LINESTRIP);
    ASSERT_EQ(line.vertices.size(), 3u);
    // The largest count is 4, so the scale ends at 4 * 1.25 = 5. The graph is drawn with 0 at y 0
    // and the top of the scale at y 100, so 2, 4 and 1 land at 40, 80 and 20. Three points spread
    // over a width of 200 are 100 apart.
    const float expected[3][2] = {{0, 40}, {100, 80}, {200, 20}}; // top of the scale 5
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(line.vertices[k].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(line.vertices[k].y, expected[k][1]) << k;
        EXPECT_EQ(line.vertices[k].diffuse, 0xFFFFFF00u);
    }
}

} // namespace
