// A skin of a texture too large for the device: the same rectangle drawn as a grid of
// tiles, each a Quad on one sub-texture of the mosaic. The tiles belong to the
// sub-textures; the mosaic keeps only their list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/Skin.h"

class Quad;

class MosaicSkin : public Skin {
public:
    MosaicSkin();
    ~MosaicSkin() override;

    // The size from the first row and column of tiles, and four vertices per tile,
    // uploaded at once.
    void layout();
    // One draw per tile, each with its own sub-texture.
    void render(Renderable& r) override;

    int32_t columns = 0;
    int32_t rows = 0;
    int32_t tileCount = 0;
    std::vector<Quad*> tiles; // row by row from the top, each row from the left

    using Skin::render;
};
