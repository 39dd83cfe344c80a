// The interpolated values: the nine easing curves, extrapolation and clamping,
// the fatal unknown curve, ticking with and without the clamp, keeping the speed,
// the short way of angles and their wrapping, retargeting, the vector holder's
// replication (z and speed stay local) and the angle pair.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/core/Packet.h"
#include "engine/media/Interpolated.h"
#include "engine/media/Vector.h"
#include "support/TestRoot.h"

namespace {

// Both constants are the floats nearest to the real values, each slightly above it, and this one
// is exactly twice kPi. Expected angles built from them are therefore in float steps too.
constexpr float kTwoPi = 6.2831854820251465f;
constexpr float kPi = 3.1415927410125732f;

// The root is a member, so it is built before each test body and outlives the holders, which are
// locals of that body.
class InterpolatedTest : public ::testing::Test {
protected:
    test::TestRoot root;
};

// Values of a curve at t = 0, 0.25, 0.5, 0.75 and 1.
struct CurveCase {
    // Number of the curve, passed on as the first argument of interpolate().
    int type;
    float e[5];
};
// Lets gtest print a failing parameter as its curve number instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const CurveCase& c) {
    return out << "type " << c.type;
}

// Needs no TestRoot, because the curves are reached through static functions without building a
// holder.
class EasingCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EasingCurveTest, ValuesAlongTheCurve) {
    const CurveCase& c = GetParam();
    const float ts[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "t " << ts[i]);
        // From 2 to 6, so that a mix-up of the ends shows.
        EXPECT_NEAR(InterpolatedValue::interpolate(c.type, 2.0f, 6.0f, ts[i]), 2.0f + 4.0f * c.e[i], 4e-6f);
        // Within 0 to 1 the clamp must change nothing, so both functions are held to the same
        // expected value. The tolerance is about eight float steps at 6.
        EXPECT_NEAR(InterpolatedValue::interpolateClamped(c.type, 2.0f, 6.0f, ts[i]), 2.0f + 4.0f * c.e[i],
                    4e-6f);
    }
}

// The table can be recomputed by hand. At t = 0.25, curve 1 gives t * t = 0.0625, curve 2 gives 1
// - 0.75 * 0.75 = 0.4375, curve 5 gives (1 - cos(pi / 4)) / 2 = 0.1464 and curve 8 gives 1 - 0.5 *
// 0.5 = 0.75. The last three curves return to 0 at t = 1, so there the interpolated value is the
// start again, 2 and not 6.
INSTANTIATE_TEST_SUITE_P(
    Curves, EasingCurveTest,
    ::testing::Values(CurveCase{0, {0, 0.25f, 0.5f, 0.75f, 1}},                    // linear
                      CurveCase{1, {0, 0.0625f, 0.25f, 0.5625f, 1}},               // slow start
                      CurveCase{2, {0, 0.4375f, 0.75f, 0.9375f, 1}},               // slow end
                      CurveCase{3, {0, 0.38268343f, 0.70710678f, 0.92387953f, 1}}, // sine, slow end
                      CurveCase{4, {0, 0.07612047f, 0.29289322f, 0.61731657f, 1}}, // sine, slow start
                      CurveCase{5, {0, 0.14644661f, 0.5f, 0.85355339f, 1}},        // sine, both
                      CurveCase{6, {0, 0.70710678f, 1, 0.70710678f, 0}},           // there and back
                      CurveCase{7, {0, 0.5f, 1, 0.5f, 0}},                         // linear, back
                      CurveCase{8, {0, 0.75f, 1, 0.75f, 0}}));                     // quadratic, back

