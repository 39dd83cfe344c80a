// The nine-slice panel: borders kept at their size in texels while the middle row and
// column stretch, the frame's own height for a height not above 0, one strip when
// there are no top and bottom borders, and the themes' style tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/GUItheme.h"
#include "menus/ScreenFixture.h"

namespace {

// Works on the panel at two levels: the tests read the vertices and borders it holds straight from
// its fields, and drawsOf renders it through a temporary Renderable to see which draw calls come
// out. Panels are built on one Quad cut from a texture that SetUp makes anew for each test. The
// theme tests instead let setStyle choose the frames from textures found by name, or end the
// process on a style it does not handle.
class WidgetFramedPanelTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A 40 x 30 frame at (20, 10) of a texture.
        texture = std::make_unique<Texture>(128, 64);
        frame = static_cast<Quad*>(texture->skins[0]);
        // The numbers run left, top, bottom, right, the same order that setBorders takes: 60 - 20
        // gives the width 40 and 40 - 10 the height 30.
        frame->setPixelRect(PixelRect{20, 10, 40, 60});
    }
    void TearDown() override {
        // The texture is made after the base SetUp, so it goes before the base TearDown.
        texture.reset();
        ScreenFixture::TearDown();
    }
    // The draws of one render of a panel through a Renderable.
    std::vector<plat::null::DrawRecord> drawsOf(FramedPanel* panel) {
        Renderable owner;
        owner.bSkipVisibility = true;
        owner.pSkin = panel;
        owner.invalidate();
        // Earlier draws are dropped here, so the records returned belong to this one render.
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        owner.render();
        qel->graphics->dxDevice->EndScene();
        // Takes the panel off the owner before the owner is destroyed, because it belongs to the
        // caller, which may draw it again and destroys it itself.
        owner.pSkin = nullptr;
        return plat::null::drawRecords();
    }

    std::unique_ptr<Texture> texture;
    // Points into the texture's skins and is not owned here, so it is valid only as long as the
    // texture.
    Quad* frame = nullptr;
};

struct SizeCase {
    float width, height;           // as passed to build
    float builtWidth, builtHeight; // the panel's size afterwards
};

class WidgetFramedPanelSizes : public WidgetFramedPanelTest,
                               public ::testing::WithParamInterface<SizeCase> {};

