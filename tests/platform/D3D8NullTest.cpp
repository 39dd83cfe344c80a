// The null Direct3D backend: adapter modes, device creation checks, the CPU back
// buffer that Clear writes, the scene bracket, and the device-loss cycle
// (lost -> waiting for a reset -> reset) with failing resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/PresentParameters.h"
#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"
#include "qelplat/media_backend.h"

namespace {

using test::fullScreenPresentation;
using test::windowedPresentation;

D3DPRESENT_PARAMETERS windowed(UINT width, UINT height) {
    return windowedPresentation(width, height);
}
D3DPRESENT_PARAMETERS fullScreen(UINT width, UINT height, UINT interval) {
    return fullScreenPresentation(width, height, interval);
}

// Holds one Direct3D interface for each test but no device. A test makes its own through create(),
// because the tests need different sizes, modes and flags, and some need the creation to fail.
class D3D8NullTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend's settings and records are reached through free functions, not through d3d,
        // so they are reset before the interface is made. An injected result or an altered mode
        // list would otherwise carry over into the next test.
        plat::null::resetGraphics();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override {
        // Google Test runs TearDown even after a fatal failure in SetUp, and several tests end
        // without a device, so both pointers may be null here. The device goes before the
        // interface that created it.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        plat::null::resetGraphics();
    }

    // Takes the parameters by value because CreateDevice wants a pointer it may write through.
    // That lets callers pass a temporary such as windowed(800, 600) and keeps the shared case
    // tables unchanged.
    HRESULT create(D3DPRESENT_PARAMETERS params, DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, flags, &params, &device);
    }

    // Needs a device already made by create(). A failed read is reported with its coordinates but
    // does not stop the test; it returns 0, so the caller's comparison usually fails as well.
    DWORD pixel(int x, int y) {
        DWORD argb = 0;
        EXPECT_TRUE(plat::readBackBufferPixel(device, x, y, &argb)) << x << "," << y;
        return argb;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST_F(D3D8NullTest, CreationNeedsTheSdkVersionAndAnAvailableBackend) {
    // The wrong version is tried while the backend is still available, so the null result can come
    // from the version alone. The right version is then refused once the backend is switched off.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
    plat::null::setDirect3DAvailable(false);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

TEST_F(D3D8NullTest, AdapterListsTheModesAndTheDesktop) {
    // Two modes make indices 0 and 1 valid; index 2, equal to the count, is the first one refused
    // below.
    plat::null::setAdapterModes({{640, 480, 60, D3DFMT_R5G6B5}, {1024, 768, 75, D3DFMT_X8R8G8B8}});
    plat::null::setDesktopMode({1920, 1080, 60, D3DFMT_X8R8G8B8});
    ASSERT_EQ(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT), 2u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.RefreshRate, 75u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, 2, &mode), D3DERR_INVALIDCALL);
    // Only the default adapter exists. The count has no way to return an error, so another adapter
    // reports zero modes.
    EXPECT_EQ(d3d->GetAdapterModeCount(1), 0u);

    // The desktop mode is kept apart from the mode list: 1920 x 1080 is reported here although it
    // is not one of the two listed modes.
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
    plat::null::setGetAdapterDisplayModeResult(D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3DERR_NOTAVAILABLE);

    D3DCAPS8 caps{};
    // The caps carry the device type that was asked for, so a reference device reports
    // D3DDEVTYPE_REF, while a software device type is refused outright.
    ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
    EXPECT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_SW, &caps), D3DERR_INVALIDCALL);
}

// One creation request and its expected result. The text in what is printed with a failure and is
// not used as a test name, so it may contain spaces.
struct CreationCase {
    const char* what;
    D3DPRESENT_PARAMETERS params;
    DWORD flags;
    bool withHardwareTL;
    HRESULT expected;
};

class D3D8NullCreationTest : public D3D8NullTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(D3D8NullCreationTest, ChecksTheRequest) {
    const CreationCase& c = GetParam();
    // The caps must change before create(), since that is where the flags are checked against
    // them. Clearing the single bit leaves the other default caps as they were.
    if (!c.withHardwareTL) {
        D3DCAPS8 caps = plat::null::defaultDeviceCaps();
        caps.DevCaps &= ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
        plat::null::setDeviceCaps(caps);
    }
    EXPECT_EQ(create(c.params, c.flags), c.expected) << c.what;
    // A refused request must leave no trace: the device pointer stays null and lastDeviceCreation
    // has nothing to report. An accepted one must give both.
    EXPECT_EQ(device != nullptr, c.expected == D3D_OK) << c.what;
    plat::null::DeviceCreation made{};
    EXPECT_EQ(plat::null::lastDeviceCreation(&made), c.expected == D3D_OK) << c.what;
}

constexpr DWORD kHW = D3DCREATE_HARDWARE_VERTEXPROCESSING;
constexpr DWORD kSW = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

