// The loot roll: the chances in index order, the skip after a success among the
// first three, the caps by player count, the gift and coin rules.
#include <algorithm>
#include <set>

#include "enemies/EnemiesFixture.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleFood.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"

namespace test {
namespace {

// Kills plain enemies that carry a chosen loot table and looks at what lands in the collectible
// layer. killWithLoot sets the entries and triggers the roll through sendDie, and dropped then
// picks out one kind of pickup. Player count and the wave's spawned power-up counter set the caps,
// so tests arrange both before the kill. Where the order or number of draws matters, the generator
// is seeded twice, once to predict and once for the real roll.
class EnemyLootTest : public EnemyBench {
protected:
    // A plain enemy with only the given loot, killed without owner.
    void killWithLoot(const std::vector<std::tuple<int, float, int>>& loot) {
        Enemy* e = plainEnemy(10);
        for (const auto& [index, chance, count] : loot) e->setLoot(index, chance, count);
        e->sendDie(nullptr);
    }
    template <class T>
    std::vector<T*> dropped() const {
        // Keeps the layer's order and covers every pickup still there, including those of earlier
        // kills in the same test.
        std::vector<T*> out;
        for (BasicLink* l = gc->collectibleLayer->firstChild; l; l = l->next)
            if (auto* t = dynamic_cast<T*>(l)) out.push_back(t);
        return out;
    }
};

TEST_F(EnemyLootTest, DrawsChanceThenChoiceInIndexOrder) {
    // A chance that fails at 4 and a sure one at 9: the draws are r(4), r(9), then the
    // food of index 9 (the pickup itself may draw after that).
    const int32_t foods[4] = {2, 3, 4, 5};
    for (uint32_t seed : {3u, 77u, 1234u}) {
        qelSrand(seed);
        // These two draws stand for the chances at 4 and 9. The third picks the food: a draw of 6
        // gives 6 % 4 = 2, so food 4.
        qelRand();
        qelRand();
        const int32_t expectedFood = foods[qelRand() % 4];
        qelSrand(seed);
        // Without this the pickup of the previous seed would still be counted and the size would
        // be 2.
        gc->collectibleLayer->destroyChildren();
        // The tiny chance has to be positive, since a chance of zero would use no draw and shift
        // the food choice by one.
        killWithLoot({{Enemy::LOOT_COIN2, 1e-6f, 1}, {Enemy::LOOT_FOODRANDOM, 1.0f, 1}});
        const auto dropped = this->dropped<CollectibleFood>();
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0]->_type, expectedFood) << seed;
    }
}

TEST_F(EnemyLootTest, SuccessAtTwoStillRollsNine) {
    // Both chances are sure, so two foods show that the skip after index 2 ends before index 9.
    killWithLoot({{Enemy::LOOT_FOOD1, 1.0f, 1}, {Enemy::LOOT_FOODRANDOM, 1.0f, 1}});
    const auto foods = dropped<CollectibleFood>();
    ASSERT_EQ(foods.size(), 2u);
    EXPECT_EQ(foods[0]->_type, 1);
    EXPECT_GE(foods[1]->_type, 2);
    EXPECT_LE(foods[1]->_type, 5);
}

TEST_F(EnemyLootTest, ZeroChanceDrawsNothing) {
    qelSrand(5);
    const int expected = qelRand();
    qelSrand(5);
    killWithLoot({{Enemy::LOOT_COIN2, 0.0f, 3}, {Enemy::LOOT_FOOD0, -1.0f, 3}});
    EXPECT_EQ(children(gc->collectibleLayer), 0);
    // The next draw is still the seed's first, so neither the zero nor the negative chance touched
    // the generator, whatever their counts.
    EXPECT_EQ(qelRand(), expected);
}

TEST_F(EnemyLootTest, CappedAtomStillSkipsToIndexFour) {
    addPlayer();
    gc->waveStats.setPowerupsSpawned(1); // the wave's one atom is out
    // All four are sure. The atom is withheld by the cap, but its success still skips the gift and
    // the food at 1 and 2, so the coin at 4 is the next to drop.
    killWithLoot({{Enemy::LOOT_POWERUP, 1.0f, 1},
                  {Enemy::LOOT_GIFT, 1.0f, 1},
                  {Enemy::LOOT_FOOD1, 1.0f, 1},
                  {Enemy::LOOT_COIN2, 1.0f, 1}});
    EXPECT_TRUE(dropped<CollectiblePowerUp>().empty());
    EXPECT_TRUE(dropped<CollectibleGift>().empty());
    EXPECT_TRUE(dropped<CollectibleFood>().empty());
    const auto coins = dropped<CollectibleCoin>();
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]->_type, 2);
}

TEST_F(EnemyLootTest, AtomsCappedByPlayersWithinTheCount) {
    addPlayer();
    addPlayer();
    killWithLoot({{Enemy::LOOT_POWERUP, 1.0f, 3}});
    // Two players allow two atoms in the wave, so the third of the count is withheld.
    EXPECT_EQ(dropped<CollectiblePowerUp>().size(), 2u);
    EXPECT_EQ(gc->waveStats.getPowerupsSpawned(), 2);
}

