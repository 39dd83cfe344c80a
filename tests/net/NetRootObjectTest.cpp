// The root object's calls: seeding every host's generator, and the network delete,
// which removes an object and its replicated descendants on every host with one call.
#include <gtest/gtest.h>

#include "engine/core/Property.h"
#include "net/RoleFixture.h"

namespace {

using test::RoleFixture;

// The server's call runs there at once and on the client when toClient delivers it. Both
// generators must then equal a fresh one seeded with 42, in index as well as in the whole state
// array, or their next draws would differ.
TEST(NetRootObjectTest, SeedingRestartsEveryHostsGenerator) {
    RoleFixture f;
    f.startGame();
    f.onServer([&] { f.server->root->netSeed(42); });
    f.toClient();
    NetRandom expected;
    expected.seed(42);
    for (NetRole* role : {f.server, f.client}) {
        EXPECT_EQ(role->netRandom.index, expected.index);
        EXPECT_TRUE(std::equal(std::begin(expected.mt), std::end(expected.mt), std::begin(role->netRandom.mt)));
    }
}

TEST(NetRootObjectTest, DeletingASubtreeSendsOneCallAndRemovesItEverywhere) {
    RoleFixture f;
    f.startGame();
    int32_t parentId = 0;
    int32_t childId = 0;
    // Only the ids leave this block, because the same objectUID finds the server's node and the
    // client's copy of it.
    f.onServer([&] {
        test::TestNode* parent = test::spawnTestNode(f.server->root);
        test::TestNode* child = test::spawnTestNode(parent);
        parentId = parent->objectUID;
        childId = child->objectUID;
    });
    f.toClient();
    // Without this check the lookups at the end would also pass if the child had never reached the
    // client.
    ASSERT_NE(f.client->findObject(childId, false), nullptr);

    const int deleteIndex = NetRootObject::DeleteRpc::staticClass()->index;
    f.onServer([&] { f.server->findObject(parentId)->destroy(); });
    // The count covers the whole game so far, so a delete sent separately for the child would make
    // it 2.
    EXPECT_EQ(f.server->rpcCount[deleteIndex], 1);
    // Root, parent and child made three entries; with the two nodes gone, only the root's is left.
    EXPECT_EQ(f.server->objectMap.size(), 1u);
    f.toClient();
    EXPECT_FALSE(f.client->bPeerFault);
    EXPECT_EQ(f.client->findObject(parentId, false), nullptr);
    EXPECT_EQ(f.client->findObject(childId, false), nullptr);
    EXPECT_EQ(f.client->root->firstChild, nullptr);
}

TEST(NetRootObjectTest, AClientNeverDeletesAReplicatedObjectByItself) {
    RoleFixture f;
    f.startGame();
    f.onServer([&] { test::spawnTestNode(f.server->root); });
    f.toClient();
    QelBase* node = f.client->root->firstChild ? static_cast<QelBase*>(f.client->root->firstChild) : nullptr;
    ASSERT_NE(node, nullptr);
    // The statement runs in a child process, so the exit with code 255 ends that process and not
    // the test run.
    EXPECT_EXIT(f.onClient([&] { node->destroy(); }), ::testing::ExitedWithCode(255),
                "Can't call '_4472ef3a' client-side\\.");
}

TEST(NetRootObjectTest, AReceivedDeleteOfTheRootFailsTheMessage) {
    RoleFixture f;
    f.startGame();
    f.onServer([&] {
        // Building the call by hand and giving it to sendRPC goes round destroy(), so the client
        // gets a message that names the root as both target and object to delete.
        NetRootObject::DeleteRpc call;
        call.target = f.server->root;
        call.o = f.server->root;
        f.server->sendRPC(&call);
    });
    f.toClient();
    EXPECT_TRUE(f.client->bPeerFault);
    ASSERT_NE(f.client->root, nullptr);
    // The root must still be registered under its id 1, not merely still pointed to.
    EXPECT_EQ(f.client->findObject(1, false), f.client->root);
}

TEST(NetRootObjectTest, ThePropertyListEndsWithTheNextObjectIdOfTheRoleAtWork) {
    RoleFixture f;
    f.startGame();
    f.onServer([&] {
        // The list is made inside onServer because its last property shows the counter of the role
        // at work. The caller owns the list and deletes it below.
        PropertyContainer* list = f.server->root->createPropertyContainer();
        auto* last = static_cast<PropertyInt*>(list->lastChild);
        EXPECT_EQ(last->name, "THEROLE->nextObjectUID");
        EXPECT_EQ(last->flags, uint32_t(Property::UNSIGNED));
        EXPECT_EQ(last->toString(), std::to_string(f.server->nextObjectUID));
        delete list;
    });
}

} // namespace
