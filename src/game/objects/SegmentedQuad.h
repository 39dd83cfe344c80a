// A rectangle showing a cropped span of a template quad, its right edge at the
// renderable's position and the image trailing back along -x: the streaks of the
// tracer bullets, trimmed at the muzzle and at the impact.
#pragma once

#include "engine/media/Quad.h"

class SegmentedQuad : public Quad {
public:
    SegmentedQuad();
    ~SegmentedQuad() override;

    // Keeps the template, takes its texture and texture coordinates, the size from
    // them and the origin at the right edge.
    void copyFrom(const Quad* templateQuad);
    // Cuts `a` units off the left and `b` off the right (each limited to the template's
    // width, negative values cutting nothing), with the texture cropped to match.
    void setSpan(float a, float b);

    const Quad* templateQuad = nullptr; // not owned
};
