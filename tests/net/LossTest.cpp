// Replication over a faulty local host: datagrams dropped, duplicated and overtaken,
// with a fixed seed. Whenever the client has everything the server sent, both roles
// must hold the same tree, ids, counter and shared generator; at the end, after a
// quiet spell, the client's tree is the server's.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/net/QelNetwork.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::spawnTestNode;
using test::TwoRoleHarness;

struct LossCase {
    const char* name;
    uint64_t seed;
    double drop, duplicate, reorder;
};

class LossTest : public ::testing::TestWithParam<LossCase> {};

// The server's registered objects other than the root.
std::vector<QelBase*> replicated(NetRole& role) {
    std::vector<QelBase*> out;
    for (const auto& [id, object] : role.objectMap)
        if (id != 1) out.push_back(object);
    return out;
}

TEST_P(LossTest, ClientTreeConvergesToTheServers) {
    const LossCase& c = GetParam();
    constexpr int kTicks = 10000;
    constexpr size_t kMaxObjects = 40;

    TwoRoleHarness h;
    EmulatedFaults& faults = theQel->network->faults;
    faults.enable(c.seed, c.drop, c.duplicate, c.reorder);
    ASSERT_TRUE(h.connect(64 * 60)) << "no connection within a minute";

    // The test's own choices, apart from anything the game draws.
    std::mt19937 pick(uint32_t(c.seed));
    auto below = [&](size_t n) { return size_t(pick() % n); };
    int checks = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        h.onServer([&] {
            std::vector<QelBase*> objects = replicated(*h.server);
            const int action = int(pick() % 10);
            if (action < 4 && objects.size() < kMaxObjects) {
                QelBase* parent = objects.empty() || action == 0 ? h.server->root : objects[below(objects.size())];
                spawnTestNode(parent);
            } else if (action < 8 && !objects.empty()) {
                objects[below(objects.size())]->rpc_setState(int32_t(pick() % 100));
            } else if (action == 9 && !objects.empty()) {
                objects[below(objects.size())]->destroy();
            }
        });
        h.stepNetworkTicks(1, [&] {
            if (!h.clientUpToDate()) return;
            ++checks;
            ASSERT_EQ(h.serverDigest(), h.clientDigest()) << "network tick " << tick;
        });
        if (HasFatalFailure()) return;
        ASSERT_EQ(h.client->quitReason, 0) << "connection lost at network tick " << tick;
    }

    // A quiet spell: the missing datagrams are asked for and sent again.
    faults.disable();
    EXPECT_TRUE(h.stepUntil([&] { return h.clientUpToDate(); }, 64 * 30));
    h.stepNetworkTicks(2);
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
    EXPECT_GT(replicated(*h.server).size(), 5u);

    // The faults did happen, and the client was up to date often enough to compare.
    if (c.drop > 0) {
        EXPECT_GT(faults.dropped, 100);
    }
    if (c.duplicate > 0) {
        EXPECT_GT(faults.duplicated, 100);
    }
    if (c.reorder > 0) {
        EXPECT_GT(faults.reordered, 100);
    }
    EXPECT_GT(checks, kTicks / 10);
}

INSTANTIATE_TEST_SUITE_P(Faults, LossTest,
                         ::testing::Values(LossCase{"Drop", 11, 0.10, 0, 0}, LossCase{"Duplicate", 12, 0, 0.10, 0},
                                           LossCase{"Reorder", 13, 0, 0, 0.10},
                                           LossCase{"AllTogether", 14, 0.08, 0.05, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
