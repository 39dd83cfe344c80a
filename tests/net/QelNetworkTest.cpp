// The network subsystem: start-up with the engine root and its configuration key,
// the socket error names, the emulated local-host queue and its test-only faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/net/NetRole.h"
#include "engine/net/QelNetwork.h"
#include "net/NetTestWorld.h"
#include "support/QelRootFixture.h"

namespace {

using test::Bytes;

// The log holds this engine line ("Function(): message").
bool logged(const std::string& log, const std::string& line) { return log.find(line + "\r\n") != std::string::npos; }

// These tests build the whole engine themselves with start(), so each one has to delete it and
// clear theQel before it ends.
class QelNetworkRootTest : public test::QelRootFixture {};

TEST_F(QelNetworkRootTest, StartsWithTheRootAndWritesTheDefaultKey) {
    Qel* qel = start();
    ASSERT_NE(qel->network, nullptr);
    EXPECT_TRUE(qel->network->bEmulateLocalhost);
    EXPECT_EQ(qel->network->nextEmulatedPort, 1);
    EXPECT_EQ(THEROLE, nullptr);
    EXPECT_EQ(qel->config->getString("QelNetwork", "bEmulateLocalhost"), "Yes");
    const std::string started = logText();
    // The search for "Done." begins at the position of "Starting...", so it proves the order of
    // the two lines and not just that both are there.
    const size_t starting = started.find("QelNetwork::QelNetwork(): Starting...\r\n");
    ASSERT_NE(starting, std::string::npos);
    EXPECT_NE(started.find("QelNetwork::QelNetwork(): Done.\r\n", starting), std::string::npos);
    delete qel;
    theQel = nullptr;

    // Deleted at step 2 of the shutdown, between the language and the console.
    const std::string log = logText();
    // The log is read again after the deletion, since the copy in `started` was taken before the
    // shutdown wrote anything. Positions in the text stand for time: a smaller offset was logged
    // earlier.
    const size_t two = log.find("Qel::~Qel(): 2...");
    const size_t cleaning = log.find("QelNetwork::~QelNetwork(): Cleaning up...");
    const size_t three = log.find("Qel::~Qel(): 3...");
    ASSERT_NE(cleaning, std::string::npos);
    EXPECT_LT(two, cleaning);
    EXPECT_LT(cleaning, three);
    EXPECT_NE(test::slurp(dataFolder() + "TQZ.cfg").find("bEmulateLocalhost=Yes"), std::string::npos);
}

TEST_F(QelNetworkRootTest, ReadsTheKey) {
    // The file has to be in place before start(), because the network takes the key while the
    // engine starts.
    writeConfig("[QelNetwork]\r\nbEmulateLocalhost=No\r\n");
    Qel* qel = start();
    EXPECT_FALSE(qel->network->bEmulateLocalhost);
    delete qel;
    theQel = nullptr;
}

class QelNetworkTest : public ::testing::Test {
protected:
    // Looked up through theQel on each call; `world` must have the engine running by then.
    QelNetwork& net() { return *theQel->network; }
    // The second byte is the complement of the tag, so tag 10 travels as 10, 245 and a receiver
    // can check more than the first byte. The array ends with this call, so later reads depend on
    // the queue keeping the bytes itself.
    void send(const NetAddress& from, const NetAddress& to, uint8_t tag) {
        const Bytes b = {tag, uint8_t(tag ^ 0xFF)};
        net().queueEmulatedPacket(from, to, b.data(), int32_t(b.size()));
    }
    // The tags delivered to `to`, oldest first.
    std::vector<int> tagsFor(const NetAddress& to) {
        // Taking removes the datagrams from the queue, so a second call sees only what was sent in
        // between. An empty datagram shows as -1, which no tag can be, as tags are 0 to 255.
        std::vector<int> out;
        for (const Bytes& b : world.takeQueued(to)) out.push_back(b.empty() ? -1 : b[0]);
        return out;
    }

