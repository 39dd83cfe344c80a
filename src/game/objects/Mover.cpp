/*
 * Computes the motions a sequencer can queue: flights along a curve, a line or an arc, and a spin
 * on the spot, all in the sequencer's relative coordinates. A starting mover takes its start
 * values from the parent sequencer and fixes a rate; after that each tick raises alphaDone toward
 * 1, and the position follows from that fraction and the stored start values. The spin is the
 * exception, adding to its heading tick by tick. In each tick the start values must be set before
 * startRate, and startRate must run before advance. The sequencer then copies the outputs and
 * retires the mover once alphaDone reaches 1.
 */
#include "game/objects/Mover.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Interpolated.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/objects/DebugLines.h"
#include "game/objects/GameObject.h"
#include "game/objects/MotionSequencer.h"

QEL_IMPLEMENT_DYNAMIC(Mover)
QEL_IMPLEMENT_DYNAMIC(SpeedMover)
QEL_IMPLEMENT_DYNAMIC(BezierMover)
QEL_IMPLEMENT_DYNAMIC(MoveToMover)
QEL_IMPLEMENT_DYNAMIC(CircularMover)
QEL_IMPLEMENT_DYNAMIC(SpinMover)
QEL_IMPLEMENT_DYNAMIC_NAMED(Mover::SetAlphaDoneRpc, Mover_SetAlphaDoneRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(SpeedMover::SetSpeedRpc, SpeedMover_SetSpeedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BezierMover::AddPointRpc, BezierMover_AddPointRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MoveToMover::SetupRpc, MoveToMover_SetupRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CircularMover::SetupRpc, CircularMover_SetupRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(SpinMover::SetupRpc, SpinMover_SetupRpc)

namespace {

constexpr float kHalfPi = 1.5707963705062866f;
// Points of a drawn path.
constexpr int kPathDrawPoints = 32;

// The sequencer a running mover reads; a mover runs only as a sequencer's child.
MotionSequencer& sequencerOf(const Mover& mover) {
    MotionSequencer* sequencer = mover.getSequencer();
    QEL_ASSERT(sequencer!=NULL);
    return *sequencer;
}

float length(const D3DXVECTOR3& v) { return std::sqrt(lengthSquared(v)); }

} // namespace

// ---------------------------------------------------------------------------
// Mover

Mover::Mover() = default;

Mover::~Mover() = default;

// Null for a mover that waits in the finished-movers node, since that parent is a plain QelBase;
// such a mover must not be ticked.
MotionSequencer* Mover::getSequencer() const { return parent ? dynamic_cast<MotionSequencer*>(parent) : nullptr; }

void Mover::tick(double, double) {
    if (!isStarting()) return;
    groupAlphaStart = sequencerOf(*this).groupAlpha;
    // A negative end weight means "keep the weight found at the start". The replacement is
    // permanent, so a mover queued again by a loop keeps the weight of its first run.
    if (groupAlphaEnd < 0) groupAlphaEnd = groupAlphaStart;
}

void Mover::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    doPlanePoint(packet, outputPos);
    packet.doFloat16(outputHeading);
    packet.doFloat16(groupAlphaStart);
    packet.doFloat16(groupAlphaEnd);
    packet.doFloat16(groupAlpha);
    packet.doFloat16(alphaDone);
}

void Mover::setAlphaDone(float value) {
    SetAlphaDoneRpc call;
    call._alphaDone = value;
    sendCall(call, this);
}

void Mover::SetAlphaDoneRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doFloat16(_alphaDone);
}

void Mover::SetAlphaDoneRpc::addPropertiesTo(BasicLink* list) { addPropertyFloat(list, "_alphaDone", _alphaDone); }

// Changes the progress alone: rate and start values stay until the mover starts again.
void Mover::SetAlphaDoneRpc::execute() { target->alphaDone = _alphaDone; }

// ---------------------------------------------------------------------------
// SpeedMover

SpeedMover::SpeedMover() = default;

SpeedMover::~SpeedMover() = default;

// The path movers do not call this version: they call Mover::tick and advance themselves, because
// their rate has to be set between the two.
void SpeedMover::tick(double time, double dt) {
    Mover::tick(time, dt);
    advance(dt);
}

