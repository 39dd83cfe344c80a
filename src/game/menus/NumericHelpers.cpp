#include "game/menus/NumericHelpers.h"

namespace {

// NaN fails both tests and passes through.
float clamp01(float t) {
    if (t < 0)
        return 0;
    if (t > 1)
        return 1;
    return t;
}

// (v - a) / (b - a) as a float; an empty range with v on it is 0 rather than 0 / 0.
float fractionOf(float a, float b, float v) {
    if (a == b && v == a)
        return 0;
    return (v - a) / (b - a);
}

} // namespace

float lerpClamped(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float remapClamped(float out0, float out1, float in0, float in1, float v) {
    return out0 + (out1 - out0) * clamp01(fractionOf(in0, in1, v));
}

float inverseLerpClamped(float a, float b, float v) {
    return clamp01(fractionOf(a, b, v));
}

float lerpQuadratic(float a, float b, float t) {
    const float t2 = t * t;
    return a + (b - a) * t2;
}