    test::NetWorld world;
    // The three differ only in their port, so the port alone has to tell senders and receivers
    // apart.
    const NetAddress one{NetAddress::LOCALHOST, 1};
    const NetAddress two{NetAddress::LOCALHOST, 2};
    const NetAddress three{NetAddress::LOCALHOST, 3};
};

TEST_F(QelNetworkTest, ErrorNames) {
    // Several codes stand at the edge of a run, next to a free one: 10071 has a name and 10072 has
    // none, 11031 has one and 11032 has none. A table shifted by one entry would fail here.
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {10004, "WSAEINTR"},         {10035, "WSAEWOULDBLOCK"},        {10048, "WSAEADDRINUSE"},
        {10054, "WSAECONNRESET"},    {10059, "WSAETOOMANYREFS"},       {10071, "WSAEREMOTE"},
        {10091, "WSASYSNOTREADY"},   {10093, "WSANOTINITIALISED"},     {10101, "WSAEDISCON"},
        {10112, "WSAEREFUSED"},      {11001, "WSAHOST_NOT_FOUND"},     {11004, "WSANO_DATA"},
        {11024, "WSA_QOS_EUNKOWNPSOBJ"}, {11031, "WSA_QOS_RESERVED_PETYPE"},
        // Codes the table leaves free have no name.
        {10000, ""}, {10005, ""}, {10072, ""}, {10090, ""}, {10100, ""}, {10113, ""}, {11000, ""}, {11032, ""},
        {0, ""}, {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QelNetwork::getWSAErrorString(c.code), c.name) << c.code;
    // An unknown code is logged as eight hex digits: 10000 is 00002710, and -1 shows its bit
    // pattern, ffffffff.
    const std::string log = world.logText();
    EXPECT_TRUE(logged(log, "QelNetwork::getWSAErrorString(): Unknown WSA error: 00002710"));
    EXPECT_TRUE(logged(log, "QelNetwork::getWSAErrorString(): Unknown WSA error: ffffffff"));
}

TEST_F(QelNetworkTest, EachReceiverSeesItsOwnDatagramsInSendingOrder) {
    send(one, two, 10);
    send(two, one, 20);
    send(one, two, 11);
    // A second sender to the same receiver: `two` has to get 10, 11, 12 in one sequence, whoever
    // sent them.
    send(three, two, 12);
    EXPECT_EQ(net().queueLength(), 4);

    Bytes buffer(16);
    NetAddress from;
    int32_t size = 0;
    // Takes only the oldest datagram for `two`, which is 10. 11 and 12 stay for tagsFor() below,
    // and 20 is passed over because it is for `one`.
    ASSERT_TRUE(net().receiveEmulatedPacket(two, from, buffer.data(), int32_t(buffer.size()), size));
    EXPECT_TRUE(from.equals(one));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[1], 10 ^ 0xFF);
    EXPECT_EQ(tagsFor(two), (std::vector<int>{11, 12}));
    // The queue still holds 20 at this point, so the false result means "nothing for this
    // receiver" and not "queue empty".
    EXPECT_FALSE(net().receiveEmulatedPacket(three, from, buffer.data(), int32_t(buffer.size()), size));
    // Another port of the same address is another receiver.
    EXPECT_EQ(tagsFor(NetAddress(NetAddress::LOCALHOST, 1)), (std::vector<int>{20}));
    EXPECT_EQ(net().queueLength(), 0);
}

TEST_F(QelNetworkTest, FlushDeletesOnlyWhatTheAddressSent) {
    send(one, two, 1);
    send(three, two, 2);
    send(one, three, 3);
    // Datagrams 1 and 3 go to different receivers but share the sender, so both leave. Datagram 2
    // has the same receiver as 1 and stays.
    net().flushEmulatedPackets(one);
    EXPECT_EQ(net().queueLength(), 1);
    EXPECT_TRUE(logged(world.logText(),
                       "QelNetwork::flushEmulatedPackets(): Flushed packets for 127.0.0.1:1, queue length is now 1."));
    EXPECT_EQ(tagsFor(two), (std::vector<int>{2}));
}

TEST_F(QelNetworkTest, ADatagramLongerThanTheBufferIsDroppedAndTheSearchGoesOn) {
    const Bytes big(40, 0xAB);
    net().queueEmulatedPacket(one, two, big.data(), int32_t(big.size()));
    send(one, two, 7);
    Bytes buffer(8 + 4, 0xEE); // room for 8, then a guard
    NetAddress from;
    int32_t size = 0;
    // The call is told of 8 bytes though the buffer has 12. The 40-byte datagram is neither cut to
    // fit nor left in the queue, and the same call goes on to datagram 7. Bytes 8 to 11 must still
    // be 0xEE afterwards, which shows that nothing was written past the stated size.
    ASSERT_TRUE(net().receiveEmulatedPacket(two, from, buffer.data(), 8, size));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(buffer[0], 7);
    for (size_t k = 8; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], 0xEE);
    EXPECT_EQ(net().queueLength(), 0);
}

// 200 datagrams from one sender to one receiver through the faults; the tags that came.
std::vector<int> throughFaults(QelNetwork& net, test::NetWorld& world, uint64_t seed, double drop,
                               double duplicate, double reorder) {
    const NetAddress from(NetAddress::LOCALHOST, 1), to(NetAddress::LOCALHOST, 2);
    // Faults act while datagrams are queued, so they are on for the sending loop only. Datagrams
    // still held back at the end stay in heldBack, and the caller has to count or delete them.
    net.faults.enable(seed, drop, duplicate, reorder);
    for (int k = 0; k < 200; ++k) {
        // 200 values fit a byte without wrapping, so each tag is unique and equal tags in the
        // result can only be copies.
        const uint8_t b = uint8_t(k);
        net.queueEmulatedPacket(from, to, &b, 1);
    }
    net.faults.disable();
    std::vector<int> out;
    for (const Bytes& b : world.takeQueued(to)) out.push_back(b[0]);
    return out;
}

