// The chaingun: the tracers of every power level, their barrels alternating from
// volley to volley, the same tracers on the client, and the muzzle flare shown on
// the client only.
#include <gtest/gtest.h>

#include <vector>

#include "game/objects/MuzzleFlare.h"
#include "game/players/BulletTracer.h"
#include "game/players/WeaponGatling.h"
#include "players/WeaponShotFixture.h"

namespace {

using test::ExpectedShot;
using test::LevelRow;

const char* const G = "BulletGatling";
const char* const G2 = "BulletGatling2";
const char* const G3 = "BulletGatling3";

// The places of a new weapon's first volley (barrel sign -1, spread step -1).
ExpectedShot innerLeft(const char* c) {
    return {c, -8, 10, 0};
}
ExpectedShot innerRight(const char* c) {
    return {c, 8, 10, 0};
}
ExpectedShot outerLeft(const char* c) {
    return {c, -16, -15, 0};
}
ExpectedShot outerRight(const char* c) {
    return {c, 16, -15, 0};
}

const std::vector<LevelRow> kRows = {
    {0, {{G, -10, 10, 0}}},
    {1, {innerLeft(G), innerRight(G)}},
    {2, {{G, -2, 10, 0}, innerLeft(G), innerRight(G)}},
    {3, {innerLeft(G), innerRight(G), outerLeft(G), outerRight(G)}},
    {4, {innerLeft(G2), innerRight(G), outerLeft(G), outerRight(G)}},
    {5, {innerLeft(G2), innerRight(G2), outerLeft(G), outerRight(G)}},
    {6, {innerLeft(G2), innerRight(G2), outerLeft(G2), outerRight(G)}},
    {7, {innerLeft(G2), innerRight(G2), outerLeft(G2), outerRight(G2)}},
    {8, {innerLeft(G3), innerRight(G2), outerLeft(G2), outerRight(G2)}},
    {9, {innerLeft(G3), innerRight(G3), outerLeft(G2), outerRight(G2)}},
    {10, {innerLeft(G3), innerRight(G3), outerLeft(G3), outerRight(G3)}},
    {19, {innerLeft(G3), innerRight(G3), outerLeft(G3), outerRight(G3)}},
    {20, {innerLeft(G3), innerRight(G3), outerLeft(G3), outerRight(G3), {G3, -2, 10, 0}}},
    {40, {innerLeft(G3), innerRight(G3), outerLeft(G3), outerRight(G3), {G3, -2, 10, 0}}},
};

using WeaponGatlingTest = test::WeaponShotFixture;

TEST_F(WeaponGatlingTest, EachLevelFiresItsTracersStraightUpAt1000) {
    expectRows(Weapon::TYPE_GATLING, kRows);
    giveWeapon(Weapon::TYPE_GATLING, 3);
    for (GameObject* shot : fireOnce()) {
        auto* tracer = static_cast<BulletTracer*>(shot);
        EXPECT_FLOAT_EQ(tracer->speed, 1000.0f);
        EXPECT_NEAR(tracer->velocity.y, 1000.0f, 1e-3);
    }
}

TEST_F(WeaponGatlingTest, TheBarrelsAlternateFromVolleyToVolley) {
    const struct {
        int32_t level;
        size_t shot; // index in the volley
        float dx[4]; // over four volleys of a new weapon
    } cases[] = {
        {0, 0, {-10, 10, -10, 10}},                          // the single barrel swaps sides
        {1, 0, {-8, -12, -8, -12}},                          // the pair opens and closes
        {1, 1, {8, 12, 8, 12}},       {2, 0, {-2, 0, 2, 0}}, // the centre swings by the spread step
        {3, 2, {-16, -20, -16, -20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto volleys = volleyOffsets(Weapon::TYPE_GATLING, c.level, 4);
        for (int v = 0; v < 4; ++v) {
            ASSERT_GT(volleys[size_t(v)].size(), c.shot);
            EXPECT_FLOAT_EQ(volleys[size_t(v)][c.shot].x, c.dx[v]) << "volley " << v;
        }
    }
    // The counter travels with the weapon.
    settle();
    EXPECT_EQ(static_cast<WeaponGatling*>(clientWeapon())->shotCounter, 4);
    expectLockstep();
}

TEST_F(WeaponGatlingTest, TheMuzzleFlareShowsOnTheClientOnly) {
    giveWeapon(Weapon::TYPE_GATLING, 0);
    auto flares = [](QelBase* layer) {
        int n = 0;
        for (BasicLink* c = layer->firstChild; c; c = c->next)
            n += dynamic_cast<MuzzleFlare*>(c) != nullptr;
        return n;
    };
    const std::vector<GameObject*> shots = fireOnce();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(flares(serverRoot()->gameController->weaponEffectLayer), 0);
    // The frame in which the volley reaches the client.
    for (int i = 0; i < 64 && !clientCopy<GameObject>(shots[0]); ++i)
        frame();
    ASSERT_NE(clientCopy<GameObject>(shots[0]), nullptr);
    EXPECT_EQ(flares(clientRoot()->gameController->weaponEffectLayer), 1);
    EXPECT_EQ(flares(serverRoot()->gameController->weaponEffectLayer), 0);
    expectLockstep();
}

} // namespace
