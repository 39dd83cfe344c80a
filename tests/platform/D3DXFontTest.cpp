// The D3DX font on both Direct3D backends: creation and its failures, the layout
// that DrawTextA reports and measures (lines, counts, single-line text), where its
// glyphs land with the alignment and clipping flags, and the same pixels through GL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PresentParameters.h"
#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"
#include "qelplat/media_backend.h"

namespace {

// ink() compares the whole ARGB value with this, so a glyph pixel blended to any other shade
// counts as blank.
constexpr DWORD kWhite = 0xFFFFFFFF;

// The face name stays empty through the value initialisation. The height of 12 is what the tests
// below count on: 12 pixels a line and 6 a character.
LOGFONT systemFont() {
    LOGFONT font{};
    font.lfHeight = 12;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    return font;
}

// The "H" of the face in its 6 x 12 cell.
const std::vector<std::string> kH = {"......", "......", "#...#.", "#...#.", "#...#.", "#####.",
                                     "#...#.", "#...#.", "#...#.", "......", "......", "......"};

// The device and font handling that both fixtures share. The backend has to be selected before
// open() is called, since the device is made on whichever one is current.
class FontDevice {
protected:
    // A 64 x 48 windowed device of the selected backend.
    void open(HWND window) {
        // A failed ASSERT leaves open() at once. As open() runs inside SetUp, googletest then
        // skips the test body but still runs TearDown, which is why release() copes with members
        // that are still null.
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = test::windowedPresentation(64, 48);
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
    }
    // A read that fails is reported here and leaves argb at 0, so the pixel then counts as blank.
    bool ink(int x, int y) const {
        DWORD argb = 0;
        EXPECT_TRUE(plat::readBackBufferPixel(device, x, y, &argb)) << x << "," << y;
        return argb == kWhite;
    }
    // Gives the pixels the same form as kH, 12 strings of 6 characters, so that a mismatch prints
    // as a picture of the glyph.
    std::vector<std::string> cell(int x, int y) const {
        std::vector<std::string> rows;
        for (int row = 0; row < 12; ++row) {
            std::string text;
            for (int column = 0; column < 6; ++column)
                text += ink(x + column, y + row) ? '#' : '.';
            rows.push_back(text);
        }
        return rows;
    }
    void makeFont() {
        const LOGFONT description = systemFont();
        ASSERT_EQ(D3DXCreateFontIndirect(device, &description, &font), D3D_OK);
        ASSERT_NE(font, nullptr);
        // Opaque black is the background that the pixel checks rely on.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    }
    // Lets go in the reverse order of creation: the font, then the device it was made on, then the
    // interface that made the device. The nulled pointers make a second call harmless.
    void release() {
        if (font)
            font->Release();
        font = nullptr;
        if (device)
            device->Release();
        device = nullptr;
        if (d3d)
            d3d->Release();
        d3d = nullptr;
    }

    // Each pointer holds one reference, or null, and release() gives it back.
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    ID3DXFont* font = nullptr;
};

class D3DXFontTest : public ::testing::Test, protected FontDevice {
protected:
    void SetUp() override {
        plat::null::resetGraphics();
        open(nullptr);
    }
    void TearDown() override {
        // The objects go before the backend's records are reset, so their release cannot leave
        // traces for a later test.
        release();
        plat::null::resetGraphics();
    }
};

TEST_F(D3DXFontTest, CreationChecksItsArgumentsAndReportsDeviceFailures) {
    const LOGFONT description = systemFont();
    EXPECT_EQ(D3DXCreateFontIndirect(device, &description, nullptr), D3DERR_INVALIDCALL);
    // A pointer that is not null beforehand shows that the failing call itself clears the result.
    font = reinterpret_cast<ID3DXFont*>(1);
    EXPECT_EQ(D3DXCreateFontIndirect(nullptr, &description, &font), D3DERR_INVALIDCALL);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(D3DXCreateFontIndirect(device, nullptr, &font), D3DERR_INVALIDCALL);
    // Creation needs each of these device calls. One fails at a time, its error must come back
    // unchanged with no font, and it is set back to D3D_OK so that the next pass fails through its
    // own call alone.
    for (const char* call : {"CreateTexture", "LockRect", "CreateVertexBuffer"}) {
        plat::null::setCallResult(call, E_OUTOFMEMORY);
        EXPECT_EQ(D3DXCreateFontIndirect(device, &description, &font), E_OUTOFMEMORY) << call;
        EXPECT_EQ(font, nullptr) << call;
        plat::null::setCallResult(call, D3D_OK);
    }
}

TEST_F(D3DXFontTest, MeasuresLinesAndCountsWithoutDrawing) {
    makeFont();
    struct Case {
        const char* text;
        // -1 reads up to the terminator; 2 stops "abcdef" after "ab", which gives 10 + 2 * 6 = 22
        // on the right.
        int count;
        DWORD format;
        int height;
        LONG right, bottom; // of the rectangle {10, 20, 0, 0} afterwards
    };
    // The right edge is 10 + 6 * the longest line, the bottom 20 + 12 * the lines. "ab\ncdef"
    // gives 10 + 24 = 34 and 20 + 24 = 44; as a single line its six visible characters give 10 +
    // 36 = 46.
    const Case cases[] = {
        {"abc", -1, DT_CALCRECT, 12, 28, 32},
        {"ab\ncdef", -1, DT_CALCRECT, 24, 34, 44},
        {"ab\r\ncdef", -1, DT_CALCRECT, 24, 34, 44},               // the CR takes no room
        {"ab\ncdef", -1, DT_CALCRECT | DT_SINGLELINE, 12, 46, 32}, // nor does the LF then
        {"abcdef", 2, DT_CALCRECT, 12, 22, 32},
        {"", -1, DT_CALCRECT, 0, 10, 20},
        {"\xe9t\xe9", -1, DT_CALCRECT, 12, 28, 32}, // bytes the face lacks still take a cell
    };
    for (const Case& c : cases) {
        RECT rect{10, 20, 0, 0};
        EXPECT_EQ(font->DrawTextA(c.text, c.count, &rect, c.format, kWhite), c.height) << c.text;
        EXPECT_EQ(rect.right, c.right) << c.text;
        EXPECT_EQ(rect.bottom, c.bottom) << c.text;
    }
    // DT_CALCRECT measures only, so no draw call may have reached the device.
    EXPECT_TRUE(plat::null::drawRecords().empty());
    EXPECT_EQ(font->DrawTextA(nullptr, -1, nullptr, DT_NOCLIP, kWhite), 0);
}

TEST_F(D3DXFontTest, PlacesLinesAlignsAndClips) {
    makeFont();
    struct Case {
        const char* name;
        const char* text;
        RECT rect;
        DWORD format;
        int inkX, inkY;     // a pixel the text inks
        int blankX, blankY; // a pixel it must leave alone
    };
    // The legs of the H are columns 0 and 4, from row 2 on. Right aligned in 60 pixels the cell
    // starts at 54, so the right leg is at 58; centred it starts at 27, with the leg at 31. The
    // second line starts at y 12 and inks y 14, while y 26 would belong to a third.
    const Case cases[] = {
        {"second line below the first", "H\nH", {0, 0, 0, 0}, DT_NOCLIP, 0, 14, 0, 26},
        {"right aligned", "H", {0, 0, 60, 48}, DT_RIGHT, 58, 2, 4, 2},
        {"centred", "H", {0, 0, 60, 48}, DT_CENTER, 31, 2, 4, 2},
        {"clipped to the rectangle", "H", {0, 0, 3, 48}, DT_LEFT, 0, 2, 4, 2},
        {"not clipped with NOCLIP", "H", {0, 0, 3, 48}, DT_NOCLIP, 4, 2, 5, 2},
    };
    for (const Case& c : cases) {
        // Ink of the case before would otherwise satisfy or spoil the checks of this one.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        RECT rect = c.rect;
        EXPECT_GT(font->DrawTextA(c.text, -1, &rect, c.format, kWhite), 0) << c.name;
        EXPECT_TRUE(ink(c.inkX, c.inkY)) << c.name;
        EXPECT_FALSE(ink(c.blankX, c.blankY)) << c.name;
    }
}

TEST_F(D3DXFontTest, DrawsInTheColourAskedFor) {
    makeFont();
    RECT rect{0, 0, 0, 0};
    font->DrawTextA("H", -1, &rect, DT_NOCLIP, 0xFF00FF00);
    DWORD argb = 0;
    // Row 2 has the left leg at x 0 and a gap at x 1, so one pixel must take the text colour and
    // its neighbour keep the background. ink() is no use here because it looks for white.
    ASSERT_TRUE(plat::readBackBufferPixel(device, 0, 2, &argb));
    EXPECT_EQ(argb, 0xFF00FF00u);
    ASSERT_TRUE(plat::readBackBufferPixel(device, 1, 2, &argb));
    EXPECT_EQ(argb, 0xFF000000u);
}

// The same glyph through GL on a headless display.
class D3DXFontGLTest : public ::testing::Test, protected FontDevice {
protected:
    void SetUp() override {
        // Has to be set before SDL starts its video, because SDL picks the driver at that moment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::selectBackend(plat::Backend::Real);
        static const AfxStringResource title(9204, "Font GL Test");
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(9204, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
        // The handle is kept rather than the frame pointer, because the frame object is gone once
        // its window is destroyed.
        hwnd = frame->m_hWnd;
        open(hwnd);
    }
    void TearDown() override {
        // The device goes before the window it was created on.
        release();
        // hwnd is still null when SetUp stopped early, and then there is nothing to destroy.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd); // the frame deletes itself
        plat::selectBackend(plat::Backend::Null);
    }
    HWND hwnd = nullptr;
};

TEST_F(D3DXFontGLTest, GlyphCellsLandOnWholePixels) {
    makeFont();
    // Two cells of 6 starting at x 7 cover columns 7 to 12 and 13 to 18. Comparing all pixels of
    // both catches a quad that is off by part of a pixel or a texture coordinate that reaches into
    // a neighbouring glyph.
    RECT rect{7, 5, 0, 0};
    EXPECT_EQ(font->DrawTextA("HH", -1, &rect, DT_NOCLIP, kWhite), 12);
    EXPECT_EQ(cell(7, 5), kH);
    EXPECT_EQ(cell(13, 5), kH);
}

} // namespace
