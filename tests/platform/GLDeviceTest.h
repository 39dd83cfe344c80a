// A fixture for the real Direct3D backend on a headless display (SDL's
// offscreen driver with Mesa's software GL): the program's frame window, the
// Direct3D object, and a device made on demand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/PresentParameters.h"
#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/d3d8.h"
#include "qelplat/media_backend.h"

namespace test {

class GLDeviceTest : public ::testing::Test {
protected:
    // titleId names a string resource the test file registers as the window title.
    explicit GLDeviceTest(UINT titleId) : titleId_(titleId) {}

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::selectBackend(plat::Backend::Real);
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(titleId_, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
        hwnd = frame->m_hWnd;
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (IsWindow(hwnd))
            DestroyWindow(hwnd); // the frame deletes itself
        plat::selectBackend(plat::Backend::Null);
    }

    static D3DPRESENT_PARAMETERS windowed(UINT width, UINT height) { return windowedPresentation(width, height); }

    HRESULT createDevice(UINT width, UINT height) {
        D3DPRESENT_PARAMETERS p = windowed(width, height);
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                 &device);
    }

    DWORD pixel(int x, int y) {
        DWORD argb = 0;
        EXPECT_TRUE(plat::readBackBufferPixel(device, x, y, &argb)) << x << "," << y;
        return argb;
    }

    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;

private:
    UINT titleId_;
};

} // namespace test