// Linear from 10 to 20: t = 1.5 gives 10 + 10 * 1.5 = 25 and t = -0.5 gives 5. The clamped form
// limits t to 0 and 1 first, which yields the two ends.
TEST(InterpolateTest, ExtrapolatesUnlessClamped) {
    EXPECT_FLOAT_EQ(InterpolatedValue::interpolate(0, 10.0f, 20.0f, 1.5f), 25.0f);
    EXPECT_FLOAT_EQ(InterpolatedValue::interpolate(0, 10.0f, 20.0f, -0.5f), 5.0f);
    EXPECT_FLOAT_EQ(InterpolatedValue::interpolateClamped(0, 10.0f, 20.0f, 1.5f), 20.0f);
    EXPECT_FLOAT_EQ(InterpolatedValue::interpolateClamped(0, 10.0f, 20.0f, -0.5f), 10.0f);
}

TEST_F(InterpolatedTest, AnUnknownCurveIsFatalExceptForVectors) {
    // EXPECT_EXIT runs its statement in a child process, so the fatal exit does not end the test
    // program. The text is matched against what the child writes to stderr.
    EXPECT_EXIT(InterpolatedValue::interpolate(9, 0.0f, 1.0f, 0.5f), ::testing::ExitedWithCode(255),
                "Unknown InterpolatedValue type");
    EXPECT_EXIT(InterpolatedValue::interpolateClamped(-1, 0.0f, 1.0f, 0.5f), ::testing::ExitedWithCode(255),
                "Unknown InterpolatedValue type");
    // The vector holder is expected to end the program as well. Construction and tick() both run
    // in the child, so the check does not tell which of them raised the error.
    EXPECT_EXIT(
        {
            InterpolatedVector v(12, 1.0f, true);
            v.tick(0, 0.1);
        },
        ::testing::ExitedWithCode(255), "Unknown InterpolatedValue type");
    EXPECT_EXIT(
        {
            InterpolatedAngle a(9, true);
            a.getAt(0.5f);
        },
        ::testing::ExitedWithCode(255), "Unknown InterpolatedValue type");
}

TEST_F(InterpolatedTest, TheHoldersHaveNoProperties) {
    // Each holder needs its own EXPECT_EXIT, since the first fatal call ends the child process.
    // The pattern is a regular expression, hence the escaped full stop.
    EXPECT_EXIT(
        {
            InterpolatedValue v(0, 1.0f, true, false);
            v.createPropertyContainer();
        },
        ::testing::ExitedWithCode(255), "Unimplemented\\.");
    EXPECT_EXIT(
        {
            InterpolatedVector v(0, 1.0f, true);
            v.createPropertyContainer();
        },
        ::testing::ExitedWithCode(255), "Unimplemented\\.");
    EXPECT_EXIT(
        {
            InterpolatedAngle a(0, true);
            a.createPropertyContainer();
        },
        ::testing::ExitedWithCode(255), "Unimplemented\\.");
}

TEST_F(InterpolatedTest, HoldersUseTheRecordOfQelBase) {
    InterpolatedValue v(0, 1.0f, true, false);
    InterpolatedVector w(0, 1.0f, true);
    InterpolatedAngle a(0, true);
    EXPECT_EQ(v.getClass(), QelBase::staticClass());
    EXPECT_EQ(w.getClass(), QelBase::staticClass());
    EXPECT_EQ(a.getClass(), QelBase::staticClass());
}

TEST_F(InterpolatedTest, AClampedValueMovesToItsTargetAndStays) {
    InterpolatedValue v(0, 2.0f, true, false);
    EXPECT_EQ(v.value, 0.0f);
    EXPECT_EQ(v.bAngle, 0.0f);
    v.setTarget(10.0f, 0.0f);
    // Progress grows by speed times elapsed time: 2 * 0.25 = 0.5, half way from 0 to 10.
    v.tick(123.0, 0.25); // the time argument plays no part
    EXPECT_FLOAT_EQ(v.t, 0.5f);
    EXPECT_FLOAT_EQ(v.value, 5.0f);
    // Progress would reach 0.5 + 2 * 1.0 = 2.5. It is cut to 1, and the value must equal the
    // target exactly, without a rounding rest.
    v.tick(0, 1.0);
    EXPECT_EQ(v.t, 1.0f);
    EXPECT_EQ(v.value, 10.0f);

    // A new target starts from where the value is.
    v.setTarget(20.0f, 4.0f);
    EXPECT_EQ(v.start, 10.0f);
    EXPECT_EQ(v.t, 0.0f);
    EXPECT_EQ(v.speed, 4.0f);
    // The new speed counts from here: 4 * 0.125 = 0.5, half way from 10 to 20.
    v.tick(0, 0.125);
    EXPECT_FLOAT_EQ(v.value, 15.0f);
}

