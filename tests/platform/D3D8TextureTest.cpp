// Textures and surfaces of the null Direct3D backend: creation checks and the
// sizes D3DX picks, locks and their round trip, rectangle copies from memory,
// between surfaces and from the back buffer, resources that outlive their
// device, and the failures tests can inject.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/DrawScenarios.h"
#include "platform/PresentParameters.h"
#include "platform/QuadDrawing.h"
#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"
#include "qelplat/media_backend.h"

namespace {

// Gives every test a working windowed device with a 64 x 48 back buffer. Tests may release or
// replace the device, but must leave the pointer either valid or null for TearDown.
class D3D8TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetGraphics();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = test::windowedPresentation(64, 48);
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &device),
                  D3D_OK);
    }
    void TearDown() override {
        // The pointer is null when SetUp failed early. The lockable back buffer test also sets it
        // to null after releasing the device itself, which prevents a second release here.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        plat::null::resetGraphics();
    }

    // Makes a one-level texture in the managed pool, so texel() can lock it. The caller owns the
    // returned reference. A failed creation is reported but does not stop the test, so the result
    // may be null.
    IDirect3DTexture8* texture(UINT w, UINT h, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
        return t;
    }

    // Reads one pixel by locking just that pixel, which makes pBits point straight at it and needs
    // no pitch. The format must have 32 bits per pixel, and the level must not be locked already.
    static DWORD texel(IDirect3DTexture8* t, int x, int y) {
        D3DLOCKED_RECT locked{};
        const RECT r = {x, y, x + 1, y + 1};
        EXPECT_EQ(t->LockRect(0, &locked, &r, D3DLOCK_READONLY), D3D_OK);
        DWORD v = 0;
        std::memcpy(&v, locked.pBits, 4);
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return v;
    }

    // Locks the whole surface and finds the pixel by offset: y rows of Pitch bytes, then x pixels
    // of 4 bytes. It therefore suits 32-bit formats only. Rows are stepped by Pitch and not by
    // width, since a row may be padded.
    static DWORD surfacePixel(IDirect3DSurface8* s, int x, int y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(s->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        DWORD v = 0;
        std::memcpy(&v, static_cast<BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch) + size_t(x) * 4, 4);
        EXPECT_EQ(s->UnlockRect(), D3D_OK);
        return v;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

// One creation request. The name becomes part of the test's name, so it must be unique and free of
// spaces. In failing cases expectedLevels is 0 and is never read.
struct CreateCase {
    const char* name;
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT expected;
    DWORD expectedLevels;
};

class TextureCreationTest : public D3D8TextureTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(TextureCreationTest, FollowsTheCaps) {
    const CreateCase& c = GetParam();
    // Starts as a non-null dummy so the check after a failure proves that CreateTexture cleared
    // the pointer, and did not merely leave it alone. It is never dereferenced.
    IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &t), c.expected);
    if (c.expected != D3D_OK) {
        EXPECT_EQ(t, nullptr);
        return;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetLevelCount(), c.expectedLevels);
    D3DSURFACE_DESC desc{};
    // Looks at the smallest level. For the 64 x 16 full chain that is level 6, where 64 >> 6 gives
    // a width of 1. Asking for level 7, equal to the count, must fail.
    ASSERT_EQ(t->GetLevelDesc(c.expectedLevels - 1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, std::max(1u, c.width >> (c.expectedLevels - 1)));
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Pool, c.pool);
    EXPECT_EQ(t->GetLevelDesc(c.expectedLevels, &desc), D3DERR_INVALIDCALL);
    t->Release();
}

