// Replication through the two roles: the join snapshot gives the client the server's
// objects under the same ids, later objects take the same ids on both sides without
// sending them, network ticks come every 0.05 s of role time, and a network delete
// of a subtree removes it everywhere.
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/NetRootObject.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::spawnTestNode;
using test::TestNode;
using test::TwoRoleHarness;

// The ids and class names of a role's registered objects.
std::vector<std::pair<int32_t, std::string>> registered(const NetRole& role) {
    std::vector<std::pair<int32_t, std::string>> out;
    // The vectors compare element by element, so two roles match only if their maps list the same
    // ids with the same class names in the same order.
    for (const auto& [id, object] : role.objectMap) out.emplace_back(id, object->getClass()->name);
    return out;
}

TEST(ReplicationTest, JoinSnapshotGivesTheClientEveryObjectUnderItsId) {
    TwoRoleHarness h;
    // All of this happens before connect(), so these objects and the state 5 have to reach the
    // client through the join.
    h.onServer([&] {
        TestNode* a = spawnTestNode(h.server->root);
        TestNode* b = spawnTestNode(h.server->root);
        spawnTestNode(a);
        b->rpc_setState(5);
    });
    ASSERT_TRUE(h.connect());
    EXPECT_EQ(registered(*h.client), registered(*h.server));
    // Later objects get their ids without any being sent, so the two counters have to agree from
    // the join on.
    EXPECT_EQ(h.client->nextObjectUID, h.server->nextObjectUID);
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
    EXPECT_EQ(h.clientTestRoot(), h.client->root);
}

TEST(ReplicationTest, ObjectsMadeAfterTheJoinTakeTheSameIdsOnBothSides) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    std::vector<int32_t> ids;
    for (int round = 0; round < 5; ++round) {
        h.onServer([&] {
            TestNode* n = spawnTestNode(h.server->root);
            ids.push_back(n->objectUID);
            ids.push_back(spawnTestNode(n)->objectUID);
        });
        // One network tick per round lets each pair of spawns reach the client and be compared
        // before the next pair takes its ids.
        h.stepNetworkTicks(1);
        ASSERT_TRUE(h.clientUpToDate());
        EXPECT_EQ(h.serverDigest(), h.clientDigest());
    }
    for (int32_t id : ids) {
        QelBase* o = h.client->findObject(id, false);
        ASSERT_NE(o, nullptr) << id;
        EXPECT_EQ(o->getClass(), TestNode::staticClass());
    }
}

TEST(ReplicationTest, NetworkTicksComeEveryPeriodOfRoleTimeOnBothRoles) {
    TwoRoleHarness::Options options;
    // 1/128 is exact in binary, so the summed role times carry no rounding and can be compared
    // with ==. With a period of 0.05 s the bounds below leave only gaps of 7 frames: 6 frames are
    // 0.0469 s, 7 are 0.0547 s, and 8 are 0.0625 s, past the upper limit of 0.0578 s.
    options.dt = 1.0 / 128;
    TwoRoleHarness h(options);
    std::vector<double> serverTicks, clientTicks;
    for (int i = 0; i < 300; ++i) {
        h.step();
        if (h.server->bNetTick) serverTicks.push_back(h.server->roleTime);
        if (h.client->bNetTick) clientTicks.push_back(h.client->roleTime);
    }
    EXPECT_EQ(serverTicks, clientTicks);
    // Also guards front() below, which must not be called on an empty vector.
    ASSERT_GT(serverTicks.size(), 10u);
    EXPECT_EQ(serverTicks.front(), options.dt); // the first tick is a network tick
    for (size_t i = 1; i < serverTicks.size(); ++i) {
        const double gap = serverTicks[i] - serverTicks[i - 1];
        EXPECT_GE(gap, h.server->netPeriod);
        EXPECT_LT(gap, h.server->netPeriod + options.dt);
    }
}

TEST(ReplicationTest, NetworkDeleteOfASubtreeIsOneCallAndRemovesItEverywhere) {
    TwoRoleHarness h;
    TestNode* top = nullptr;
    TestNode* keep = nullptr;
    std::vector<int32_t> subtree;
    h.onServer([&] {
        top = spawnTestNode(h.server->root);
        TestNode* child = spawnTestNode(top);
        TestNode* grandchild = spawnTestNode(child);
        TestNode* second = spawnTestNode(top);
        keep = spawnTestNode(h.server->root);
        subtree = {top->objectUID, child->objectUID, grandchild->objectUID, second->objectUID};
    });
    ASSERT_TRUE(h.connect());
    // Without this check the null lookups after the delete would also pass for objects the client
    // never had.
    for (int32_t id : subtree) ASSERT_NE(h.client->findObject(id, false), nullptr);

    h.onServer([&] { top->destroy(); });
    h.stepNetworkTicks(1);
    ASSERT_TRUE(h.clientUpToDate());

    const int32_t deleteIndex = RuntimeClassManager::getInstance()->findByClassName("NetRootObject::DeleteRpc")->index;
    // Four objects go, but the server counts a single delete call, the one for the top of the
    // subtree.
    EXPECT_EQ(h.server->rpcCountLast[deleteIndex], 1);
    // Looks up by the saved ids, since the node pointers of the subtree must not be used after
    // destroy().
    for (int32_t id : subtree) {
        EXPECT_EQ(h.server->findObject(id, false), nullptr) << id;
        EXPECT_EQ(h.client->findObject(id, false), nullptr) << id;
    }
    EXPECT_NE(h.client->findObject(keep->objectUID, false), nullptr);
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
}

TEST(ReplicationTest, DigestsStayEqualWhileTheTreeChanges) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    std::vector<TestNode*> nodes;
    int checks = 0;
    for (int tick = 0; tick < 60; ++tick) {
        h.onServer([&] {
            // Each new node hangs under the previous one. The first stretch spawns at ticks 0, 3,
            // ..., 18, which makes a chain of 7 before tick 19 destroys it.
            if (tick % 3 == 0) nodes.push_back(spawnTestNode(nodes.empty() ? static_cast<QelBase*>(h.server->root) : nodes.back()));
            // The list is empty at ticks 20, 40 and 41, after a destroy and before the next spawn,
            // and the check avoids a modulo by zero there.
            if (!nodes.empty()) nodes[size_t(tick) % nodes.size()]->rpc_setState(tick);
            if (tick % 20 == 19) {
                nodes.front()->destroy(); // takes every node with it: they form one chain
                nodes.clear();
            }
        });
        h.stepNetworkTicks(1, [&] {
            if (!h.clientUpToDate()) return;
            // Counted so that the early return above cannot skip the comparisons unnoticed: the
            // total is checked after the loop. A failing ASSERT leaves only this lambda, not the
            // test.
            ++checks;
            ASSERT_EQ(h.serverDigest(), h.clientDigest()) << "tick " << tick;
        });
    }
    EXPECT_EQ(checks, 60);
}

} // namespace