// The rate is the part of the motion done per second. In distance mode speed 100 over length 400
// gives 0.25, so 4 s; in time mode speed 0.5 means 2 s over any length.
void SpeedMover::startRate(float length) {
    rate = bTimeBased ? speed : speed / length;
    // Distance mode over nothing (or a length too small to divide by): done at once,
    // rather than an infinite rate whose product with a zero step is NaN.
    if (!bTimeBased && !(length > 0 && std::isfinite(rate))) {
        rate = 0;
        // With the rate at 0 the following advance leaves alphaDone at 1, so the mover gives its
        // end position and end weight in this same tick and is then ready to retire.
        alphaDone = 1;
    }
}

void SpeedMover::advance(double dt) {
    alphaDone += rate * float(dt);
    // The limit makes the last step land on the end of the motion instead of beyond it, and gives
    // the exact 1 that the sequencer waits for.
    if (alphaDone > 1) alphaDone = 1;
    groupAlpha = groupAlphaStart + (groupAlphaEnd - groupAlphaStart) * alphaDone;
}

void SpeedMover::netReplicate(Packet& packet) {
    Mover::netReplicate(packet);
    packet.doBool(bTimeBased);
    packet.doFloat16(speed);
    // Computed only at the start, so a host that receives the mover in mid-flight needs it sent.
    packet.doFloat16(rate);
}

void SpeedMover::setSpeed(float newSpeed, bool timeBased) {
    SetSpeedRpc call;
    call._speed = newSpeed;
    call._bTimeBased = timeBased;
    sendCall(call, this);
}

void SpeedMover::SetSpeedRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doFloat16(_speed);
    packet.doBool(_bTimeBased);
}

void SpeedMover::SetSpeedRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_speed", _speed);
    addPropertyBool(list, "_bTimeBased", _bTimeBased);
}

// The rate is not recomputed here: a new speed counts from the mover's next start, not for a run
// in progress.
void SpeedMover::SetSpeedRpc::execute() {
    target->speed = _speed;
    target->bTimeBased = _bTimeBased;
}

// ---------------------------------------------------------------------------
// BezierMover

BezierMover::BezierMover() = default;

BezierMover::~BezierMover() = default;

void BezierMover::tick(double time, double dt) {
    if (!path.segments.firstChild && THEROLE && THEROLE->isClient()) {
        // A client's path comes from the server: one without a segment leads nowhere,
        // and the flight waits where the sequencer is. Our own code never flies one.
        const MotionSequencer& sequencer = sequencerOf(*this);
        // Copying the sequencer's own output back leaves it unchanged. The progress and the rate
        // are not touched, so the wait uses up none of the flight.
        outputPos = sequencer.relOutputPos;
        outputHeading = sequencer.relOutputHeading;
        groupAlpha = sequencer.groupAlpha;
        return;
    }
    // Asked before advance changes the progress, and kept for the test after Mover::tick.
    const bool starting = isStarting();
    Mover::tick(time, dt);
    if (starting) startRate(path.totalLength);
    advance(dt);
    // Position and heading both come from the path alone. It is not joined to the sequencer's
    // current position, so a path that begins elsewhere makes the object jump there.
    path.evaluateAtFraction(outputPos, alphaDone, &outputHeading);
}

void BezierMover::netReplicate(Packet& packet) {
    SpeedMover::netReplicate(packet);
    path.netReplicate(packet);
}

void BezierMover::render() {
    const MotionSequencer* sequencer = getSequencer();
    if (!sequencer || !path.segments.firstChild) return;
    D3DXVECTOR3 points[kPathDrawPoints];
    for (int i = 0; i < kPathDrawPoints; ++i) {
        D3DXVECTOR3 p;
        // Dividing by 31 rather than 32 makes the last of the 32 points fall on fraction 1, the
        // end of the path.
        path.evaluateAtFraction(p, float(i) / float(kPathDrawPoints - 1));
        // Blended with the current weight, so the curve is drawn where the object would be placed
        // now.
        points[i] = sequencer->toAbsolute(p, sequencer->groupAlpha);
    }
    drawDebugPolyline(points, kPathDrawPoints, 0xFFFFFFFF, 0xFF808080);
}

void BezierMover::addPoint(const D3DXVECTOR3& p, const D3DXVECTOR3& t) {
    AddPointRpc call;
    call.p = p;
    call.t = t;
    sendCall(call, this);
}

void BezierMover::AddPointRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    doPlanePoint(packet, p);
    doPlanePoint(packet, t);
}

