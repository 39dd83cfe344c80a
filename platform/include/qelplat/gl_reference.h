// Plain OpenGL drawing of textured quads on a GL Direct3D device's own context,
// with nothing of the Direct3D layer in between: the yardstick the benchmarks
// measure the layer against.
#pragma once

#include <memory>
#include <vector>

#include "qelplat/d3d8.h"

namespace plat::glref {

// A square of side `size` centred on (x, y) at depth 0, in the device's world
// units, drawn with the texture times `color`.
struct Quad {
    float x, y, size;
    DWORD color;
};

// Draws on a device of its own: it changes GL state behind the layer's back.
class QuadBatch {
public:
    // Null when the device is not one of the GL backend.
    static std::unique_ptr<QuadBatch> create(IDirect3DDevice8* device, const std::vector<Quad>& quads,
                                             const D3DMATRIX& view, const D3DMATRIX& projection, UINT textureSide);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // One frame as the layer would draw it: clear, then every quad with its own
    // vertex buffer and world matrix, blended and alpha tested; waits for the
    // pixels like a read-back does.
    void drawFrame();

private:
    struct Impl;
    explicit QuadBatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace plat::glref
