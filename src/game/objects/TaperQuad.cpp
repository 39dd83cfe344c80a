/*
 * Shapes a beam as a strip of vertex pairs whose thickness varies along its length. setTextureFrom
 * comes first and fills v and colour, which layOut leaves alone; buildLinear or build then sets
 * positions and u and uploads the buffer.
 */
#include "game/objects/TaperQuad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/Texture.h"
#include "game/objects/QuadFrame.h"

TaperQuad::TaperQuad() {
    resetVertices(vbuffer, 2 * kSegments);
}

TaperQuad::~TaperQuad() = default;

void TaperQuad::setTextureFrom(const Quad* quad) {
    takeTextureRect(*this, *quad);
    setSizeFromTexCoords();
    for (int32_t i = 0; i < segments; ++i) {
        Vertex* pair = &vbuffer.pVertices[2 * i];
        pair[0].v = vTop;
        pair[1].v = vBottom;
        pair[0].color = pair[1].color = 0xFFFFFFFF;
    }
}

template <class HalfWidth> void TaperQuad::layOut(float length, float newHeight, HalfWidth&& halfWidthAt) {
    width = length;
    height = newHeight;
    for (int32_t i = 0; i < segments; ++i) {
        const float t = float(i) / float(segments - 1);
        // The pairs run from right to left, so t = 0 is the +x end and takes uRight.
        const float x = length / 2.0f - length * t;
        const float half = halfWidthAt(t);
        // In texel-mapped mode the texture repeats along the beam, one texel per unit.
        const float u = bTexCoordsFromPosition ? (x - texOffset.x) / float(pTexture->coordWidth)
                                               : uRight + (uLeft - uRight) * t;
        Vertex* pair = &vbuffer.pVertices[2 * i];
        pair[0].x = pair[1].x = x;
        pair[0].y = half;
        pair[1].y = -half;
        pair[0].z = pair[1].z = 0.0f;
        pair[0].u = pair[1].u = u;
    }
    vbuffer.upload();
}

void TaperQuad::buildLinear(float length, float endWidth, float farWidth) {
    // farWidth belongs to the +x end: 10 there and an endWidth of 30 give half widths of 5, 10 in
    // the middle and 15.
    layOut(length, std::max(endWidth, farWidth),
           [&](float t) { return farWidth / 2.0f + (endWidth - farWidth) / 2.0f * t; });
}

void TaperQuad::build(float length, float endWidth, float middleWidth) {
    layOut(length, std::max(endWidth, middleWidth), [&](float t) {
        // The sine is 0 at both ends and 1 halfway, so widths 4 and 20 swell from a half width of
        // 2 to 10 and back.
        return endWidth / 2.0f + (middleWidth - endWidth) / 2.0f * std::sin(std::numbers::pi_v<float> * t);
    });
}
