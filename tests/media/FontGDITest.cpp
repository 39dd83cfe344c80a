// The debug font on the null backend: where its glyphs land in the back buffer,
// that its text is opaque white and never wrapped or clipped, that it leaves the
// device's states as it found them, its release and re-creation across a device
// loss, and the fatal creation failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/media/FontGDI.h"
#include "media/GraphicsFixture.h"
#include "qelplat/media_backend.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kBackground = 0xFF203040;

class FontGDITest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        start();
        font = new FontGDI;
        root.root->fontGDI = font;
        device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        plat::null::clearDrawRecords();
        plat::null::clearDeviceCalls();
    }
    void TearDown() override {
        delete font;
        root.root->fontGDI = nullptr;
        GraphicsFixture::TearDown();
    }

    IDirect3DDevice8* device() const { return graphics->dxDevice; }

    DWORD pixel(int x, int y) const {
        DWORD argb = 0;
        EXPECT_TRUE(plat::readBackBufferPixel(device(), x, y, &argb)) << x << "," << y;
        return argb;
    }
    // The inked pixels of the 6 x 12 cell at x, y as rows of '#' and '.'.
    std::vector<std::string> cell(int x, int y) const {
        std::vector<std::string> rows;
        for (int row = 0; row < 12; ++row) {
            std::string text;
            for (int column = 0; column < 6; ++column)
                text += pixel(x + column, y + row) == kWhite ? '#' : '.';
            rows.push_back(text);
        }
        return rows;
    }
    static int count(const std::vector<std::string>& calls, const std::string& prefix) {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    FontGDI* font = nullptr;
};

TEST_F(FontGDITest, GlyphsLandInCellsFromTheTopLeftOfTheText) {
    font->drawText(100, 50, "%s", "HI");
    const std::vector<std::string> h = {"......", "......", "#...#.", "#...#.", "#...#.", "#####.",
                                        "#...#.", "#...#.", "#...#.", "......", "......", "......"};
    const std::vector<std::string> i = {"......", "......", ".###..", "..#...", "..#...", "..#...",
                                        "..#...", "..#...", ".###..", "......", "......", "......"};
    EXPECT_EQ(cell(100, 50), h);
    EXPECT_EQ(cell(106, 50), i);
    // Nothing outside the two cells.
    EXPECT_EQ(pixel(99, 52), kBackground);
    EXPECT_EQ(pixel(112, 52), kBackground);
    EXPECT_EQ(pixel(100, 49), kBackground);
}

TEST_F(FontGDITest, TextIsFormattedAndSpacesTakeRoomWithoutInk) {
    font->drawText(0, 0, "%d %s", 7, "L");
    // "7", a blank cell, then "L" whose left column is inked from row 2 to 8.
    EXPECT_EQ(pixel(0, 2), kWhite); // top bar of the 7
    EXPECT_EQ(cell(6, 0), std::vector<std::string>(12, "......"));
    for (int row = 2; row <= 8; ++row)
        EXPECT_EQ(pixel(12, row), kWhite) << row;
    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveCount, 4u); // two quads: the blank has none
}

TEST_F(FontGDITest, EveryTextIsOpaqueWhiteOverWhatIsThere) {
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    font->drawText(10, 10, "%s", "T");
    EXPECT_EQ(pixel(10, 12), kWhite);      // the bar of the T
    EXPECT_EQ(pixel(10, 13), 0xFFFF0000u); // beside its stem: untouched
    for (const plat::null::DrawRecord& draw : plat::null::drawRecords())
        for (const plat::null::DrawnVertex& vertex : draw.vertices)
            EXPECT_EQ(vertex.diffuse, kWhite);
}

TEST_F(FontGDITest, ALineLongerThanTheScreenRunsPastItsEdge) {
    const std::string line(200, 'W'); // 1200 pixels on an 800-pixel screen
    font->drawText(0, 300, "%s", line.c_str());
    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    size_t quads = 0;
    for (const plat::null::DrawRecord& draw : draws)
        quads += draw.primitiveCount / 2;
    EXPECT_EQ(quads, line.size()); // nothing wrapped or dropped
    EXPECT_EQ(pixel(798, 302), kWhite) << "the left stroke of the 134th W";
    EXPECT_EQ(pixel(0, 314), kBackground) << "no second line";
}

TEST_F(FontGDITest, DeviceStatesComeBackAsTheyWere) {
    D3DXMATRIX world;
    D3DXMatrixScaling(&world, 2, 3, 4);
    device()->SetTransform(D3DTS_WORLD, &world);
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device()->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device()->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);

    font->drawText(0, 0, "%s", "state");

    D3DMATRIX after{};
    device()->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(D3DXMATRIX(after), world);
    DWORD value = 0;
    device()->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device()->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG2));
    device()->GetTextureStageState(0, D3DTSS_MAGFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    IDirect3DBaseTexture8* texture = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    device()->GetTexture(0, &texture);
    EXPECT_EQ(texture, nullptr);
    // Drawn outside the engine's scene, the font made its own.
    const std::vector<std::string> calls = plat::null::deviceCalls();
    EXPECT_EQ(count(calls, "BeginScene"), 1);
    EXPECT_EQ(count(calls, "EndScene"), 1);
}

TEST_F(FontGDITest, ModeStepsReleaseTheFontOnLossAndMakeItOnceOnReturn) {
    struct Step {
        int from, to;
        bool fontAfter;
        int creations; // textures made by the step
    };
    const Step steps[] = {{3, 2, true, 0}, {2, 1, false, 0}, {1, 2, true, 1}, {2, 3, true, 0}};
    for (const Step& step : steps) {
        plat::null::clearDeviceCalls();
        ID3DXFont* before = font->dxFont;
        font->onQELmodeChange(step.from, step.to);
        EXPECT_EQ(font->dxFont != nullptr, step.fontAfter) << step.from << "->" << step.to;
        EXPECT_EQ(count(plat::null::deviceCalls(), "CreateTexture"), step.creations)
            << step.from << "->" << step.to;
        if (step.creations == 0 && step.fontAfter) {
            EXPECT_EQ(font->dxFont, before);
        }
        if (step.from == 2 && step.to == 1) {
            font->drawText(0, 0, "%s", "lost"); // no font: nothing drawn, nothing fails
            EXPECT_TRUE(plat::null::drawRecords().empty());
        }
    }
    font->drawText(40, 40, "%s", "I");
    EXPECT_EQ(pixel(41, 42), kWhite) << "the font draws again after the reset";
}

TEST_F(FontGDITest, ACreationFailureIsFatalWithTheStatement) {
    plat::null::setCallResult("CreateTexture", E_OUTOFMEMORY);
    EXPECT_EXIT(new FontGDI, ::testing::ExitedWithCode(255),
                "Statement: D3DXCreateFontIndirect\\(qel->pQelGraphics->dxDevice,&logfont,&dxFont\\)");
    plat::null::setCallResult("CreateTexture", D3D_OK);
}

} // namespace