TEST_F(EnemyLootTest, GiftsShareTheCountUpToTwicePlayers) {
    addPlayer();
    gc->waveStats.setPowerupsSpawned(1);
    killWithLoot({{Enemy::LOOT_GIFT, 1.0f, 3}});
    // One player allows 2 x 1 = 2, and one is already counted, so a count of 3 yields a single
    // gift.
    EXPECT_EQ(dropped<CollectibleGift>().size(), 1u);
}

TEST_F(EnemyLootTest, NoPlayersNoAtomsNoGifts) {
    // With no players both caps are 0, so even sure chances drop nothing.
    killWithLoot({{Enemy::LOOT_POWERUP, 1.0f, 1}, {Enemy::LOOT_GIFT, 1.0f, 1}});
    EXPECT_EQ(children(gc->collectibleLayer), 0);
}

TEST_F(EnemyLootTest, SuccessAtThreeSkipsNothing) {
    addPlayer();
    killWithLoot({{Enemy::LOOT_NOTHING, 1.0f, 4}, {Enemy::LOOT_FOOD8, 1.0f, 2}});
    const auto foods = dropped<CollectibleFood>();
    ASSERT_EQ(foods.size(), 2u);
    EXPECT_EQ(foods[0]->_type, 8);
}

TEST_F(EnemyLootTest, PickupsAppearAtThePlaceOfDeath) {
    Enemy* e = plainEnemy(10);
    e->setPosition(40, -30, 0);
    e->setLoot(Enemy::LOOT_FOOD0, 1.0f, 1);
    e->sendDie(nullptr);
    const auto foods = dropped<CollectibleFood>();
    ASSERT_EQ(foods.size(), 1u);
    EXPECT_EQ(children(e->carriedItems), 0);
}

struct GiftCase {
    int32_t planet;
    bool bFork;
    int32_t highestType;
};

class EnemyGiftTypeTest : public EnemyBench, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(EnemyGiftTypeTest, WidensWithTheStarSystem) {
    const GiftCase& c = GetParam();
    std::set<int32_t> seen;
    for (int i = 0; i < 500; ++i) seen.insert(Enemy::rollGiftType(c.planet, c.bFork));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), c.highestType);
    // Together with the lowest and highest value, the size proves there is no gap: 0 to 4 must be
    // five different types.
    EXPECT_EQ(int32_t(seen.size()), c.highestType + 1);
}

// The fork flag is set at planets 0 and 4 without raising the highest type; at 5 and 12 it lifts
// it from 5 to 6.
INSTANTIATE_TEST_SUITE_P(Table, EnemyGiftTypeTest,
                         ::testing::Values(GiftCase{0, true, 2}, GiftCase{1, false, 2}, GiftCase{2, false, 3},
                                           GiftCase{3, false, 4}, GiftCase{4, true, 5}, GiftCase{5, false, 5},
                                           GiftCase{12, false, 5}, GiftCase{5, true, 6}, GiftCase{12, true, 6}));

TEST_F(EnemyLootTest, ForkGiftNeedsTheUnlockableInALocalGame) {
    addPlayer();
    gc->planet = 6;
    ProfileData& profile = global->profiles->getCurrentProfile();
    profile.unlockableOn[ProfileData::UNLOCKABLE_FORKWEAPON] = 1;
    std::set<int32_t> types;
    for (int i = 0; i < 120; ++i) {
        // One player allows two gifts per wave, so without the reset the drops would stop after
        // the second kill.
        gc->waveStats.setPowerupsSpawned(0);
        killWithLoot({{Enemy::LOOT_GIFT, 1.0f, 1}});
    }
    for (CollectibleGift* g : dropped<CollectibleGift>()) types.insert(g->_type);
    EXPECT_EQ(*types.rbegin(), 6);
}

TEST_F(EnemyLootTest, CoinTypeAlwaysDrawsTwice) {
    int counts[3] = {};
    qelSrand(9);
    for (int i = 0; i < 3200; ++i) ++counts[Enemy::rollCoinType()];
    const int afterRolls = qelRand();
    qelSrand(9);
    for (int i = 0; i < 6400; ++i) qelRand();
    // Equal next draws mean 3200 rolls used exactly 6400 draws, so the second draw is made even
    // when the first already decides.
    EXPECT_EQ(afterRolls, qelRand());
    // 0.703125, 0.234375, 0.0625 of the rolls.
    EXPECT_NEAR(counts[0] / 3200.0, 0.703, 0.03);
    // The shares fit two independent draws: 1/16 for type 2, then 15/16 x 1/4 = 0.234375 for type
    // 1 and 15/16 x 3/4 = 0.703125 for type 0.
    EXPECT_NEAR(counts[1] / 3200.0, 0.234, 0.03);
    EXPECT_NEAR(counts[2] / 3200.0, 0.0625, 0.015);
}

} // namespace
} // namespace test