TEST_F(InterpolatedTest, ANonPositiveSpeedKeepsTheCurrentOne) {
    InterpolatedValue v(0, 2.0f, true, false);
    // Zero and negative speeds both mean that the speed already held stays in force, which is how
    // other tests change a target without repeating the speed.
    v.setTarget(1.0f, 0.0f);
    EXPECT_EQ(v.speed, 2.0f);
    v.setTarget(1.0f, -3.0f);
    EXPECT_EQ(v.speed, 2.0f);

    // With a speed of 0 from the constructor there is nothing usable to keep, so progress stays at
    // 0 and the value rests at its start however often it is ticked.
    InterpolatedValue still(0, 0.0f, true, false);
    still.setValue(3.0f);
    still.setTarget(9.0f, 0.0f);
    for (int i = 0; i < 10; ++i)
        still.tick(0, 1.0);
    EXPECT_EQ(still.value, 3.0f);
}

TEST_F(InterpolatedTest, WithoutTheClampProgressPassesOneAndSineCurvesOscillate) {
    InterpolatedValue v(6, 1.0f, false, false); // sin(t pi)
    v.setTarget(1.0f, 0.0f);
    // t = 1.5 gives sin(1.5 pi) = -1, a value outside the range from start 0 to target 1. At t = 2
    // the sine is back at 0, within float rounding.
    v.tick(0, 1.5);
    EXPECT_FLOAT_EQ(v.t, 1.5f);
    EXPECT_NEAR(v.value, -1.0f, 1e-6f);
    v.tick(0, 0.5);
    EXPECT_FLOAT_EQ(v.t, 2.0f);
    EXPECT_NEAR(v.value, 0.0f, 1e-6f);
}

