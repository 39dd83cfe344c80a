// The real Direct3D backend on a headless display (SDL's offscreen driver with
// Mesa's software GL): a device on the program's window, Clear read back pixel
// by pixel with the top-left origin, Present, and a reset to a new size.
#include <gtest/gtest.h>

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