// Compares all 24 vertices with a 4 x 4 grid of corner positions worked out from the expected
// size. The panel is centred on the origin with y upwards, while v grows downwards in the texture.
TEST_P(WidgetFramedPanelSizes, BordersKeepTheirSizeAndTheMiddleStretches) {
    const SizeCase& c = GetParam();
    FramedPanel panel(frame);
    panel.setBorders(5, 4, 3, 6); // left, top, bottom, right
    panel.build(c.width, c.height);
    EXPECT_FLOAT_EQ(panel.width, c.builtWidth);
    EXPECT_FLOAT_EQ(panel.height, c.builtHeight);

    const float w = c.builtWidth, h = c.builtHeight;
    // At width 300 the columns are -150, -145, 144 and 150: the borders of 5 and 6 stay and the
    // middle takes the rest. At width 8 they are -4, 1, -2 and 4, so the inner two change places
    // and the vertices must still follow the formula without clamping.
    const float xs[4] = {-w / 2, -w / 2 + 5, w / 2 - 6, w / 2};
    const float ys[4] = {h / 2, h / 2 - 4, -h / 2 + 3, -h / 2};
    // Texture coordinates refer to the texture's coordinate size.
    const float cw = float(texture->coordWidth), ch = float(texture->coordHeight);
    // The inner edges lie a border's width inside the frame: 20 + 5 = 25 and 60 - 6 = 54 across,
    // 10 + 4 = 14 and 40 - 3 = 37 down. They do not depend on the built size.
    const float us[4] = {20 / cw, 25 / cw, 54 / cw, 60 / cw};
    const float vs[4] = {10 / ch, 14 / ch, 37 / ch, 40 / ch};
    for (int band = 0; band < 3; ++band) {
        for (int column = 0; column < 4; ++column) {
            for (int edge = 0; edge < 2; ++edge) {
                // Each band holds 8 vertices, an upper and a lower one per column. Band 2, column
                // 3, edge 1 is vertex 16 + 6 + 1 = 23, the last, on row 3. The inner rows are
                // stored twice, as the lower edge of one band and the upper edge of the next.
                const Vertex& v = panel.vbuffer.pVertices[8 * band + 2 * column + edge];
                const int row = band + edge;
                EXPECT_FLOAT_EQ(v.x, xs[column]) << band << column << edge;
                EXPECT_FLOAT_EQ(v.y, ys[row]) << band << column << edge;
                EXPECT_FLOAT_EQ(v.u, us[column]) << band << column << edge;
                EXPECT_FLOAT_EQ(v.v, vs[row]) << band << column << edge;
                EXPECT_EQ(v.z, 0.0f);
                EXPECT_EQ(uint32_t(v.color), 0xFFFFFFFFu);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WidgetFramedPanelSizes,
                         ::testing::Values(SizeCase{40, 30, 40, 30},     // texel for texel
                                           SizeCase{300, -1, 300, 30},   // wider, own height
                                           SizeCase{300, 200, 300, 200}, // both stretched
                                           SizeCase{8, 0, 8, 30},        // borders cross: X1 > X2
                                           SizeCase{64, NAN, 64, 30}));  // NaN height: own height

TEST_F(WidgetFramedPanelTest, SetBordersLeavesTheNaturalSizeAndMinusOneComesBackToIt) {
    FramedPanel panel(frame);
    EXPECT_EQ(panel.vbuffer.vertices, 24);
    panel.setBorders(5, 4, 3, 6);
    EXPECT_FLOAT_EQ(panel.width, 40);
    EXPECT_FLOAT_EQ(panel.height, 30);
    panel.build(100, 300);
    // The height 300 must not stick: -1 goes back to the frame's 30, not to the last built height.
    panel.build(100, -1);
    EXPECT_FLOAT_EQ(panel.height, 30);
    // The owner's point test follows the panel's size.
    EXPECT_TRUE(panel.isPointInside(49, 14, 0));
    EXPECT_FALSE(panel.isPointInside(51, 0, 0));
}

TEST_F(WidgetFramedPanelTest, ThreeStripsOrOneWithoutTopAndBottomBorders) {
    auto* framed = new FramedPanel(frame);
    framed->setBorders(5, 4, 3, 6);
    std::vector<plat::null::DrawRecord> draws = drawsOf(framed);
    ASSERT_EQ(draws.size(), 3u);
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draws[i].startVertex, 8 * i);
        // A strip of 8 vertices makes 8 - 2 = 6 triangles.
        EXPECT_EQ(draws[i].primitiveCount, 6u);
    }
    framed->setBorders(5, 0, 0, 6);
    draws = drawsOf(framed);
    ASSERT_EQ(draws.size(), 1u);
    // Only the middle band is drawn, and it still starts at vertex 8: the buffer's layout does not
    // change when the outer bands are left out.
    EXPECT_EQ(draws[0].startVertex, 8u);
    framed->destroy();
}

TEST_F(WidgetFramedPanelTest, ThemesGiveThePanelTheFramesOfTheStyle) {
    addTexture("gui-standard-tab", 32, 32, 3);
    addTexture("gui-minimal-generic", 32, 32, 3);
    GUIthemeStandard standard(20, 3, 1, 5, 5, 5, 5, medium.get());
    GUIthemeMinimal minimal(10, 1, 0, 3, 3, 3, 3, medium.get());
    ThemedPanel panel;

    standard.setStyle(&panel, 0);
    minimal.setStyle(&panel, 0);
    // Style 0 gives the panel no frames in either theme.
    EXPECT_EQ(panel.frames[0], nullptr);

    standard.setStyle(&panel, 10);
    EXPECT_EQ(panel.borderLeft, 10);
    EXPECT_EQ(panel.borderTop, 5);
    EXPECT_EQ(panel.borderBottom, 5);
    EXPECT_EQ(panel.borderRight, 10);
    Texture* tab = static_cast<Texture*>(qel->resourceManager->find("gui-standard-tab"));
    // The three states do not follow the order of the skins: frames 0, 1 and 2 take skins 1, 2 and
    // 0.
    EXPECT_EQ(panel.frames[0]->frame, tab->skins[1]);
    EXPECT_EQ(panel.frames[1]->frame, tab->skins[2]);
    EXPECT_EQ(panel.frames[2]->frame, tab->skins[0]);
    EXPECT_EQ(panel.frames[2]->borderRight, 10);

    // The same panel is styled again, so this also shows that a second setStyle replaces the
    // frames of the first.
    minimal.setStyle(&panel, 7);
    Texture* generic = static_cast<Texture*>(qel->resourceManager->find("gui-minimal-generic"));
    EXPECT_EQ(panel.frames[2]->frame, generic->skins[0]);
}

TEST_F(WidgetFramedPanelTest, UnknownStylesAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    GUIthemeStandard standard(20, 3, 1, 5, 5, 5, 5, medium.get());
    GUIthemeMinimal minimal(10, 1, 0, 3, 3, 3, 3, medium.get());
    ThemedPanel panel;
    // EXPECT_EXIT runs the statement in a child process and matches the text against its error
    // output. The panel in this process stays as it was, so the checks do not affect each other.
    EXPECT_EXIT(standard.setStyle(&panel, 12), ::testing::ExitedWithCode(255), "Unhandled style");
    EXPECT_EXIT(standard.setStyle(&panel, -1), ::testing::ExitedWithCode(255), "GUIthemeStandard::setStyle");
    EXPECT_EXIT(minimal.setStyle(&panel, 12), ::testing::ExitedWithCode(255), "GUIthemeMinimal::setStyle");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

} // namespace
