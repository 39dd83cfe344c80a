// The free vector helpers: squared measures and the strict distance test, the
// normalisation of the zero vector, the homogeneous transform, the easing of
// vectors with its clamp and its tolerance of unknown curves, and Bezier points.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/Vector.h"

namespace {

// Each component is checked on its own, so a failure names the axis. The tolerance is absolute:
// the default suits values of small size, and the Bezier test passes a wider one because its
// coordinates reach 100.
void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Small whole numbers are exact in float, so plain equality holds. 3*3 + 4*4 gives 25, where a
// rooted length would give 5. Swapping the two points must not change the distance.
TEST(VectorTest, SquaredMeasuresAreNotRooted) {
    EXPECT_EQ(lengthSquared(D3DXVECTOR3(3, 4, 0)), 25.0f);
    EXPECT_EQ(lengthSquared(D3DXVECTOR3(1, 2, 3)), 14.0f);
    EXPECT_EQ(distanceSquared(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(4, 5, 1)), 25.0f);
    EXPECT_EQ(distanceSquared(D3DXVECTOR3(4, 5, 1), D3DXVECTOR3(1, 1, 1)), 25.0f);
}

TEST(VectorTest, WithinDistanceIsStrict) {
    const D3DXVECTOR3 a(1, 1, 0);
    const D3DXVECTOR3 b(4, 5, 0); // 5 away
    struct Case {
        float radius;
        bool within;
    };
    // The offset is (3, 4, 0), so the squared distance is 25. Radius 5 squares to 25 as well, and
    // 25 < 25 is false; 5.001 squares to about 25.01 and passes.
    for (const Case& c : {Case{5.0f, false}, Case{5.001f, true}, Case{4.999f, false}, Case{100.0f, true}})
        EXPECT_EQ(isWithinDistance(a, b, c.radius), c.within) << "radius " << c.radius;
    // The strict test also rules out a point and itself at radius 0, since 0 < 0 is false.
    EXPECT_FALSE(isWithinDistance(a, a, 0.0f));
    // Three-dimensional: z counts.
    EXPECT_FALSE(isWithinDistance(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 2), 1.5f));
}

TEST(VectorTest, NormalizeGivesUnitVectorsAndKeepsTheZeroVector) {
    expectNear(normalize(D3DXVECTOR3(3, 4, 0)), D3DXVECTOR3(0.6f, 0.8f, 0));
    expectNear(normalize(D3DXVECTOR3(0, 0, -7)), D3DXVECTOR3(0, 0, -1));
    // Dividing by a zero length would give NaN, which compares unequal to everything, so the exact
    // comparison below would catch it.
    const D3DXVECTOR3 zero = normalize(D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(zero, D3DXVECTOR3(0, 0, 0));
}

// The translation sits in the fourth row, which moves a point only if the point is multiplied from
// the left as a row. The fourth column then gives w = 0.5 * z + 1.
TEST(VectorTest, TransformCoordIsARowVectorDividedByW) {
    // Translation (10, 20, 30), then w = 1 + z / 2.
    const D3DXMATRIX m(1, 0, 0, 0,    //
                       0, 1, 0, 0,    //
                       0, 0, 1, 0.5f, //
                       10, 20, 30, 1);
    // (2, 4, 2) -> (12, 24, 32) / 2.
    expectNear(transformCoord(D3DXVECTOR3(2, 4, 2), m), D3DXVECTOR3(6, 12, 16));
    // z = 0 leaves w at 1.
    expectNear(transformCoord(D3DXVECTOR3(1, 1, 0), m), D3DXVECTOR3(11, 21, 30));
}

TEST(VectorTest, InterpolateVectorEasesEachComponentWithTClamped) {
    const D3DXVECTOR3 from(0, 10, -4);
    const D3DXVECTOR3 to(8, 30, 4);
    struct Case {
        float t;
        int type;
        D3DXVECTOR3 expected;
    };
    // Each expected vector is from + (to - from) * e. With e = 0.25 that is (0 + 2, 10 + 5, -4 +
    // 2) = (2, 15, -2).
    const Case cases[] = {
        {0.5f, 0, D3DXVECTOR3(4, 20, 0)},
        {0.5f, 1, D3DXVECTOR3(2, 15, -2)},                    // e = 0.25
        {0.5f, 2, D3DXVECTOR3(6, 25, 2)},                     // e = 0.75
        {0.25f, 7, D3DXVECTOR3(4, 20, 0)},                    // e = 0.5
        {1.5f, 0, to},                                        // limited to 1
        {-2.0f, 2, from},                                     // limited to 0
        {2.0f, 6, from + (to - from) * std::sin(3.1415927f)}, // limited to 1: almost back at from
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " type " << c.type);
        expectNear(interpolateVector(from, to, c.t, c.type), c.expected);
    }
}

TEST(VectorTest, InterpolateVectorLeavesTheOutputForAnUnknownCurve) {
    const D3DXVECTOR3 before(7, 8, 9);
    // An unknown type behaves differently in the two overloads: the one with an output parameter
    // does not touch it, while the returning one gives the zero vector. Its inputs are non-zero,
    // so a returned end point would show.
    for (int type : {9, 100, -1}) {
        D3DXVECTOR3 out = before;
        interpolateVector(out, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1), 0.5f, type);
        EXPECT_EQ(out, before) << "type " << type;
        EXPECT_EQ(interpolateVector(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(2, 2, 2), 0.5f, type),
                  D3DXVECTOR3(0, 0, 0));
    }
    // The counterpart with a known curve: here the output must be overwritten.
    D3DXVECTOR3 out = before;
    interpolateVector(out, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 4, 6), 0.5f, 0);
    EXPECT_EQ(out, D3DXVECTOR3(1, 2, 3));
}

TEST(VectorTest, BezierPointFollowsTheCubicThroughPointsWithTangents) {
    // Control points (0, 0), (0, 100), (100, 100), (100, 0).
    const D3DXVECTOR3 p0(0, 0, 0);
    // Tangents are relative to their points. The inner control points are p0 + t0 = (0, 100) and
    // p1 - t1 = (100, 100), so the end tangent is subtracted.
    const D3DXVECTOR3 t0(0, 100, 0);
    const D3DXVECTOR3 p1(100, 0, 0);
    const D3DXVECTOR3 t1(0, -100, 0);
    struct Case {
        float t;
        D3DXVECTOR3 expected;
    };
    // At t = 0.25 the weights are 27, 27, 9 and 1 over 64, so x = (9 * 100 + 100) / 64 = 15.625
    // and y = (27 + 9) * 100 / 64 = 56.25.
    const Case cases[] = {
        {0.0f, p0},
        {1.0f, p1},
        {0.5f, D3DXVECTOR3(50, 75, 0)}, // (P0 + 3 C1 + 3 C2 + P1) / 8
        {0.25f, D3DXVECTOR3(15.625f, 56.25f, 0)},
        {-1.0f, p0}, // outside [0, 1]: the end points
        {3.0f, p1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        expectNear(bezierPoint(p0, t0, p1, t1, c.t), c.expected, 1e-4f);
    }
}

} // namespace
