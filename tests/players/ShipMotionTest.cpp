// The ship's motion beyond the input: the kickback (a weaker kick never cuts a
// stronger one short, the offset fading on the quadratic curve), the controlling
// client's pointer delayed by the round trip, the server's position taken only while
// the player holds still, and the banked sprite frame, mirrored for the other side,
// with its wing glows.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/media/Texture.h"
#include "game/app/GameSettings.h"
#include "players/PlayersFixture.h"

namespace test {
namespace {

class ShipMotionTest : public PlayersFixture {
protected:
    void TearDown() override {
        plat::null::resetInput();
        PlayersFixture::TearDown();
    }
};

TEST_F(ShipMotionTest, AWeakerKickNeverCutsAStrongerOneShort) {
    joinAndPlayUnprotected();
    ASSERT_EQ(serverShip()->kickbackFraction, 0.0f);
    const struct {
        const char* what;
        int framesBefore;
        float magnitude;
        bool bTaken;
    } steps[] = {
        {"a full kick", 0, -256, true},
        {"a weaker one during it", 8, -16, false},
        {"as strong again restarts it", 8, -256, true},
        {"as strong the other way", 8, 256, true},
        {"a weaker one after the last has faded", 70, -16, true},
        {"a stronger one during it", 4, -40, true},
    };
    float magnitude = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        frames(s.framesBefore);
        const float fraction = serverShip()->kickbackFraction;
        onServer([&] { serverShip()->kickback(s.magnitude, 1.0f); });
        if (s.bTaken) magnitude = s.magnitude;
        EXPECT_EQ(serverShip()->_kickbackMagnitude, magnitude);
        EXPECT_EQ(serverShip()->kickbackFraction, s.bTaken ? 1.0f : fraction);
        settle();
        EXPECT_EQ(clientShip()->_kickbackMagnitude, magnitude);
    }
}

TEST_F(ShipMotionTest, TheKickFadesOnTheQuadraticCurveOverOneSecondAtSpeedOne) {
    joinAndPlayUnprotected();
    onServer([&] { serverShip()->kickback(-256, 1.0f); });
    // The fraction falls by the speed per second; the offset is the magnitude times
    // the square of the fraction the tick started with.
    int done = 0;
    for (int n : {1, 16, 32, 48, 64}) {
        SCOPED_TRACE(n);
        const float fraction = 1.0f - float(n - 1) / 64;
        frames(n - done);
        done = n;
        EXPECT_FLOAT_EQ(serverShip()->kickbackFraction, std::max(0.0f, 1.0f - float(n) / 64));
        const float offset = serverShip()->position.y - serverShip()->_refPosition.y;
        EXPECT_NEAR(offset, -256 * fraction * fraction, 1e-3);
        if (n == 1) {
            // Not bounded by the flight area.
            EXPECT_LT(serverShip()->position.y, serverShip()->flightBounds.bottom);
        }
    }
    frame();
    EXPECT_EQ(serverShip()->position.y, serverShip()->_refPosition.y);
}

// The controlling client's delayed pointer from its samples, with the global clock at
// `now`: samples 0.05 s apart at x = 0, 10, 20, 30 and the pointer itself at 40.
struct DelayCase {
    const char* name;
    double rtt;
    bool bSamples;
    bool bStaleSample; // one more, older than the delayed time by more than a second
    float delayedX;
    size_t samplesLeft;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class DelayedPointerTest : public ShipMotionTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedPointerTest, TheClientReplaysItsPointerAsTheServerHasAppliedItByNow) {
    const DelayCase& c = GetParam();
    startAndJoin();
    PlayerInfo* p = clientPlayer();
    onClient([&] {
        const double now = qel->getGlobalClock();
        harness->clientNode()->rtt = c.rtt;
        while (p->pointerSamples.firstChild) static_cast<PointerSample*>(p->pointerSamples.firstChild)->destroy();
        if (c.bStaleSample) p->pointerSamples.append(new PointerSample(now - c.rtt - 1.5, D3DXVECTOR3(-100, 0, 0)));
        if (c.bSamples)
            for (int i = 0; i < 4; ++i)
                p->pointerSamples.append(
                    new PointerSample(now - 0.2 + 0.05 * i, D3DXVECTOR3(10.0f * float(i), 5, 0)));
        p->pointerPosition = D3DXVECTOR3(40, 5, 0);
        const float before = c.bSamples ? c.delayedX - 2 : 7;
        p->delayedPointer = D3DXVECTOR3(before, 5, 0);
        p->bankX = 0.75f;
        p->updateDelayedPointer(TwoRoleHarness::kFrame);
        EXPECT_NEAR(p->delayedPointer.x, c.delayedX, 1e-3);
        EXPECT_EQ(p->prevDelayedPointer.x, before);
        EXPECT_NEAR(p->delayedVelocity.x, c.delayedX - before, 1e-3);
        EXPECT_EQ(p->pointerSamples.count(), c.samplesLeft);
        // The bank: 2 units in a frame of 1/64 s is 128 of 512 per second; without a
        // sample nothing moves and the bank stays as it was.
        EXPECT_NEAR(p->bankX, c.bSamples ? 0.25f : 0.75f, 1e-3);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Samples, DelayedPointerTest,
    ::testing::Values(DelayCase{"BetweenTwoSamples", 0.125, true, false, 15, 4},
                      DelayCase{"TwoSamplesBehindAtATenthOfASecond", 0.1, true, false, 20, 4},
                      DelayCase{"AfterTheNewestTowardThePointer", 0.025, true, false, 35, 4},
                      DelayCase{"EverySampleNewerUsesTheOldest", 0.5, true, false, 0, 4},
                      DelayCase{"ASecondOlderGoes", 0.0, true, true, 40, 4},
                      DelayCase{"NoSampleKeepsThePointer", 0.1, false, false, 7, 0}),
    [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

TEST_F(ShipMotionTest, TheOwnShipTakesTheServersPositionOnlyWhileThePlayerHoldsStill) {
    joinAndPlayUnprotected();
    const float y = serverShip()->_refPosition.y;
    // Moving across, never up or down; once the server knows it, the client's own ship
    // is put 100 units off.
    for (int i = 0; i < 60; ++i) {
        if (i == 12) clientShip()->_refPosition.y = y + 100;
        plat::null::moveMouse(i / 12 % 2 ? -3 : 3, 0);
        frame();
        if (i >= 12) {
            ASSERT_EQ(clientShip()->_refPosition.y, y + 100) << i;
        }
    }
    EXPECT_NE(serverShip()->_refPosition.x, 0.0f);
    // Still: the next message says so and the server's position comes back.
    for (int i = 0; i < 32 && clientShip()->_refPosition.y != y; ++i) frame();
    EXPECT_EQ(clientShip()->_refPosition.y, y);
    EXPECT_NEAR(clientShip()->_refPosition.x, serverShip()->_refPosition.x, 0.125);
}

TEST_F(ShipMotionTest, TheOwnShipReplaysThePointerWhereTheServerHasItByNow) {
    joinAndPlayUnprotected();
    const int32_t right = global->settings->keyBindings[GameSettings::CONTROL_RIGHT][0];
    plat::null::setKey(right, true);
    int applied = 0;
    float lead = 0;
    float last = serverShip()->_refPosition.x;
    for (int i = 0; i < 40; ++i) {
        if (i == 20) plat::null::setKey(right, false);
        frame();
        const float server = serverShip()->_refPosition.x;
        lead = std::max(lead, clientPlayer()->pointerPosition.x - server);
        // Each time the server moves the ship by what it received, the client's own
        // ship, a round trip behind its pointer, is there too.
        if (server != last) {
            ++applied;
            EXPECT_NEAR(clientShip()->_refPosition.x, server, 0.5f) << i;
        }
        last = server;
    }
    EXPECT_GE(applied, 5);
    // Far behind the pointer itself.
    EXPECT_GT(lead, 20);
}

TEST_F(ShipMotionTest, AnotherPlayersShipGlidesToTheServersPositionAndBanksToIt) {
    joinAndPlayUnprotected();
    // The client's record now names another host: its ship is another player's.
    clientPlayer()->_ownerHostUID ^= 1;
    PlayerObject* ship = clientShip();
    const D3DXVECTOR3 from = ship->_refPosition;
    onClient([&] { ship->applyServerPosition(from + D3DXVECTOR3(10, 0, 0), false); });
    EXPECT_EQ(clientPlayer()->delayedVelocity, D3DXVECTOR3(10, 0, 0));
    // 20 per second toward the target: half way after 0.025 s, there after 0.05 s.
    harness->bTickServer = false;
    const float bank = ship->bank;
    harness->step();
    harness->step();
    EXPECT_NEAR(ship->_refPosition.x, from.x + 6.25f, 1e-3);
    EXPECT_FLOAT_EQ(ship->bank, bank + 2 * 4.0f / 64);
    harness->step();
    harness->step();
    EXPECT_FLOAT_EQ(ship->_refPosition.x, from.x + 10);
    // The player's still flag says nothing about another player's ship.
    onClient([&] { ship->applyServerPosition(from, true); });
    EXPECT_FLOAT_EQ(ship->_refPosition.x, from.x + 10);
    harness->bTickServer = true;
    clientPlayer()->_ownerHostUID ^= 1;
}

// The bank one client frame leaves (level: falling by 4 per second toward 0), the ship
// texture's frame |trunc(7 x bank)| of its 8 and whether it is mirrored (frame index
// not above 0).
struct BankCase {
    float bankBefore;
    float bank;
    size_t frame;
    bool bMirrored;
};

void PrintTo(const BankCase& c, std::ostream* os) { *os << c.bankBefore; }

class ShipBankTest : public ShipMotionTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(ShipBankTest, TheBankPicksTheFrameMirrorsTheLeftAndStretchesTheWingGlows) {
    const BankCase& c = GetParam();
    global->settings->detail = 1;
    joinAndPlayUnprotected();
    PlayerObject* ship = clientShip();
    ASSERT_EQ(clientPlayer()->delayedVelocity, D3DXVECTOR3(0, 0, 0));
    ASSERT_EQ(ship->shipTexture->skins.size(), 8u);
    ship->bank = c.bankBefore;
    harness->bTickServer = false;
    harness->step();
    harness->bTickServer = true;
    EXPECT_FLOAT_EQ(ship->bank, c.bank);
    EXPECT_EQ(ship->bodySprite.pSkin, ship->shipTexture->skins[c.frame]);
    EXPECT_EQ(ship->bodySprite.scale, D3DXVECTOR3(c.bMirrored ? -1.0f : 1.0f, 1, 1));
    // The glows beside the wings, as wide as the bank: none when level.
    const float f = (c.bank + 1) / 2;
    const D3DXVECTOR3& at = ship->position;
    for (const Renderable* glow : {&ship->wingGlowLeft, &ship->wingGlowRight}) {
        EXPECT_FLOAT_EQ(glow->scale.x, std::fabs(c.bank));
        EXPECT_FLOAT_EQ(glow->scale.y, 0.1f);
        EXPECT_FLOAT_EQ(glow->rotation.z, 1.5707964f);
    }
    EXPECT_NEAR(ship->wingGlowLeft.position.x, at.x + 10 * f - 26, 1e-4);
    EXPECT_NEAR(ship->wingGlowLeft.position.y, at.y + 8 * f - 23, 1e-4);
    EXPECT_NEAR(ship->wingGlowRight.position.x, at.x + 10 * f + 16, 1e-4);
    EXPECT_NEAR(ship->wingGlowRight.position.y, at.y - 15 - 8 * f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Banks, ShipBankTest,
                         ::testing::Values(BankCase{0, 0, 0, true}, BankCase{0.125f, 0.0625f, 0, true},
                                           BankCase{0.5625f, 0.5f, 3, false}, BankCase{-0.5625f, -0.5f, 3, true},
                                           BankCase{1, 0.9375f, 6, false}, BankCase{-1, -0.9375f, 6, true},
                                           BankCase{0.03125f, 0, 0, true}));

} // namespace
} // namespace test
