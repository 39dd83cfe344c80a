// The fork gun: the forks of every power level with the fan fully open, the fan
// opening and closing from volley to volley, the same forks on the client.
#include <gtest/gtest.h>

#include <vector>

#include "game/players/WeaponFork.h"
#include "players/WeaponShotFixture.h"

namespace {

using test::ExpectedShot;
using test::LevelRow;

const char* const F = "BulletFork";
const char* const L = "BulletForkLarge";

// The third volley of a new weapon opens the fan two steps of pi/64: turns in
// pi/128 are 4 per step of the fork's place.
ExpectedShot centre(const char* c) {
    return {c, 0, 0, 0};
}
std::vector<ExpectedShot> innerPair(const char* c, int turn = 8) {
    return {{c, 10, -5, -turn}, {c, -10, -5, turn}};
}
std::vector<ExpectedShot> outerPair(const char* c) {
    return {{c, 20, -10, -16}, {c, -20, -10, 16}};
}
std::vector<ExpectedShot> row(std::initializer_list<std::vector<ExpectedShot>> parts) {
    std::vector<ExpectedShot> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
std::vector<ExpectedShot> fullRow() {
    return row({{centre(L)}, innerPair(L), outerPair(L), {{F, 30, -15, -24}, {F, -30, -15, 24}}});
}

const std::vector<LevelRow> kRows = {
    {0, {{F, 0, 0, 2}}}, // the single fork swings by the spread step alone
    {1, {{F, 7, 0, -4}, {F, -7, 0, 4}}},
    {2, row({{centre(F)}, innerPair(F, 4)})},
    {3, row({{centre(F)}, innerPair(F)})},
    {4, row({{centre(L)}, innerPair(F)})},
    {5, row({{centre(F)}, innerPair(F), outerPair(F)})},
    {6, row({{centre(L)}, innerPair(F), outerPair(F)})},
    {7, row({{centre(F)}, innerPair(L), outerPair(F)})},
    {8, row({{centre(L)}, innerPair(L), outerPair(F)})},
    {9, row({{centre(F)}, innerPair(L), outerPair(L)})},
    {10, row({{centre(L)}, innerPair(L), outerPair(L)})},
    {19, row({{centre(L)}, innerPair(L), outerPair(L)})},
    {20, fullRow()},
    {21, fullRow()},
};

using WeaponForkTest = test::WeaponShotFixture;

TEST_F(WeaponForkTest, EachLevelThrowsItsFan) {
    expectRows(Weapon::TYPE_FORK, kRows, 2);
}

TEST_F(WeaponForkTest, TheFanOpensAndClosesOverFourVolleys) {
    const struct {
        int32_t level;
        size_t shot;
        int turn[5]; // in pi/128 over five volleys of a new weapon
    } cases[] = {
        {0, 0, {-2, 0, 2, 0, -2}},   // the single fork: right, straight, left, straight
        {1, 0, {0, -2, -4, -2, 0}},  // the near pair starts parallel
        {5, 3, {0, -8, -16, -8, 0}}, // the outer pair reaches pi/8
        {20, 5, {0, -12, -24, -12, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<std::vector<float>> headings;
        volleyOffsets(Weapon::TYPE_FORK, c.level, 5, &headings);
        for (int v = 0; v < 5; ++v) {
            ASSERT_GT(headings[size_t(v)].size(), c.shot);
            EXPECT_NEAR(headings[size_t(v)][c.shot], test::headingOf(c.turn[v]), 1e-6) << "volley " << v;
        }
    }
    settle();
    EXPECT_EQ(static_cast<WeaponFork*>(clientWeapon())->shotCounter, 5);
    expectLockstep();
}

} // namespace