TEST(WrapAngleTest, BringsAnglesIntoOneTurn) {
    struct Case {
        float angle;
        float wrapped;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {kTwoPi, 0.0f},
        {-0.5f, -0.5f + kTwoPi},
        {7.0f, 7.0f - kTwoPi},
        {-1e-9f, 0.0f}, // rounds up to 2pi first, then down to 0
        {3.0f * kTwoPi + 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        EXPECT_NEAR(wrapAngle(c.angle), c.wrapped, 2e-6f);
        // The bounds matter beside the tolerance: for -1e-9 an unwrapped result would still be
        // near 0, yet it is below the range. The upper end is exclusive, so a full turn has to
        // become 0.
        EXPECT_GE(wrapAngle(c.angle), 0.0f);
        EXPECT_LT(wrapAngle(c.angle), kTwoPi);
    }
}

TEST(WrapAngleTest, FarOrInfiniteAnglesDoNotHang) {
    // Neighbouring floats near 1e30 are about 7.6e22 apart, so taking one turn off changes nothing
    // and a loop of subtractions would not end. Just the range is checked, as the angle itself has
    // no meaning at that precision.
    const float far = wrapAngle(1e30f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LT(far, kTwoPi);
    // Infinity less any number of turns is still infinity, so no wrapped angle exists and NaN is
    // the agreed answer.
    EXPECT_TRUE(std::isnan(wrapAngle(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(wrapAngle(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(InterpolatedTest, AnAngleTakesTheShortWayAcrossTheFullTurn) {
    InterpolatedValue v(0, 1.0f, true, true);
    EXPECT_EQ(v.bAngle, 1.0f);
    v.setValue(6.2f);
    v.setTarget(0.1f, 0.0f);
    // The plain difference 0.1 - 6.2 = -6.1 is more than half a turn, so the target is raised by a
    // turn to about 6.383 and the way shrinks to 0.183.
    EXPECT_FLOAT_EQ(v.target, 0.1f + kTwoPi);
    v.tick(0, 0.5);
    EXPECT_GT(v.value, 6.2f); // upwards, not down through pi
    // The value is about 6.292 here, already past a full turn: it stays unwrapped while it moves,
    // so that the interpolation has no jump.
    EXPECT_FLOAT_EQ(v.value, 6.2f + (0.1f + kTwoPi - 6.2f) * 0.5f);
    v.tick(0, 0.5);
    EXPECT_NEAR(v.target, 0.1f, 1e-6f); // arrived: the target is wrapped again
    EXPECT_NEAR(v.value, 0.1f, 1e-6f);
}

TEST_F(InterpolatedTest, AngleTargetsLieWithinHalfATurn) {
    struct Case {
        float from;
        float to;
        float target;
    };
    // The target may leave the range of one turn on either side: from 0.1 to 6.2 it becomes about
    // -0.083. The two cases around pi show where the direction flips: 0.01 below half a turn goes
    // up, 0.01 above it goes down to about -2.13.
    const Case cases[] = {
        {6.2f, 0.1f, 0.1f + kTwoPi},
        {0.1f, 6.2f, 6.2f - kTwoPi},
        {1.0f, 2.0f, 2.0f},
        {0.5f, -0.5f, -0.5f}, // -0.5 wraps to 5.78, then back down a turn
        {1.0f, 1.0f + kPi - 0.01f, 1.0f + kPi - 0.01f},
        {1.0f, 1.0f + kPi + 0.01f, 1.0f + kPi + 0.01f - kTwoPi},
        {2.0f, 2.0f + 2 * kTwoPi, 2.0f}, // whole turns vanish
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        InterpolatedValue v(0, 1.0f, true, true);
        v.setValue(c.from);
        v.setTarget(c.to, 0.0f);
        EXPECT_NEAR(v.target, c.target, 4e-6f);
        // This is the rule behind the table: wherever the target lands, it is at most half a turn
        // from the start that setTarget() took from the current value.
        EXPECT_LE(std::fabs(v.target - v.start), kPi);
    }
}

TEST_F(InterpolatedTest, SetValueWrapsAnAngleOnly) {
    InterpolatedValue angle(0, 1.0f, true, true);
    // setValue() places start, target and value together and resets progress, so no movement is
    // left over from before.
    angle.setValue(-0.5f);
    EXPECT_FLOAT_EQ(angle.value, -0.5f + kTwoPi);
    EXPECT_EQ(angle.start, angle.value);
    EXPECT_EQ(angle.target, angle.value);
    EXPECT_EQ(angle.t, 0.0f);

    InterpolatedValue plain(0, 1.0f, true, false);
    plain.setValue(-0.5f);
    EXPECT_EQ(plain.value, -0.5f);
}

TEST_F(InterpolatedTest, RetargetKeepsTheMovementGoing) {
    InterpolatedValue v(0, 1.0f, true, false);
    v.setTarget(10.0f, 0.0f);
    v.tick(0, 0.5);
    // Unlike setTarget(), this keeps start and progress, so the next value is read off the new
    // line from 0 to 20 at t = 0.5.
    v.retarget(20.0f);
    EXPECT_EQ(v.start, 0.0f);
    EXPECT_EQ(v.t, 0.5f);
    // A tick of no elapsed time recomputes the value without moving progress. The value goes from
    // 5 to 10 in one step.
    v.tick(0, 0.0);
    EXPECT_FLOAT_EQ(v.value, 10.0f);

    InterpolatedValue angle(0, 1.0f, true, true);
    angle.setValue(6.2f);
    angle.setTarget(0.1f, 0.0f); // target 0.1 + 2pi
    angle.tick(0, 0.25);
    angle.retarget(0.2f); // moved up a turn, next to the old target
    EXPECT_FLOAT_EQ(angle.target, 0.2f + kTwoPi);
    EXPECT_EQ(angle.start, 6.2f);
    EXPECT_EQ(angle.t, 0.25f);
    // The argument is about 18.95. The nearest equivalent to the old target of about 6.483 is two
    // turns lower, about 6.383.
    angle.retarget(0.1f + kTwoPi + 2 * kTwoPi); // moved down two turns
    EXPECT_NEAR(angle.target, 0.1f + kTwoPi, 2e-6f);
}

TEST_F(InterpolatedTest, ValueReplicatesItsMovement) {
    InterpolatedValue sent(0, 2.0f, true, false);
    sent.setValue(1.5f);
    sent.setTarget(-2.25f, 0.0f);
    sent.tick(0, 0.125); // t 0.25
    // The same netReplicate() writes and reads; rewindToRead() switches the packet over between
    // the two calls. All numbers used are exact in binary, so they can be compared with EXPECT_EQ.
    Packet packet;
    sent.netReplicate(packet);
    packet.rewindToRead();
    // Built with another speed, 7, to show that the sender's 2 replaces it.
    InterpolatedValue received(0, 7.0f, true, false);
    received.netReplicate(packet);
    EXPECT_FALSE(packet.isFailed());
    EXPECT_EQ(received.speed, 2.0f);
    EXPECT_EQ(received.start, 1.5f);
    EXPECT_EQ(received.target, -2.25f);
    EXPECT_EQ(received.t, 0.25f);
}

TEST_F(InterpolatedTest, VectorMovesPerComponentAndKeepsItsSpeed) {
    InterpolatedVector v(0, 2.0f, true);
    EXPECT_EQ(v.value, D3DXVECTOR3(0, 0, 0));
    v.setTarget(D3DXVECTOR3(10, -20, 4));
    v.tick(0, 0.25);
    EXPECT_EQ(v.value, D3DXVECTOR3(5, -10, 2));
    v.tick(0, 1.0);
    // The scalar holder stops its t at 1, whereas here 0.5 + 2 * 1.0 = 2.5 stays in the field and
    // the clamp acts on the value alone.
    EXPECT_EQ(v.t, 2.5f); // the field is never limited
    EXPECT_EQ(v.value, D3DXVECTOR3(10, -20, 4));

    v.setTarget(D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(v.start, D3DXVECTOR3(10, -20, 4));
    EXPECT_EQ(v.t, 0.0f);
    EXPECT_EQ(v.speed, 2.0f);

    InterpolatedVector loose(0, 1.0f, false);
    loose.setTarget(D3DXVECTOR3(2, 0, 0));
    // Without the clamp, t = 1.5 carries x to 2 * 1.5 = 3, beyond the target.
    loose.tick(0, 1.5);
    EXPECT_EQ(loose.value, D3DXVECTOR3(3, 0, 0));

    loose.setValue(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loose.value, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loose.start, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loose.target, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loose.t, 0.0f);
}

TEST_F(InterpolatedTest, VectorArrivesFlatWithTheReceiversSpeed) {
    InterpolatedVector sent(0, 20.0f, true);
    sent.setValue(D3DXVECTOR3(1.5f, -2.0f, 7.0f));
    sent.setTarget(D3DXVECTOR3(10.0f, 0.25f, -3.0f));
    // Set by hand, so that progress is known without a tick.
    sent.t = 0.5f;
    Packet packet;
    sent.netReplicate(packet);
    // Writing changes the sender itself: its z of 7 and -3 are gone after the call, not just
    // absent from the packet.
    EXPECT_EQ(sent.start.z, 0.0f); // flattened when written too
    EXPECT_EQ(sent.target.z, 0.0f);
    packet.rewindToRead();

    InterpolatedVector received(0, 4.0f, true);
    received.netReplicate(packet);
    EXPECT_FALSE(packet.isFailed());
    EXPECT_EQ(received.start, D3DXVECTOR3(1.5f, -2.0f, 0.0f));
    EXPECT_EQ(received.target, D3DXVECTOR3(10.0f, 0.25f, 0.0f));
    EXPECT_EQ(received.t, 0.5f);
    // The receiver was built with 4 and the sender with 20, so a speed taken from the packet would
    // show.
    EXPECT_EQ(received.speed, 4.0f);
}

TEST_F(InterpolatedTest, AbsoluteAnglePairsTakeTheShortWay) {
    struct Case {
        float a;
        float b;
        float start;
        float end;
    };
    // Here the start is shifted and the end stays within one turn, the reverse of setTarget(). For
    // 0.1 and 6.2 the start becomes about 6.383, leaving 0.183 to go.
    const Case cases[] = {
        {0.1f, 6.2f, 0.1f + kTwoPi, 6.2f}, {6.2f, 0.1f, 6.2f - kTwoPi, 0.1f}, {1.0f, 2.0f, 1.0f, 2.0f},
        {-0.5f, 0.5f, -0.5f, 0.5f}, // a wraps to 5.78, then goes down a turn
        {0.5f, 7.0f, 0.5f, 7.0f - kTwoPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        InterpolatedAngle angle(0, true);
        angle.setAngles(c.a, c.b, true);
        EXPECT_NEAR(angle.start, c.start, 4e-6f);
        EXPECT_NEAR(angle.end, c.end, 4e-6f);
        EXPECT_LE(std::fabs(angle.end - angle.start), kPi);
    }
}

TEST_F(InterpolatedTest, AnglePairsContinueNearTheOldOnes) {
    InterpolatedAngle angle(0, true);
    angle.setAngles(0.1f, 6.2f, true); // start 0.1 + 2pi, end 6.2
    // With false, each end is placed next to its own old value: 0.3 goes up a turn to be near
    // 6.383, and 0 becomes a full turn to be near 6.2.
    angle.setAngles(0.3f, 0.0f, false);
    EXPECT_FLOAT_EQ(angle.start, 0.3f + kTwoPi);
    EXPECT_FLOAT_EQ(angle.end, kTwoPi);
    // The start given is about 25.43 and comes down three turns to the old 6.583. Floats that
    // large are about 2e-6 apart, hence the wider tolerance.
    angle.setAngles(0.3f + kTwoPi + 3 * kTwoPi, 6.0f, false);
    EXPECT_NEAR(angle.start, 0.3f + kTwoPi, 1e-5f);
    EXPECT_FLOAT_EQ(angle.end, 6.0f);
}

TEST_F(InterpolatedTest, AngleGetAtIsWrappedAndClampedOnRequest) {
    InterpolatedAngle clamped(0, true);
    clamped.setAngles(6.0f, 0.5f, true); // start 6.0 - 2pi
    // The stored start is about -0.283; the result is wrapped on the way out and reads 6.0 again.
    EXPECT_NEAR(clamped.getAt(0.0f), 6.0f, 2e-6f);
    EXPECT_NEAR(clamped.getAt(1.0f), 0.5f, 2e-6f);
    EXPECT_NEAR(clamped.getAt(3.0f), 0.5f, 2e-6f);
    const float middle = clamped.getAt(0.5f); // half way between -0.28 and 0.5
    EXPECT_NEAR(middle, (6.0f - kTwoPi + 0.5f) / 2, 2e-6f);

    InterpolatedAngle loose(0, false);
    loose.setAngles(0.0f, 1.0f, true);
    EXPECT_NEAR(loose.getAt(2.0f), 2.0f, 1e-6f);
    // Progress -1 extrapolates to -1, which wraps to about 5.283.
    EXPECT_NEAR(loose.getAt(-1.0f), kTwoPi - 1.0f, 2e-6f);
}

TEST_F(InterpolatedTest, AnglePairReplicatesBothEnds) {
    InterpolatedAngle sent(0, true);
    sent.start = 1.5f;
    // Lies outside one turn on purpose: the ends must arrive as they are, since wrapping them
    // would lose the short way.
    sent.end = -0.75f;
    Packet packet;
    sent.netReplicate(packet);
    packet.rewindToRead();
    InterpolatedAngle received(0, true);
    received.netReplicate(packet);
    EXPECT_FALSE(packet.isFailed());
    EXPECT_EQ(received.start, 1.5f);
    EXPECT_EQ(received.end, -0.75f);
}

} // namespace
