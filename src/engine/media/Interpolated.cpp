/*
 * Moves numbers, vectors and angles from a start to a target by evaluating an easing curve at a
 * progress t. Setting a target stores the current value as the start and puts t back to 0; each
 * tick then advances t and computes the value afresh from both ends, so rounding does not pile up
 * in it. The angle pair keeps no progress and is given t by its caller. Angle ends may lie outside
 * [0, 2pi), so that plain interpolation between them runs the intended way round.
 */
#include "engine/media/Interpolated.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Packet.h"
#include "engine/media/Vector.h"

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr float kTwoPi = 6.2831854820251465f;

// The whole turns added or taken off one at a time are bounded: an angle far out
// (or infinite) is first brought near by a remainder, and never loops for ever.
constexpr int kMaxTurnSteps = 64;

// `x` moved by whole turns to lie within pi of `reference`.
float turnNear(float x, float reference) {
    const double difference = double(x) - double(reference);
    if (!std::isfinite(difference))
        return x;
    if (std::fabs(difference) > kMaxTurnSteps * double(kTwoPi))
        x = float(double(x) - std::round(difference / double(kTwoPi)) * double(kTwoPi));
    // The counter also ends the loop where floats are so coarse that taking off 2pi leaves x
    // unchanged. For 6.2 near 0.1 one turn comes off, giving -0.083.
    for (int i = 0; i < kMaxTurnSteps && x - reference > kPi; ++i)
        x = x - kTwoPi;
    for (int i = 0; i < kMaxTurnSteps && x - reference < -kPi; ++i)
        x = x + kTwoPi;
    return x;
}

} // namespace

float wrapAngle(float angle) {
    if (std::fabs(angle) > kMaxTurnSteps * kTwoPi)
        angle = float(std::fmod(double(angle), double(kTwoPi)));
    // Adding has to come first: -1e-9 plus a turn rounds to exactly 2pi, which the second loop
    // takes to 0. An angle of -7 becomes -0.717, then 5.566.
    while (angle < 0.0f)
        angle = angle + kTwoPi;
    while (angle >= kTwoPi)
        angle = angle - kTwoPi;
    return angle;
}

// InterpolatedValue

InterpolatedValue::InterpolatedValue(int32_t type, float speed, bool clamp, bool angle)
    : speed(speed), bAngle(angle ? 1.0f : 0.0f), type(type), bClamp(clamp) {}

InterpolatedValue::~InterpolatedValue() = default;

float InterpolatedValue::interpolate(int32_t type, float from, float to, float t) {
    float e = 0.0f;
    if (!easingCurve(type, t, e))
        QEL_ERROR("Unknown InterpolatedValue type");
    return from + (to - from) * e;
}

float InterpolatedValue::interpolateClamped(int32_t type, float from, float to, float t) {
    return interpolate(type, from, to, std::clamp(t, 0.0f, 1.0f));
}

void InterpolatedValue::tick(double /*time*/, double dt) {
    t = float(speed * dt + t);
    // setTarget may have put the target below 0 or past 2pi; wrapping it on arrival brings the
    // value back into the range that the next setTarget compares with.
    if (bAngle != 0.0f && t >= 1.0f)
        target = wrapAngle(target);
    if (bClamp)
        t = std::clamp(t, 0.0f, 1.0f);
    value = interpolate(type, start, target, t);
}

void InterpolatedValue::setTarget(float x, float newSpeed) {
    if (newSpeed > 0.0f)
        speed = newSpeed;
    start = value;
    if (bAngle == 0.0f) {
        target = x;
    } else {
        x = wrapAngle(x);
        // From a value of 0.5 to 6.0 the difference is 5.5, more than pi, so the target becomes
        // -0.283 and the angle moves back by 0.783 instead of forward by 5.5.
        if (x - value > kPi)
            target = x - kTwoPi;
        else if (x - value < -kPi)
            target = x + kTwoPi;
        else
            target = x;
    }
    t = 0.0f;
}

void InterpolatedValue::retarget(float x) {
    // Measured from the old target, not the value, so a small correction shifts the end slightly
    // and does not send the movement the other way round.
    target = bAngle == 0.0f ? x : turnNear(x, target);
}

void InterpolatedValue::setValue(float x) {
    if (bAngle != 0.0f)
        x = wrapAngle(x);
    // With both ends equal, later ticks keep giving x whatever the curve returns.
    value = start = target = x;
    t = 0.0f;
}

void InterpolatedValue::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    packet.doFloat16(speed);
    // The value itself is not sent; the next tick rebuilds it from these ends and t.
    packet.doFloat16(start);
    packet.doFloat16(target);
    packet.doFloat16(t);
}

void InterpolatedValue::addPropertiesTo(BasicLink* /*list*/) {
    QEL_ERROR("Unimplemented.");
}

// InterpolatedVector

InterpolatedVector::InterpolatedVector(int32_t type, float speed, bool clamp)
    : speed(speed), type(type), bClamp(clamp) {}

InterpolatedVector::~InterpolatedVector() = default;

void InterpolatedVector::tick(double /*time*/, double dt) {
    t = float(speed * dt + t);
    auto component = [this](float from, float to) {
        // The three components share one t, so they arrive together.
        return bClamp ? InterpolatedValue::interpolateClamped(type, from, to, t)
                      : InterpolatedValue::interpolate(type, from, to, t);
    };
    value =
        D3DXVECTOR3(component(start.x, target.x), component(start.y, target.y), component(start.z, target.z));
}

void InterpolatedVector::setTarget(const D3DXVECTOR3& v) {
    start = value;
    target = v;
    t = 0.0f;
}

void InterpolatedVector::setValue(const D3DXVECTOR3& v) {
    value = start = target = v;
    t = 0.0f;
}

void InterpolatedVector::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    packet.doVector2(start);
    packet.doVector2(target);
    packet.doFloat16(t);
}

void InterpolatedVector::addPropertiesTo(BasicLink* /*list*/) {
    QEL_ERROR("Unimplemented.");
}

// InterpolatedAngle

InterpolatedAngle::InterpolatedAngle(int32_t type, bool clamp) : type(type), bClamp(clamp) {}

InterpolatedAngle::~InterpolatedAngle() = default;

void InterpolatedAngle::setAngles(float a, float b, bool absolute) {
    if (!absolute) {
        start = turnNear(a, start);
        end = turnNear(b, end);
        return;
    }
    a = wrapAngle(a);
    b = wrapAngle(b);
    // Only the start is shifted, the end stays wrapped: 0.2 to 6.0 becomes 6.483 to 6.0, a way of
    // -0.483. getAt wraps the result again.
    if (b - a > kPi)
        start = a + kTwoPi;
    else if (a - b > kPi)
        start = a - kTwoPi;
    else
        start = a;
    end = b;
}

float InterpolatedAngle::getAt(float at) const {
    const float angle = bClamp ? InterpolatedValue::interpolateClamped(type, start, end, at)
                               : InterpolatedValue::interpolate(type, start, end, at);
    return wrapAngle(angle);
}

void InterpolatedAngle::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    packet.doFloat16(start);
    packet.doFloat16(end);
}

void InterpolatedAngle::addPropertiesTo(BasicLink* /*list*/) {
    QEL_ERROR("Unimplemented.");
}