// A level count of 0 asks for the full chain: 64 x 16 goes through widths 64, 32, 16, 8, 4, 2 and
// 1, which makes 7 levels. A 64 x 64 texture has the same 7, so 8 is one too many. Dynamic usage
// is accepted in the default pool but refused in the managed one.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureCreationTest,
    ::testing::Values(
        CreateCase{"Engine", 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 1},
        CreateCase{"FullChain", 64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 7},
        CreateCase{"Wide", 2048, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, D3D_OK, 1},
        CreateCase{"SixteenBit", 32, 32, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3D_OK, 1},
        CreateCase{"Dynamic", 32, 32, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK, 1},
        CreateCase{"NoWidth", 0, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
        CreateCase{"NotAPowerOfTwo", 100, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
        CreateCase{"LargerThanTheCaps", 4096, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
        CreateCase{"TooManyLevels", 64, 64, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
        CreateCase{"PalettedFormat", 64, 64, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 0},
        CreateCase{"RenderTarget", 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                   D3DERR_INVALIDCALL, 0},
        CreateCase{"DynamicManaged", 64, 64, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                   D3DERR_INVALIDCALL, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One D3DX request and the texture it should end up as. A maxSide of 0 keeps the default caps;
// another value limits both sides to it.
struct D3dxSizeCase {
    const char* name;
    UINT width, height, maxSide;
    D3DFORMAT format;
    UINT expectWidth, expectHeight;
    D3DFORMAT expectFormat;
};

class D3dxCreateTextureTest : public D3D8TextureTest, public ::testing::WithParamInterface<D3dxSizeCase> {};

// D3DX hands out the nearest texture the device can make, so the engine's texture
// learns its real size from the level description.
TEST_P(D3dxCreateTextureTest, GivesTheNearestSupportedTexture) {
    const D3dxSizeCase& c = GetParam();
    if (c.maxSide) {
        // The device already exists at this point, made in SetUp, so the lowered limit has to take
        // effect on a live device.
        D3DCAPS8 caps = plat::null::defaultDeviceCaps();
        caps.MaxTextureWidth = caps.MaxTextureHeight = c.maxSide;
        plat::null::setDeviceCaps(caps);
    }
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, c.width, c.height, 1, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.expectWidth);
    EXPECT_EQ(desc.Height, c.expectHeight);
    EXPECT_EQ(desc.Format, c.expectFormat);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    t->Release();
}

// Sides go up to the next power of two and are then held to the limit: 100 x 50 becomes 128 x 64,
// while 300 x 200 with a limit of 256 becomes 256 x 256. A width of 100000 stops at 2048. Both 0
// and D3DX_DEFAULT give 256. Formats the device cannot make are replaced by 32-bit ones.
INSTANTIATE_TEST_SUITE_P(
    Table, D3dxCreateTextureTest,
    ::testing::Values(D3dxSizeCase{"Exact", 256, 128, 0, D3DFMT_A8R8G8B8, 256, 128, D3DFMT_A8R8G8B8},
                      D3dxSizeCase{"RoundedUp", 100, 50, 0, D3DFMT_A8R8G8B8, 128, 64, D3DFMT_A8R8G8B8},
                      D3dxSizeCase{"Mosaic", 300, 200, 256, D3DFMT_A8R8G8B8, 256, 256, D3DFMT_A8R8G8B8},
                      D3dxSizeCase{"Huge", 100000, 3, 0, D3DFMT_A8R8G8B8, 2048, 4, D3DFMT_A8R8G8B8},
                      D3dxSizeCase{"Default", 0, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, 256, 256, D3DFMT_A8R8G8B8},
                      D3dxSizeCase{"TwentyFourBits", 64, 64, 0, D3DFMT_R8G8B8, 64, 64, D3DFMT_X8R8G8B8},
                      D3dxSizeCase{"Paletted", 64, 64, 0, D3DFMT_P8, 64, 64, D3DFMT_A8R8G8B8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D8TextureTest, LockedPixelsComeBackAndLocksAreChecked) {
    IDirect3DTexture8* t = texture(8, 4);
    ASSERT_NE(t, nullptr);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Eight pixels of 4 bytes each give 32 bytes per row.
    EXPECT_EQ(locked.Pitch, 32);
    // The refused call receives the same structure that the loop below writes through, so a
    // refused lock must leave the first one's pointer and pitch usable.
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each pixel stores its own position, row in the second byte and column in the lowest.
            // Column 5 of row 2 holds 0xFF000205, so a wrong offset shows up as a wrong
            // coordinate.
            const DWORD v = 0xFF000000u | DWORD(y << 8) | DWORD(x);
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &v, 4);
        }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);

    // A sub-rectangle points at its own first pixel, with the pitch of the level.
    const RECT r = {5, 2, 7, 4};
    ASSERT_EQ(t->LockRect(0, &locked, &r, D3DLOCK_READONLY), D3D_OK);
    DWORD first = 0, below = 0;
    std::memcpy(&first, locked.pBits, 4);
    std::memcpy(&below, static_cast<BYTE*>(locked.pBits) + locked.Pitch, 4);
    EXPECT_EQ(first, 0xFF000205u);
    EXPECT_EQ(below, 0xFF000305u);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);

    // The first rectangle ends at column 9 of an 8-pixel row. The second has equal left and right
    // edges and so holds no pixels. Neither is clipped or ignored; both are refused.
    const RECT outside = {6, 0, 9, 1}, empty = {3, 1, 3, 2};
    EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(0, &locked, &empty, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    t->Release();

    // Default-pool textures that are not dynamic live in the renderer only.
    IDirect3DTexture8* gpu = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &gpu), D3D_OK);
    EXPECT_EQ(gpu->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    gpu->Release();
}

TEST_F(D3D8TextureTest, ASurfaceLevelSharesItsTexturesReferences) {
    IDirect3DTexture8* t = texture(16, 16);
    IDirect3DSurface8* level = nullptr;
    // A non-null dummy, so that the null check shows the failing call cleared it.
    IDirect3DSurface8* missing = reinterpret_cast<IDirect3DSurface8*>(1);
    EXPECT_EQ(t->GetSurfaceLevel(1, &missing), D3DERR_INVALIDCALL);
    EXPECT_EQ(missing, nullptr);
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    // The texture had one reference and the surface level added a second to the same count. Giving
    // up the first leaves 1, and the level stays usable below without it.
    EXPECT_EQ(t->Release(), 1u); // the surface keeps the texture
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
    // This was the last shared reference, so it frees the texture together with the level. Neither
    // pointer may be used afterwards.
    EXPECT_EQ(level->Release(), 0u);
}

// The engine's image copy: a rectangle of a 32-bit image into a texture at a
// point, nothing else touched.
TEST_F(D3D8TextureTest, LoadFromMemoryCopiesTheRectangleToThePoint) {
    // An image 6 pixels wide and 5 high in which each pixel holds its own index, y * 6 + x.
    std::vector<DWORD> image(6 * 5);
    for (int i = 0; i < 30; ++i)
        image[size_t(i)] = 0xFF000000u | DWORD(i);
    IDirect3DTexture8* t = texture(16, 8);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    const RECT source = {1, 2, 4, 4}; // 3 x 2 pixels from column 1, row 2
    const RECT dest = {10, 5, 13, 7};
    // The pitch is that of the whole image, 6 * 4 = 24 bytes, although just 3 columns are copied.
    // Source pixel (1, 2) has index 13, or 0x0D, and lands on (10, 5); the last one, (3, 3), has
    // index 21, or 0x15, and lands on (12, 6).
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &dest, image.data(), D3DFMT_A8R8G8B8, 6 * 4, nullptr, &source,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    EXPECT_EQ(texel(t, 10, 5), 0xFF00000Du); // row 2, column 1
    EXPECT_EQ(texel(t, 12, 5), 0xFF00000Fu);
    EXPECT_EQ(texel(t, 10, 6), 0xFF000013u);
    EXPECT_EQ(texel(t, 12, 6), 0xFF000015u);
    // These three pixels lie just left of, right of and below the destination rectangle. They
    // still hold the zero of a new texture, so the right and bottom edges are exclusive.
    EXPECT_EQ(texel(t, 9, 5), 0u);
    EXPECT_EQ(texel(t, 13, 6), 0u);
    EXPECT_EQ(texel(t, 10, 7), 0u);
    level->Release();
    t->Release();
}

// One pixel to convert, given as bytes in memory order. For the 32-bit formats that is blue,
// green, red, alpha, the reverse of how a colour constant such as 0xFFFF0000 reads.
struct ConversionCase {
    const char* name;
    D3DFORMAT sourceFormat;
    std::vector<BYTE> source;
    D3DFORMAT destFormat;
    DWORD colorKey;
    std::vector<BYTE> expected; // the destination pixel's bytes
};

class ConversionTest : public D3D8TextureTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, ConvertsBetweenFormats) {
    const ConversionCase& c = GetParam();
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(device->CreateImageSurface(1, 1, c.destFormat, &s), D3D_OK);
    const RECT one = {0, 0, 1, 1};
    // With a single pixel in the image, the length of the source vector is also the length of its
    // row, so it serves as the pitch.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, c.source.data(), c.sourceFormat,
                                        UINT(c.source.size()), nullptr, &one, D3DX_FILTER_NONE, c.colorKey),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(s->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Reads as many bytes as the case expects, which is 2 for a 16-bit destination and 4 for a
    // 32-bit one.
    const std::vector<BYTE> got(static_cast<BYTE*>(locked.pBits),
                                static_cast<BYTE*>(locked.pBits) + c.expected.size());
    EXPECT_EQ(got, c.expected);
    s->UnlockRect();
    s->Release();
}

// Narrow channels are widened to the full range: in 565 the value 31 becomes 0xFF. The 4444 bytes
// 0x21, 0x8F form 0x8F21, so alpha 8, red F, green 2 and blue 1 turn into 0x88, 0xFF, 0x22 and
// 0x11. The colour key needs an exact match: a blue of 1 is enough for a pixel to pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionTest,
    ::testing::Values(
        ConversionCase{"Same", D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, D3DFMT_A8R8G8B8, 0, {0x10, 0x20, 0x30, 0x40}},
        ConversionCase{"NoAlphaReadsOpaque", D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, D3DFMT_A8R8G8B8, 0,
                       {0x10, 0x20, 0x30, 0xFF}},
        ConversionCase{"TwentyFourBits", D3DFMT_R8G8B8, {0x10, 0x20, 0x30}, D3DFMT_A8R8G8B8, 0, {0x10, 0x20, 0x30, 0xFF}},
        ConversionCase{"To565", D3DFMT_A8R8G8B8, {0xFF, 0x00, 0xFF, 0xFF}, D3DFMT_R5G6B5, 0, {0x1F, 0xF8}},
        ConversionCase{"From565", D3DFMT_R5G6B5, {0x1F, 0xF8}, D3DFMT_A8R8G8B8, 0, {0xFF, 0x00, 0xFF, 0xFF}},
        ConversionCase{"From4444", D3DFMT_A4R4G4B4, {0x21, 0x8F}, D3DFMT_A8R8G8B8, 0, {0x11, 0x22, 0xFF, 0x88}},
        ConversionCase{"ColorKeyBecomesTransparentBlack", D3DFMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0xFF}, D3DFMT_A8R8G8B8,
                       0xFFFF0000, {0, 0, 0, 0}},
        ConversionCase{"OtherColoursPassTheKey", D3DFMT_A8R8G8B8, {0x01, 0x00, 0xFF, 0xFF}, D3DFMT_A8R8G8B8,
                       0xFFFF0000, {0x01, 0x00, 0xFF, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D8TextureTest, LoadFromMemoryRejectsBadRequestsWithoutReadingThem) {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &s), D3D_OK);
    // Filled with ones so that any pixel written by mistake differs from the zero of the new
    // surface.
    std::vector<DWORD> image(64, 0xFFFFFFFF);
    const RECT all = {0, 0, 8, 8};
    const RECT backwards = {4, 0, 2, 8};
    const RECT outside = {4, 4, 12, 12};
    // Each case spoils one part of a request that would otherwise be valid: the full 8 x 8 image
    // with a pitch of 32 and D3DX_FILTER_NONE. A filter of 0 is a different value from
    // D3DX_FILTER_NONE and is refused.
    struct Bad {
        const char* what;
        const RECT* destRect;
        D3DFORMAT format;
        UINT pitch;
        const RECT* sourceRect;
        DWORD filter;
        HRESULT expected;
    };
    const Bad cases[] = {
        {"no source rectangle", nullptr, D3DFMT_A8R8G8B8, 32, nullptr, D3DX_FILTER_NONE, D3DERR_INVALIDCALL},
        {"rows longer than the pitch", nullptr, D3DFMT_A8R8G8B8, 16, &all, D3DX_FILTER_NONE, D3DERR_INVALIDCALL},
        {"paletted source", nullptr, D3DFMT_P8, 32, &all, D3DX_FILTER_NONE, D3DERR_INVALIDCALL},
        {"backwards source", nullptr, D3DFMT_A8R8G8B8, 32, &backwards, D3DX_FILTER_NONE, D3DERR_INVALIDCALL},
        {"destination outside", &outside, D3DFMT_A8R8G8B8, 32, &all, D3DX_FILTER_NONE, D3DERR_INVALIDCALL},
        {"no filter", nullptr, D3DFMT_A8R8G8B8, 32, &all, 0, D3DERR_INVALIDCALL},
    };
    for (const Bad& c : cases)
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, c.destRect, image.data(), c.format, c.pitch, nullptr,
                                            c.sourceRect, c.filter, 0),
                  c.expected)
            << c.what;
    // A rectangle far larger than any image is refused before any pixel is read.
    const RECT huge = {0, 0, 100000, 100000};
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, image.data(), D3DFMT_A8R8G8B8, 400000, nullptr, &huge,
                                        D3DX_FILTER_NONE, 0),
              E_OUTOFMEMORY);
    EXPECT_EQ(surfacePixel(s, 0, 0), 0u); // nothing was written
    s->Release();
}

