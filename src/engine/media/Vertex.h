// The engine's vertex: a position, a diffuse colour and one pair of texture
// coordinates, laid out as the flexible vertex format D3DFVF_QELVERTEX.
#pragma once

#include <cstddef>

#include "engine/media/UColor.h"
#include "qelplat/d3d8.h"

#define D3DFVF_QELVERTEX (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)

struct Vertex {
    float x, y, z; // world or skin units
    UColor color;  // ARGB
    float u, v;    // texture coordinates
};

static_assert(sizeof(Vertex) == 24, "the device reads vertices with a stride of 24 bytes");
static_assert(offsetof(Vertex, color) == 12 && offsetof(Vertex, u) == 16, "D3DFVF_QELVERTEX layout");
static_assert(D3DFVF_QELVERTEX == 0x142, "position, diffuse colour, one texture coordinate set");
