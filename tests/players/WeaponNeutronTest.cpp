// The neutron gun: the bullets one shot makes at every power level (class, place,
// all straight up), the same bullets under the same ids on the client.
#include <gtest/gtest.h>

#include <vector>

#include "players/WeaponShotFixture.h"

namespace {

using test::LevelRow;

// Fires one shot at each listed power level and compares the bullets with a table of class, offset
// from the ship and turn, then looks for the same objects on the client.
const char* const N1 = "BulletNeutron";
const char* const N2 = "BulletNeutron2";
const char* const N3 = "BulletNeutron3";

// Bullets are matched by creation order, so the entries of a row can't be rearranged. At level 2,
// {N1, 10, -5, 0} is a bullet 10 right of the ship and 5 below it, heading pi/2. From level 19 to
// 20 the outer pair changes class and moves from 24 to 26.
const std::vector<LevelRow> kNeutronRows = {
    {0, {{N1, 0, 0, 0}}},
    {1, {{N2, 0, 0, 0}}},
    {2, {{N1, 10, -5, 0}, {N1, -10, -5, 0}}},
    {3, {{N2, 0, 0, 0}, {N1, 14, -5, 0}, {N1, -14, -5, 0}}},
    {4, {{N1, 0, 0, 0}, {N2, 14, -5, 0}, {N2, -14, -5, 0}}},
    {5, {{N2, 0, 0, 0}, {N2, 14, -5, 0}, {N2, -14, -5, 0}}},
    {6, {{N3, 0, 0, 0}, {N2, 14, -5, 0}, {N2, -14, -5, 0}}},
    {7, {{N2, 0, 0, 0}, {N3, 14, -5, 0}, {N3, -14, -5, 0}}},
    {8, {{N3, 0, 5, 0}, {N2, 14, -5, 0}, {N2, -14, -5, 0}, {N1, 24, -10, 0}, {N1, -24, -10, 0}}},
    {9, {{N3, 0, 5, 0}, {N2, 14, -5, 0}, {N2, -14, -5, 0}, {N2, 24, -10, 0}, {N2, -24, -10, 0}}},
    {10, {{N3, 0, 5, 0}, {N3, 14, -5, 0}, {N3, -14, -5, 0}, {N2, 24, -10, 0}, {N2, -24, -10, 0}}},
    {19, {{N3, 0, 5, 0}, {N3, 14, -5, 0}, {N3, -14, -5, 0}, {N2, 24, -10, 0}, {N2, -24, -10, 0}}},
    {20, {{N3, 0, 5, 0}, {N3, 14, -5, 0}, {N3, -14, -5, 0}, {N3, 26, -10, 0}, {N3, -26, -10, 0}}},
    {33, {{N3, 0, 5, 0}, {N3, 14, -5, 0}, {N3, -14, -5, 0}, {N3, 26, -10, 0}, {N3, -26, -10, 0}}},
};

using WeaponNeutronTest = test::WeaponShotFixture;

// No volleys are skipped, so each row describes the first shot of a newly given weapon.
TEST_F(WeaponNeutronTest, EachLevelFiresItsColumns) {
    expectRows(Weapon::TYPE_NEUTRON, kNeutronRows);
}

} // namespace
