/*
 * Lays a ring out as one strip of vertex pairs, one vertex on each radius. setTextureFrom() writes
 * u, v and colour once; build() writes only positions and size and then uploads, so the radii can
 * change every tick without the texture being set again.
 */
#include "game/objects/RingQuad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/objects/QuadFrame.h"

RingQuad::RingQuad(int32_t n) : segments(std::max(n, int32_t(1))) {
    resetVertices(vbuffer, 2 * segments + 2);
}

RingQuad::~RingQuad() = default;

void RingQuad::setTextureFrom(const Quad* quad, float repeats) {
    takeTextureRect(*this, *quad);
    setSizeFromTexCoords();
    // Runs on to the extra closing pair: with 6 repeats on 64 segments, pair 32 gets u = 3 and
    // pair 64 gets 6.
    for (int32_t i = 0; i <= segments; ++i) {
        Vertex* pair = &vbuffer.pVertices[2 * i];
        pair[0].u = pair[1].u = repeats * float(i) / float(segments);
        pair[0].v = vTop;
        pair[1].v = vBottom;
        pair[0].color = pair[1].color = 0xFFFFFFFF;
    }
    build(0.0f, 0.0f);
}

void RingQuad::build(float radius1, float radius2) {
    width = height = 2.0f * std::max(radius1, radius2);
    Vertex* vertices = vbuffer.pVertices;
    for (int32_t i = 0; i < segments; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(segments);
        const float c = std::cos(a);
        const float s = std::sin(a);
        Vertex* pair = &vertices[2 * i];
        pair[0].x = c * radius1;
        pair[0].y = s * radius1;
        pair[1].x = c * radius2;
        pair[1].y = s * radius2;
        pair[0].z = pair[1].z = 0.0f;
    }
    // The strip closes on pair 0's positions; its u stays `repeats`, so the texture
    // wraps exactly that many times.
    Vertex* last = &vertices[2 * segments];
    // Copied, since cos and sin of a rounded 2 pi need not match pair 0 exactly and could leave a
    // seam.
    for (int k = 0; k < 2; ++k) {
        last[k].x = vertices[k].x;
        last[k].y = vertices[k].y;
        last[k].z = vertices[k].z;
    }
    vbuffer.upload();
}
