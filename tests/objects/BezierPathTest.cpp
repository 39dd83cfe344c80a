// Bezier paths: segments from points and tangents, their polyline length and heading
// table, evaluation by distance and by fraction, and the path on the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Packet.h"
#include "game/objects/BezierPath.h"
#include "support/TestRoot.h"

namespace {

using V = D3DXVECTOR3;
constexpr float kPi = 3.14159265f;

struct Point {
    V p;
    V t;
};

void build(BezierPath& path, const std::vector<Point>& points) {
    for (const Point& q : points) path.addPoint(q.p, q.t);
}

// A straight segment along x with tangents of a third of its length: uniform speed.
std::vector<Point> uniformLine(float from, float to) {
    const float third = (to - from) / 3;
    return {{V(from, 0, 0), V(third, 0, 0)}, {V(to, 0, 0), V(third, 0, 0)}};
}

class BezierPathTest : public ::testing::Test {
protected:
    test::TestRoot engine;
};

TEST_F(BezierPathTest, PointsMakeOneSegmentFewerThanThemselves) {
    BezierPath path;
    path.addPoint(V(0, 0, 0), V(10, 0, 0));
    EXPECT_EQ(path.segmentCount(), 0);
    EXPECT_EQ(path.totalLength, 0.0f);
    EXPECT_TRUE(path.bPendingPoint);
    path.addPoint(V(100, 0, 0), V(10, 0, 0));
    EXPECT_EQ(path.segmentCount(), 1);
    EXPECT_FALSE(path.bPendingPoint);
    path.addPoint(V(100, 100, 0), V(0, 10, 0));
    ASSERT_EQ(path.segmentCount(), 2);
    // The shared point and its tangent start the next segment.
    EXPECT_EQ(path.lastSegment()->p0, V(100, 0, 0));
    EXPECT_EQ(path.lastSegment()->t0, V(10, 0, 0));
    EXPECT_FLOAT_EQ(path.totalLength, path.firstSegment()->length + path.lastSegment()->length);
}

TEST_F(BezierPathTest, StraightSegmentMeasuresItsLengthWithLevelHeadings) {
    BezierSegment s(V(0, 0, 0), V(100.0f / 3, 0, 0), V(100, 0, 0), V(100.0f / 3, 0, 0));
    EXPECT_NEAR(s.length, 100.0f, 1e-3f);
    ASSERT_EQ(s.headings.size(), 8u);
    for (float h : s.headings) EXPECT_FLOAT_EQ(h, 0.0f);
}

TEST_F(BezierPathTest, LengthIsThePolylineThroughSevenStepsAndTheEnd) {
    // A curved segment: the length is the chord sum at t = 0, 1/7, ..., 6/7 and p1.
    BezierSegment s(V(0, 0, 0), V(0, 150, 0), V(100, 0, 0), V(0, -150, 0));
    float expected = 0;
    V prev = s.p0;
    for (int i = 0; i < 7; ++i) {
        const V q = s.pointAt(float(i) / 7);
        expected += std::sqrt((q.x - prev.x) * (q.x - prev.x) + (q.y - prev.y) * (q.y - prev.y));
        prev = q;
    }
    expected += std::sqrt((100 - prev.x) * (100 - prev.x) + prev.y * prev.y);
    EXPECT_FLOAT_EQ(s.length, expected);
    EXPECT_GT(s.length, 100.0f);
    // Both tangents point along travel: up at the start, down at the end.
    EXPECT_NEAR(s.headings.front(), kPi / 2, 0.05f);
    EXPECT_NEAR(s.headings.back(), -kPi / 2, 1e-6f);
}

TEST_F(BezierPathTest, ZeroEndTangentEndsWithTheLastChordsHeading) {
    BezierSegment s(V(0, 0, 0), V(0, 100, 0), V(100, 0, 0), V(0, 0, 0));
    const V q = s.pointAt(6.0f / 7);
    EXPECT_FLOAT_EQ(s.headings.back(), std::atan2(0 - q.y, 100 - q.x));
}

TEST_F(BezierPathTest, HeadingBetweenSamplesTakesTheShortWayRound) {
    BezierSegment s(V(0, 0, 0), V(0, 0, 0), V(100, 0, 0), V(0, 0, 0));
    s.headings = {3.0f, -3.0f, 0, 0, 0, 0, 0, 1.0f};
    // Halfway between the first two samples: across pi, not back through 0.
    EXPECT_NEAR(s.headingAt(0.5f / 7), 3.0f + (2 * kPi - 6.0f) / 2, 1e-5f);
    EXPECT_FLOAT_EQ(s.headingAt(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(s.headingAt(2.0f), 1.0f); // clamped
}

struct DistanceCase {
    const char* name;
    float distance;
    V point;
    float heading;
};

class BezierPathDistanceTest : public BezierPathTest, public ::testing::WithParamInterface<DistanceCase> {};

// Two straight segments: (0,0)-(30,0) at uniform speed, then (30,0)-(100,0) with the
// control points 30, 40, 100, 100, whose curve parameter is not its arc length.
TEST_P(BezierPathDistanceTest, EvaluatesByDistance) {
    const DistanceCase& c = GetParam();
    BezierPath path;
    path.addPoint(V(0, 0, 0), V(10, 0, 0));
    path.addPoint(V(30, 0, 0), V(10, 0, 0));
    path.addPoint(V(100, 0, 0), V(0, 0, 0));
    ASSERT_NEAR(path.totalLength, 100.0f, 1e-3f);
    V out;
    float heading = -1;
    path.evaluate(out, c.distance, &heading);
    EXPECT_NEAR(out.x, c.point.x, 1e-3f);
    EXPECT_NEAR(out.y, c.point.y, 1e-3f);
    EXPECT_NEAR(heading, c.heading, 1e-5f);
}

// x of the second segment at curve parameter t (Bernstein form).
float secondX(float t) {
    const float u = 1 - t;
    return u * u * u * 30 + 3 * u * u * t * 40 + 3 * u * t * t * 100 + t * t * t * 100;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BezierPathDistanceTest,
    ::testing::Values(DistanceCase{"Negative", -50, V(0, 0, 0), 0}, DistanceCase{"Start", 0, V(0, 0, 0), 0},
                      DistanceCase{"InFirst", 15, V(15, 0, 0), 0},
                      // 1 - (100 - 50) / 70 of the second segment, used as its curve parameter
                      DistanceCase{"Half", 50, V(secondX(1 - 50.0f / 70), 0, 0), 0},
                      DistanceCase{"End", 100, V(100, 0, 0), 0}, DistanceCase{"Beyond", 1e6f, V(100, 0, 0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BezierPathTest, FractionScalesTheTotalLength) {
    BezierPath path;
    build(path, uniformLine(0, 30));
    path.addPoint(V(100, 0, 0), V(70.0f / 3, 0, 0));
    V a, b;
    path.evaluateAtFraction(a, 0.5f);
    path.evaluate(b, path.totalLength * 0.5f);
    EXPECT_EQ(a, b);
}

TEST_F(BezierPathTest, ZeroLengthSegmentIsPassedOver) {
    BezierPath path;
    build(path, {{V(0, 0, 0), V(0, 0, 0)}, {V(50, 0, 0), V(0, 0, 0)}, {V(50, 0, 0), V(0, 0, 0)},
                 {V(100, 0, 0), V(0, 0, 0)}});
    ASSERT_EQ(path.segmentCount(), 3);
    EXPECT_EQ(static_cast<BezierSegment*>(path.firstSegment()->next)->length, 0.0f);
    V out;
    float heading = -1;
    path.evaluate(out, 50, &heading);
    EXPECT_EQ(out, V(50, 0, 0));
    EXPECT_FLOAT_EQ(heading, 0);
}

TEST_F(BezierPathTest, LastSampleHeadingAtTheEnd) {
    BezierPath path;
    path.addPoint(V(0, 0, 0), V(0, 100, 0));
    path.addPoint(V(100, 0, 0), V(0, -100, 0));
    float heading = 0;
    V out;
    path.evaluate(out, path.totalLength + 10, &heading);
    EXPECT_EQ(out, V(100, 0, 0));
    EXPECT_FLOAT_EQ(heading, path.lastSegment()->headings.back());
}

TEST_F(BezierPathTest, EvaluatingWithoutSegmentIsFatal) {
    BezierPath path;
    path.addPoint(V(0, 0, 0), V(1, 0, 0));
    V out;
    EXPECT_EXIT(path.evaluate(out, 0), ::testing::ExitedWithCode(255), "!segments.isEmpty\\(\\)");
}

// Writes `path` and reads it into `into`; the reading packet is returned failed or not.
bool roundTrip(BezierPath& path, BezierPath& into) {
    Packet out;
    path.netReplicate(out);
    out.rewindToRead();
    into.netReplicate(out);
    return !out.isFailed();
}

TEST_F(BezierPathTest, TravelsAsRoundedPlanePointsAndRebuildsItsSegments) {
    BezierPath path;
    path.addPoint(V(10.3f, 20.7f, 5), V(100, 0, 3));
    path.addPoint(V(-150.2f, 80.1f, 5), V(0, -100, 0));
    path.addPoint(V(0, 250, 0), V(40, 40, 0));
    BezierPath copy;
    ASSERT_TRUE(roundTrip(path, copy));
    ASSERT_EQ(copy.segmentCount(), 2);
    EXPECT_EQ(path.firstSegment()->p0.z, 5.0f) << "the writer keeps its own values";
    const BezierSegment* a = path.firstSegment();
    const BezierSegment* b = copy.firstSegment();
    for (; a && b; a = static_cast<BezierSegment*>(a->next), b = static_cast<BezierSegment*>(b->next)) {
        for (auto [mine, theirs] : {std::pair{a->p0, b->p0}, {a->t0, b->t0}, {a->p1, b->p1}, {a->t1, b->t1}}) {
            EXPECT_NEAR(theirs.x, mine.x, 0.25f);
            EXPECT_NEAR(theirs.y, mine.y, 0.25f);
            EXPECT_EQ(theirs.z, 0.0f);
        }
    }
    EXPECT_NEAR(copy.totalLength, path.totalLength, 0.5f);

    // A second copy replaces the first instead of doubling the path.
    ASSERT_TRUE(roundTrip(path, copy));
    EXPECT_EQ(copy.segmentCount(), 2);
}

TEST_F(BezierPathTest, CountThePacketCannotHoldIsRefused) {
    Packet out;
    bool wrap = false;
    float length = 10;
    int32_t count = 1000000;
    out.doBool(wrap);
    out.doFloat16(length);
    out.doInt(count);
    out.rewindToRead();
    BezierPath path;
    path.netReplicate(out);
    EXPECT_TRUE(out.isFailed());
    EXPECT_EQ(path.segmentCount(), 0);
}

} // namespace
