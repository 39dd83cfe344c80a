// Rectangles drawn on the null device: a filled one is a four-vertex triangle
// strip, an outline a closed five-vertex line strip, both untextured in world
// units, counted in the frame statistics, and coloured through the texture factor
// when the device colours that way.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/core/Rect.h"
#include "media/GraphicsFixture.h"
#include "qelplat/media_backend.h"

namespace {

struct RectCase {
    bool outline;
    bool textureFactor;
    D3DPRIMITIVETYPE type;
    unsigned primitives;
    std::vector<std::pair<float, float>> corners;
};
std::ostream& operator<<(std::ostream& out, const RectCase& c) {
    return out << (c.outline ? "outline" : "fill") << (c.textureFactor ? " with texture factor" : "");
}

class RectTest : public test::GraphicsFixture, public ::testing::WithParamInterface<RectCase> {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        config().setBool("QelGraphics", "bTFACTORSupport", GetParam().textureFactor);
        start();
    }
};

TEST_P(RectTest, DrawsTheCornersUntexturedInWorldUnits) {
    const RectCase& c = GetParam();
    IDirect3DDevice8* device = graphics->dxDevice;
    // Whatever world matrix a previous draw left behind.
    D3DXMATRIX moved;
    D3DXMatrixScaling(&moved, 3, 3, 3);
    device->SetTransform(D3DTS_WORLD, &moved);
    root.root->verticesDrawn = 0;
    plat::null::clearDrawRecords();

    const Rect rect{-10.0f, 20.0f, 30.0f, -40.0f};
    const UColor colour = 0x80FF4020;
    device->BeginScene();
    if (c.outline)
        rect.outline(colour);
    else
        rect.fill(colour);
    device->EndScene();

    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    ASSERT_EQ(draws.size(), 1u);
    const plat::null::DrawRecord& draw = draws[0];
    EXPECT_EQ(draw.type, c.type);
    EXPECT_EQ(draw.primitiveCount, c.primitives);
    EXPECT_EQ(draw.texture, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(D3DXMATRIX(draw.world), identity);
    ASSERT_EQ(draw.vertices.size(), c.corners.size());
    for (size_t i = 0; i < c.corners.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        EXPECT_EQ(draw.vertices[i].x, c.corners[i].first);
        EXPECT_EQ(draw.vertices[i].y, c.corners[i].second);
        EXPECT_EQ(draw.vertices[i].z, 0.0f);
        EXPECT_EQ(draw.vertices[i].diffuse, DWORD(colour));
        EXPECT_EQ(draw.vertices[i].u, 0.0f);
        EXPECT_EQ(draw.vertices[i].v, 0.0f);
    }
    if (c.textureFactor) {
        EXPECT_EQ(draw.renderState(D3DRS_TEXTUREFACTOR), DWORD(colour));
    }
    EXPECT_EQ(root.root->verticesDrawn, int32_t(c.corners.size()));
}

// A white, opaque Renderable leaves stage 0 selecting the texel alone, which reads
// opaque white without a texture: the rectangle still shows its own colour.
TEST_P(RectTest, TakesItsColourWhateverStagesTheLastDrawLeft) {
    const RectCase& c = GetParam();
    IDirect3DDevice8* device = graphics->dxDevice;
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    view._43 = 400.0f; // z 0 at depth 400: one unit a pixel
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

    const Rect rect{-200.0f, 100.0f, 200.0f, -100.0f};
    device->BeginScene();
    if (c.outline)
        rect.outline(0x800000FF);
    else
        rect.fill(0x800000FF);
    device->EndScene();

    // Half blue over black, on the left edge (x 200 on the screen; a line may pass a
    // pixel twice) or inside.
    DWORD seen = 0;
    for (int x = c.outline ? 196 : 400; x <= (c.outline ? 204 : 400); ++x) {
        DWORD argb = 0;
        ASSERT_TRUE(plat::readBackBufferPixel(device, x, 300, &argb));
        if ((argb & 0x00FFFFFF) != 0)
            seen = argb & 0x00FFFFFF;
    }
    EXPECT_EQ(seen & 0xFFFF00, 0u) << std::hex << seen;
    if (c.outline)
        EXPECT_GE(int(seen & 0xFF), 0x7F) << std::hex << seen;
    else
        EXPECT_NEAR(int(seen & 0xFF), 0x80, 1) << std::hex << seen;
}

const std::vector<std::pair<float, float>> kFillCorners = {{-10, 20}, {30, 20}, {-10, -40}, {30, -40}};
const std::vector<std::pair<float, float>> kOutlineCorners = {
    {-10, 20}, {30, 20}, {30, -40}, {-10, -40}, {-10, 20}};

INSTANTIATE_TEST_SUITE_P(Shapes, RectTest,
                         ::testing::Values(RectCase{false, false, D3DPT_TRIANGLESTRIP, 2, kFillCorners},
                                           RectCase{false, true, D3DPT_TRIANGLESTRIP, 2, kFillCorners},
                                           RectCase{true, false, D3DPT_LINESTRIP, 4, kOutlineCorners},
                                           RectCase{true, true, D3DPT_LINESTRIP, 4, kOutlineCorners}));

} // namespace
