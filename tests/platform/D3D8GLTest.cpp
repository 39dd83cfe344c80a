// The real Direct3D backend on a headless display (SDL's offscreen driver with
// Mesa's software GL): a device on the program's window, Clear read back pixel
// by pixel with the top-left origin, Present, a reset to a new size, and texels
// that only the GL texture holds read back where the engine reads them.
#include <gtest/gtest.h>

#include <vector>

#include "qelplat/d3dx8.h"

#include "platform/GLDeviceTest.h"

namespace {

constexpr UINT kTitleId = 9201;
const AfxStringResource title(kTitleId, "GL Device Test");

class D3D8GLTest : public test::GLDeviceTest {
protected:
    D3D8GLTest() : GLDeviceTest(kTitleId) {}
};

TEST_F(D3D8GLTest, AdapterListsTheDesktopMode) {
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop), D3D_OK);
    EXPECT_GT(desktop.Width, 0u);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    bool listed = false;
    for (UINT i = 0, n = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT); i < n; ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode), D3D_OK);
        EXPECT_NE(mode.Format, D3DFMT_UNKNOWN);
        listed = listed || (mode.Width == desktop.Width && mode.Height == desktop.Height);
    }
    EXPECT_TRUE(listed);
}

TEST_F(D3D8GLTest, ClearIsReadBackFromTheTopLeftAndPresented) {
    D3DPRESENT_PARAMETERS p = windowed(64, 48);
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &p, &device),
              D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel(0, 0), 0xFF204080u);
    EXPECT_EQ(pixel(63, 47), 0xFF204080u);

    // A rectangle near the top-left corner: rows count from the top.
    const D3DRECT r = {10, 5, 20, 15};
    EXPECT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel(10, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(19, 14), 0xFFFF0000u);
    EXPECT_EQ(pixel(20, 14), 0xFF204080u);
    EXPECT_EQ(pixel(19, 15), 0xFF204080u);
    EXPECT_EQ(pixel(15, 47 - 10), 0xFF204080u);

    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // A reset keeps the context and takes the new size.
    D3DPRESENT_PARAMETERS bigger = windowed(100, 80);
    ASSERT_EQ(device->Reset(&bigger), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel(99, 79), 0xFF00FF00u);
    EXPECT_EQ(pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D8GLTest, DeviceNeedsAWindowOfOurs) {
    D3DPRESENT_PARAMETERS p = windowed(64, 48);
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
}

} // namespace

namespace {

// The texel a test pattern has at (x, y): each different, alpha included.
DWORD patternAt(UINT x, UINT y) {
    return DWORD(0x10000000u * ((x + y) % 16) + 0x10000u * x + 0x100u * y + ((x * 7 + y * 3) & 0xFF));
}

std::vector<DWORD> lockedTexels(IDirect3DTexture8* t, UINT w, UINT h) {
    std::vector<DWORD> out;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (!locked.pBits)
        return out;
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            out.push_back(static_cast<const DWORD*>(locked.pBits)[size_t(y) * size_t(locked.Pitch) / 4 + x]);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return out;
}

// A managed texture loaded with D3DX keeps its texels in GL only; a lock, a copy
// from it and its device going each bring back exactly what was loaded (zero
// where nothing was), and what is written after a lock is kept too.
TEST_F(D3D8GLTest, TexelsHeldByGLComeBackExactly) {
    ASSERT_EQ(createDevice(64, 48), D3D_OK);
    constexpr UINT kW = 32, kH = 16;
    IDirect3DTexture8* loaded = nullptr;
    IDirect3DTexture8* copy = nullptr;
    ASSERT_EQ(device->CreateTexture(kW, kH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &loaded), D3D_OK);
    ASSERT_EQ(device->CreateTexture(kW, kH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &copy), D3D_OK);
    std::vector<DWORD> image(size_t(kW) * kH);
    for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW; ++x)
            image[size_t(y) * kW + x] = patternAt(x, y);
    const RECT part = {4, 2, 28, 14};
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(loaded->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &part, image.data(), D3DFMT_A8R8G8B8, kW * 4, nullptr,
                                        &part, D3DX_FILTER_NONE, 0),
              D3D_OK);
    auto expected = [&](UINT x, UINT y) {
        const bool inside = LONG(x) >= part.left && LONG(x) < part.right && LONG(y) >= part.top && LONG(y) < part.bottom;
        return inside ? patternAt(x, y) : 0u;
    };

    // Copied from, then locked.
    IDirect3DSurface8* to = nullptr;
    ASSERT_EQ(copy->GetSurfaceLevel(0, &to), D3D_OK);
    ASSERT_EQ(device->CopyRects(level, nullptr, 0, to, nullptr), D3D_OK);
    for (IDirect3DTexture8* t : {copy, loaded}) {
        const std::vector<DWORD> texels = lockedTexels(t, kW, kH);
        ASSERT_EQ(texels.size(), size_t(kW) * kH);
        for (UINT y = 0; y < kH; ++y)
            for (UINT x = 0; x < kW; ++x)
                ASSERT_EQ(texels[size_t(y) * kW + x], expected(x, y)) << x << "," << y;
    }

    // Written through a lock, then the device goes.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(loaded->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[0] = 0x12345678u;
    ASSERT_EQ(loaded->UnlockRect(0), D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(to, nullptr, &part, image.data(), D3DFMT_A8R8G8B8, kW * 4, nullptr, &part,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    level->Release();
    to->Release();
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    const std::vector<DWORD> kept = lockedTexels(loaded, kW, kH);
    const std::vector<DWORD> written = lockedTexels(copy, kW, kH);
    ASSERT_EQ(kept.size(), size_t(kW) * kH);
    ASSERT_EQ(written.size(), size_t(kW) * kH);
    EXPECT_EQ(kept[0], 0x12345678u);
    EXPECT_EQ(kept[size_t(5) * kW + 9], patternAt(9, 5));
    EXPECT_EQ(written[size_t(13) * kW + 27], patternAt(27, 13));
    EXPECT_EQ(written[0], 0u);
    EXPECT_EQ(loaded->Release(), 0u);
    EXPECT_EQ(copy->Release(), 0u);
}

} // namespace
