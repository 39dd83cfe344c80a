// Game objects between a server and a client: the creation pattern (a construct call
// whose body makes the areas on every host under the same ids), replicated state
// entries, the ship-side scan reaching the client, and what a join snapshot carries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Packet.h"
#include "game/objects/GameObject.h"
#include "game/objects/HitArea.h"
#include "game/players/PlayerInfo.h"
#include "objects/ObjectsFixture.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::ProbeObject;
using test::TwoRoleHarness;

// On the server, outside any body: the creation pattern under the root.
ProbeObject* createProbe(TwoRoleHarness& h, float x, float y, int32_t points = 0) {
    ProbeObject* probe = nullptr;
    h.onServer([&] {
        probe = new ProbeObject;
        // Registration comes first: the id it gives is what the client later finds its copy by.
        h.server->registerObject(probe);
        probe->construct(x, y, points);
        probe->rpc_netPostReplicate();
        probe->rpc_netPostInitialState();
        h.server->root->rpc_addChild(probe);
    });
    return probe;
}

// Null when the client has no object under that id, or has one of another type, so each caller
// asserts the result before using it.
ProbeObject* onClient(TwoRoleHarness& h, const QelBase* serverObject) {
    return dynamic_cast<ProbeObject*>(h.client->findObject(serverObject->objectUID, false));
}

// An index past the end gives null. The cast is unchecked and relies on the list holding nothing
// but areas.
HitArea* area(ProbeObject* probe, int index) {
    BasicLink* link = probe->hitAreas.firstChild;
    for (int i = 0; i < index && link; ++i) link = link->next;
    return static_cast<HitArea*>(link);
}

// A failed assertion returns from this helper alone: the test is marked failed, but its next lines
// still run.
void settle(TwoRoleHarness& h) {
    h.stepNetworkTicks(2);
    ASSERT_TRUE(h.clientUpToDate());
}

TEST(GameObjectReplicationTest, AreasMadeInTheConstructBodyTakeTheSameIdsOnBothHosts) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    ProbeObject* probe = createProbe(h, 100, -50, 150);
    settle(h);
    EXPECT_EQ(h.serverDigest(), h.clientDigest());

    ProbeObject* copy = onClient(h, probe);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->basePoints, 150);
    ASSERT_EQ(copy->hitAreas.count(), 2u);
    for (int i = 0; i < 2; ++i) {
        HitArea* mine = area(probe, i);
        HitArea* theirs = area(copy, i);
        EXPECT_EQ(theirs->objectUID, mine->objectUID);
        // Ids are shared between the hosts, pointers are not: the holder must be the client's own
        // object.
        EXPECT_EQ(theirs->holder, copy);
        EXPECT_EQ(theirs->radius, 10);
        EXPECT_EQ(theirs->position, mine->position);
    }
    EXPECT_EQ(area(copy, 1)->position, D3DXVECTOR3(120, -50, 0));
}

