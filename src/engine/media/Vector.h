// Free helpers on 3-vectors: squared length and distance, a distance test,
// normalisation, transformation by a matrix, easing of vectors along the nine
// curves of the interpolated values, and the point of a cubic Bezier curve.
#pragma once

#include "qelplat/d3dx8.h"

// The easing curve `type` (0 to 8) at t, into `e`; false (e untouched) for any
// other type.
bool easingCurve(int type, float t, float& e);

// x² + y² + z²: the square of the length.
float lengthSquared(const D3DXVECTOR3& v);
// lengthSquared(b - a).
float distanceSquared(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// distanceSquared(a, b) < r² (a point at exactly r is outside).
bool isWithinDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float r);
// v / |v|; the zero vector stays (0, 0, 0).
D3DXVECTOR3 normalize(const D3DXVECTOR3& v);
// (v, 1) x m, divided by the resulting w.
D3DXVECTOR3 transformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m);

// Each component from + (to - from) x e(t), t first limited to [0, 1]. An unknown
// type leaves `out` as it was.
void interpolateVector(D3DXVECTOR3& out, const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t, int type);
// The same into a new vector, which stays (0, 0, 0) for an unknown type.
D3DXVECTOR3 interpolateVector(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t, int type);

// The point at t (limited to [0, 1]) of the cubic Bezier curve through p0 and p1
// with the tangents t0 and t1: control points p0, p0 + t0, p1 - t1, p1.
D3DXVECTOR3 bezierPoint(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1,
                        const D3DXVECTOR3& t1, float t);
