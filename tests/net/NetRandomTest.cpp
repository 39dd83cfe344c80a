// The shared generator: MT19937 outputs, the ranges of getI and getF, and the rule
// that only bodies run on every host draw from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/net/NetRandom.h"
#include "net/RoleFixture.h"

namespace {

using test::RoleFixture;

TEST(NetRandomTest, Mt19937Outputs) {
    NetRandom seeded;
    seeded.seed(5489);
    NetRandom unseeded;
    uint32_t first = 0;
    uint32_t tenth = 0;
    for (int i = 1; i <= 10; ++i) {
        const uint32_t a = seeded.next();
        EXPECT_EQ(unseeded.next(), a) << i;
        if (i == 1) first = a;
        if (i == 10) tenth = a;
    }
    EXPECT_EQ(first, 3499211612u);
    EXPECT_EQ(tenth, 1323567403u);

    // Past a regeneration of the state: the 10000th output of the reference generator.
    NetRandom g;
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i) v = g.next();
    EXPECT_EQ(v, 4123659995u);
}

// Draws as a body of flags 3 runs them.
class SharedBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        THEROLE = f.server;
        f.server->bExecutesOnServer = true;
        f.server->bExecutesOnClient = true;
    }
    void TearDown() override {
        f.server->bExecutesOnServer = false;
        f.server->bExecutesOnClient = false;
    }
    RoleFixture f;
};

TEST_F(SharedBodyTest, ZeroBoundsReturnZeroWithoutDrawing) {
    NetRandom& r = f.server->netRandom;
    EXPECT_EQ(r.getI(0), 0u);
    EXPECT_EQ(r.getF(0), 0.0f);
    EXPECT_EQ(r.index, NetRandom::UNSEEDED);
    EXPECT_EQ(r.getI(10), 2u); // 3499211612 % 10
}

TEST_F(SharedBodyTest, GetFStaysInsideItsRange) {
    NetRandom& r = f.server->netRandom;
    r.seed(77);
    for (int i = 0; i < 5000; ++i) {
        const float p = r.getF(3.5f);
        EXPECT_GE(p, 0.0f);
        EXPECT_LT(p, 3.5f);
        const float n = r.getF(-2.0f);
        EXPECT_LE(n, 0.0f);
        EXPECT_GT(n, -2.0f);
    }
    // One draw in double: r * max / 4294967295 modulo max.
    NetRandom a;
    a.seed(5489);
    EXPECT_FLOAT_EQ(a.getF(100.0f), float(3499211612.0 * 100.0 / 4294967295.0));
}

// The first output after seed 14784396 is 4294967279, 16 below the top: r * max /
// 4294967295 is within half a float step of max for every max, so it would round to
// max itself. The largest float short of max is returned instead.
TEST_F(SharedBodyTest, GetFNeverReturnsMaxForTheTopDraws) {
    constexpr uint32_t kSeed = 14784396;
    NetRandom raw;
    raw.seed(kSeed);
    ASSERT_EQ(raw.next(), 4294967279u);
    for (float max : {1.0f, 3.5f, 100.0f, 1e-20f, 16777216.0f, -1.0f, -2.0f}) {
        NetRandom r;
        r.seed(kSeed);
        const float f = r.getF(max);
        EXPECT_EQ(f, std::nextafter(max, 0.0f)) << max;
        EXPECT_LT(std::fabs(f), std::fabs(max)) << max;
    }
}

TEST_F(SharedBodyTest, TwoGeneratorsWithTheSameSeedAgree) {
    NetRandom a;
    NetRandom b;
    a.seed(0xC0FFEE);
    b.seed(0xC0FFEE);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(a.getI(1000), b.getI(1000));
        EXPECT_EQ(a.getF(1.0f), b.getF(1.0f));
    }
}

TEST(NetRandomDeathTest, DrawingOutsideABodyRunOnEveryHostIsFatal) {
    RoleFixture f;
    THEROLE = f.server;
    // Server-only code: a body of flags 5 on the server.
    auto inFlags5Body = [&](auto draw) { test::makeProbe(5, nullptr, [&] { draw(); }); };
    EXPECT_EXIT(inFlags5Body([&] { f.server->netRandom.getF(1.0f); }), ::testing::ExitedWithCode(255),
                "THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient(.|\n)*NetRandom::getF");
    EXPECT_EXIT(f.server->netRandom.getI(4), ::testing::ExitedWithCode(255),
                "THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient(.|\n)*NetRandom::getI");
    THEROLE = nullptr;
    EXPECT_EXIT(f.server->netRandom.getI(4), ::testing::ExitedWithCode(255), "Assertion failed");
}

} // namespace
