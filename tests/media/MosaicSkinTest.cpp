// MosaicSkin: the size and vertices laid out from a grid of tiles, one draw per
// tile with its own sub-texture, the class record it reports, and tiles that
// outlive the mosaic because their sub-textures own them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/media/MosaicSkin.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"
#include "media/TextureFixture.h"

namespace {

class MosaicSkinTest : public test::TextureFixture {
protected:
    // A 2 x 2 grid: columns 30 and 10 wide, rows 20 and 5 high, each tile on its own
    // 64 x 32 texture, the tiles owned by their textures as in a loaded mosaic.
    void SetUp() override {
        TextureFixture::SetUp();
        const int widths[2] = {30, 10};
        const int heights[2] = {20, 5};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                Texture* part = empty(64, 32);
                auto* tile = new Quad;
                tile->pTexture = part;
                tile->setPixelRect(PixelRect{c, r, r + heights[r], c + widths[c]});
                part->skins.push_back(tile);
                mosaic.tiles.push_back(tile);
            }
        mosaic.columns = 2;
        mosaic.rows = 2;
        mosaic.tileCount = 4;
        mosaic.vbuffer.setVertexCount(16);
        mosaic.layout();
    }
    void TearDown() override {
        mosaicOwner.reset(); // its device buffer goes before the device
        TextureFixture::TearDown();
    }

    // Made with the fixture, under its engine root.
    std::unique_ptr<MosaicSkin> mosaicOwner = std::make_unique<MosaicSkin>();
    MosaicSkin& mosaic = *mosaicOwner;
};

TEST_F(MosaicSkinTest, LayoutSumsTheFirstRowAndColumnAndPlacesEveryTile) {
    EXPECT_FLOAT_EQ(mosaic.width, 40);
    EXPECT_FLOAT_EQ(mosaic.height, 25);
    struct TileCorners {
        float left, top, right, bottom;
    };
    const TileCorners placed[4] = {{-20, 12.5f, 10, -7.5f},
                                   {10, 12.5f, 20, -7.5f},
                                   {-20, -7.5f, 10, -12.5f},
                                   {10, -7.5f, 20, -12.5f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vertex* v = mosaic.vbuffer.pVertices + 4 * i;
        const Quad* tile = mosaic.tiles[size_t(i)];
        const float xs[4] = {placed[i].left, placed[i].right, placed[i].left, placed[i].right};
        const float ys[4] = {placed[i].top, placed[i].top, placed[i].bottom, placed[i].bottom};
        const float us[4] = {tile->uLeft, tile->uRight, tile->uLeft, tile->uRight};
        const float vs[4] = {tile->vTop, tile->vTop, tile->vBottom, tile->vBottom};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(v[k].x, xs[k]) << k;
            EXPECT_FLOAT_EQ(v[k].y, ys[k]) << k;
            EXPECT_EQ(v[k].z, 0);
            EXPECT_EQ(v[k].color, UColor(0xFFFFFFFF));
            EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
            EXPECT_FLOAT_EQ(v[k].v, vs[k]) << k;
        }
    }
}

TEST_F(MosaicSkinTest, RenderDrawsEachTileWithItsOwnTexture) {
    plat::null::clearDrawRecords();
    Renderable r;
    r.color = 0xC0FFFFFF;
    IDirect3DDevice8* device = graphics->dxDevice;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    mosaic.render(r);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    ASSERT_EQ(draws.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draws[i].startVertex, 4 * i);
        EXPECT_EQ(draws[i].primitiveCount, 2u);
        EXPECT_EQ(draws[i].texture, mosaic.tiles[i]->pTexture->dxTexture);
        EXPECT_EQ(draws[i].vertices.at(0).diffuse, 0xC0FFFFFFu);
    }
}

TEST_F(MosaicSkinTest, ReportsTheSkinRecordAndLeavesItsTilesToTheirTextures) {
    EXPECT_EQ(mosaic.getClass(), Skin::staticClass());
    std::vector<Quad*> tiles = mosaic.tiles;
    {
        auto* other = new MosaicSkin;
        other->tiles = tiles;
        delete other;
    }
    // Still alive and usable: their textures delete them at the end of the test.
    for (Quad* tile : tiles)
        EXPECT_EQ(tile->vbuffer.vertices, 4);
}

} // namespace