// Without a filter the sizes need not agree: the copy is cut, and what lies
// beyond the source is transparent black; a point filter scales.
TEST_F(D3D8TextureTest, SurfaceToSurfaceCopiesCutOrScale) {
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* to = nullptr;
    ASSERT_EQ(device->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &from), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &to), D3D_OK);
    // Blue and green in the top row, red and white below. Four different colours show which source
    // pixel each destination pixel came from.
    const DWORD pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    const RECT two = {0, 0, 2, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(from, nullptr, nullptr, pixels, D3DFMT_A8R8G8B8, 8, nullptr, &two,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    // A 3 x 3 destination for a 2 x 2 source. The source's (0, 0) lands on (1, 1) and its (1, 1)
    // on (2, 2), while column 3 and row 3 have no source pixel and become 0.
    const RECT grown = {1, 1, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, &grown, from, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
    EXPECT_EQ(surfacePixel(to, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(surfacePixel(to, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(surfacePixel(to, 3, 3), 0u);
    EXPECT_EQ(surfacePixel(to, 3, 1), 0u);

    // Scaling from 2 x 2 to 4 x 4 turns each source pixel into a 2 x 2 block. Halving a
    // destination position gives its source: (2, 1) comes from (1, 0), green, and (1, 3) from (0,
    // 1), red.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_POINT, 0), D3D_OK);
    EXPECT_EQ(surfacePixel(to, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(surfacePixel(to, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(surfacePixel(to, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(surfacePixel(to, 1, 3), 0xFFFF0000u);
    EXPECT_EQ(surfacePixel(to, 3, 3), 0xFFFFFFFFu);
    from->Release();
    to->Release();
}

TEST_F(D3D8TextureTest, CopyRectsCopiesSameFormatRectanglesOrNothing) {
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* to = nullptr;
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &from), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &to), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &other), D3D_OK);
    std::vector<DWORD> pixels(16);
    // The pixel at column x of row y holds y * 4 + x + 1 in its low bits, so the values run from 1
    // to 16.
    for (int i = 0; i < 16; ++i)
        pixels[size_t(i)] = 0xFF000000u | DWORD(i + 1);
    const RECT all = {0, 0, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(from, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8, 16, nullptr, &all,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    // Each rectangle goes to the point with the same index. The second is 2 x 1 pixels, (2, 3) and
    // (3, 3), with values 15 and 16, so 0x0F and 0x10 appear at (0, 5) and (1, 5).
    const RECT rects[2] = {{0, 0, 1, 1}, {2, 3, 4, 4}};
    const POINT points[2] = {{7, 7}, {0, 5}};
    ASSERT_EQ(device->CopyRects(from, rects, 2, to, points), D3D_OK);
    EXPECT_EQ(surfacePixel(to, 7, 7), 0xFF000001u);
    EXPECT_EQ(surfacePixel(to, 0, 5), 0xFF00000Fu);
    EXPECT_EQ(surfacePixel(to, 1, 5), 0xFF000010u);
    EXPECT_EQ(surfacePixel(to, 2, 5), 0u);

    // One bad rectangle and nothing is copied, the good one included.
    const RECT mixed[2] = {{0, 0, 1, 1}, {0, 0, 2, 2}};
    const POINT mixedPoints[2] = {{0, 0}, {7, 7}};
    EXPECT_EQ(device->CopyRects(from, mixed, 2, to, mixedPoints), D3DERR_INVALIDCALL);
    EXPECT_EQ(surfacePixel(to, 0, 0), 0u);
    EXPECT_EQ(device->CopyRects(from, nullptr, 0, other, nullptr), D3DERR_INVALIDCALL); // formats differ
    // A surface cannot be copied onto itself, even though the formats agree.
    EXPECT_EQ(device->CopyRects(from, nullptr, 0, from, nullptr), D3DERR_INVALIDCALL);

    // No rectangles: the whole source to the same place.
    ASSERT_EQ(device->CopyRects(from, nullptr, 0, to, nullptr), D3D_OK);
    // The last pixel of the 4 x 4 source, value 16, keeps its position in the larger destination.
    EXPECT_EQ(surfacePixel(to, 3, 3), 0xFF000010u);
    from->Release();
    to->Release();
    other->Release();
}

// The screenshot path: the back buffer into an A8R8G8B8 image surface, opaque.
TEST_F(D3D8TextureTest, BackBufferCopiesIntoAnImageSurface) {
    const D3DRECT r = {10, 5, 20, 15};
    // The clear colour has an alpha of 0 on purpose: the copy must still come out as 0xFF204080,
    // because the back buffer's format has no alpha and reads as opaque.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00204080, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 48u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL); // not lockable

    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(64, 48, D3DFMT_A8R8G8B8, &image), D3D_OK);
    // The formats differ here, so this goes through D3DX, which converts. CopyRects would refuse
    // the pair, which is why the copy further down uses an X8R8G8B8 surface.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(image, nullptr, nullptr, back, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    EXPECT_EQ(surfacePixel(image, 0, 0), 0xFF204080u);
    EXPECT_EQ(surfacePixel(image, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(surfacePixel(image, 19, 14), 0xFFFF0000u);
    EXPECT_EQ(surfacePixel(image, 20, 14), 0xFF204080u);

    IDirect3DSurface8* same = nullptr;
    ASSERT_EQ(device->CreateImageSurface(64, 48, D3DFMT_X8R8G8B8, &same), D3D_OK);
    ASSERT_EQ(device->CopyRects(back, nullptr, 0, same, nullptr), D3D_OK);
    // The top byte of an X8R8G8B8 pixel has no meaning, so it is set to 0xFF before the comparison
    // instead of being tested.
    EXPECT_EQ(surfacePixel(same, 15, 10) | 0xFF000000u, 0xFFFF0000u);
    IDirect3DSurface8* second = nullptr;
    // There is a single back buffer, at index 0.
    EXPECT_EQ(device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &second), D3DERR_INVALIDCALL);
    EXPECT_EQ(second, nullptr);
    same->Release();
    image->Release();
    back->Release();
}

TEST_F(D3D8TextureTest, ALockableBackBufferIsWrittenOnUnlock) {
    // The helper is handed the interface and a place for a device, so the one from SetUp is given
    // up first. Clearing the pointer keeps TearDown from releasing it again if no new device is
    // stored.
    device->Release();
    device = nullptr;
    test::lockableBackBufferIsWrittenOnUnlock(d3d, nullptr, 16, 16, &device);
}

// Resources outlive a device released first: their CPU copies stay usable and
// they cannot be bound to another device.
TEST_F(D3D8TextureTest, ResourcesOutliveTheirDevice) {
    IDirect3DTexture8* t = texture(4, 4);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, test::kQelFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
    // A count of 0 shows that neither the texture nor the vertex buffer holds a reference to the
    // device. The pointer is dead from here until CreateDevice fills it again.
    EXPECT_EQ(device->Release(), 0u); // the binding goes with the device
    D3DPRESENT_PARAMETERS p = test::windowedPresentation(64, 48);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                &device),
              D3D_OK);
    // The new device has the same settings as the old one, yet it refuses both resources because
    // they belong to the device that made them.
    EXPECT_EQ(device->SetTexture(0, t), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetStreamSource(0, vb, 24), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    // Reaching 0 here proves that the old device gave back the reference its binding held;
    // otherwise one would remain.
    EXPECT_EQ(t->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(D3D8TextureTest, BindingsHoldReferencesAndAResetDropsThem) {
    IDirect3DTexture8* t = texture(4, 4);
    ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
    // SetTexture took a reference of its own, so 1 is left after the test gives up its reference.
    // From here on the binding alone keeps the texture alive.
    EXPECT_EQ(t->Release(), 1u);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, t);
    // GetTexture adds a reference for its caller, who must release it. The count is back at 1, the
    // binding's.
    EXPECT_EQ(bound->Release(), 1u);
    D3DPRESENT_PARAMETERS p = test::windowedPresentation(64, 48);
    ASSERT_EQ(device->Reset(&p), D3D_OK); // frees the texture with the binding
    // The variable still holds the old address, so the null expected below has to be written by
    // GetTexture. That old address may not be dereferenced any more.
    ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(D3D8TextureTest, HugeRequestsAreRefusedWithoutAllocating) {
    IDirect3DSurface8* s = nullptr;
    // This image would need 40,000,000,000 bytes. A size that is too large gives E_OUTOFMEMORY,
    // while a format that cannot be made gives D3DERR_INVALIDCALL, and the pointer stays null
    // either way.
    EXPECT_EQ(device->CreateImageSurface(100000, 100000, D3DFMT_A8R8G8B8, &s), E_OUTOFMEMORY);
    EXPECT_EQ(device->CreateImageSurface(64, 64, D3DFMT_P8, &s), D3DERR_INVALIDCALL);
    EXPECT_EQ(s, nullptr);
    IDirect3DVertexBuffer8* vb = nullptr;
    // The length is 16 bytes short of 4 GiB, so it still fits the 32-bit argument but would wrap
    // if much were added to it.
    EXPECT_EQ(device->CreateVertexBuffer(0xFFFFFFF0u, D3DUSAGE_WRITEONLY, test::kQelFvf, D3DPOOL_MANAGED, &vb),
              E_OUTOFMEMORY);
    EXPECT_EQ(vb, nullptr);
}

// The call name does three jobs: it selects the call that fails, the branch of the test that makes
// it, and the test's own name. A new case needs its own branch, or got stays D3D_OK and the
// comparison fails.
struct InjectedCase {
    const char* call;
    HRESULT hr;
};

class InjectedFailureTest : public D3D8TextureTest, public ::testing::WithParamInterface<InjectedCase> {};

// The engine's fatal paths: each call fails with the injected result.
TEST_P(InjectedFailureTest, TheCallReturnsIt) {
    const InjectedCase& c = GetParam();
    // Made before the failure is injected, because in the CreateTexture case the helper would fail
    // too.
    IDirect3DTexture8* t = texture(8, 8);
    ASSERT_NE(t, nullptr);
    plat::null::setCallResult(c.call, c.hr);
    const std::string call = c.call;
    IDirect3DSurface8* level = nullptr;
    HRESULT got = D3D_OK;
    if (call == "CreateTexture") {
        IDirect3DTexture8* other = nullptr;
        // The failure is injected for CreateTexture but the call is the D3DX one, so this also
        // shows that D3DX passes the device's error on and leaves no texture behind.
        got = D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other);
        EXPECT_EQ(other, nullptr);
    } else if (call == "GetSurfaceLevel") {
        got = t->GetSurfaceLevel(0, &level);
    } else if (call == "LockRect") {
        D3DLOCKED_RECT locked{};
        got = t->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
    } else if (call == "D3DXLoadSurfaceFromMemory") {
        // An injected result affects just the call it names, so the level can still be fetched
        // here with success.
        ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
        const DWORD pixel = 0xFFFFFFFF;
        const RECT one = {0, 0, 1, 1};
        got = D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, &pixel, D3DFMT_A8R8G8B8, 4, nullptr, &one,
                                        D3DX_FILTER_NONE, 0);
    } else if (call == "CreateVertexBuffer") {
        IDirect3DVertexBuffer8* vb = nullptr;
        got = device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, test::kQelFvf, D3DPOOL_MANAGED, &vb);
        EXPECT_EQ(vb, nullptr);
    }
    EXPECT_EQ(got, c.hr) << c.call;
    // Removes the injected failure before the cleanup below.
    plat::null::setCallResult(c.call, D3D_OK);
    // The level is set when the memory load was tested; a failed GetSurfaceLevel leaves nothing to
    // release.
    if (level)
        level->Release();
    t->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFailureTest,
                         ::testing::Values(InjectedCase{"CreateTexture", D3DERR_OUTOFVIDEOMEMORY},
                                           InjectedCase{"GetSurfaceLevel", D3DERR_INVALIDCALL},
                                           InjectedCase{"LockRect", D3DERR_INVALIDCALL},
                                           InjectedCase{"D3DXLoadSurfaceFromMemory", D3DERR_INVALIDCALL},
                                           InjectedCase{"CreateVertexBuffer", E_OUTOFMEMORY}),
                         [](const auto& info) { return std::string(info.param.call); });

} // namespace
