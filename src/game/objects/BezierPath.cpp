/*
 * Builds a path from cubic segments and answers where a given distance along it lies and which way
 * it heads there. Each segment samples itself on construction; evaluate then walks the segment
 * lengths to find the right one and asks it for the point and the heading. totalLength has to
 * agree with the segments, so addPoint goes through appendSegment, while a network read takes the
 * total from the packet.
 */
#include "game/objects/BezierPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/media/Interpolated.h"
#include "engine/media/Vector.h"
#include "game/objects/DebugLines.h"
#include "game/objects/GameObject.h"

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr float kTwoPi = 6.2831854820251465f;
// The parameter step of the look-ahead point that gives a sample's heading.
constexpr float kHeadingStep = 1.0f / 128.0f;
// Points of a drawn curve.
constexpr int kDrawPoints = 32;
// Bytes of one point with its tangent on the wire (four 16-bit floats).
constexpr int32_t kPointBytes = 8;

float length(const D3DXVECTOR3& v) { return std::sqrt(lengthSquared(v)); }

float chordHeading(const D3DXVECTOR3& from, const D3DXVECTOR3& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// A line of `size` units from `p` in the direction `heading`.
void drawHeadingMarker(const D3DXVECTOR3& p, float heading, float size) {
    const D3DXVECTOR3 tip = p + D3DXVECTOR3(std::cos(heading), std::sin(heading), 0) * size;
    drawDebugLine(p, tip, 0xFF004040, 0xFF00FFFF);
}

} // namespace

// ---------------------------------------------------------------------------
// BezierSegment

BezierSegment::BezierSegment(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1,
                             const D3DXVECTOR3& t1)
    : p0(p0), t0(t0), p1(p1), t1(t1) {
    // With 8 samples t runs over 0, 1/7 up to 6/7 in the loop; the end point is handled after it.
    // The length is the sum of the chords between samples, hence slightly short on a curved
    // segment.
    headings.reserve(size_t(sampleCount));
    D3DXVECTOR3 prev = p0;
    const int32_t last = sampleCount - 1;
    for (int32_t i = 0; i < last; ++i) {
        const float t = float(i) / float(last);
        const D3DXVECTOR3 q = pointAt(t);
        const D3DXVECTOR3 ahead = pointAt(t + kHeadingStep);
        headings.push_back(chordHeading(q, ahead));
        // The :: selects the helper function, since plain length names the member here.
        length += ::length(q - prev);
        prev = q;
    }
    // There is no curve beyond the end to look ahead to, so the end tangent gives the heading, or
    // the last chord when that tangent is zero.
    headings.push_back(t1 == D3DXVECTOR3(0, 0, 0) ? chordHeading(prev, p1) : std::atan2(t1.y, t1.x));
    length += ::length(p1 - prev);
}

BezierSegment::~BezierSegment() = default;

D3DXVECTOR3 BezierSegment::pointAt(float t) const { return bezierPoint(p0, t0, p1, t1, t); }

float BezierSegment::headingAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    const int32_t last = int32_t(headings.size()) - 1;
    const float scaled = float(last) * t;
    const int32_t k = int32_t(scaled);
    // At t = 1 there is no next sample to blend with. At t = 0.5 scaled is 3.5, so samples 3 and 4
    // are blended half and half.
    if (k >= last) return headings[size_t(last)];
    const float f = std::fmod(scaled, 1.0f);
    float a = wrapAngle(headings[size_t(k)]);
    const float b = wrapAngle(headings[size_t(k) + 1]);
    // Shifts one angle by a full turn when the two lie on either side of the wrap: for a = 3.0 and
    // b = -3.0, a becomes -3.28 and the halfway heading is -3.14 instead of 0.
    if (b - a > kPi)
        a += kTwoPi;
    else if (a - b > kPi)
        a -= kTwoPi;
    return a + (b - a) * f;
}

void BezierSegment::render() {
    D3DXVECTOR3 points[kDrawPoints];
    for (int i = 0; i < kDrawPoints; ++i) points[i] = pointAt(float(i) / float(kDrawPoints - 1));
    drawDebugPolyline(points, kDrawPoints, 0xFFFF0000, 0xFFFF0000);
    drawDebugLine(p0, p0 + t0, 0xFF004000, 0xFF00FF00);
    drawDebugLine(p1, p1 - t1, 0xFF004000, 0xFF00FF00);
    if (!theQel) return;
    const float u = float(std::fmod(theQel->getGlobalClock(), 1.0));
    drawHeadingMarker(pointAt(u), headingAt(u), 32);
}