void BezierMover::AddPointRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "p", p);
    addPropertyVector(list, "t", t);
}

// Add the points before the flight starts: the rate is fixed from the total length at that moment,
// and a later point would lengthen the path without changing the rate.
void BezierMover::AddPointRpc::execute() { target->path.addPoint(p, t); }

// ---------------------------------------------------------------------------
// MoveToMover

MoveToMover::MoveToMover() = default;

MoveToMover::~MoveToMover() = default;

void MoveToMover::tick(double time, double dt) {
    const bool starting = isStarting();
    // Has to come before the weight test below, as it replaces a negative groupAlphaEnd.
    Mover::tick(time, dt);
    if (starting) {
        const MotionSequencer& sequencer = sequencerOf(*this);
        posFrom = sequencer.relOutputPos;
        // Set once, so the object keeps its heading during the move and does not turn toward the
        // target.
        outputHeading = sequencer.relOutputHeading;
        // The distance is measured in play-field units: to the target as it lies in the
        // group frame when the mover ends (or already runs) in that frame.
        const float weight = groupAlphaEnd > 0 ? groupAlphaEnd : sequencer.groupAlpha;
        const D3DXMATRIX* frame = sequencer.getGroupMatrix();
        const D3DXVECTOR3 target = (weight > 0 && frame) ? transformCoord(posTo, *frame) : posTo;
        // With posTo (0, 100), a group frame shifted by (200, 0) and the object at (200, 400), the
        // distance is 300; speed 150 then gives a rate of 0.5. The frame is sampled only here, so
        // a group that moves later changes the real speed, not the duration.
        startRate(length(target - sequencer.absOutputPos));
    }
    advance(dt);
    // Taken from the fixed start point instead of adding up steps, so rounding errors do not build
    // up.
    outputPos = posFrom + (posTo - posFrom) * alphaDone;
}

void MoveToMover::netReplicate(Packet& packet) {
    SpeedMover::netReplicate(packet);
    doPlanePoint(packet, posFrom);
    doPlanePoint(packet, posTo);
}

void MoveToMover::render() {
    const MotionSequencer* sequencer = getSequencer();
    if (!sequencer) return;
    const D3DXMATRIX* frame = sequencer->getGroupMatrix();
    // Both ends are drawn fully in the group frame, without the group weight.
    const D3DXVECTOR3 from = frame ? transformCoord(posFrom, *frame) : posFrom;
    const D3DXVECTOR3 to = frame ? transformCoord(posTo, *frame) : posTo;
    drawDebugLine(from, to, 0xFF808080, 0xFFFFFFFF);
}

void MoveToMover::setup(float newSpeed, bool timeBased, const D3DXVECTOR3& target) {
    SetupRpc call;
    call._speed = newSpeed;
    call._bTimeBased = timeBased;
    call._posTo = target;
    sendCall(call, this);
}

void MoveToMover::SetupRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doFloat16(_speed);
    packet.doBool(_bTimeBased);
    doPlanePoint(packet, _posTo);
}

void MoveToMover::SetupRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_speed", _speed);
    addPropertyBool(list, "_bTimeBased", _bTimeBased);
    addPropertyVector(list, "_posTo", _posTo);
}

void MoveToMover::SetupRpc::execute() {
    target->speed = _speed;
    target->bTimeBased = _bTimeBased;
    // The start point is not part of the call, because tick takes it at the start. A new target
    // during a run bends the move at once, while the rate stays.
    target->posTo = _posTo;
}

// ---------------------------------------------------------------------------
// CircularMover

CircularMover::CircularMover() = default;

CircularMover::~CircularMover() = default;

void CircularMover::tick(double time, double dt) {
    const bool starting = isStarting();
    Mover::tick(time, dt);
    if (starting) {
        // Radius and start angle come from where the object already is, so the arc begins without
        // a jump. At the centre itself the radius is 0, and distance mode ends at once.
        const D3DXVECTOR3 d = sequencerOf(*this).relOutputPos - centerPoint;
        startAngle = std::atan2(d.y, d.x);
        // The value of revolutions is used as an angle in radians, not as a number of turns: about
        // 6.283 makes a full circle.
        endAngle = bClockwise ? startAngle - revolutions : startAngle + revolutions;
        arcRadius = length(d);
        // Arc length is radius times angle: radius 50 and 3.14 radians give 157. A negative angle
        // gives a negative length, which startRate treats as nothing to travel.
        startRate(arcRadius * revolutions);
    }
    advance(dt);
    const float angle = startAngle + (endAngle - startAngle) * alphaDone;
    outputPos = centerPoint + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0) * arcRadius;
    // The direction of travel is a quarter turn from the radius. At angle 0 with a growing angle
    // the object moves along +y, so its heading is half pi; with a falling angle it is minus half
    // pi.
    outputHeading = bClockwise ? angle - kHalfPi : angle + kHalfPi;
}

