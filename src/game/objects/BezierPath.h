// A chain of cubic Bezier segments through points given with tangents. Each segment
// measures itself once (a polyline length and a small table of headings), so the path
// can be evaluated by distance or by fraction of its length at the cost of a walk over
// the segment lengths. Enemies fly along paths through their movers; cutscenes move
// props along them. Neither class is registered: a path travels inside its owner.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/QelBase.h"
#include "qelplat/d3dx8.h"

class Packet;

// One cubic piece with the control points p0, p0 + t0, p1 - t1 and p1: both tangents
// point along the direction of travel, so segments sharing a point and its tangent
// join smoothly.
class BezierSegment : public QelBase {
public:
    // Copies the four vectors and measures the segment.
    BezierSegment(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1);
    ~BezierSegment() override;

    // The curve point at t (limited to [0, 1]).
    D3DXVECTOR3 pointAt(float t) const;
    // The heading at t (limited to [0, 1]) from the table, blended the short way round
    // between neighbouring samples.
    float headingAt(float t) const;
    // Debug drawing: the curve in red, the tangent handles in green and a heading
    // marker that runs along the segment once a second.
    void render() override;

    float length = 0;
    D3DXVECTOR3 p0;
    D3DXVECTOR3 t0;
    D3DXVECTOR3 p1;
    D3DXVECTOR3 t1;
    int32_t sampleCount = kSamples;
    std::vector<float> headings;

    static constexpr int32_t kSamples = 8;
};

class BezierPath : public QelBase {
public:
    BezierPath();
    // The segment node with its segments first.
    ~BezierPath() override;

    // The first point waits for the second; every later one adds a segment from the
    // end of the last.
    void addPoint(const D3DXVECTOR3& p, const D3DXVECTOR3& t);
    // The point at `distance` from the start (limited to the path, or wrapped with
    // bWrap), and the heading there when `heading` is given. Fatal without a segment.
    D3DXVECTOR3& evaluate(D3DXVECTOR3& out, float distance, float* heading = nullptr) const;
    // evaluate at totalLength x fraction: 0 is the start, 1 the end.
    D3DXVECTOR3& evaluateAtFraction(D3DXVECTOR3& out, float fraction, float* heading = nullptr) const;

    // bWrap, totalLength, the segment count and the points with their tangents. A read
    // replaces the segments the path held and rebuilds them from the rounded points.
    void netReplicate(Packet& packet) override;
    // Debug drawing of every segment, then a heading marker moving at 64 units per
    // second of the global clock.
    void render() override;

    int32_t segmentCount() const { return int32_t(segments.count()); }
    BezierSegment* firstSegment() const { return static_cast<BezierSegment*>(segments.firstChild); }
    BezierSegment* lastSegment() const { return static_cast<BezierSegment*>(segments.lastChild); }

    float totalLength = 0;
    QelBase segments;
    bool bWrap = false;
    bool bPendingPoint = false;
    D3DXVECTOR3 pendingPoint;
    D3DXVECTOR3 pendingTangent;

private:
    // The segment holding `distance` and the curve parameter there.
    const BezierSegment* find(float distance, float& t) const;
    void appendSegment(BezierSegment* segment);
};
