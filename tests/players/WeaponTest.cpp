// The weapon base: creation by type with each type's timing and heat, the fire timing
// on the server (a fresh press at once at half cost, held fire at the interval, the
// tap delay), the blaster charge a shot takes, and the saved power level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/players/WeaponRpc.h"
#include "players/PlayersFixture.h"

namespace {

class WeaponTest : public test::PlayersFixture {
protected:
    // Runs the fire button as given, one entry per frame; the frames in which the
    // server's weapon shot.
    std::vector<int> shots(const std::vector<bool>& held) {
        std::vector<int> at;
        for (size_t i = 0; i < held.size(); ++i) {
            serverPlayer()->bFire = held[i];
            const double last = serverShip()->weapon->lastShotTime;
            frame();
            if (serverShip()->weapon->lastShotTime != last) at.push_back(int(i));
        }
        return at;
    }
    // In play, unprotected, and the button in the test's hands: the client's messages
    // would set it too, so the client stops sampling and its last messages arrive.
    void playWithTheButtonInHand() {
        joinAndPlayUnprotected();
        clientPlayer()->_ownerHostUID ^= 1;
        frames(16);
    }
    static std::vector<bool> pattern(std::initializer_list<std::pair<bool, int>> runs) {
        std::vector<bool> v;
        for (auto [value, n] : runs) v.insert(v.end(), size_t(n), value);
        return v;
    }
};

TEST_F(WeaponTest, EachTypeIsMadeWithItsClassTimingAndHeat) {
    const struct {
        int32_t type;
        const char* registeredName;
        double interval;
        float heat;
    } cases[] = {
        {0, "_01ccd54f", 0.25, 0.125f}, {1, "_04ad0335", 0.35, 0.15f}, {2, "_d14f0981", 0.35, 0.175f},
        {3, "_e06a1570", 0.095, 0.05f}, {4, "_5a7f79ce", 0.2, 0.085f}, {5, "_05424628", 0.2, 0.13f},
        {6, "_91f7945c", 0.3, 0.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Weapon> w(Weapon::createByType(c.type));
        EXPECT_EQ(w->getClass()->name, c.registeredName);
        EXPECT_EQ(w->type, c.type);
        EXPECT_DOUBLE_EQ(w->fireInterval, c.interval);
        EXPECT_FLOAT_EQ(w->heatPerShot, c.heat);
        EXPECT_DOUBLE_EQ(w->tapDelay, 0.1);
        EXPECT_EQ(w->powerLevel, -1);
        EXPECT_FALSE(w->isValidUID());
        EXPECT_EQ(w->owner.target, nullptr);
    }
    std::unique_ptr<Weapon> beam(Weapon::createByType(Weapon::TYPE_PLASMA));
    EXPECT_TRUE(beam->getClass()->isA(qelClassRecord("WeaponBeam")));
}

TEST_F(WeaponTest, AnUnknownTypeIsFatal) {
    EXPECT_EXIT(Weapon::createByType(7), ::testing::ExitedWithCode(255), "Unknown weapon type.");
}

TEST_F(WeaponTest, FireTimingOnTheServer) {
    const struct {
        const char* what;
        std::vector<bool> held;
        std::vector<int> shots;
    } cases[] = {
        // 0.25 s of held fire is 16 frames of 1/64 s.
        {"held", pattern({{true, 50}}), {0, 16, 32, 48}},
        // Released at once and pressed again within 0.1 s: the press waits for it.
        {"tap within the delay", pattern({{true, 1}, {false, 1}, {true, 10}}), {0, 7}},
        // Tapping faster than the interval fires once a press.
        {"taps", pattern({{true, 1}, {false, 7}, {true, 1}, {false, 7}, {true, 1}}), {0, 8, 16}},
        {"not held", pattern({{false, 20}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        playWithTheButtonInHand();
        EXPECT_EQ(shots(c.held), c.shots);
    }
}

TEST_F(WeaponTest, AFreshPressCostsHalfAndHeldFireTheFullHeat) {
    playWithTheButtonInHand();
    PlayerObject* ship = serverShip();
    ASSERT_FLOAT_EQ(ship->_blaster, 1.0f);
    EXPECT_EQ(shots(pattern({{true, 1}})).size(), 1u);
    EXPECT_FLOAT_EQ(ship->_blaster, 1.0f - 0.0625f);
    EXPECT_TRUE(ship->weapon->bFiring);
    const float before = ship->_blaster;
    EXPECT_EQ(shots(pattern({{true, 16}})).size(), 1u);
    // 16 frames of recharge up to the full charge, and one shot at the full cost.
    EXPECT_FLOAT_EQ(ship->_blaster, std::min(before + 16 * 0.35f / 64, 1.0f) - 0.125f);
    shots(pattern({{false, 1}}));
    EXPECT_FALSE(ship->weapon->bFiring);
    // The client takes each charge the server sends and recharges by itself between
    // them, a few frames behind.
    settle();
    EXPECT_NEAR(clientShip()->_blaster, ship->_blaster, 4 * 0.35f / 64);
}

TEST_F(WeaponTest, AShotCostingMoreThanTheChargeFiresAndEmptiesTheBlaster) {
    playWithTheButtonInHand();
    onServer([&] { serverShip()->setBlaster(0.03f); });
    EXPECT_EQ(shots(pattern({{true, 1}})).size(), 1u);
    EXPECT_FLOAT_EQ(serverShip()->_blaster, 0.0f);
    frame();
    EXPECT_TRUE(serverShip()->_bBlasterRecharging);
    EXPECT_TRUE(shots(pattern({{true, 30}})).empty());
}

TEST_F(WeaponTest, AShipOutOfPlayDoesNotFire) {
    startAndJoin();
    EXPECT_TRUE(shots(pattern({{true, 30}})).empty()); // waiting and arriving
}

TEST_F(WeaponTest, OnlyAPowerLevelAbove0IsSavedInTheProfile) {
    startAndJoin();
    onServer([&] { serverShip()->setWeapon(Weapon::TYPE_GATLING, 5); });
    EXPECT_EQ(profile().savedPowerLevel, 5);
    onServer([&] { serverShip()->setWeapon(Weapon::TYPE_GATLING, 0); });
    EXPECT_EQ(profile().savedPowerLevel, 5);
    settle();
    EXPECT_EQ(clientShip()->weapon->type, Weapon::TYPE_GATLING);
    EXPECT_EQ(clientShip()->weapon->powerLevel, 0);
    EXPECT_EQ(clientShip()->weapon->owner.target, clientPlayer());
    expectLockstep();
}

} // namespace
