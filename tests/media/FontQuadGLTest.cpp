// The bitmap font through the real Direct3D backend (Mesa's software GL, offscreen):
// a text drawn glyph by glyph and the same text drawn from its cache row read back
// with each glyph's colour where the measuring puts it, and nothing between them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "media/FontFixture.h"
#include "qelplat/backend.h"

namespace {

constexpr DWORD kBackground = 0xFF000000;
constexpr UColor kGlyphColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

class FontQuadGLTest : public test::FontFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::selectBackend(plat::Backend::Real);
        FontFixture::SetUp();
        ASSERT_NE(graphics, nullptr);
        // Texel for pixel: no filtering blurs the glyph edges.
        graphics->bBilinearFilter = false;
        graphics->setGlobalRenderState();
        camera = std::make_unique<Camera>();
        camera->tick(0, 0);
        camera->render();

        font = std::make_unique<FontQuad>();
        font->spacing = 3; // gaps of three pixels between the glyphs
        // A, B, C: 5, 6 and 3 wide, 8 high, each one solid colour.
        font->addSourceTexture(
            glyphTexture({{5, 8}, {6, 8}, {3, 8}}, [](int glyph, int, int) { return kGlyphColours[glyph]; }), 'A');
    }
    void TearDown() override {
        font.reset();
        camera.reset();
        FontFixture::TearDown();
        plat::selectBackend(plat::Backend::Null);
    }

    // The text drawn at world (x, y) on a clear back buffer, read back over `width`
    // x `height` pixels from the pixel of world (readX, y).
    std::vector<DWORD> drawAndRead(float x, float y, uint8_t flags, const std::string& text, float readX, int width,
                                   int height) {
        IDirect3DDevice8* device = graphics->dxDevice;
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        font->drawTextAt(x, y, 0, 0xFFFFFFFF, flags, text);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        std::vector<DWORD> pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                DWORD argb = 0;
                EXPECT_TRUE(plat::readBackBufferPixel(device, pixelX(readX) + column, pixelY(y) + row, &argb));
                pixels.push_back(argb);
            }
        return pixels;
    }
    // The field's centre is the screen's; y runs up in the world and down on screen.
    int pixelX(float x) const { return graphics->screenWidth / 2 + int(x); }
    int pixelY(float y) const { return graphics->screenHeight / 2 - int(y); }

    std::unique_ptr<Camera> camera;
    std::unique_ptr<FontQuad> font;
};

TEST_F(FontQuadGLTest, GlyphsShowWhereTheMeasureSaysOnBothPaths) {
    const std::string text = "ABCA";
    const FontQuad::Size size = font->measureText(text);
    ASSERT_EQ(size.width, 8 + 9 + 6 + 8);
    const int width = size.width + 4, height = 10;
    const std::vector<DWORD> direct = drawAndRead(-100, 50, FONT_NO_CACHE, text, -100, width, height);
    const std::vector<DWORD> cached = drawAndRead(-100, 50, 0, text, -100, width, height);
    ASSERT_GT(font->cacheEntries.count(), 0u);

    // Each glyph covers exactly its columns and the eight rows below the top line.
    const int pens[] = {0, 8, 17, 23};
    const int widths[] = {5, 6, 3, 5};
    const int glyphs[] = {0, 1, 2, 0};
    for (const std::vector<DWORD>* pixels : {&direct, &cached}) {
        const char* path = pixels == &direct ? "direct" : "cached";
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                DWORD expected = kBackground;
                for (int i = 0; i < 4; ++i)
                    if (row < 8 && column >= pens[i] && column < pens[i] + widths[i])
                        expected = kGlyphColours[glyphs[i]];
                ASSERT_EQ((*pixels)[size_t(row * width + column)], expected)
                    << path << " at column " << column << ", row " << row;
            }
        }
    }
}

TEST_F(FontQuadGLTest, ACentredTextIsCentredOnItsPoint) {
    // "ABAB" is 34 wide: centred on 0 it covers -17 to 13 (the last B ends at 14).
    const std::vector<DWORD> row = drawAndRead(0, 0, FONT_ALIGN_CENTER, "ABAB", -18, 33, 1);
    EXPECT_EQ(row[0], kBackground);
    EXPECT_EQ(row[1], DWORD(kGlyphColours[0]));
    EXPECT_EQ(row[18 + 13], DWORD(kGlyphColours[1]));
    EXPECT_EQ(row[18 + 14], kBackground);
}

} // namespace
