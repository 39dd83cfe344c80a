/*
 * Draws one large picture as a grid of textured tiles. layout measures the grid and writes four
 * vertices per tile into vbuffer, in the order of the list; render relies on that order and draws
 * tile i from vertex 4 * i.
 */
#include "engine/media/MosaicSkin.h"

#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"

MosaicSkin::MosaicSkin() = default;

// The tiles belong to the sub-textures they show.
MosaicSkin::~MosaicSkin() = default;

void MosaicSkin::layout() {
    QEL_ASSERT(tileCount == columns * rows && tiles.size() == size_t(tileCount) && vbuffer.vertices == 4 * tileCount);
    width = 0;
    height = 0;
    for (int32_t c = 0; c < columns; ++c)
        width += tiles[size_t(c)]->width;
    for (int32_t r = 0; r < rows; ++r)
        height += tiles[size_t(r) * size_t(columns)]->height;

    // The grid is centred on the origin with y upwards: columns 200 and 100 wide start at x = -150
    // and 50.
    float y = height / 2;
    Vertex* v = vbuffer.pVertices;
    for (int32_t r = 0; r < rows; ++r) {
        float x = -width / 2;
        const Quad* tile = nullptr;
        for (int32_t c = 0; c < columns; ++c) {
            tile = tiles[size_t(r) * size_t(columns) + size_t(c)];
            const float tw = tile->width;
            const float th = tile->height;
            *v++ = Vertex{x, y, 0, 0xFFFFFFFF, tile->uLeft, tile->vTop};
            *v++ = Vertex{x + tw, y, 0, 0xFFFFFFFF, tile->uRight, tile->vTop};
            *v++ = Vertex{x, y - th, 0, 0xFFFFFFFF, tile->uLeft, tile->vBottom};
            *v++ = Vertex{x + tw, y - th, 0, 0xFFFFFFFF, tile->uRight, tile->vBottom};
            x += tw;
        }
        // The total height came from the first column, so the tiles of a row must share one
        // height.
        if (tile)
            y -= tile->height;
    }
    vbuffer.upload();
}

void MosaicSkin::render(Renderable& r) {
    vbuffer.setColor(r.color, false);
    for (int32_t i = 0; i < tileCount; ++i)
        vbuffer.draw(tiles[size_t(i)]->pTexture, VertexBuffer::TRIANGLE_STRIP, 4 * i, 4);
}
