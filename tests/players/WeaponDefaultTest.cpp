// The ion blaster: the bullets one shot makes at every power level (class, place,
// heading), the same bullets under the same ids on the client, held fire, and the
// kick every weapon type gives the ship.
#include <gtest/gtest.h>

#include <vector>

#include "players/WeaponShotFixture.h"

namespace {

using test::ExpectedShot;
using test::LevelRow;

const char* const S = "BulletDefault";
const char* const L = "BulletDefaultLarge";

const std::vector<ExpectedShot> kLargeFive = {
    {L, 0, 0, 0}, {L, 10, -5, -4}, {L, -10, -5, 4}, {L, 20, -10, -8}, {L, -20, -10, 8}};
std::vector<ExpectedShot> largeSeven() {
    std::vector<ExpectedShot> row = kLargeFive;
    row.push_back({L, 20, -10, -12});
    row.push_back({L, -20, -10, 12});
    return row;
}

const std::vector<LevelRow> kDefaultRows = {
    {0, {{S, 0, 0, 0}}},
    {1, {{S, 7, 0, 0}, {S, -7, 0, 0}}},
    {2, {{S, 0, 0, 0}, {S, 10, -5, 0}, {S, -10, -5, 0}}},
    {3, {{S, 0, 0, 0}, {S, 10, -5, -4}, {S, -10, -5, 4}}},
    {4, {{L, 0, 0, 0}, {S, 10, -5, -4}, {S, -10, -5, 4}}},
    {5, {{S, 0, 0, 0}, {S, 10, -5, -4}, {S, -10, -5, 4}, {S, 20, -10, -8}, {S, -20, -10, 8}}},
    {6, {{L, 0, 0, 0}, {S, 10, -5, -4}, {S, -10, -5, 4}, {S, 20, -10, -8}, {S, -20, -10, 8}}},
    {7, {{S, 0, 0, 0}, {L, 10, -5, -4}, {L, -10, -5, 4}, {S, 20, -10, -8}, {S, -20, -10, 8}}},
    {8, {{L, 0, 0, 0}, {L, 10, -5, -4}, {L, -10, -5, 4}, {S, 20, -10, -8}, {S, -20, -10, 8}}},
    {9, {{S, 0, 0, 0}, {L, 10, -5, -4}, {L, -10, -5, 4}, {L, 20, -10, -8}, {L, -20, -10, 8}}},
    {10, kLargeFive},
    {19, kLargeFive},
    {20, largeSeven()},
    {27, largeSeven()},
};

using WeaponDefaultTest = test::WeaponShotFixture;

TEST_F(WeaponDefaultTest, EachLevelOfTheBlasterFiresItsFan) {
    expectRows(Weapon::TYPE_DEFAULT, kDefaultRows);
}

TEST_F(WeaponDefaultTest, HeldFireShootsAtTheIntervalAndEveryShotReachesTheClient) {
    giveWeapon(Weapon::TYPE_DEFAULT, 5);
    const int32_t firedBefore = serverStats().shotsFired;
    // 0.25 s is 16 frames: a shot at once and at frames 16, 32 and 48.
    hold(true, 50);
    hold(false, 1);
    EXPECT_EQ(serverStats().shotsFired - firedBefore, 4 * 5);
    settle();
    EXPECT_EQ(clientStats().shotsFired, serverStats().shotsFired);
    expectLockstep();
}

TEST_F(WeaponDefaultTest, EveryWeaponTypeKicksTheShipBackOnBothHosts) {
    const struct {
        int32_t type;
        float magnitude;
    } cases[] = {{Weapon::TYPE_DEFAULT, -16}, {Weapon::TYPE_NEUTRON, -16},  {Weapon::TYPE_LASER, -8},
                 {Weapon::TYPE_GATLING, -8},  {Weapon::TYPE_LIGHTNING, -8}, {Weapon::TYPE_PLASMA, -8},
                 {Weapon::TYPE_FORK, -16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        giveWeapon(c.type, 0);
        // The earlier kick has died down (a weaker kick never cuts a stronger one short).
        frames(20);
        ASSERT_EQ(serverShip()->kickbackFraction, 0.0f);
        fireOnce();
        EXPECT_FLOAT_EQ(serverShip()->_kickbackMagnitude, c.magnitude);
        EXPECT_FLOAT_EQ(serverShip()->_kickbackSpeed, 4.0f);
        settle();
        EXPECT_FLOAT_EQ(clientShip()->_kickbackMagnitude, c.magnitude);
    }
    expectLockstep();
}

} // namespace
