// The two roles over real UDP sockets on 127.0.0.1 (the local host not emulated):
// they connect and replicate the same tree, with the same ids and digests, as over
// the emulated local host.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/CRandom.h"
#include "engine/net/NetConnection.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::spawnTestNode;
using test::TwoRoleHarness;

// Builds a small tree before and after the join; returns the client's final digest.
std::string replicateOver(bool emulate) {
    qelSrand(4242); // both runs draw the same ids and seeds
    TwoRoleHarness::Options options;
    options.emulateLocalhost = emulate;
    TwoRoleHarness h(options);
    EXPECT_EQ(h.server->connection->bEmulated, emulate);
    EXPECT_EQ(h.client->connection->bEmulated, emulate);
    if (!emulate) {
        EXPECT_EQ(h.server->connection->address.getIP(), NetAddress::LOCALHOST);
        EXPECT_NE(h.server->connection->address.getPort(), 0);
    }

    h.onServer([&] {
        QelBase* a = spawnTestNode(h.server->root);
        spawnTestNode(a)->rpc_setState(3);
    });
    if (!h.connect()) {
        ADD_FAILURE() << "no connection";
        return {};
    }
    h.onServer([&] {
        QelBase* b = spawnTestNode(h.server->root);
        spawnTestNode(b);
        b->rpc_setState(9);
    });
    h.stepNetworkTicks(1); // sends them
    EXPECT_TRUE(h.stepUntil([&] { return h.clientUpToDate(); }, 64));
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
    return h.clientDigest();
}

TEST(RealSocketTest, ReplicatesTheSameTreeAsTheEmulatedLocalHost) {
    const std::string overSockets = replicateOver(false);
    const std::string emulated = replicateOver(true);
    EXPECT_FALSE(overSockets.empty());
    EXPECT_EQ(overSockets, emulated);
}

} // namespace
