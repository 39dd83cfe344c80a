/*
 * Shows a cropped part of a template quad. copyFrom has to run first: it stores the template
 * pointer, and until then setSpan does nothing. setSpan measures each cut from the template rather
 * than from the last span, so repeated calls do not add up, and the template must stay alive as
 * long as spans are set.
 */
#include "game/objects/SegmentedQuad.h"

#include <algorithm>

#include "game/objects/QuadFrame.h"

SegmentedQuad::SegmentedQuad() = default;

SegmentedQuad::~SegmentedQuad() = default;

void SegmentedQuad::copyFrom(const Quad* source) {
    templateQuad = source;
    takeTextureRect(*this, *source);
    setSizeFromTexCoords();
    // The right edge sits on the position; the image trails back along -x.
    origin = D3DXVECTOR3(width / 2.0f, 0.0f, 0.0f);
}

void SegmentedQuad::setSpan(float a, float b) {
    if (!templateQuad)
        return;
    // With width 100, a = 25 and b = 10 the edges land at x = -25 and 40.
    const float w = templateQuad->width;
    // A template without width gives 0 here, which avoids a division by zero.
    const auto fraction = [w](float cut) { return w > 0.0f ? std::clamp(cut / w, 0.0f, 1.0f) : 0.0f; };
    const float left = -w / 2.0f;
    const float right = w / 2.0f;
    const float fa = fraction(a);
    const float fb = fraction(b);
    const float leftX = left + (right - left) * fa;
    const float leftU = templateQuad->uLeft + (templateQuad->uRight - templateQuad->uLeft) * fa;
    const float rightX = right + (left - right) * fb;
    const float rightU = templateQuad->uRight + (templateQuad->uLeft - templateQuad->uRight) * fb;
    // Top-left, top-right, bottom-left, bottom-right.
    Vertex* vertices = vbuffer.pVertices;
    vertices[0].x = vertices[2].x = leftX;
    vertices[0].u = vertices[2].u = leftU;
    vertices[1].x = vertices[3].x = rightX;
    vertices[1].u = vertices[3].u = rightU;
    vbuffer.upload();
}
