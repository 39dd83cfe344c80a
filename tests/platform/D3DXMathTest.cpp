// The D3DX matrix and vector helpers against hand-computed values (row vectors:
// a point p becomes p * M).
#include <gtest/gtest.h>

#include <cmath>

#include "qelplat/d3dx8.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void expectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "row " << r << " col " << c;
}

D3DXVECTOR3 transform(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

TEST(D3DXMathTest, PerspectiveLHMatchesTheHandComputedMatrix) {
    // The engine's projection: 2 units wide and 2 x 0.75 high at the near plane 1.
    D3DXMATRIX p;
    EXPECT_EQ(D3DXMatrixPerspectiveLH(&p, 2.0f, 1.5f, 1.0f, 1048576.0f), &p);
    const float q = 1048576.0f / 1048575.0f;
    expectMatrixNear(p, D3DXMATRIX(1, 0, 0, 0, 0, 4.0f / 3.0f, 0, 0, 0, 0, q, 1, 0, 0, -q, 0), 1e-6f);

    // The near plane's corner lands on the view's corner at depth 0, the far plane at depth 1.
    D3DXVECTOR3 corner = transform({1.0f, 0.75f, 1.0f}, p);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 0.0f, 1e-6f);
    EXPECT_NEAR(transform({0, 0, 1048576.0f}, p).z, 1.0f, 1e-6f);
    // 400 units behind the camera, the 800 x 600 field fills the view.
    D3DXVECTOR3 edge = transform({400.0f, 300.0f, 400.0f}, p);
    EXPECT_NEAR(edge.x, 1.0f, 1e-6f);
    EXPECT_NEAR(edge.y, 1.0f, 1e-6f);
}

TEST(D3DXMathTest, InverseOfAKnownMatrix) {
    const D3DXMATRIX m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 3, 5, 7, 1);
    D3DXMATRIX inv;
    float det = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
    EXPECT_FLOAT_EQ(det, 64.0f);
    expectMatrixNear(
        inv, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -1.5f, -1.25f, -0.875f, 1), 1e-7f);

    // A rotation's inverse undoes it.
    D3DXMATRIX r, back;
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -1.1f, 2.0f);
    ASSERT_NE(D3DXMatrixInverse(&back, nullptr, &r), nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    expectMatrixNear(r * back, identity, 1e-6f);
}

TEST(D3DXMathTest, InverseOfASingularMatrixIsNullAndLeavesTheResultAlone) {
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1.0f, 0.0f, 1.0f);
    D3DXMATRIX out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    const D3DXMATRIX before = out;
    float det = -1;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out, before);

    // Two equal rows: singular although no entry is 0.
    const D3DXMATRIX twins(1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 3, 5);
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &twins), nullptr);
}

// Rotations built by hand, one axis each (row-vector form).
D3DXMATRIX rotationX(float a) {
    return D3DXMATRIX(1, 0, 0, 0, 0, std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0,
                      1);
}
D3DXMATRIX rotationY(float a) {
    return D3DXMATRIX(std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0,
                      1);
}
D3DXMATRIX rotationZ(float a) {
    return D3DXMATRIX(std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0,
                      1);
}

struct YawPitchRollCase {
    float yaw, pitch, roll;
    D3DXVECTOR3 in, out;
};

class YawPitchRollTest : public ::testing::TestWithParam<YawPitchRollCase> {};

TEST_P(YawPitchRollTest, TurnsPointsAsRollThenPitchThenYaw) {
    const YawPitchRollCase& c = GetParam();
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll);
    D3DXVECTOR3 v = transform(c.in, m);
    EXPECT_NEAR(v.x, c.out.x, 1e-6f);
    EXPECT_NEAR(v.y, c.out.y, 1e-6f);
    EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    expectMatrixNear(m, rotationZ(c.roll) * rotationX(c.pitch) * rotationY(c.yaw), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Axes, YawPitchRollTest,
                         ::testing::Values(
                             // Yaw turns about y: +x goes to -z (left-handed).
                             YawPitchRollCase{kPi / 2, 0, 0, {1, 0, 0}, {0, 0, -1}},
                             // Pitch turns about x: +y goes to +z.
                             YawPitchRollCase{0, kPi / 2, 0, {0, 1, 0}, {0, 0, 1}},
                             // Roll turns in the view plane: +x goes to +y.
                             YawPitchRollCase{0, 0, kPi / 2, {1, 0, 0}, {0, 1, 0}},
                             // Pitch before yaw: +y goes to +z, which the yaw takes to +x.
                             YawPitchRollCase{kPi / 2, kPi / 2, 0, {0, 1, 0}, {1, 0, 0}},
                             // Roll before pitch: +x goes to +y, which the pitch takes to +z.
                             YawPitchRollCase{0, kPi / 2, kPi / 2, {1, 0, 0}, {0, 0, 1}},
                             YawPitchRollCase{0.3f, 0.5f, 0.7f, {0, 0, 0}, {0, 0, 0}}));

TEST(D3DXMathTest, MultiplyRowByColumnAndIntoItsOwnArgument) {
    const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXMATRIX b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
    const D3DXMATRIX expected(6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16);
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixMultiply(&out, &a, &b), &out);
    EXPECT_EQ(out, expected);
    D3DXMATRIX aliased = a;
    D3DXMatrixMultiply(&aliased, &aliased, &b);
    EXPECT_EQ(aliased, expected);
}

TEST(D3DXMathTest, ScalingAndTranslationOfAPoint) {
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, 2.0f, -1.0f, 0.5f);
    D3DXMATRIX m = s;
    m._41 = 10.0f; // then moved by (10, 20, 30)
    m._42 = 20.0f;
    m._43 = 30.0f;
    D3DXVECTOR3 v = transform({1, 2, 4}, m);
    EXPECT_EQ(v, D3DXVECTOR3(12, 18, 32));
}

} // namespace