void CircularMover::netReplicate(Packet& packet) {
    SpeedMover::netReplicate(packet);
    doPlanePoint(packet, centerPoint);
    packet.doFloat16(revolutions);
    packet.doBool(bClockwise);
    // The radius and both angles exist only from the start on; a host that joins during the arc
    // cannot work them out from the centre.
    packet.doFloat16(arcRadius);
    packet.doFloat16(startAngle);
    packet.doFloat16(endAngle);
}

void CircularMover::render() {
    const MotionSequencer* sequencer = getSequencer();
    if (!sequencer) return;
    const D3DXMATRIX* frame = sequencer->getGroupMatrix();
    const D3DXVECTOR3 from = frame ? transformCoord(centerPoint, *frame) : centerPoint;
    // The line runs from the centre to the current position, so it turns like a spoke.
    const D3DXVECTOR3 to = frame ? transformCoord(outputPos, *frame) : outputPos;
    drawDebugLine(from, to, 0xFF808080, 0xFFFFFFFF);
}

void CircularMover::SetupRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doFloat16(_speed);
    packet.doBool(_bTimeBased);
    doPlanePoint(packet, _centerPoint);
    packet.doBytes(&_revolutions, int32_t(sizeof _revolutions));
    packet.doBool(_bClockwise);
    // Its raw bytes can hold any float: the arc needs a number.
    if (!packet.bWriting && !std::isfinite(_revolutions)) packet.fail();
}

void CircularMover::SetupRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_speed", _speed);
    addPropertyBool(list, "_bTimeBased", _bTimeBased);
    addPropertyVector(list, "_centerPoint", _centerPoint);
    // Its 4 raw bytes on the wire.
    list->append(new PropertyFloat("_revolutions", 0, &_revolutions));
    addPropertyBool(list, "_bClockwise", _bClockwise);
}

void CircularMover::SetupRpc::execute() {
    target->speed = _speed;
    target->bTimeBased = _bTimeBased;
    // On a running arc a new centre shifts the circle at once, whereas the radius, the angles and
    // the rate stay as the start fixed them.
    target->centerPoint = _centerPoint;
    target->revolutions = _revolutions;
    target->bClockwise = _bClockwise;
}

// ---------------------------------------------------------------------------
// SpinMover

SpinMover::SpinMover() = default;

SpinMover::~SpinMover() = default;

void SpinMover::tick(double time, double dt) {
    // The position is the sequencer's own, handed back unchanged, so the object stays in place.
    // Nothing here raises alphaDone: the spin lasts until setAlphaDone or a cleared queue ends it.
    outputPos = sequencerOf(*this).relOutputPos;
    Mover::tick(time, dt);
    // A rate of 2 over a tick of 0.05 s adds 0.1; wrapping keeps the sum from growing without
    // limit in a long spin.
    outputHeading = wrapAngle(outputHeading + rotationRate * float(dt));
}

void SpinMover::netReplicate(Packet& packet) {
    Mover::netReplicate(packet);
    // The initial rotation is not sent, as outputHeading in the base data already holds the angle
    // reached so far.
    packet.doFloat16(rotationRate);
}

void SpinMover::setup(float initialRotation, float rate) {
    SetupRpc call;
    call.initialRotation = initialRotation;
    call._rotationRate = rate;
    sendCall(call, this);
}

void SpinMover::SetupRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doFloat16(initialRotation);
    packet.doFloat16(_rotationRate);
}

void SpinMover::SetupRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "initialRotation", initialRotation);
    addPropertyFloat(list, "_rotationRate", _rotationRate);
}

void SpinMover::SetupRpc::execute() {
    // Written straight into the running heading, so a setup during a spin jumps to this angle. A
    // loop does not restore it: the next lap goes on from the angle last reached.
    target->outputHeading = initialRotation;
    target->rotationRate = _rotationRate;
}
