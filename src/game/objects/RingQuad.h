// A closed band between two radii made of n segments: shock rings, warning strips and
// the invincibility ring. The texture's top row lies on the first radius, its bottom
// row on the second, and it wraps a whole number of times around.
#pragma once

#include <cstdint>

#include "engine/media/Quad.h"

class RingQuad : public Quad {
public:
    // 2n + 2 vertices; n at least 1.
    explicit RingQuad(int32_t n);
    ~RingQuad() override;

    // The quad's texture and texture coordinates, the size from them, the texture
    // repeated `repeats` times around, then an empty ring.
    void setTextureFrom(const Quad* quad, float repeats);
    void build(float radius1, float radius2);

    int32_t segments = 0;
};