// ---------------------------------------------------------------------------
// BezierPath

BezierPath::BezierPath() = default;

BezierPath::~BezierPath() = default;

void BezierPath::addPoint(const D3DXVECTOR3& p, const D3DXVECTOR3& t) {
    // Tested before the empty check, since the list is still empty while the first point waits.
    // Points A, B and C thus give the segments AB and BC.
    if (bPendingPoint) {
        bPendingPoint = false;
        appendSegment(new BezierSegment(pendingPoint, pendingTangent, p, t));
        return;
    }
    if (!segments.firstChild) {
        pendingPoint = p;
        pendingTangent = t;
        bPendingPoint = true;
        return;
    }
    const BezierSegment* last = lastSegment();
    appendSegment(new BezierSegment(last->p1, last->t1, p, t));
}

void BezierPath::appendSegment(BezierSegment* segment) {
    segments.append(segment);
    totalLength += segment->length;
}

const BezierSegment* BezierPath::find(float distance, float& t) const {
    if (bWrap)
        distance = std::fmod(distance, totalLength);
    else
        distance = std::clamp(distance, 0.0f, totalLength);
    float sum = 0;
    for (const BasicLink* link = segments.firstChild; link; link = link->next) {
        const auto* segment = static_cast<const BezierSegment*>(link);
        sum += segment->length;
        // With lengths 100 and 50, distance 120 stops at the second segment with t = 1 - 30/50 =
        // 0.4. The strict comparison passes over segments of zero length, so the division has a
        // nonzero divisor. The share of length serves as the curve parameter, so speed within a
        // segment is only roughly even.
        if (sum > distance) {
            t = 1.0f - (sum - distance) / segment->length;
            return segment;
        }
    }
    // Reached when the distance is the full length, or when the lengths add up to less than
    // totalLength.
    t = 1.0f;
    return lastSegment();
}

D3DXVECTOR3& BezierPath::evaluate(D3DXVECTOR3& out, float distance, float* heading) const {
    if (!segments.firstChild) qelAssertFailed("!segments.isEmpty()", QEL_FUNC, __FILE__, __LINE__);
    float t = 0;
    const BezierSegment* segment = find(distance, t);
    if (heading) *heading = segment->headingAt(t);
    out = segment->pointAt(t);
    return out;
}

D3DXVECTOR3& BezierPath::evaluateAtFraction(D3DXVECTOR3& out, float fraction, float* heading) const {
    return evaluate(out, totalLength * fraction, heading);
}

void BezierPath::netReplicate(Packet& packet) {
    packet.doBool(bWrap);
    packet.doFloat16(totalLength);
    int32_t count = segmentCount();
    packet.doInt(count);
    if (packet.bWriting) {
        if (count == 0) return;
        // A shared point is sent once: the start, then the end of each segment, so two segments
        // take three points with tangents.
        BezierSegment* first = firstSegment();
        doPlanePoint(packet, first->p0);
        doPlanePoint(packet, first->t0);
        for (BasicLink* link = segments.firstChild; link; link = link->next) {
            auto* segment = static_cast<BezierSegment*>(link);
            doPlanePoint(packet, segment->p1);
            doPlanePoint(packet, segment->t1);
        }
        return;
    }
    // Every segment costs the reader its points: a count the packet cannot hold is
    // refused before anything is built.
    if (packet.isFailed() || count < 0 || count > packet.getRemaining() / kPointBytes) {
        packet.fail();
        return;
    }
    // A second copy replaces the path instead of appending to it.
    segments.deleteChildren();
    if (count == 0) return;
    D3DXVECTOR3 p, t;
    doPlanePoint(packet, p);
    doPlanePoint(packet, t);
    for (int32_t i = 0; i < count && !packet.isFailed(); ++i) {
        D3DXVECTOR3 p1, t1;
        doPlanePoint(packet, p1);
        doPlanePoint(packet, t1);
        // Appended directly, because totalLength was already read and appendSegment would add the
        // lengths to it again.
        segments.append(new BezierSegment(p, t, p1, t1));
        p = p1;
        t = t1;
    }
}

void BezierPath::render() {
    for (BasicLink* link = segments.firstChild; link; link = link->next) static_cast<BezierSegment*>(link)->render();
    // evaluate is fatal without a segment, and fmod by a zero length would give NaN.
    if (!segments.firstChild || !(totalLength > 0) || !theQel) return;
    float heading = 0;
    D3DXVECTOR3 p;
    evaluate(p, float(std::fmod(theQel->getGlobalClock() * 64.0, double(totalLength))), &heading);
    drawHeadingMarker(p, heading, 64);
}
