// Each kind of mover at chosen times under a sequencer: straight moves in time and
// distance mode, flights along a path, arcs and spins, the group weight over a run,
// the heading modes and the absolute output in a group's frame.
#include <gtest/gtest.h>

#include <cmath>

#include "MotionTestSupport.h"

namespace {

using test::expectNear;
using test::MotionBench;
using V = D3DXVECTOR3;
constexpr float kPi = 3.14159265f;

// Each test gets a bench of its own. The sequencers made through it belong to the role's object
// tree, so the tests keep plain pointers and delete nothing.
class MotionMoverTest : public ::testing::Test {
protected:
    MotionBench bench;
};

// One straight move that starts at the origin. `speed` has two meanings: with `timeBased` it is
// the fraction of the move done per second, so 0.5 arrives after 2 s; otherwise it is units per
// second, so 300 units at 100 arrive after 3 s.
struct MoveCase {
    const char* name;
    bool timeBased;
    float speed;
    V target;
    double seconds; // to arrive
};

class MotionMoveToTest : public MotionMoverTest, public ::testing::WithParamInterface<MoveCase> {};

// Checks the move at half time, one tick before arrival, at arrival and one tick later. `seconds`
// must be a multiple of 1/32 so that each part is a whole number of ticks.
TEST_P(MotionMoveToTest, ArrivesOnTimeAndIsHalfwayAtHalfTime) {
    const MoveCase& c = GetParam();
    MotionSequencer* s = bench.sequencer();
    // The output set before the first tick is where the mover starts. The non-zero heading shows
    // that a straight move leaves it alone.
    s->setRelOutput(V(0, 0, 0), 0.75f, 0);
    MoveToMover* m = bench.moveTo(s, c.speed, c.timeBased, c.target);
    MotionBench::run(s, c.seconds / 2);
    expectNear(s->absOutputPos, c.target * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(s->absOutputHeading, 0.75f) << "the heading found at the start is kept";
    // Steps of 1/64 s are exact in binary, so this stops precisely one tick short: for a 2 s move,
    // 64 ticks, then 63, then the last one.
    MotionBench::run(s, c.seconds / 2 - 1.0 / 64);
    EXPECT_LT(m->alphaDone, 1.0f);
    MotionBench::run(s, 1.0 / 64);
    // Summed in single precision, a distance rate may fall a hair short until one
    // more tick; then progress is exactly 1.
    EXPECT_NEAR(m->alphaDone, 1.0f, 1e-5f);
    expectNear(s->absOutputPos, c.target, 1e-3f);
    // A mover at 1 is retired at the next tick and, with nothing queued behind it,
    // deleted: read it only while it is still the current one.
    const bool wasDone = m->alphaDone == 1.0f;
    MotionBench::run(s, 1.0 / 64);
    if (s->getCurrentMover() == m)
        EXPECT_EQ(m->alphaDone, 1.0f);
    else
        EXPECT_TRUE(wasDone) << "retired before it arrived";
    expectNear(s->absOutputPos, c.target, 1e-5f);
}

// The diagonal target (30, -40) is 50 units away, so at 50 units per second it takes 1 s; a rate
// taken from one axis alone would arrive at another time. The case names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, MotionMoveToTest,
                         ::testing::Values(MoveCase{"TimeBased", true, 0.5f, V(300, 0, 0), 2.0},
                                           MoveCase{"Distance", false, 100, V(300, 0, 0), 3.0},
                                           MoveCase{"DistanceDiagonal", false, 50, V(30, -40, 0), 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A single 10 s step at 0.5 per second would give a progress of 5. It must be cut to 1 before
// position and weight are derived from it, or both would overshoot.
TEST_F(MotionMoverTest, ProgressNeverPassesOneEvenWithAHugeStep) {
    MotionSequencer* s = bench.sequencer();
    MoveToMover* m = bench.moveTo(s, 0.5f, true, V(100, 0, 0), 1);
    s->tick(0, 10);
    EXPECT_EQ(m->alphaDone, 1.0f);
    EXPECT_EQ(m->groupAlpha, 1.0f);
    EXPECT_EQ(s->relOutputPos, V(100, 0, 0));
}

// Start and target coincide, so the distance is 0 and speed divided by distance has no finite
// value.
TEST_F(MotionMoverTest, ZeroLengthDistanceMoveFinishesInItsFirstTick) {
    MotionSequencer* s = bench.sequencer();
    s->setRelOutput(V(40, 40, 0), 0, 0);
    MoveToMover* m = bench.moveTo(s, 100, false, V(40, 40, 0));
    s->tick(0, 0); // a zero step must not turn an infinite rate into NaN
    EXPECT_EQ(m->alphaDone, 1.0f);
    EXPECT_EQ(s->absOutputPos, V(40, 40, 0));
}

TEST_F(MotionMoverTest, GroupWeightKeptOrMovedTowardTheEndValue) {
    MotionSequencer* s = bench.sequencer();
    s->setRelOutput(V(0, 0, 0), 0, 0.25f);
    MoveToMover* keep = bench.moveTo(s, 1, true, V(10, 0, 0));
    MoveToMover* settle = bench.moveTo(s, 1, true, V(20, 0, 0), 1);
    MotionBench::run(s, 0.5);
    EXPECT_FLOAT_EQ(keep->groupAlphaStart, 0.25f);
    EXPECT_FLOAT_EQ(keep->groupAlphaEnd, 0.25f);
    EXPECT_FLOAT_EQ(s->groupAlpha, 0.25f);
    MotionBench::run(s, 0.5 + 1.0 / 64); // the first is retired, the second starts
    ASSERT_EQ(s->getCurrentMover(), settle);
    EXPECT_FLOAT_EQ(settle->groupAlphaStart, 0.25f);
    // The second mover already advanced 1/64 s in the tick that retired the first, so this brings
    // it to exactly 0.5.
    MotionBench::run(s, 0.5 - 1.0 / 64);
    EXPECT_NEAR(s->groupAlpha, 0.25f + 0.75f * 0.5f, 1e-5f);
}

// Both speed modes must reach the same quarter of the path after a quarter of their flight time.
// The expected place and heading are read from the mover's own path, so this tests the progress
// and not the curve.
TEST_F(MotionMoverTest, BezierFlightFollowsItsPathByFractionOrDistance) {
    for (bool timeBased : {true, false}) {
        SCOPED_TRACE(timeBased);
        MotionSequencer* s = bench.sequencer();
        BezierMover* m = bench.queue<BezierMover>(s, [&](BezierMover& b) {
            b.setSpeed(timeBased ? 0.25f : 50.0f, timeBased);
            b.addPoint(V(0, 0, 0), V(0, 100, 0));
            b.addPoint(V(200, 0, 0), V(0, -100, 0));
        });
        const float total = m->path.totalLength;
        const double seconds = timeBased ? 4.0 : total / 50.0;
        MotionBench::run(s, seconds / 4);
        V expected;
        float heading = 0;
        m->path.evaluateAtFraction(expected, 0.25f, &heading);
        expectNear(s->absOutputPos, expected, 0.05f);
        EXPECT_NEAR(s->absOutputHeading, heading, 1e-3f);
        // In distance mode the speed is divided by the path length, so `rate` is a fraction per
        // second in both modes.
        EXPECT_FLOAT_EQ(m->rate, timeBased ? 0.25f : 50.0f / total);
    }
}

TEST_F(MotionMoverTest, BezierFlightWithoutSegmentIsFatalAtItsFirstTick) {
    MotionSequencer* s = bench.sequencer();
    bench.queue<BezierMover>(s, [](BezierMover& b) {
        b.setSpeed(1, true);
        // A single point makes no segment; it takes two.
        b.addPoint(V(0, 0, 0), V(0, 0, 0));
    });
    // The tick runs in a child process, which is expected to end with code 255 and the failed
    // condition on its error output. The test process itself goes on.
    EXPECT_EXIT(s->tick(0, 0.01), ::testing::ExitedWithCode(255), "!segments.isEmpty\\(\\)");
}

// On a client the flight and its path come from the server: one left without a segment
// waits where it is instead of ending the program.
TEST_F(MotionMoverTest, BezierFlightWithoutSegmentOnAClientWaitsWhereItIs) {
    MotionSequencer* s = bench.sequencer();
    s->setRelOutput(V(10, 20, 0), 0.5f, 0);
    BezierMover* m = bench.queue<BezierMover>(s, [](BezierMover& b) { b.setSpeed(1, true); });
    // The flag is switched after the mover is set up and queued, so the role acts as a client just
    // for the ticks, and is a server again before the bench is torn down.
    bench.role->bServer = false;
    MotionBench::run(s, 0.5);
    bench.role->bServer = true;
    EXPECT_EQ(s->getCurrentMover(), m);
    EXPECT_EQ(m->alphaDone, 0.0f);
    EXPECT_EQ(s->relOutputPos, V(10, 20, 0));
}

// The turn rate is -1 radian per second. After 1 s the heading is -1, wrapped to 2 * pi - 1, about
// 5.28; after 11 s it is -11, which wraps to about 1.57.
TEST_F(MotionMoverTest, SpinHoldsThePlaceAndTurnsWithinOneTurn) {
    MotionSequencer* s = bench.sequencer();
    // Starting at 0.6 shows that the spin sets the weight to 0 instead of keeping the one it
    // finds.
    s->setRelOutput(V(0, 50, 0), 0, 0.6f);
    SpinMover* m = bench.queue<SpinMover>(s, [](SpinMover& spin) { spin.setup(0, -1); });
    MotionBench::run(s, 1.0);
    EXPECT_NEAR(s->relOutputHeading, 2 * kPi - 1, 1e-4f);
    EXPECT_EQ(s->relOutputPos, V(0, 50, 0));
    EXPECT_EQ(m->alphaDone, 0.0f) << "never finishes";
    EXPECT_EQ(s->groupAlpha, 0.0f) << "its weight stays 0";
    MotionBench::run(s, 10.0);
    EXPECT_GE(s->relOutputHeading, 0.0f);
    EXPECT_LT(s->relOutputHeading, 2 * kPi);
}

// The start lies 100 units to the right of the centre, and the radius comes from that distance.
// The arc ends above the centre at (50, 150), or clockwise below it at (50, -50).
TEST_F(MotionMoverTest, ArcRunsAroundItsCentreEitherWay) {
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        MotionSequencer* s = bench.sequencer();
        s->setRelOutput(V(150, 50, 0), 0, 0);
        auto* m = bench.queue<CircularMover>(s, [&](CircularMover& arc) {
            CircularMover::SetupRpc call;
            call.target = &arc;
            call._speed = 1;
            call._bTimeBased = true;
            call._centerPoint = V(50, 50, 0);
            // The value is an angle in radians, not a count of turns: a quarter turn, done in 1 s
            // at speed 1, so pi / 4 after half the time.
            call._revolutions = kPi / 2;
            call._bClockwise = clockwise;
            call.send();
            call.executeLocally();
        });
        MotionBench::run(s, 0.5);
        const float sign = clockwise ? -1.0f : 1.0f;
        expectNear(s->relOutputPos, V(50 + 100 * std::cos(kPi / 4), 50 + sign * 100 * std::sin(kPi / 4), 0), 1e-3f);
        MotionBench::run(s, 0.5);
        EXPECT_FLOAT_EQ(m->arcRadius, 100);
        expectNear(s->relOutputPos, V(50, 50 + sign * 100, 0), 1e-3f);
        // The heading is the direction of flight, a quarter turn ahead of the angle around the
        // centre: pi / 2 + pi / 2. Clockwise it comes out as -pi, not wrapped as for a spin.
        EXPECT_NEAR(s->relOutputHeading, sign * kPi, 1e-5f);
    }
}

struct HeadingCase {
    const char* name;
    int32_t mode;
    V target; // flown to from the origin
    float expected;
};

class MotionHeadingModeTest : public MotionMoverTest, public ::testing::WithParamInterface<HeadingCase> {};

// The control vectors point along the flight, so the path is straight and its direction at half
// time is exact. The starting heading 0.3 differs from the other results, so a mode that sets
// nothing shows up. With no group, the absolute heading equals the relative one.
TEST_P(MotionHeadingModeTest, RelativeHeadingFollowsTheMode) {
    const HeadingCase& c = GetParam();
    MotionSequencer* s = bench.sequencer();
    s->setHeadingEnum(c.mode);
    s->setRelOutput(V(0, 0, 0), 0.3f, 0);
    bench.queue<BezierMover>(s, [&](BezierMover& b) {
        b.setSpeed(1, true);
        b.addPoint(V(0, 0, 0), c.target * 0.3f);
        b.addPoint(c.target, c.target * 0.3f);
    });
    MotionBench::run(s, 0.5);
    EXPECT_NEAR(s->relOutputHeading, c.expected, 1e-5f);
    EXPECT_NEAR(s->absOutputHeading, c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MotionHeadingModeTest,
    ::testing::Values(HeadingCase{"ZeroAlongY", 0, V(0, 100, 0), 0}, HeadingCase{"TiltRight", 1, V(100, 0, 0), -0.5f},
                      HeadingCase{"TiltLeft", 1, V(-100, 0, 0), 0.5f}, HeadingCase{"TiltUp", 1, V(0, 100, 0), 0},
                      HeadingCase{"SmallTiltRight", 2, V(100, 0, 0), -0.25f},
                      HeadingCase{"FollowUp", 3, V(0, 100, 0), kPi / 2},
                      HeadingCase{"FollowNoTurnUp", 4, V(0, 100, 0), kPi / 2},
                      HeadingCase{"UnknownKeepsIt", 9, V(0, 100, 0), 0.3f}),
    [](const auto& info) { return std::string(info.param.name); });

// A member at weight 0, 0.5 and 1 in a group placed at (100, 0) and turned a quarter.
TEST_F(MotionMoverTest, AbsoluteOutputBlendsIntoTheGroupFrame) {
    test::FrameStandIn group;
    MotionSequencer* own = bench.sequencer();
    // Members add this heading, while their position is turned by the placement of the group
    // below; the two must agree for one consistent frame.
    own->absOutputHeading = kPi / 2;
    group.sequencer = own;
    group.place(V(100, 0, 0), kPi / 2);
    MotionSequencer* s = bench.sequencer();
    s->group.assign(&group);
    const V rel(10, 0, 0);
    const V inFrame(100, 10, 0); // rel turned a quarter, then moved

    struct Weight {
        float alpha;
        V pos;
        float heading;
    };
    // At weight 0.5 the place is midway between (10, 0) and (100, 10), which is (55, 5), and half
    // of the group's quarter turn is added to the heading. `setRelOutput` updates the absolute
    // output at once, without a tick.
    for (const Weight& w : {Weight{0, rel, 0.2f}, Weight{0.5f, (rel + inFrame) * 0.5f, 0.2f + kPi / 4},
                            Weight{1, inFrame, 0.2f + kPi / 2}}) {
        SCOPED_TRACE(w.alpha);
        s->setRelOutput(rel, 0.2f, w.alpha);
        expectNear(s->absOutputPos, w.pos, 1e-3f);
        EXPECT_NEAR(s->absOutputHeading, w.heading, 1e-5f);
    }
    // Without a group the weight changes nothing.
    s->group.assign(nullptr);
    s->setRelOutput(rel, 0.2f, 1);
    EXPECT_EQ(s->absOutputPos, rel);
}

// The relative position is (0, 0) at both ends, so a distance measured there would be 0 and the
// move would finish at once. Measured in absolute terms it is 300, which gives a rate of 1/3 and 3
// s; the weight rising from 0 to 1 is what carries the output there.
TEST_F(MotionMoverTest, DistanceMoveMeasuresToTheTargetInTheGroupFrame) {
    test::FrameStandIn group;
    group.place(V(0, 300, 0), 0);
    MotionSequencer* s = bench.sequencer();
    s->group.assign(&group);
    s->setRelOutput(V(0, 0, 0), 0, 0);
    // Settling into the frame: the target (0, 0) of the frame lies 300 units away.
    MoveToMover* m = bench.moveTo(s, 100, false, V(0, 0, 0), 1);
    s->tick(0, 1.0 / 64);
    EXPECT_FLOAT_EQ(m->rate, 100.0f / 300);
    MotionBench::run(s, 3 - 1.0 / 64);
    expectNear(s->absOutputPos, V(0, 300, 0), 1e-3f);
}

} // namespace
