// The null backend's renderer: a small CPU rasteriser that draws a checked
// DrawPrimitive into a 32-bit back buffer with the device's transforms, render
// states and texture stage 0, following Direct3D's rules (pixel centres on
// integer screen coordinates, top-left fill rule, clockwise front faces).
#pragma once

#include "d3d8_internal.h"

namespace plat::d3d {

struct RasterTarget {
    DWORD* pixels; // 0xAARRGGBB, rows from the top
    int width;
    int height;
    bool hasAlpha; // without it the destination alpha reads 1
};

struct RasterStates {
    const D3DMATRIX* world;
    const D3DMATRIX* view;
    const D3DMATRIX* projection;
    const DWORD* render; // kMaxRenderState entries
    const DWORD* stage0; // kMaxStageState entries
};

void rasterize(const RasterTarget& target, const DrawCall& call, const RasterStates& states);

} // namespace plat::d3d
