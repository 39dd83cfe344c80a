/*
 * Free functions that measure, normalise, transform and blend 3-vectors. The blending rests on
 * easingCurve, which turns a time into a weight: interpolateVector limits the time to 0 to 1, asks
 * for the weight and applies it to each component. bezierPoint in turn is built from linear
 * interpolateVector calls. Nothing is stored between calls.
 */
#include "engine/media/Vector.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision constants of the curves.
constexpr float kHalfPi = 1.5707963705062866f;
constexpr float kPi = 3.1415927410125732f;
constexpr float kThreeHalfPi = 4.71238899230957f;

float lerp(float from, float to, float e) {
    return from + (to - from) * e;
}

} // namespace

bool easingCurve(int type, float t, float& e) {
    switch (type) {
    case 0:
        e = t;
        return true;
    case 1:
        e = t * t;
        return true;
    case 2:
        e = 1.0f - (1.0f - t) * (1.0f - t);
        return true;
    case 3:
        e = std::sin(t * kHalfPi);
        return true;
    case 4:
        // Equals 1 - cos(t x pi/2), since the phase of three half pi turns the sine into a
        // negative cosine: slow at 0, fastest at 1.
        e = 1.0f + std::sin(t * kHalfPi + kThreeHalfPi);
        return true;
    case 5:
        // The same phase over half a turn gives 0 at t = 0, 0.5 at 0.5 and 1 at 1, slow at both
        // ends.
        e = 0.5f + 0.5f * std::sin(t * kPi + kThreeHalfPi);
        return true;
    case 6:
        // Curves 6 to 8 rise to 1 at t = 0.5 and fall back, so a vector eased along them ends
        // where it started.
        e = std::sin(t * kPi);
        return true;
    case 7:
        e = t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
        return true;
    case 8: {
        // u is the distance from the middle, scaled to 1 at either end: t = 0.25 gives u = 0.5 and
        // e = 0.75.
        const float u = t < 0.5f ? 1.0f - 2.0f * t : 1.0f - 2.0f * (1.0f - t);
        e = 1.0f - u * u;
        return true;
    }
    default:
        return false;
    }
}

float lengthSquared(const D3DXVECTOR3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float distanceSquared(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return lengthSquared(b - a);
}

bool isWithinDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float r) {
    return distanceSquared(a, b) < r * r;
}

D3DXVECTOR3 normalize(const D3DXVECTOR3& v) {
    const float length = std::sqrt(lengthSquared(v));
    // Without this test the zero vector would be divided by 0 and give NaN components.
    if (length == 0.0f)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v / length;
}

D3DXVECTOR3 transformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

void interpolateVector(D3DXVECTOR3& out, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t, int type) {
    float e = 0.0f;
    if (!easingCurve(type, std::clamp(t, 0.0f, 1.0f), e))
        return;
    out = D3DXVECTOR3(lerp(from.x, to.x, e), lerp(from.y, to.y, e), lerp(from.z, to.z, e));
}

D3DXVECTOR3 interpolateVector(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t, int type) {
    D3DXVECTOR3 out;
    interpolateVector(out, from, to, t, type);
    return out;
}

D3DXVECTOR3 bezierPoint(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1,
                        const D3DXVECTOR3& t1, float t) {
    // de Casteljau: three interpolations between the control points, two between
    // those, one between the last two.
    const D3DXVECTOR3 c1 = p0 + t0;
    // Subtracted because t1 points along the direction of travel: the curve arrives at p1 heading
    // along t1.
    const D3DXVECTOR3 c2 = p1 - t1;
    const D3DXVECTOR3 a = interpolateVector(p0, c1, t, 0);
    const D3DXVECTOR3 b = interpolateVector(c1, c2, t, 0);
    const D3DXVECTOR3 c = interpolateVector(c2, p1, t, 0);
    const D3DXVECTOR3 ab = interpolateVector(a, b, t, 0);
    const D3DXVECTOR3 bc = interpolateVector(b, c, t, 0);
    return interpolateVector(ab, bc, t, 0);
}
