// The laser cannon: the rays each power level builds as the weapon's children on
// both hosts under the same ids, no ray left over from an earlier level, and a shot
// that makes every ray strike once, in child order, on every host.
#include <gtest/gtest.h>

#include <vector>

#include "game/players/BulletLaser.h"
#include "players/WeaponShotFixture.h"

namespace {

using test::ExpectedShot;
using test::LevelRow;

// Checks the laser weapon through its child rays, first their layout, then their strikes. The
// table pairs a power level with an ordered list of rays, and the first test gives each level in
// turn to one ship, comparing the server's rays with the table and the client's with the server's.
// The second fires at a target and compares the ids it recorded with the weapon's children. Both
// end by checking that the hosts are still in lockstep.
const char* const R1 = "BulletLaser";
const char* const R2 = "BulletLaser2";
const char* const R3 = "BulletLaser3";
const char* const R4 = "BulletLaser4";

ExpectedShot centre(const char* c) {
    return {c, 0, 12, 0};
}
// A turn of -1 is pi/128 to the right of straight up, a heading of about 1.5463, so the right-hand
// ray leans outward.
ExpectedShot innerRight(const char* c) {
    return {c, 10, 5, -1};
}
ExpectedShot innerLeft(const char* c) {
    return {c, -10, 5, 1};
}
ExpectedShot outerRight(const char* c) {
    return {c, 20, -10, -2};
}
ExpectedShot outerLeft(const char* c) {
    return {c, -20, -10, 2};
}

// Order within a row matters, because expectShots compares index by index: outer pair, inner pair,
// then centre. Levels 10 and 19 share one layout, and 20 and 24 another, which pins the change at
// 20.
const std::vector<LevelRow> kRows = {
    {0, {centre(R1)}},
    {1, {centre(R2)}},
    {2, {centre(R3)}},
    {3, {centre(R4)}},
    {4, {innerRight(R1), innerLeft(R1), centre(R4)}},
    {5, {innerRight(R2), innerLeft(R2), centre(R4)}},
    {6, {innerRight(R3), innerLeft(R3), centre(R4)}},
    {7, {innerRight(R4), innerLeft(R4), centre(R4)}},
    {8, {outerRight(R1), outerLeft(R1), innerRight(R4), innerLeft(R4), centre(R4)}},
    {9, {outerRight(R2), outerLeft(R2), innerRight(R4), innerLeft(R4), centre(R4)}},
    {10, {outerRight(R3), outerLeft(R3), innerRight(R4), innerLeft(R4), centre(R4)}},
    {19, {outerRight(R3), outerLeft(R3), innerRight(R4), innerLeft(R4), centre(R4)}},
    {20, {outerRight(R4), outerLeft(R4), innerRight(R4), innerLeft(R4), centre(R4)}},
    {24, {outerRight(R4), outerLeft(R4), innerRight(R4), innerLeft(R4), centre(R4)}},
};

// Every ray a role holds.
int raysOf(NetRole* role) {
    int n = 0;
    // Searches the role's whole object map, not the weapon's children, so a ray that outlived its
    // weapon is counted too.
    for (const auto& [id, object] : role->objectMap)
        n += dynamic_cast<BulletLaser*>(object) != nullptr;
    return n;
}

using WeaponLaserTest = test::WeaponShotFixture;

TEST_F(WeaponLaserTest, EachLevelBuildsItsRaysOnBothHostsAndNoneIsLeftOver) {
    for (const LevelRow& r : kRows) {
        SCOPED_TRACE(r.level);
        giveWeapon(Weapon::TYPE_LASER, r.level);
        const std::vector<GameObject*> rays = childrenOf(serverWeapon());
        expectShots(rays, r.shots, D3DXVECTOR3(0, 0, 0));
        expectSameOnClient(rays);
        const std::vector<GameObject*> copies = childrenOf(clientWeapon());
        // Must stop here on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(copies.size(), rays.size());
        for (size_t i = 0; i < rays.size(); ++i) {
            EXPECT_EQ(copies[i]->objectUID, rays[i]->objectUID);
            EXPECT_EQ(copies[i]->position, rays[i]->position);
            EXPECT_NEAR(copies[i]->heading, rays[i]->heading, 1e-3);
        }
        // The level-0 rays of the owner call and the old weapon's rays are gone.
        EXPECT_EQ(raysOf(harness->server), int(r.shots.size()));
        EXPECT_EQ(raysOf(harness->client), int(r.shots.size()));
    }
    expectLockstep();
}

TEST_F(WeaponLaserTest, AShotMakesEveryRayStrikeOnceInChildOrder) {
    // These levels have 1, 3, 5 and 5 rays.
    for (int32_t level : {0, 4, 8, 20}) {
        SCOPED_TRACE(level);
        giveWeapon(Weapon::TYPE_LASER, level);
        const D3DXVECTOR3 ship = serverShip()->position;
        test::BulletTarget* target = makeTarget(ship.x, ship.y + 150, 40);
        settle();
        auto* clientTarget = clientCopy<test::BulletTarget>(target);
        ASSERT_NE(clientTarget, nullptr);
        const int32_t fired = serverStats().shotsFired;
        EXPECT_TRUE(fireOnce().empty()); // no bullets: the rays strike
        settle();
        std::vector<int32_t> rays;
        for (GameObject* ray : childrenOf(serverWeapon()))
            rays.push_back(ray->objectUID);
        // Both hosts' targets are held to the server's ray ids; a missing, repeated or reordered
        // strike makes the lists differ.
        for (const auto* t : {target, clientTarget}) {
            std::vector<int32_t> from;
            for (const auto& hit : t->hits)
                from.push_back(hit.fromUID);
            EXPECT_EQ(from, rays);
        }
        // The statistic rises by one per ray, not per press: 3 at level 4.
        EXPECT_EQ(serverStats().shotsFired - fired, int32_t(rays.size()));
        target->bDead = true;
        frame();
        settle();
    }
    expectLockstep();
}

} // namespace
