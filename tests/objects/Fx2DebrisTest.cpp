// Splats, feathers and falling pieces: the impact pitch, the pop and squash, the
// slide that ends off screen; the feather's flight, sinking and end; the piece's
// throw, and the order of every random draw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/CRandom.h"
#include "game/objects/FallingDebris.h"
#include "game/objects/Feather.h"
#include "game/objects/Splat.h"
#include "objects/Fx2Fixture.h"

namespace {

// Backs every test here with two helpers that replay the generator: both seed it and use up n
// draws, so a test works out its expected values first and then calls qelSrand with the same seed
// just before it builds the object.
class Fx2Debris : public test::Fx2Fixture {
protected:
    // The next cosmetic draws a seed gives.
    static std::vector<float> drawsAfter(uint32_t seed, int n) {
        qelSrand(seed);
        std::vector<float> u;
        // The scale turns a raw draw of 16384 into 0.5, the form in which the expected ranges are
        // written.
        for (int i = 0; i < n; ++i)
            u.push_back(float(qelRand()) * (1.0f / 32768.0f));
        return u;
    }
    // The raw integers of the same sequence, needed where the sign of a speed hangs on whether a
    // draw is odd.
    static std::vector<int> rawDrawsAfter(uint32_t seed, int n) {
        qelSrand(seed);
        std::vector<int> r;
        for (int i = 0; i < n; ++i)
            r.push_back(qelRand());
        return r;
    }
};

// The five cases fit 0.25 - size / 2 held between -0.5 and 0: size 1 gives -0.25, size 0.25 would
// give 0.125 and is held at 0, and size 2 would give -0.75 and is held at -0.5.
struct PitchCase {
    float size;
    float offset;
};

class Fx2SplatPitch : public Fx2Debris, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(Fx2SplatPitch, BiggerSplatsSoundLower) {
    EXPECT_FLOAT_EQ(Splat::impactPitch(GetParam().size), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2SplatPitch,
                         ::testing::Values(PitchCase{0.25f, 0}, PitchCase{0.5f, 0}, PitchCase{1.0f, -0.25f},
                                           PitchCase{1.5f, -0.5f}, PitchCase{2.0f, -0.5f}));

TEST_F(Fx2Debris, ASplatPopsWobblesAndSettles) {
    const std::vector<float> u = drawsAfter(7, 2);
    qelSrand(7);
    Splat splat(D3DXVECTOR3(0, 0, 0), 1.5f);
    EXPECT_EQ(splat.scale, D3DXVECTOR3(1.5f, 1.5f, 1));
    // 2u - 1 spreads the draw over -1 to 1, so the white tilts at most 22.5 degrees either way and
    // the yolk, from the second draw, at most 45.
    EXPECT_FLOAT_EQ(splat.white.rotation.z, (2 * u[0] - 1) * float(M_PI) / 8);
    EXPECT_FLOAT_EQ(splat.yolk.rotation.z, (2 * u[1] - 1) * float(M_PI) / 4);
    float largest = 0;
    for (int i = 0; i < 15; ++i) {
        // Stepping one tick at a time lets the loop catch the top of the pop, which a single run
        // of 15 would skip over.
        run(&splat, 1);
        largest = std::max(largest, splat.white.scale.x);
        // The yolk's squash and stretch keeps its area.
        EXPECT_NEAR(splat.yolk.scale.x * splat.yolk.scale.y, 1.0f, 1e-5f);
    }
    // The tolerance allows for the peak falling between two ticks.
    EXPECT_NEAR(largest, 1.2f, 0.01f);
    EXPECT_EQ(splat.position, D3DXVECTOR3(0, 0, 0));
    run(&splat, 1); // T = 0.25: the slide begins
    EXPECT_EQ(splat.white.scale2, D3DXVECTOR3(1, 1, 1));
    // One tick of an acceleration of 150 with the speed updated before the position: 150 / 64 =
    // 2.34 units a second, times 1/64 s, is 0.0366 down. Moving first would leave the splat at 0
    // here.
    EXPECT_NEAR(splat.position.y, -150.0 / 64 / 64, 1e-6);
}

TEST_F(Fx2Debris, ASplatSlidesIntoADripFallsAndEndsOffScreen) {
    Splat splat(D3DXVECTOR3(0, 0, 0), 1.0f);
    run(&splat, 80); // 1.25 s
    EXPECT_LT(splat.position.y, 0.0f);
    EXPECT_GT(splat.white.scale2.y, 1.0f);
    EXPECT_LT(splat.white.scale2.x, 1.0f);
    // The yolk's position is relative to the splat, so a positive y means it lags above the
    // sliding centre.
    EXPECT_GT(splat.yolk.position.y, 0.0f);
    EXPECT_FALSE(splat.bDead);
    int frames = 80;
    // The cap of 20 seconds makes a splat that never dies fail the assertion below instead of
    // hanging the run.
    while (!splat.bDead && frames < 64 * 20) {
        run(&splat, 1);
        ++frames;
    }
    ASSERT_TRUE(splat.bDead);
    // The white has left the view: below the bottom edge with all of its size.
    EXPECT_LT(splat.position.y, -300.0f);
}

TEST_F(Fx2Debris, TheFeathersDrawsComeInTheirOrder) {
    const std::vector<float> u = drawsAfter(11, 7);
    const std::vector<int> raw = rawDrawsAfter(11, 7);
    // Both helpers have moved the generator on, so it is seeded again to give the feather the same
    // seven draws.
    qelSrand(11);
    Feather feather(D3DXVECTOR3(10, 20, 0), 0, 100);
    EXPECT_DOUBLE_EQ(feather.life, 1.5 + 1.5 * u[0]);
    EXPECT_DOUBLE_EQ(feather.swayFrequency, 2.0 + 2.0 * u[1]);
    EXPECT_NEAR(feather.swayPhase, 2 * M_PI * u[2], 1e-6);
    EXPECT_FLOAT_EQ(feather.featherScale, 1.0f + 0.4f * u[3]);
    const float flutter = 0.5f + 2.5f * u[4];
    // The fifth draw sets the size of the flutter speed and the sixth its direction: odd is
    // positive, even negative.
    EXPECT_FLOAT_EQ(feather.flutterSpeed, raw[5] % 2 ? flutter : -flutter);
    EXPECT_FLOAT_EQ(feather.framePhase, u[6]);
    // Angle 0 and distance 100 put the target straight to the right of the start, from x = 10 to
    // 110.
    EXPECT_EQ(feather.target, D3DXVECTOR3(110, 20, 0));
}

TEST_F(Fx2Debris, AFeatherReachesItsTargetInASecondThenSinksSwingingUntilItShrinksAway) {
    Feather feather(D3DXVECTOR3(0, 0, 0), float(M_PI) / 2, 50);
    // Overwrites the drawn life, since the times below are all fractions of 1.5 s.
    feather.life = 1.5; // as the shortest draw
    run(&feather, 64);
    // After one second the throw has covered its 50 units up while the steady sinking has taken
    // off 64.
    EXPECT_NEAR(feather.position.y, 50 - 64, 1e-3f);
    run(&feather, 16); // t = 1.25: the throw is over
    const double t = 1.25;
    // The swing widens with age up to 16 units: at 1.25 s of 1.5 it reaches at most 13.3. The
    // throw was straight up, so x holds the swing alone.
    const double sway = 16 * std::cos(t * feather.swayFrequency + feather.swayPhase) * (t / 1.5);
    EXPECT_NEAR(feather.position.x, sway, 1e-3);
    EXPECT_NEAR(feather.position.y, 50 - 64 * t, 1e-3);
    EXPECT_FLOAT_EQ(feather.scale.x, feather.featherScale); // shrinking starts at 0.85 x life
    run(&feather, 12); // t = 1.4375: shrinking
    EXPECT_LT(feather.scale.x, feather.featherScale);
    // The last 15 percent of the life, 0.225 s, is the shrink: with 0.0625 s left the scale is
    // 0.278 of the full one.
    EXPECT_NEAR(feather.scale.x, feather.featherScale * (1.5 - 1.4375) / 0.225, 1e-4);
    run(&feather, 4); // t = 1.5: not past its life yet
    EXPECT_FALSE(feather.bDead);
    // Tick 97 is the first with an age above the life; at tick 96 the two are equal and the
    // feather stays.
    run(&feather, 1);
    EXPECT_TRUE(feather.bDead);
}

TEST_F(Fx2Debris, AFeatherFluttersThroughItsFramesOnly) {
    Feather feather(D3DXVECTOR3(0, 0, 0), 0, 50);
    // 90 ticks are 1.41 s, inside the shortest life of 1.5 s.
    for (int i = 0; i < 90; ++i) {
        run(&feather, 1);
        if (feather.bDead)
            break;
        ASSERT_GE(feather.framePhase, 0.0f);
        ASSERT_LT(feather.framePhase, 1.0f);
        // Truncation maps a phase of 0.99 to frame 6, so the phase must stay below 1; the eighth
        // frame of the texture is not part of the flutter.
        const auto index = size_t(7 * feather.framePhase);
        ASSERT_EQ(feather.pSkin, frame("feather", index));
    }
}

TEST_F(Fx2Debris, APiecesThrowAndSpinComeFromItsDrawsInOrder) {
    const std::vector<float> u = drawsAfter(5, 3);
    // One draw more than above, because the direction of the spin comes from the fourth.
    const std::vector<int> raw = rawDrawsAfter(5, 4);
    qelSrand(5);
    FallingPiece piece(frame("logo", 1), D3DXVECTOR3(0, 100, 0));
    // The vertical speed takes the first draw and the horizontal one the second, so swapping the
    // two draws would break both checks.
    EXPECT_FLOAT_EQ(piece.velocity.x, 512 * u[1] - 256);
    EXPECT_FLOAT_EQ(piece.velocity.y, 128 + 128 * u[0]);
    const float spin = 2 * float(M_PI) * (1 + u[2]);
    EXPECT_FLOAT_EQ(piece.spin, raw[3] % 2 ? spin : -spin);
    EXPECT_EQ(piece.pSkin, frame("logo", 1));
}

TEST_F(Fx2Debris, APieceRisesTurnsFallsAndGoesOnlyOnceOutOfSight) {
    FallingPiece piece(frame("logo", 0), D3DXVECTOR3(0, 0, 0));
    // Fixed values replace the random throw, so that the rise and the angle after half a second
    // are known.
    piece.velocity = D3DXVECTOR3(0, 200, 0);
    piece.spin = 1;
    run(&piece, 32);
    EXPECT_GT(piece.position.y, 0.0f);
    EXPECT_NEAR(piece.rotation.z, 0.5f, 1e-5f);
    bool seenBelowTheLine = false;
    int frames = 0;
    while (!piece.bDead && frames < 64 * 10) {
        run(&piece, 1);
        ++frames;
        // The position is the piece's centre, so just below the view's bottom edge at -300 its
        // upper part still shows and it must not end yet.
        if (piece.position.y < -300.0f && !piece.bDead) {
            seenBelowTheLine = true;
            EXPECT_TRUE(piece.bVisible); // still partly on screen
        }
    }
    ASSERT_TRUE(piece.bDead);
    EXPECT_TRUE(seenBelowTheLine);
    EXPECT_FALSE(piece.bVisible);
}

} // namespace
