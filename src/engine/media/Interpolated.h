// Value holders that move a float, a vector or an angle toward a target along one
// of nine easing curves; as children of a ticking object they advance with the tree.
// They have no class records of their own and no properties.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "qelplat/d3dx8.h"

class Packet;

// Angles in [0, 2pi): whole turns added while below 0, then taken off while 2pi or
// more, in single precision.
float wrapAngle(float angle);

class InterpolatedValue : public QelBase {
public:
    // value, start, target and t 0.
    InterpolatedValue(int32_t type, float speed, bool clamp, bool angle);
    ~InterpolatedValue() override;

    // t grows by speed x dt (limited to [0, 1] when clamped) and the value follows;
    // an angle's target is wrapped once the movement has arrived.
    void tick(double time, double dt) override;
    // The object part, then speed, start, target and t as 16-bit floats.
    void netReplicate(Packet& packet) override;
    // Fatal: the holders have no properties.
    void addPropertiesTo(BasicLink* list) override;

    // from + (to - from) x e(t), t not limited; an unknown type is fatal.
    static float interpolate(int32_t type, float from, float to, float t);
    // The same with t first limited to [0, 1].
    static float interpolateClamped(int32_t type, float from, float to, float t);

    // A new movement from the current value; a speed of 0 or less keeps the speed.
    // An angle takes the shorter way.
    void setTarget(float x, float speed);
    // Another target for the movement under way (start and t kept); an angle is
    // moved by whole turns to lie within pi of the old target.
    void retarget(float x);
    // Jumps there: value, start and target (an angle wrapped first), t 0.
    void setValue(float x);

    float value = 0.0f;
    float speed = 0.0f;
    float bAngle = 0.0f; // 1.0 when the value is an angle in radians
    int32_t type = 0;
    bool bClamp = false;
    float start = 0.0f;
    float target = 0.0f;
    float t = 0.0f;
};

class InterpolatedVector : public QelBase {
public:
    // Every vector and t zero.
    InterpolatedVector(int32_t type, float speed, bool clamp);
    ~InterpolatedVector() override;

    // t grows by speed x dt (the field is never limited); each component follows,
    // limited to the curve's end when clamped. An unknown type is fatal.
    void tick(double time, double dt) override;
    // The object part, then start.x, start.y, target.x, target.y and t as 16-bit
    // floats; both z are 0 afterwards, and the speed stays the receiver's own.
    void netReplicate(Packet& packet) override;
    // Fatal: the holders have no properties.
    void addPropertiesTo(BasicLink* list) override;

    // A new movement from the current value, at the same speed.
    void setTarget(const D3DXVECTOR3& v);
    // Jumps there: value, start and target, t 0.
    void setValue(const D3DXVECTOR3& v);

    D3DXVECTOR3 value;
    float speed = 0.0f;
    int32_t type = 0;
    bool bClamp = false;
    D3DXVECTOR3 start;
    D3DXVECTOR3 target;
    float t = 0.0f;
};

// A pair of angles with the way between them, evaluated on demand (no tick).
class InterpolatedAngle : public QelBase {
public:
    InterpolatedAngle(int32_t type, bool clamp);
    ~InterpolatedAngle() override;

    // The object part, then start and end as 16-bit floats.
    void netReplicate(Packet& packet) override;
    // Fatal: the holders have no properties.
    void addPropertiesTo(BasicLink* list) override;

    // Not absolute: each angle is moved by whole turns to lie within pi of the old
    // one, so a running blend continues. Absolute: both wrapped and the start moved
    // so that the way is at most pi.
    void setAngles(float a, float b, bool absolute);
    // The angle at t along the curve (t limited when clamped), wrapped into [0, 2pi).
    float getAt(float t) const;

    int32_t type = 0;
    bool bClamp = false;
    float start = 0.0f;
    float end = 0.0f;
};
