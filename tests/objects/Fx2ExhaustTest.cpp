// The exhausts: the ship's flame sizes with its thrust and shows its player colour,
// its puffs wait after a reset and move only at high detail; the missile's stream
// keeps flowing from its origin along its heading.
#include <gtest/gtest.h>

#include <cmath>

#include "game/objects/Exhaust.h"
#include "objects/Fx2Fixture.h"

namespace {

// Counts puffs by their active flag, so that the tests can compare the particles' state with the
// number of draws a render makes.
class Fx2Exhaust : public test::Fx2Fixture {
protected:
    int activePuffs(const ExhaustSpaceship& exhaust) {
        int n = 0;
        for (const ExhaustSpaceshipParticle& p : exhaust.particles)
            n += p.bActive ? 1 : 0;
        return n;
    }
};

// Only thrust above 1 lengthens the flame: 16 stays 16 at 0.5 but becomes 32 at 2. Width equals
// the thrust and travel is 60 times it, so 0.5 gives 30.
struct IntensityCase {
    const char* name;
    float length;
    float intensity;
    float expectLength;
    float expectWidth;
    float expectTravel;
};

class Fx2ExhaustIntensity : public Fx2Exhaust, public ::testing::WithParamInterface<IntensityCase> {};

TEST_P(Fx2ExhaustIntensity, LengthWidthAndTravelFollowTheThrust) {
    const IntensityCase& c = GetParam();
    ExhaustSpaceship exhaust;
    exhaust.setIntensity(c.length, c.intensity);
    EXPECT_FLOAT_EQ(exhaust.length, c.expectLength);
    EXPECT_FLOAT_EQ(exhaust.widthScale, c.expectWidth);
    EXPECT_FLOAT_EQ(exhaust.travel, c.expectTravel);
    // The scale is the wanted length in units over the skin's height, so it must be worked out
    // again whenever the length changes.
    EXPECT_FLOAT_EQ(exhaust.lengthScale, c.expectLength / exhaust.pSkin->height);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2ExhaustIntensity,
                         ::testing::Values(IntensityCase{"Idle", 16, 0.5f, 16, 0.5f, 30},
                                           IntensityCase{"Cruise", 16, 1.0f, 16, 1.0f, 60},
                                           IntensityCase{"BoostLengthens", 16, 2.0f, 32, 2.0f, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fx2Exhaust, TheFlameStartsShortAndShowsThePlayerColour) {
    ExhaustSpaceship exhaust;
    EXPECT_EQ(exhaust.pSkin, frame("exhaustSpaceship", 0));
    // A new exhaust already has a length of 16 before setIntensity is called.
    EXPECT_FLOAT_EQ(exhaust.lengthScale, 16.0f / exhaust.pSkin->height);
    exhaust.colorizeExhaust(3);
    EXPECT_EQ(exhaust.pSkin, frame("exhaustSpaceship", 3));
}

TEST_F(Fx2Exhaust, AFifthPlayerColourEndsTheProgram) {
    ExhaustSpaceship exhaust;
    // The call runs in a child process, as it ends the program; both the exit code and the message
    // on the error stream must match. Indices 0 to 3 are valid, one for each frame of the texture.
    EXPECT_EXIT(exhaust.colorizeExhaust(4), ::testing::ExitedWithCode(255), "colorIndex<4");
}

TEST_F(Fx2Exhaust, TheFlameFlickersWiderAndShorterAtOnce) {
    ExhaustSpaceship exhaust;
    exhaust.setIntensity(16, 1.0f);
    const double time = std::asin(1.0) / 64.0; // sin(64 t) = 1: f = 1/8
    // A step of zero leaves only the absolute time to shape the flicker.
    exhaust.tick(time, 0);
    EXPECT_FLOAT_EQ(exhaust.scale.x, 1.125f);
    // The length shrinks by a quarter of the flicker: at f = 1/8 it is divided by 1.03125 while
    // the width grows by 1.125.
    EXPECT_FLOAT_EQ(exhaust.scale.y, exhaust.lengthScale / (1.0f + 0.125f / 4.0f));
}

TEST_F(Fx2Exhaust, AfterAResetNoPuffIsDrawnUntilItsAgeRunsOut) {
    ExhaustSpaceship exhaust;
    // A new exhaust starts in the same state as after a reset.
    EXPECT_EQ(activePuffs(exhaust), 0);
    // The flame alone.
    EXPECT_EQ(drawsOf(&exhaust).size(), 1u);
    // Every puff's age runs out within 1 / 1.3 s.
    run(&exhaust, 50);
    // 50 ticks are 0.781 s, just past the 0.769 s within which the last puff comes due.
    EXPECT_EQ(activePuffs(exhaust), ExhaustSpaceship::kParticles);
    EXPECT_EQ(drawsOf(&exhaust).size(), 1u + ExhaustSpaceship::kParticles);
    exhaust.reset();
    EXPECT_EQ(activePuffs(exhaust), 0);
    EXPECT_EQ(drawsOf(&exhaust).size(), 1u);
}

TEST_F(Fx2Exhaust, AtLowDetailThePuffsFreezeAndStayOut) {
    // Set before the exhaust is built, so that its whole life passes at low detail.
    settings.detailLevel = 0;
    ExhaustSpaceship exhaust;
    // Over 3 s, about four times what the puffs need to appear at high detail.
    run(&exhaust, 200);
    EXPECT_EQ(activePuffs(exhaust), 0);
    EXPECT_EQ(drawsOf(&exhaust).size(), 1u);
}

TEST_F(Fx2Exhaust, PuffsTravelBehindTheFlameAndFade) {
    ExhaustSpaceship exhaust;
    exhaust.setPosition(100, 50, 0);
    exhaust.rotation.z = 0; // the flame points along -x
    // 120 ticks are 1.875 s, so each puff has become active after the move to (100, 50) and none
    // is left from the origin.
    run(&exhaust, 120);
    for (const ExhaustSpaceshipParticle& p : exhaust.particles) {
        ASSERT_TRUE(p.bActive);
        EXPECT_LE(p.position.x, 100.0f + 1e-3f);
        // A puff goes no farther behind the flame than the travel set by the thrust, and strays
        // sideways by at most half the flame's length.
        EXPECT_GE(p.position.x, 100.0f - exhaust.travel - 1e-3f);
        EXPECT_LE(std::fabs(p.position.y - 50.0f), exhaust.length / 2 + 1e-3f);
        EXPECT_LE(p.color.alpha(), 160);
    }
}

TEST_F(Fx2Exhaust, AStreamWhoseOriginNeverMovesKeepsFlowingFromTheOrigin) {
    Exhaust exhaust; // heading 0: along +x, the band across y
    // 200 ticks are over 3 s, at least twelve lives of a puff, so the bounds are checked across
    // many rebirths and not just for the first set.
    for (int frameIndex = 0; frameIndex < 200; ++frameIndex) {
        run(&exhaust, 1);
        for (const ExhaustParticle& p : exhaust.particles) {
            // A puff lives at most 1/4 s at 100 units a second.
            ASSERT_GE(p.position.x, -1e-4f);
            // 100 units a second for the longest life of 1/4 s gives 25.
            ASSERT_LE(p.position.x, 25.0f + 1e-3f);
            ASSERT_LE(std::fabs(p.position.y), exhaust.spreadWidth / 2 + 1e-4f);
            // Age is a fraction of the life: a puff reaching 1 must already have restarted when
            // the tick ends.
            ASSERT_GE(p.age, 0.0f);
            ASSERT_LT(p.age, 1.0f);
        }
    }
    EXPECT_EQ(drawsOf(&exhaust).size(), size_t(Exhaust::kParticles));
}

TEST_F(Fx2Exhaust, EdgePuffsAreSmallerAndDieFaster) {
    Exhaust exhaust;
    // Read before the first tick, while y still holds each puff's place across the band.
    for (const ExhaustParticle& p : exhaust.particles) {
        const float s = p.position.y / (exhaust.spreadWidth / 2); // -1 ... 1 across the band
        // The rate is lives per second: 4 in the middle gives 1/4 s, 8 at either edge gives 1/8 s.
        // Halfway out it is 6, with a scale of 0.854.
        EXPECT_NEAR(p.rate, 4.0f + 4.0f * std::fabs(s), 1e-4f);
        EXPECT_NEAR(p.scale.x, 0.5f + 0.5f * std::cos(s * float(M_PI) / 2), 1e-4f);
    }
}

} // namespace