TEST_F(QelNetworkTest, FaultsAreTheSameForOneSeedAndLeaveTheGameGeneratorAlone) {
    // Notes the first number the game generator gives after this seed, then seeds it again. If the
    // faults drew from that generator, the last check of the test would get a later number.
    qelSrand(99);
    const int expectedRand = qelRand();
    qelSrand(99);

    const std::vector<int> first = throughFaults(net(), world, 7, 0.1, 0.1, 0.1);
    // A copy, because the next run counts into the same object. Unless the counters start over
    // with each enable(), a nonzero count would come out doubled.
    const EmulatedFaults counts = net().faults;
    // A datagram left over from the first run would be released into the second, which sends to
    // the same receiver, and the two lists would differ.
    net().heldBack.deleteChildren();
    const std::vector<int> again = throughFaults(net(), world, 7, 0.1, 0.1, 0.1);
    EXPECT_EQ(first, again);
    EXPECT_EQ(net().faults.dropped, counts.dropped);
    EXPECT_EQ(net().faults.duplicated, counts.duplicated);
    EXPECT_EQ(net().faults.reordered, counts.reordered);
    net().heldBack.deleteChildren();
    EXPECT_NE(throughFaults(net(), world, 8, 0.1, 0.1, 0.1), first);

    EXPECT_EQ(qelRand(), expectedRand);
}

TEST_F(QelNetworkTest, FaultsDropDuplicateAndReorder) {
    const std::vector<int> got = throughFaults(net(), world, 1234, 0.1, 0.1, 0.1);
    const EmulatedFaults& f = net().faults;
    EXPECT_GT(f.dropped, 0);
    EXPECT_GT(f.duplicated, 0);
    EXPECT_GT(f.reordered, 0);
    // Every datagram is accounted for: delivered, dropped, or still held at the end.
    const int held = int(net().heldBack.count());
    // A copy adds one delivery, a drop or a held datagram takes one away. With 20 dropped, 18
    // duplicated and 1 held, 200 - 20 + 18 - 1 = 197 arrive.
    EXPECT_EQ(int(got.size()), 200 - f.dropped + f.duplicated - held);

    int inversions = 0, repeats = 0;
    for (size_t k = 1; k < got.size(); ++k) {
        // Each comparison adds 0 or 1. A tag smaller than the one before it was overtaken; equal
        // neighbours are a datagram and its copy, which have to arrive side by side for the count
        // to match.
        inversions += got[k] < got[k - 1];
        repeats += got[k] == got[k - 1];
    }
    EXPECT_GT(inversions, 0);
    EXPECT_EQ(repeats, f.duplicated);
    std::vector<int> unique = got;
    // std::unique removes only equal neighbours, so the tags are sorted first. Copies no longer
    // count: with the numbers above, 200 - 20 - 1 = 179 remain.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(int(unique.size()), 200 - f.dropped - held);
}

TEST_F(QelNetworkTest, EachFaultAlone) {
    EXPECT_TRUE(throughFaults(net(), world, 1, 1.0, 0, 0).empty());
    // Every datagram comes twice in a row, so the result reads 0, 0, 1, 1 and so on: positions 6
    // and 7 both hold 3.
    const std::vector<int> doubled = throughFaults(net(), world, 1, 0, 1.0, 0);
    ASSERT_EQ(doubled.size(), 400u);
    for (size_t k = 0; k < doubled.size(); ++k) EXPECT_EQ(doubled[k], int(k / 2));
    // Reordering alone loses nothing: all but the ones still held at the end arrive,
    // some of them late.
    std::vector<int> swapped = throughFaults(net(), world, 5, 0, 0, 0.5);
    EXPECT_GT(net().faults.reordered, 0);
    EXPECT_FALSE(std::is_sorted(swapped.begin(), swapped.end()));
    // After sorting, position k must hold tag k, so only the last tags can be missing. With one
    // datagram still held, 0 to 198 arrive and 199 is the one absent.
    std::sort(swapped.begin(), swapped.end());
    ASSERT_EQ(swapped.size(), 200 - net().heldBack.count());
    for (size_t k = 0; k < swapped.size(); ++k) EXPECT_EQ(swapped[k], int(k));
}

TEST_F(QelNetworkTest, HeldDatagramsWaitForTheirOwnReceiverAndGoWithTheirSender) {
    // With a reorder chance of 1.0 datagram 1 is certain to be held. The faults are then switched
    // off so that the following ones go straight into the queue; switching off does not release
    // what is held.
    net().faults.enable(3, 0, 0, 1.0);
    send(one, two, 1);
    net().faults.disable();
    send(one, three, 2); // another receiver: the held one stays held
    EXPECT_EQ(tagsFor(two), std::vector<int>{});
    // The next datagram for the same receiver lets the held one go, right behind it, hence 3
    // before 1.
    send(three, two, 3);
    EXPECT_EQ(tagsFor(two), (std::vector<int>{3, 1}));

    net().faults.enable(3, 0, 0, 1.0);
    send(one, two, 4);
    EXPECT_EQ(net().queueLength(), 2); // the one for 127.0.0.1:3 and the held one
    // Both remaining datagrams came from `one`, so the flush has to clear the held list as well as
    // the queue.
    net().flushEmulatedPackets(one);
    EXPECT_EQ(net().queueLength(), 0);
}

} // namespace