TEST(GameObjectReplicationTest, StateEntryRunsOncePerHostAtOnceOrAfterTheDelay) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    ProbeObject* probe = createProbe(h, 0, 0);
    settle(h);
    ProbeObject* copy = onClient(h, probe);
    ASSERT_NE(copy, nullptr);

    h.onServer([&] { probe->setState(3, 0); });
    settle(h);
    EXPECT_EQ(probe->entered, std::vector<int32_t>{3});
    EXPECT_EQ(copy->entered, std::vector<int32_t>{3});

    // At 20 network ticks a second, settle covers 0.1 s, short of the 0.25 s delay; the 6 further
    // ticks bring the total to 0.4 s, past it.
    h.onServer([&] { probe->setState(4, 0.25); });
    settle(h);
    EXPECT_EQ(probe->entered, (std::vector<int32_t>{3})) << "not before its delay";
    h.stepNetworkTicks(6);
    ASSERT_TRUE(h.clientUpToDate());
    EXPECT_EQ(probe->entered, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(copy->entered, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
}

TEST(GameObjectReplicationTest, TheServersScanRunsAreaHitOnBothHosts) {
    TwoRoleHarness h;
    ASSERT_TRUE(h.connect());
    ProbeObject* ship = createProbe(h, 0, 0);
    ProbeObject* enemy = createProbe(h, 45, 0); // its left area on the ship's right one
    settle(h);
    ProbeObject* shipCopy = onClient(h, ship);
    ProbeObject* enemyCopy = onClient(h, enemy);
    ASSERT_TRUE(shipCopy && enemyCopy);

    QelBase serverList;
    QelBase clientList;
    enemy->registerHitAreas(&serverList);
    enemyCopy->registerHitAreas(&clientList);
    // Only the server scans, so a hit recorded on shipCopy must have come over the network.
    h.onServer([&] { ship->checkAreaCollisions(&serverList); });
    settle(h);

    // The enemy's areas are at 25 and 65, the ship's at -20 and 20, all of radius 10. Only the
    // pair at 20 and 25 is closer than 20, so there is one hit.
    ASSERT_EQ(ship->hits.size(), 1u);
    ASSERT_EQ(shipCopy->hits.size(), 1u);
    EXPECT_EQ(shipCopy->hits[0].mine, area(shipCopy, 1));
    EXPECT_EQ(shipCopy->hits[0].other, area(enemyCopy, 0));
}

TEST(GameObjectReplicationTest, SnapshotCarriesThePlaneValuesAtHalfPrecision) {
    TwoRoleHarness h;
    // Everything is set up before connect, so the client can learn it only from the join snapshot.
    ProbeObject* probe = createProbe(h, 10.3f, -20.7f);
    PlayerInfo* info = nullptr;
    h.onServer([&] {
        info = new PlayerInfo;
        h.server->registerObject(info);
        h.server->root->rpc_addChild(info);
        probe->setOwner(info);
        const D3DXVECTOR3 place(10.3f, -20.7f, 5);
        const D3DXVECTOR3 rotation(0.5f, 0.25f, 1.2345f);
        const D3DXVECTOR3 size(2, 3, 4);
        probe->set(nullptr, &place, &rotation, &size);
        probe->setHeading(0.1234f);
        probe->bDormant = true;
    });
    ASSERT_TRUE(h.connect());
    EXPECT_EQ(h.serverDigest(), h.clientDigest());
    ProbeObject* copy = onClient(h, probe);
    ASSERT_NE(copy, nullptr);

    // A half float steps by 1/128 between 8 and 16 and by 1/64 between 16 and 32, so y needs twice
    // the tolerance of x.
    EXPECT_NEAR(copy->position.x, 10.3f, 0.01f);
    EXPECT_NEAR(copy->position.y, -20.7f, 0.02f);
    // The server's z of 5 and its other two angles, 0.5 and 0.25, do not arrive; the copy has
    // zeros there.
    EXPECT_EQ(copy->position.z, 0);
    EXPECT_EQ(copy->rotation.x, 0);
    EXPECT_EQ(copy->rotation.y, 0);
    EXPECT_NEAR(copy->rotation.z, 1.2345f, 0.001f);
    // 2 and 3 are exact at half precision, so equality holds; the z scale of 4 arrives as 1.
    EXPECT_EQ(copy->scale, D3DXVECTOR3(2, 3, 1));
    EXPECT_TRUE(copy->bDormant);
    EXPECT_EQ(copy->getOwnerOrNull(), h.client->findObject(info->objectUID, false));
    // Without this the line above would also pass with both sides null.
    EXPECT_NE(copy->getOwnerOrNull(), nullptr);
    // 16-bit precision: near, not equal, and the direction follows what arrived.
    EXPECT_NEAR(copy->heading, 0.1234f, 1e-4f);
    EXPECT_NE(copy->heading, 0.1234f);
    EXPECT_EQ(copy->direction, D3DXVECTOR3(std::cos(copy->heading), std::sin(copy->heading), 0));
    // The server keeps its own values.
    EXPECT_EQ(probe->position.z, 5);
    EXPECT_EQ(probe->heading, 0.1234f);
    ASSERT_EQ(copy->hitAreas.count(), 2u);
    EXPECT_EQ(area(copy, 0)->holder, copy);
    // Equal positions mean that a fresh copy has no path behind it for the swept tests to sample.
    EXPECT_EQ(area(copy, 0)->previousPosition, area(copy, 0)->position);
}

} // namespace