// Each refusal differs from an accepted request in one respect. For example, 800 x 600 full screen
// works with an interval of one in the device-loss test, so the interval of two is what gets
// refused here. Exactly one processing kind must be given, neither none nor both.
INSTANTIATE_TEST_SUITE_P(
    Requests, D3D8NullCreationTest,
    ::testing::Values(
        CreationCase{"windowed", windowed(800, 600), kHW, true, D3D_OK},
        CreationCase{"listed full-screen mode", fullScreen(1024, 768, D3DPRESENT_INTERVAL_ONE), kHW, true,
                     D3D_OK},
        CreationCase{"unlisted full-screen mode", fullScreen(1000, 700, UINT(D3DPRESENT_INTERVAL_IMMEDIATE)),
                     kHW, true, D3DERR_INVALIDCALL},
        CreationCase{"full-screen interval of two", fullScreen(800, 600, D3DPRESENT_INTERVAL_TWO), kHW, true,
                     D3DERR_INVALIDCALL},
        CreationCase{"no size", windowed(0, 600), kHW, true, D3DERR_INVALIDCALL},
        CreationCase{"software processing without T&L", windowed(800, 600), kSW, false, D3D_OK},
        CreationCase{"hardware processing without T&L", windowed(800, 600), kHW, false, D3DERR_INVALIDCALL},
        CreationCase{"no processing kind", windowed(800, 600), 0, true, D3DERR_INVALIDCALL},
        CreationCase{"both processing kinds", windowed(800, 600), kHW | kSW, true, D3DERR_INVALIDCALL}));

TEST_F(D3D8NullTest, WindowedPresentationMustNotAskForAnInterval) {
    D3DPRESENT_PARAMETERS p = windowed(800, 600);
    // The same 800 x 600 window is accepted when the interval is left alone, so this field is the
    // sole reason for the refusal.
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    EXPECT_EQ(create(p), D3DERR_INVALIDCALL);
}

