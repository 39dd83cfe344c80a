// Node: ordering of received fragments, the contiguous run, joining messages, the
// resend-request cycle over the gaps, acknowledgement and round-trip time.
#include <gtest/gtest.h>

#include "net/NetTestWorld.h"

namespace {

using test::Bytes;

class NodeTest : public ::testing::Test {
protected:
    NodeTest() {
        host = world.makeHost(true);
        node = new Node();
        node->host = host;
        host->nodes.append(node);
    }

    // A received fragment as serviceInPacketNormal makes it.
    Packet* fragment(int32_t sequence, bool more, const Bytes& bytes) {
        auto* p = new Packet(Packet::FLAG_DEFAULT, int32_t(bytes.size()));
        Bytes copy = bytes;
        if (!copy.empty()) p->doBytes(copy.data(), int32_t(copy.size()));
        p->rewindToRead();
        p->sequence = sequence;
        p->bMoreFragments = more;
        p->sourceNode = node;
        return p;
    }

    std::vector<int32_t> sequences(QelBase& list) {
        std::vector<int32_t> out;
        for (BasicLink* l = list.firstChild; l; l = l->next) out.push_back(static_cast<Packet*>(l)->sequence);
        return out;
    }

    std::vector<Bytes> ready() {
        std::vector<Bytes> out;
        for (BasicLink* l = host->inQready.firstChild; l; l = l->next) {
            auto* p = static_cast<Packet*>(l);
            out.emplace_back(p->buffer, p->buffer + p->getLength());
        }
        return out;
    }

    int32_t outOfOrder() { return host->connection->getStats()->outOfOrder; }

    test::NetWorld world;
    test::RecordingHost* host = nullptr;
    Node* node = nullptr;
};

TEST_F(NodeTest, ResendRequestsCycleThroughTheGaps) {
    EXPECT_EQ(node->firstMissingSequence(), 0);
    EXPECT_EQ(node->lastRequested, 0);

    node->sequenceIn = 5;
    ASSERT_TRUE(node->newIncoming(fragment(8, false, {1})));
    ASSERT_TRUE(node->newIncoming(fragment(10, false, {2})));
    std::vector<int32_t> asked;
    for (int k = 0; k < 7; ++k) asked.push_back(node->firstMissingSequence());
    EXPECT_EQ(asked, (std::vector<int32_t>{6, 7, 9, 6, 7, 9, 6}));

    // Once 6 and 7 arrive, only 9 is left; nothing beyond the highest held is asked for.
    ASSERT_TRUE(node->newIncoming(fragment(6, false, {3})));
    ASSERT_TRUE(node->newIncoming(fragment(7, false, {4})));
    EXPECT_EQ(node->sequenceIn, 8);
    EXPECT_EQ(node->firstMissingSequence(), 9);
    EXPECT_EQ(node->firstMissingSequence(), 9);
}

TEST_F(NodeTest, InOrderArrivalReleasesEveryFollowingFragmentAndJoinsMessages) {
    const double created = node->lastHeard;
    world.advance(2.0);
    // Message A is fragments 1-3, message B is 4, message C starts at 5 and is unfinished.
    ASSERT_TRUE(node->newIncoming(fragment(3, false, {0xA3})));
    ASSERT_TRUE(node->newIncoming(fragment(5, true, {0xC1})));
    ASSERT_TRUE(node->newIncoming(fragment(2, true, {0xA2, 0xA2})));
    ASSERT_TRUE(node->newIncoming(fragment(4, false, {0xB1})));
    EXPECT_EQ(node->sequenceIn, 0);
    EXPECT_EQ(sequences(node->inQarrived), (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(node->lastHeard, created);

    ASSERT_TRUE(node->newIncoming(fragment(1, true, {0xA1})));
    EXPECT_EQ(node->sequenceIn, 5);
    EXPECT_DOUBLE_EQ(node->lastHeard, world.now());
    EXPECT_TRUE(sequences(node->inQarrived).empty());
    EXPECT_EQ(sequences(node->inQcontiguous), (std::vector<int32_t>{5}));
    EXPECT_EQ(ready(), (std::vector<Bytes>{{0xA1, 0xA2, 0xA2, 0xA3}, {0xB1}}));

    // The joined message carries its first fragment's header and reads from its start.
    auto* joined = static_cast<Packet*>(host->inQready.firstChild);
    EXPECT_EQ(joined->sequence, 1);
    EXPECT_EQ(joined->sourceNode, node);
    EXPECT_FALSE(joined->bWriting);
    EXPECT_EQ(joined->cursor, joined->buffer);
}

TEST_F(NodeTest, DuplicatesAreDeletedAndOnlyLateArrivalsCountAsOutOfOrder) {
    ASSERT_TRUE(node->newIncoming(fragment(3, false, {})));
    ASSERT_TRUE(node->newIncoming(fragment(5, false, {})));
    EXPECT_EQ(outOfOrder(), 0);
    ASSERT_TRUE(node->newIncoming(fragment(4, false, {})));
    EXPECT_EQ(outOfOrder(), 1);
    ASSERT_TRUE(node->newIncoming(fragment(5, false, {})));
    ASSERT_TRUE(node->newIncoming(fragment(3, false, {})));
    EXPECT_EQ(outOfOrder(), 1);
    ASSERT_TRUE(node->newIncoming(fragment(2, false, {})));
    EXPECT_EQ(outOfOrder(), 2);
    EXPECT_EQ(sequences(node->inQarrived), (std::vector<int32_t>{2, 3, 4, 5}));
}

TEST_F(NodeTest, AMessageOfMoreThan129FragmentsIsRefused) {
    for (int32_t s = 1; s <= 128; ++s) ASSERT_TRUE(node->newIncoming(fragment(s, true, {uint8_t(s)})));
    // The 129th may end the message...
    ASSERT_TRUE(node->newIncoming(fragment(129, false, {})));
    ASSERT_EQ(ready().size(), 1u);
    EXPECT_EQ(ready()[0].size(), 128u);
    // ...but a run that still goes on after 129 fragments can never be a message.
    for (int32_t s = 130; s < 130 + 128; ++s) ASSERT_TRUE(node->newIncoming(fragment(s, true, {})));
    EXPECT_FALSE(node->newIncoming(fragment(258, true, {})));
}

TEST_F(NodeTest, AcknowledgementDeletesFromTheFrontAndSmoothsTheRoundTrip) {
    for (int32_t s = 1; s <= 4; ++s) {
        auto* sent = new Packet();
        sent->sequence = s;
        sent->time = world.now();
        node->outQunacked.append(sent);
        world.advance(0.1);
    }
    // Sent at 0.0, 0.1, 0.2, 0.3; acknowledged at 0.4 up to 3: samples 0.4, 0.3, 0.2.
    node->sequenceAcked = 3;
    node->processAck();
    EXPECT_EQ(sequences(node->outQunacked), (std::vector<int32_t>{4}));
    EXPECT_NEAR(node->rtt, 0.9 * 0.25 + 0.1 * 0.2, 1e-9);
    EXPECT_NE(node->findUnacked(4), nullptr);
    EXPECT_EQ(node->findUnacked(3), nullptr);

    // Nothing newly acknowledged leaves the round trip alone.
    const double rtt = node->rtt;
    node->processAck();
    EXPECT_DOUBLE_EQ(node->rtt, rtt);
}

} // namespace