TEST_F(D3D8NullTest, InjectedCreationFailureIsReturned) {
    // The request itself is valid, so the error can come from nowhere but the injected result.
    plat::null::setCreateDeviceResult(D3DERR_NOTAVAILABLE);
    EXPECT_EQ(create(windowed(800, 600)), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
}

TEST_F(D3D8NullTest, ClearWritesTheBackBufferWithinItsRectangles) {
    ASSERT_EQ(create(windowed(64, 48)), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(pixel(63, 47), 0xFF102030u);

    // Rectangles are half open and clipped to the back buffer.
    const D3DRECT rects[] = {{10, 5, 20, 15}, {60, 40, 100, 100}};
    // The first rectangle covers columns 10 to 19 and rows 5 to 14, so (19, 14) is its last pixel
    // and (20, 14) and (19, 15) keep the old colour. The second is cut to columns 60 to 63 and
    // rows 40 to 47, which still includes the corner (63, 47).
    EXPECT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel(10, 5), 0xFFFF0000u); // no alpha in an X8R8G8B8 back buffer
    EXPECT_EQ(pixel(19, 14), 0xFFFF0000u);
    EXPECT_EQ(pixel(20, 14), 0xFF102030u);
    EXPECT_EQ(pixel(19, 15), 0xFF102030u);
    EXPECT_EQ(pixel(63, 47), 0xFFFF0000u);

    DWORD argb = 0;
    EXPECT_FALSE(plat::readBackBufferPixel(device, 64, 0, &argb));
    EXPECT_FALSE(plat::readBackBufferPixel(device, 0, -1, &argb));
    // There is no depth or stencil buffer to clear.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // The refused call also named the colour target with colour 0. The old pixel shows that the
    // request is rejected as a whole and not carried out in part.
    EXPECT_EQ(pixel(0, 0), 0xFF102030u);
}

TEST_F(D3D8NullTest, ScenesDoNotNest) {
    ASSERT_EQ(create(windowed(64, 48)), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // A device inside a scene cannot be reset.
    D3DPRESENT_PARAMETERS p = windowed(64, 48);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // This succeeds because neither the refused BeginScene nor the refused Reset closed the scene
    // opened first. One EndScene is enough, as the second BeginScene added no nesting.
    EXPECT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(D3D8NullTest, DeviceLossWaitsForRestoreThenForAGoodReset) {
    ASSERT_EQ(create(fullScreen(800, 600, D3DPRESENT_INTERVAL_ONE)), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    plat::null::loseDevice();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // These parameters serve every reset below. They differ from the full-screen 800 x 600 device
    // in both size and mode, so a reset that works can be told from one that changed nothing.
    D3DPRESENT_PARAMETERS p = windowed(640, 480);
    // While the device is lost even valid parameters are refused, and the attempt does not move it
    // on to the waiting state. This is the first of the two failed resets counted at the end.
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);

    plat::null::restoreDevice();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present gives the same error in both states. TestCooperativeLevel is what tells a device
    // that is still lost from one that is ready for a reset.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // A failing reset keeps the device waiting for one.
    plat::null::setResetResult(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->Reset(&p), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // With a null pointer the call just answers whether a reset was recorded. Neither of the two
    // failures so far counts as one.
    EXPECT_FALSE(plat::null::lastResetParameters(nullptr));

    plat::null::setResetResult(D3D_OK);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    D3DPRESENT_PARAMETERS used{};
    ASSERT_TRUE(plat::null::lastResetParameters(&used));
    EXPECT_EQ(used.BackBufferWidth, 640u);
    EXPECT_TRUE(used.Windowed);

    // The back buffer follows the new size.
    DWORD argb = 0;
    // (639, 479) is the last pixel of a 640 x 480 buffer and column 640 lies just past it. The old
    // 800 x 600 buffer would have allowed both reads.
    EXPECT_TRUE(plat::readBackBufferPixel(device, 639, 479, &argb));
    EXPECT_FALSE(plat::readBackBufferPixel(device, 640, 0, &argb));

    const std::vector<std::string> calls = plat::null::deviceCalls();
    // One failure came from resetting while lost, the other from the injected result. Failed
    // resets are recorded under a name of their own, apart from the successful one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Reset(failed)"), 2);
    EXPECT_EQ(calls.back(), "Present");
}

TEST_F(D3D8NullTest, ResetFromAWorkingDeviceRestartsItAndRejectsBadParameters) {
    ASSERT_EQ(create(windowed(800, 600)), D3D_OK);
    // Moves the state away from its initial value, so that the check after the good reset has
    // something to undo.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    D3DPRESENT_PARAMETERS bad = fullScreen(1000, 700, D3DPRESENT_INTERVAL_ONE);
    // The size 1000 x 700 is not a listed mode. The refusal is not harmless: a device that was
    // working now waits for a reset and needs a good one before it is usable again.
    EXPECT_EQ(device->Reset(&bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    D3DPRESENT_PARAMETERS good = fullScreen(1024, 768, UINT(D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_EQ(device->Reset(&good), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // A reset leaves every state at its initial value.
    DWORD value = 1;
    ASSERT_EQ(device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value), D3D_OK);
    EXPECT_EQ(value, 0u);
}

TEST_F(D3D8NullTest, StatesAreKeptPerStageAndCallsRecorded) {
    ASSERT_EQ(create(windowed(64, 48)), D3D_OK);
    // Drops whatever was recorded while the device was created, because the full list is compared
    // at the end.
    plat::null::clearDeviceCalls();
    DWORD value = 0;
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    ASSERT_EQ(device->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));

    EXPECT_EQ(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF), D3D_OK);
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_MAGFILTER, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    ASSERT_EQ(device->GetTextureStageState(1, D3DTSS_MAGFILTER, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
    // Stages run from 0 to 7, so 8 is refused. The call still appears in the recorded list below,
    // which holds attempts and not just successes.
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);

    D3DXMATRIX m;
    D3DXMatrixScaling(&m, 2, 3, 4);
    EXPECT_EQ(device->SetTransform(D3DTS_WORLD, &m), D3D_OK);
    D3DXMATRIX back;
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &back), D3D_OK);
    EXPECT_EQ(back, m);

    // Arguments are recorded as decimal numbers: 2164260863 is 0x80FFFFFF, 16 is D3DTSS_MAGFILTER,
    // 2 is D3DTEXF_LINEAR and 256 is D3DTS_WORLD. The Get calls made in between leave no entry.
    const std::vector<std::string> expected = {"SetTextureStageState(0,16,2)",
                                               "SetRenderState(60,2164260863)",
                                               "SetTextureStageState(8,16,2)", "SetTransform(256)"};
    EXPECT_EQ(plat::null::deviceCalls(), expected);
}

TEST_F(D3D8NullTest, GammaRampIsRecorded) {
    ASSERT_EQ(create(fullScreen(800, 600, D3DPRESENT_INTERVAL_ONE)), D3D_OK);
    EXPECT_FALSE(plat::null::lastGammaRamp(nullptr));
    D3DGAMMARAMP ramp{};
    ramp.red[255] = 65280;
    // SetGammaRamp returns nothing to check, so the recorded ramp is the evidence that it arrived.
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    D3DGAMMARAMP got{};
    ASSERT_TRUE(plat::null::lastGammaRamp(&got));
    EXPECT_EQ(got.red[255], 65280);
}

// Unbinding is always allowed; a draw needs a scene, a stream and a vertex
// format, and the default stage validates in one pass.
TEST_F(D3D8NullTest, DrawsNeedASceneAndAStream) {
    ASSERT_EQ(create(windowed(64, 48)), D3D_OK);
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(device->SetStreamSource(0, nullptr, 24), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The first draw failed outside a scene. This one is inside, so what it lacks is the stream;
    // the two draws keep the two reasons apart.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    DWORD passes = 0;
    EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
}

} // namespace
