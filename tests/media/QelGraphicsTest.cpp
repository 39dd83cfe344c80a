// The graphics owner on the null Direct3D backend: settings, the video-mode
// choice, the presentation parameters, device creation, window placement, the
// restart request, device loss and reset, the write-back at shutdown and the
// fatal start-up failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "support/TestRoot.h"

namespace {

// Runs the real QelGraphics class against a simulated Direct3D device and window system, then
// checks what reached that simulation, the config and the log file. A shared fixture builds the
// root object that QelGraphics works through: logger, config and frame window first, graphics
// last, and it takes them down in the reverse dependency order. Tests arrange the backend and the
// config before start(), because the constructor reads both, and afterwards compare recorded
// device calls, creation or reset parameters, window state and log text. Value-parameterised
// suites hold the rule tables, while single tests follow sequences such as device loss and
// shutdown.
constexpr UINT kTitleId = 9301;
// LoadFrame() is given this id, and MFC takes a frame's title from the string resource of the same
// id. At namespace scope the resource is in place before a test body runs.
const AfxStringResource title(kTitleId, "Graphics Test");
// Without WS_THICKFRAME or WS_MAXIMIZEBOX the user cannot resize or maximise the window, so its
// client size is left to the program.
constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Full-screen modes for the table below. The smallest is 640x480, so the 320x240 expected in one
// windowed case cannot come from this list: window sizes have a source of their own.
const std::vector<D3DDISPLAYMODE> kStandardModes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                                                    {800, 600, 60, D3DFMT_X8R8G8B8},
                                                    {1024, 768, 60, D3DFMT_X8R8G8B8},
                                                    {1280, 1024, 60, D3DFMT_X8R8G8B8}};

// googletest builds a new fixture object for each test, so graphics starts out null and a test
// that needs a device calls start() itself. A test that deletes graphics must also set the pointer
// to null, or TearDown() would delete it a second time.
class QelGraphicsTest : public ::testing::Test {
protected:
    // The backend's state is global to the process, so it is reset before anything is created. The
    // logger and config must exist before QelGraphics is constructed, and the window handle too,
    // since it becomes the focus window of the device.
    void SetUp() override {
        plat::null::resetGraphics();
        plat::null::resetWindows();
        root.root->logger = new Logger;
        root.root->config = new MemoryIniFile(root.dir.file("user.cfg"));
        auto* frame = new CFrameWnd;
        // A failed ASSERT leaves SetUp() at once. hWindowHandle is then not taken from the frame,
        // and googletest skips the test body but still runs TearDown().
        ASSERT_TRUE(frame->LoadFrame(kTitleId, kGameStyle));
        root.root->hWindowHandle = frame->m_hWnd;
    }
    void TearDown() override {
        // Graphics goes first because its destructor still writes settings to the config and
        // resets the device, so the config, logger and window have to outlive it. Deleting a null
        // pointer does nothing, which covers the tests that made no graphics or already deleted
        // it.
        delete graphics;
        root.root->graphics = nullptr;
        delete root.root->config;
        root.root->config = nullptr;
        delete root.root->logger;
        root.root->logger = nullptr;
        HWND window = root.root->hWindowHandle;
        // The IsWindow() check covers a window that is already gone or was never created.
        if (IsWindow(window)) DestroyWindow(window); // the frame deletes itself
        plat::null::resetWindows();
        plat::null::resetGraphics();
    }

    MemoryIniFile& config() { return *root.root->config; }

    // Starts the graphics with [QelGraphics] full screen or windowed at a size.
    void start(bool fullScreen, int width = 800, int height = 600) {
        // The settings go into the config before the constructor runs, since that is where it
        // reads them. A test that wants other keys, such as bUseVSync, has to set them before
        // calling start() as well.
        config().setBool("QelGraphics", "bFullScreen", fullScreen);
        config().setInt("QelGraphics", "screenWidth", width);
        config().setInt("QelGraphics", "screenHeight", height);
        // If the constructor ends the process, as in the fatal start-up tests, the two assignments
        // are never reached. The pointer is stored twice: here for the tests and TearDown(), and
        // in the root for the program's own code.
        graphics = new QelGraphics;
        root.root->graphics = graphics;
    }

    // Reads the whole log from disk while the logger is still alive, so a message must have
    // reached the file by the time a test looks for it. Binary mode keeps the line ends as
    // written. The text accumulates over a test, so a match may stem from an earlier step.
    std::string logText() const {
        std::ifstream in(root.root->logger->logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Searches for the first exact match, so a test should clear the recorded calls beforehand if
    // the same call may have occurred earlier. The result is empty both when the call is missing
    // and when nothing followed it.
    std::vector<std::string> callsAfter(const std::string& call) const {
        std::vector<std::string> calls = plat::null::deviceCalls();
        auto it = std::find(calls.begin(), calls.end(), call);
        return it == calls.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, calls.end());
    }

    test::TestRoot root;
    QelGraphics* graphics = nullptr;
};

// --- Video-mode choice ---------------------------------------------------------

struct ModeCase {
    // Printed with a failed expectation, as the parameter itself gives no readable name for the
    // case.
    const char* what;
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop;
    // The request and the expectation each have a full-screen flag, because the choice can turn a
    // full-screen request into a window when the adapter offers no usable format.
    bool fullScreen;
    int width, height;
    bool expectFullScreen;
    int expectWidth, expectHeight;
    D3DFORMAT expectFormat;
};

// WithParamInterface is used instead of TestWithParam because QelGraphicsTest already derives from
// ::testing::Test, and a second Test base would be ambiguous. The other parameterised fixtures
// below are built the same way.
class ModeChoiceTest : public QelGraphicsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeChoiceTest, ClosestModeOfTheRequest) {
    const ModeCase& c = GetParam();
    // Modes and desktop are set before start(), since the constructor queries the desktop mode and
    // keeps its size and format.
    plat::null::setAdapterModes(c.modes);
    plat::null::setDesktopMode(c.desktop);
    // Only serves to get a live object. The small windowed start keeps the constructor's own mode
    // choice apart from the one under test, which is the direct call below.
    start(false, 320, 240);

    D3DFORMAT format = D3DFMT_X8R8G8B8;
    bool fullScreen = c.fullScreen;
    int32_t width = c.width, height = c.height;
    // All four arguments are passed by reference and overwritten with the chosen mode, hence the
    // local copies of the constant case. For a full-screen request of 1000x700 on the standard
    // modes, width and height come back as 800 and 600.
    graphics->calcClosestMatchParameters(format, fullScreen, width, height);
    EXPECT_EQ(fullScreen, c.expectFullScreen) << c.what;
    EXPECT_EQ(width, c.expectWidth) << c.what;
    EXPECT_EQ(height, c.expectHeight) << c.what;
    EXPECT_EQ(format, c.expectFormat) << c.what;
}

const D3DDISPLAYMODE kDesktop1024{1024, 768, 60, D3DFMT_X8R8G8B8};
const D3DDISPLAYMODE kDesktop1280{1280, 1024, 60, D3DFMT_X8R8G8B8};
// The only desktop here that is not X8R8G8B8. The test always passes in X8R8G8B8, so getting
// R5G6B5 back for a window shows that the desktop's format replaced the requested one.
const D3DDISPLAYMODE kDesktop16Bit{1280, 1024, 60, D3DFMT_R5G6B5};

// Worked examples: a 1024x768 window on a 1024x768 desktop fails the strict comparison and drops
// to 800x600. On a 320x240 desktop no size is strictly smaller, yet 320x240 is still returned as
// the last resort. In full screen a later mode replaces the best so far only if it is neither
// narrower nor lower: after 1024x600, the mode 800x768 is taller but narrower and loses. Size and
// format are chosen apart, so a 640x480 listed only as R5G6B5 still yields 640x480 in X8R8G8B8.
INSTANTIATE_TEST_SUITE_P(Table, ModeChoiceTest,
                         ::testing::Values(
                             // Windowed: the largest window size of the request's width, both sides
                             // strictly smaller than the desktop.
                             ModeCase{"window as big as the desktop", kStandardModes, kDesktop1024, false,
                                      1024, 768, false, 800, 600, D3DFMT_X8R8G8B8},
                             ModeCase{"window as wide as the desktop",
                                      kStandardModes,
                                      {1024, 900, 60, D3DFMT_X8R8G8B8},
                                      false,
                                      1024,
                                      768,
                                      false,
                                      800,
                                      600,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"window as high as the desktop",
                                      kStandardModes,
                                      {1280, 768, 60, D3DFMT_X8R8G8B8},
                                      false,
                                      1024,
                                      768,
                                      false,
                                      800,
                                      600,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"window on a larger desktop", kStandardModes, kDesktop1280, false, 1024,
                                      768, false, 1024, 768, D3DFMT_X8R8G8B8},
                             ModeCase{"window below the smallest size",
                                      kStandardModes,
                                      {320, 240, 60, D3DFMT_X8R8G8B8},
                                      false,
                                      300,
                                      200,
                                      false,
                                      320,
                                      240,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"window between sizes", kStandardModes, kDesktop1280, false, 900, 700,
                                      false, 800, 600, D3DFMT_X8R8G8B8},
                             ModeCase{"window height plays no part", kStandardModes, kDesktop1280, false, 640,
                                      100, false, 640, 480, D3DFMT_X8R8G8B8},
                             ModeCase{"window takes the desktop format", kStandardModes, kDesktop16Bit, false,
                                      800, 600, false, 800, 600, D3DFMT_R5G6B5},
                             // Full screen: the best fit within the request, else the narrowest mode.
                             ModeCase{"exact full-screen mode", kStandardModes, kDesktop1280, true, 1024, 768,
                                      true, 1024, 768, D3DFMT_X8R8G8B8},
                             ModeCase{"full screen between modes", kStandardModes, kDesktop1280, true, 1000,
                                      700, true, 800, 600, D3DFMT_X8R8G8B8},
                             ModeCase{"full screen below every mode", kStandardModes, kDesktop1280, true, 320,
                                      200, true, 640, 480, D3DFMT_X8R8G8B8},
                             ModeCase{"narrowest is the first of the smallest width",
                                      {{800, 600, 60, D3DFMT_X8R8G8B8},
                                       {640, 480, 60, D3DFMT_X8R8G8B8},
                                       {640, 400, 60, D3DFMT_X8R8G8B8}},
                                      kDesktop1280,
                                      true,
                                      320,
                                      200,
                                      true,
                                      640,
                                      480,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"a fit must not be narrower",
                                      {{1024, 600, 60, D3DFMT_X8R8G8B8}, {800, 768, 60, D3DFMT_X8R8G8B8}},
                                      kDesktop1280,
                                      true,
                                      1024,
                                      768,
                                      true,
                                      1024,
                                      600,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"a fit must not be lower",
                                      {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 480, 60, D3DFMT_X8R8G8B8}},
                                      kDesktop1280,
                                      true,
                                      1024,
                                      768,
                                      true,
                                      800,
                                      600,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"sizes of any format count",
                                      {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}},
                                      kDesktop1280,
                                      true,
                                      640,
                                      480,
                                      true,
                                      640,
                                      480,
                                      D3DFMT_X8R8G8B8},
                             ModeCase{"a 16-bit adapter",
                                      {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_R5G6B5}},
                                      kDesktop1280,
                                      true,
                                      800,
                                      600,
                                      true,
                                      800,
                                      600,
                                      D3DFMT_R5G6B5},
                             ModeCase{"no usable full-screen format runs windowed",
                                      {{800, 600, 60, D3DFMT_P8}, {1024, 768, 60, D3DFMT_UNKNOWN}},
                                      kDesktop1280,
                                      true,
                                      1024,
                                      768,
                                      false,
                                      1024,
                                      768,
                                      D3DFMT_X8R8G8B8}));

TEST_F(QelGraphicsTest, ModeChoiceIsLogged) {
    // Uses the backend's default desktop and modes, which the expected lines spell out as
    // 1280x1024 and an exact 800x600 match.
    start(true);
    const std::string log = logText();
    // Each line is searched for on its own in the whole log, so the wording is fixed by this test
    // but the order of the messages is not.
    for (const char* line :
         {"QelGraphics::calcClosestMatchParameters(): Requested mode 800x600, fullscreen "
          "D3DFMT_X8R8G8B8 (32bpp).",
          "QelGraphics::calcClosestMatchParameters(): Checking for video mode D3DFMT_X8R8G8B8.",
          "QelGraphics::calcClosestMatchParameters(): Found.",
          "QelGraphics::calcClosestMatchParameters(): Best mode found 800x600, fullscreen "
          "D3DFMT_X8R8G8B8 (32bpp).",
          "QelGraphics::QelGraphics(): Desktop resolution is 1280x1024 D3DFMT_X8R8G8B8 @ 60 Hz.",
          "QelGraphics::QelGraphics(): Using hardware T&L.", "QelGraphics::QelGraphics(): Started."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// --- Start-up -------------------------------------------------------------------

TEST_F(QelGraphicsTest, MissingKeysAreWrittenWithTheirDefaultsInOrder) {
    // Constructed directly, because start() would write three of the keys first and so hide their
    // defaults and change their order in the section.
    graphics = new QelGraphics;
    const std::string text = config().toText();
    // One contiguous string, so a new key in the middle, another order, a different number of
    // decimals or a plain line feed instead of CR LF makes the search fail. A setting added to the
    // constructor in between needs its line here.
    const char* expected =
        "[QelGraphics]\r\nfovWidth=800\r\nfovHeight=600\r\nscreenWidth=800\r\nscreenHeight=600\r\n"
        "texelAlignment.x=0.50000000\r\ntexelAlignment.y=-0.50000000\r\n"
        "texelAlignment.z=0.00000000\r\nbFullScreen=Yes\r\nbBilinearFilter=Yes\r\n"
        "bUseReferenceDevice=No\r\nbUseHardwareTL=Yes\r\nbUseVSync=No\r\nbEnableFontCache=Yes\r\n"
        "bBrokenAlphaOp=No\r\nbTFACTORSupport=No\r\nbSimulate256x256TextureHW=Yes\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The aspect is height over width: 600 / 800 = 0.75, taken from the fov keys and not from the
    // screen size.
    EXPECT_FLOAT_EQ(graphics->fovAspect, 0.75f);
    EXPECT_EQ(graphics->desktopWidth, 1280);
    EXPECT_EQ(graphics->desktopHeight, 1024);
    EXPECT_EQ(graphics->desktopFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(graphics->bitsPerPixel, 32);
    // These two flags have no key in the text above, so their start value comes from the code
    // alone.
    EXPECT_FALSE(graphics->bTextShadows);
    EXPECT_FALSE(graphics->bAlphaCapture);
}

struct PresentCase {
    bool fullScreen;
    bool vsync;
    BOOL expectWindowed;
    // Depends on both flags: the vsync setting picks between ONE and IMMEDIATE in full screen,
    // while a window gets DEFAULT either way. Direct3D 8 accepts no other interval for a windowed
    // device.
    UINT expectInterval;
};

class PresentParametersTest : public QelGraphicsTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentParametersTest, DescribeTheChosenMode) {
    const PresentCase& c = GetParam();
    config().setBool("QelGraphics", "bUseVSync", c.vsync);
    // 1024x768 is available full screen and also fits strictly inside the 1280x1024 desktop as a
    // window, so one set of size expectations holds for all rows.
    start(c.fullScreen, 1024, 768);
    plat::null::DeviceCreation made{};
    ASSERT_TRUE(plat::null::lastDeviceCreation(&made));
    const D3DPRESENT_PARAMETERS& p = made.params;
    EXPECT_EQ(p.BackBufferWidth, 1024u);
    EXPECT_EQ(p.BackBufferHeight, 768u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    // With no device window given, Direct3D presents to the focus window, which is checked further
    // down to be the frame's handle.
    EXPECT_EQ(p.hDeviceWindow, nullptr);
    EXPECT_EQ(p.Windowed, c.expectWindowed);
    EXPECT_FALSE(p.EnableAutoDepthStencil);
    EXPECT_EQ(p.Flags, 0u);
    // Zero asks for the adapter's default rate in full screen and is the required value for a
    // window.
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.FullScreen_PresentationInterval, c.expectInterval);
    EXPECT_EQ(made.focusWindow, root.root->hWindowHandle);
    // The member must keep what the device was created with, so it is compared as well as the copy
    // the backend recorded.
    EXPECT_EQ(graphics->d3dpp.FullScreen_PresentationInterval, c.expectInterval);
}

INSTANTIATE_TEST_SUITE_P(Table, PresentParametersTest,
                         ::testing::Values(PresentCase{true, true, FALSE, D3DPRESENT_INTERVAL_ONE},
                                           PresentCase{true, false, FALSE,
                                                       UINT(D3DPRESENT_INTERVAL_IMMEDIATE)},
                                           PresentCase{false, true, TRUE, D3DPRESENT_INTERVAL_DEFAULT},
                                           PresentCase{false, false, TRUE, D3DPRESENT_INTERVAL_DEFAULT}));

// Hardware vertex processing needs both the setting and the capability bit; if either is missing
// the device is created with software processing. The reference setting changes only the device
// type, so a REF device with both present still gets the hardware flag.
struct DeviceCase {
    bool reference;
    bool hardwareTL;
    bool capsHaveTL;
    D3DDEVTYPE expectType;
    DWORD expectFlags;
    const char* tlLine;
};

class DeviceCreationTest : public QelGraphicsTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceCreationTest, TypeAndVertexProcessingFollowTheSettings) {
    const DeviceCase& c = GetParam();
    if (!c.capsHaveTL) {
        // Starts from the default capabilities and clears a single bit, so the rest of the
        // start-up sees an ordinary device. This has to come before start(), which decides on the
        // flags during construction.
        D3DCAPS8 caps = plat::null::defaultDeviceCaps();
        caps.DevCaps &= ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
        plat::null::setDeviceCaps(caps);
    }
    config().setBool("QelGraphics", "bUseReferenceDevice", c.reference);
    config().setBool("QelGraphics", "bUseHardwareTL", c.hardwareTL);
    start(false);
    plat::null::DeviceCreation made{};
    ASSERT_TRUE(plat::null::lastDeviceCreation(&made));
    EXPECT_EQ(made.type, c.expectType);
    EXPECT_EQ(made.behaviorFlags, c.expectFlags);
    EXPECT_EQ(graphics->caps.DeviceType, c.expectType);
    EXPECT_NE(logText().find(c.tlLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceCreationTest,
    ::testing::Values(DeviceCase{false, true, true, D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 "Using hardware T&L."},
                      DeviceCase{true, true, true, D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 "Using hardware T&L."},
                      DeviceCase{false, false, true, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 "Hardware T&L is not available (or disabled)."},
                      DeviceCase{false, true, false, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 "Hardware T&L is not available (or disabled)."}));

TEST_F(QelGraphicsTest, FullScreenSetsTheIdentityGammaRampAndAWindowDoesNot) {
    start(false);
    EXPECT_FALSE(plat::null::lastGammaRamp(nullptr));
    // The backend reports the last ramp set, so the second half needs a clean record. The graphics
    // object is deleted before the reset, while the device it holds is still known to the backend.
    delete graphics;
    graphics = nullptr;
    plat::null::resetGraphics();

    start(true);
    D3DGAMMARAMP ramp{};
    ASSERT_TRUE(plat::null::lastGammaRamp(&ramp));
    // Ramp entries are 16 bits wide, so the identity maps i to i * 256: entry 128 is 32768 and
    // entry 255 is 65280. Both ends, the first step and the middle stand in for the whole table.
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(ramp.red[i], i * 256);
        EXPECT_EQ(ramp.green[i], i * 256);
        EXPECT_EQ(ramp.blue[i], i * 256);
    }
}

// The client area is what gets centred, not the outer frame: (1280 - 800) / 2 = 240 from the left
// and (1024 - 600) / 2 = 212 from the top.
TEST_F(QelGraphicsTest, WindowIsCentredOnTheDesktop) {
    start(false, 800, 600);
    const plat::null::WindowState w = plat::null::windowState(root.root->hWindowHandle);
    EXPECT_TRUE(w.visible);
    EXPECT_FALSE(w.maximized);
    EXPECT_FALSE(w.topmost);
    EXPECT_EQ(w.clientWidth, 800);
    EXPECT_EQ(w.clientHeight, 600);
    EXPECT_EQ(w.clientLeft, (1280 - 800) / 2);
    EXPECT_EQ(w.clientTop, (1024 - 600) / 2);
}

TEST_F(QelGraphicsTest, FullScreenShowsTheWindowMaximised) {
    start(true, 1024, 768);
    const plat::null::WindowState w = plat::null::windowState(root.root->hWindowHandle);
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.maximized);
}

TEST_F(QelGraphicsTest, WindowLargerThanTheDesktopStartsLeftOfIt) {
    start(false, 800, 600);
    // The desktop members are overwritten by hand, as the mode choice would not pick a window
    // larger than this desktop. placeWindow() works from these members and does not clamp: (640 -
    // 800) / 2 = -80 and (480 - 600) / 2 = -60.
    graphics->desktopWidth = 640;
    graphics->desktopHeight = 480;
    graphics->placeWindow();
    const plat::null::WindowState w = plat::null::windowState(root.root->hWindowHandle);
    EXPECT_EQ(w.clientLeft, -80);
    EXPECT_EQ(w.clientTop, -60);
}

TEST_F(QelGraphicsTest, GlobalRenderStateInItsOrder) {
    // Both settings differ from their defaults and select branches: texture factor support makes
    // the stages modulate with the factor, and filtering off gives value 1 for the three filter
    // states, where the restart test expects 2 with filtering on.
    config().setBool("QelGraphics", "bTFACTORSupport", true);
    config().setBool("QelGraphics", "bBilinearFilter", false);
    start(false);
    // start() has already issued device calls of its own, so the record is emptied to leave just
    // those of the explicit call.
    plat::null::clearDeviceCalls();
    graphics->setGlobalRenderState();
    const std::vector<std::string> expected = {
        "SetTransform(3)",
        "SetRenderState(137,0)",        // lighting
        "SetRenderState(26,0)",         // dithering
        "SetRenderState(27,1)",         // alpha blending
        "SetRenderState(19,5)",         // source alpha
        "SetRenderState(20,6)",         // inverse source alpha
        "SetRenderState(24,0)",         // alpha reference
        "SetRenderState(15,1)",         // alpha test
        "SetRenderState(25,5)",         // greater
        "SetRenderState(22,1)",         // no culling
        "SetTextureStageState(0,1,4)",  // modulate
        "SetTextureStageState(0,2,2)",  // texture
        "SetTextureStageState(0,3,3)",  // texture factor
        "SetTextureStageState(0,4,4)",  // modulate
        "SetTextureStageState(0,5,2)",  // texture
        "SetTextureStageState(0,6,3)",  // texture factor
        "SetTextureStageState(0,13,1)", // wrap
        "SetTextureStageState(0,14,1)", // wrap
        "SetTextureStageState(0,16,1)", // point filters
        "SetTextureStageState(0,17,1)",
        "SetTextureStageState(0,18,1)",
        "ValidateDevice",
        "SetVertexShader(0x142)",
    };
    // Compares the complete list, so an added, dropped or moved call fails. Validation has to
    // follow the texture stage states, because ValidateDevice() judges the state as it stands at
    // that moment.
    EXPECT_EQ(plat::null::deviceCalls(), expected);
    D3DMATRIX projection{};
    ASSERT_EQ(graphics->dxDevice->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    EXPECT_FLOAT_EQ(projection._11, 1.0f);
    // The vertical scale is the inverse of fovAspect, 1 / 0.75 = 1.333, while the horizontal one
    // stays 1. A square in view units thus stays square on a 4:3 screen.
    EXPECT_FLOAT_EQ(projection._22, 1.0f / 0.75f);
    EXPECT_NE(logText().find("Device validation: PASSED (S_OK, 1 passes required)."), std::string::npos);
}

// --- Restart request --------------------------------------------------------------

struct RestartCase {
    const char* what;
    int width, height;
    bool fullScreen, vsync, bilinear;
    // The decision rests on the mode the request maps to, not on the requested numbers: 900x700 in
    // a window maps to the current 800x600 and needs no restart. A vsync change does ask for one,
    // even in a window.
    bool expectRestart;
};

class RestartTest : public QelGraphicsTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, OnlyModeAndRetraceChangesRestart) {
    const RestartCase& c = GetParam();
    start(false, 800, 600); // windowed 800 x 600 on the 1280 x 1024 desktop, no vsync
    plat::null::clearDeviceCalls();
    graphics->changePresentationParameters(c.width, c.height, c.fullScreen, c.vsync, c.bilinear);
    // The restart is only a flag on the root at this point. The settings checked next take their
    // new values at once, whether or not a restart follows.
    EXPECT_EQ(root.root->resetRequested, c.expectRestart) << c.what;
    EXPECT_EQ(graphics->bBilinearFilter, c.bilinear);
    EXPECT_EQ(graphics->bUseVSync, c.vsync);
    EXPECT_EQ(graphics->bFullScreen, c.fullScreen);
    // Without a restart the new filtering is in the render state at once.
    const std::vector<std::string> calls = plat::null::deviceCalls();
    // One of the three filter states is enough to tell. It is expected without a restart even if
    // nothing changed, so the render state is set again in that case too; with a restart it must
    // not appear yet.
    const std::string filter = std::string("SetTextureStageState(0,16,") + (c.bilinear ? "2)" : "1)");
    EXPECT_EQ(std::find(calls.begin(), calls.end(), filter) != calls.end(), !c.expectRestart) << c.what;
    EXPECT_EQ(logText().find("Restarting to apply configuration.") != std::string::npos, c.expectRestart);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestartTest,
    ::testing::Values(RestartCase{"filtering only", 800, 600, false, false, false, false},
                      RestartCase{"nothing at all", 800, 600, false, false, true, false},
                      RestartCase{"a size mapping to the same window", 900, 700, false, false, true, false},
                      RestartCase{"retrace wait only", 800, 600, false, true, true, true},
                      RestartCase{"window size", 640, 480, false, false, true, true},
                      RestartCase{"full screen", 800, 600, true, false, true, true}));

TEST_F(QelGraphicsTest, RestartAppliesTheNewModeAtTheNextReset) {
    start(false, 800, 600);
    // Changes size, mode and vsync together. The members take the new values here, but the device
    // keeps its old parameters until restorePresentation() resets it.
    graphics->changePresentationParameters(1024, 768, true, true, true);
    ASSERT_TRUE(root.root->resetRequested);
    EXPECT_EQ(graphics->screenWidth, 1024);
    ASSERT_TRUE(graphics->restorePresentation(true));
    D3DPRESENT_PARAMETERS p{};
    ASSERT_TRUE(plat::null::lastResetParameters(&p));
    EXPECT_EQ(p.BackBufferWidth, 1024u);
    EXPECT_FALSE(p.Windowed);
    // ONE shows that the interval was worked out again for the new combination of full screen and
    // vsync; the windowed start had used DEFAULT.
    EXPECT_EQ(p.FullScreen_PresentationInterval, DWORD(D3DPRESENT_INTERVAL_ONE));
}

// --- Device loss, presentation -------------------------------------------------------

TEST_F(QelGraphicsTest, LostDeviceIsResetOnceItCanBe) {
    start(true, 800, 600);
    // The pointer stays usable through the whole test, because Reset() works on the same device
    // object and does not create a new one.
    IDirect3DDevice8* device = graphics->dxDevice;
    plat::null::loseDevice();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // While the device is lost, a reset fails with false and a log entry. It does not end the
    // program, so the caller can try again later.
    EXPECT_FALSE(graphics->restorePresentation(true));
    EXPECT_NE(logText().find("dxDevice->Reset() returned D3DERR_DEVICELOST (0x88760868)."),
              std::string::npos);

    plat::null::restoreDevice();
    // Second stage: the device may be reset again, but the reset itself is made to fail. This too
    // must give false and leave the device in the not-reset state for another attempt.
    plat::null::setResetResult(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_FALSE(graphics->restorePresentation(true));

    plat::null::setResetResult(D3D_OK);
    // Drops the record of the earlier stages, so that the search below finds the calls that follow
    // this successful reset.
    plat::null::clearDeviceCalls();
    EXPECT_TRUE(graphics->restorePresentation(true));
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(logText().find("dxDevice->Reset() returned S_OK."), std::string::npos);
    // The reset device gets the global render state again.
    const std::vector<std::string> after = callsAfter("Reset(ok)");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "SetTransform(3)");
    EXPECT_EQ(after.back(), "SetVertexShader(0x142)");
}

TEST_F(QelGraphicsTest, ClearAndFlipReachTheDeviceAndAFailedPresentIsOnlyLogged) {
    start(false, 640, 480);
    graphics->clear(0xFF336699);
    DWORD argb = 0;
    // The bottom right pixel of a 640x480 buffer, so the clear must cover the full size and not
    // just a part from the top left.
    ASSERT_TRUE(plat::readBackBufferPixel(graphics->dxDevice, 639, 479, &argb));
    EXPECT_EQ(argb, 0xFF336699u);
    graphics->flip();
    // Checked before the failure is arranged, because the log keeps growing and could not show
    // afterwards which flip() wrote the message.
    EXPECT_EQ(logText().find("Present failed"), std::string::npos);

    plat::null::setPresentResult(D3DERR_DRIVERINTERNALERROR);
    graphics->flip();
    EXPECT_NE(logText().find("QelGraphics::flip(): Present failed with code 88760827 "
                             "(D3DERR_DRIVERINTERNALERROR (0x88760827))."),
              std::string::npos);
}

TEST_F(QelGraphicsTest, ResetWorldTransformLoadsTheIdentity) {
    start(false);
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, 3, 3, 3);
    // A new device already has an identity world matrix, so a different one is loaded first.
    // Otherwise the test would pass even if resetWorldTransform() did nothing.
    graphics->dxDevice->SetTransform(D3DTS_WORLD, &scaled);
    graphics->resetWorldTransform();
    D3DMATRIX world{};
    ASSERT_EQ(graphics->dxDevice->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(D3DXMATRIX(world), identity);
}

// --- Shutdown and the error path ---------------------------------------------------

TEST_F(QelGraphicsTest, ShutdownSavesTheSettingsThenLeavesFullScreen) {
    start(true, 1024, 768);
    // Changes members directly, as the running program would, to see which of them the destructor
    // carries back to the config.
    graphics->texelAlignment.x = 0.25f;
    graphics->bBilinearFilter = false;
    graphics->bBrokenAlphaOp = true;
    // The work under test happens in this destructor: it saves the settings and then resets the
    // device to a window. The other order would store bFullScreen as No, and the next start would
    // come up windowed.
    delete graphics;
    graphics = nullptr;
    root.root->graphics = nullptr;

    EXPECT_TRUE(config().getBool("QelGraphics", "bFullScreen")); // as it was, not as it left
    EXPECT_EQ(config().getInt("QelGraphics", "screenWidth"), 1024);
    EXPECT_FALSE(config().getBool("QelGraphics", "bBilinearFilter"));
    // 0.25 is exact both in binary and in eight decimals, so it survives the trip through float
    // and config text without a rounding difference.
    EXPECT_DOUBLE_EQ(config().getDouble("QelGraphics", "texelAlignment.x"), 0.25);
    EXPECT_FALSE(config().getBool("QelGraphics", "bBrokenAlphaOp")); // never written back
    D3DPRESENT_PARAMETERS p{};
    ASSERT_TRUE(plat::null::lastResetParameters(&p));
    EXPECT_TRUE(p.Windowed);
    // The hook must be cleared, since a crash after this point would otherwise call into graphics
    // that no longer exist.
    EXPECT_EQ(qelCrashGraphicsHook, nullptr);
}

TEST_F(QelGraphicsTest, CrashHookLeavesFullScreenAndReleasesTheDevice) {
    start(true, 1024, 768);
    ASSERT_NE(qelCrashGraphicsHook, nullptr);
    // The hook releases the device but leaves the QelGraphics object alive. TearDown() still
    // deletes it, so the destructor has to cope with null dxDevice and dxD3D pointers.
    qelCrashGraphicsHook();
    EXPECT_FALSE(graphics->bFullScreen);
    EXPECT_EQ(graphics->dxDevice, nullptr);
    EXPECT_EQ(graphics->dxD3D, nullptr);
    D3DPRESENT_PARAMETERS p{};
    ASSERT_TRUE(plat::null::lastResetParameters(&p));
    EXPECT_TRUE(p.Windowed);
}

struct FatalCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // act on the backend's global state.
    void (*arrange)();
    // A regular expression matched against the error output, which is why the dots, brackets and
    // question marks in the table are escaped.
    const char* message;
};

class FatalStartTest : public QelGraphicsTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalStartTest, EndsTheProgram) {
    const FatalCase& c = GetParam();
    c.arrange();
    // start() runs in a child process, which must exit with code 255. In the parent graphics stays
    // null, so TearDown() has nothing to delete there.
    EXPECT_EXIT(start(false), ::testing::ExitedWithCode(255), c.message) << c.what;
}

// The last two messages quote the failing statement with its arguments. Renaming dxD3D, d3dpp or
// bAllowTL, or rewriting either call in the constructor, therefore changes the text expected here.
INSTANTIATE_TEST_SUITE_P(
    Table, FatalStartTest,
    ::testing::Values(
        FatalCase{"no Direct3D", [] { plat::null::setDirect3DAvailable(false); },
                  "Error: Could not create DirectX object\\. Make sure you have DirectX 8\\.0 "
                  "\\(or later\\) installed\\.\n Function: QelGraphics::QelGraphics\\(\\)"},
        FatalCase{"no capabilities", [] { plat::null::setGetDeviceCapsResult(D3DERR_NOTAVAILABLE); },
                  "Error: Cannot find Direct3D hardware acceleration on your primary display "
                  "device\\."},
        FatalCase{"no desktop mode", [] { plat::null::setGetAdapterDisplayModeResult(D3DERR_NOTAVAILABLE); },
                  "Error: D3DERR_NOTAVAILABLE \\(0x8876086a\\)\n Statement: "
                  "dxD3D->GetAdapterDisplayMode\\( D3DADAPTER_DEFAULT, &desktopMode \\)"},
        FatalCase{"no device", [] { plat::null::setCreateDeviceResult(D3DERR_OUTOFVIDEOMEMORY); },
                  "Error: D3DERR_OUTOFVIDEOMEMORY \\(0x8876017c\\)\n Statement: "
                  "dxD3D->CreateDevice\\( D3DADAPTER_DEFAULT, "
                  "bUseReferenceDevice\\?D3DDEVTYPE_REF:D3DDEVTYPE_HAL, qel->hWindowHandle, "
                  "bAllowTL\\?D3DCREATE_HARDWARE_VERTEXPROCESSING:D3DCREATE_SOFTWARE_"
                  "VERTEXPROCESSING, &d3dpp, &dxDevice \\)\n Function: "
                  "QelGraphics::QelGraphics\\(\\)"}));

// --- Format helpers -------------------------------------------------------------------

struct FormatCase {
    D3DFORMAT format;
    const char* name;
    int bits;
    // Covers the colour bits without alpha or padding: R5G6B5 uses 16 bits, giving 0xFFFF,
    // X1R5G5B5 has 15, giving 0x7FFF, and A4R4G4B4 has 12, giving 0xFFF. Zero marks a format the
    // mask helper does not handle, just as zero bits does for the size helper.
    uint32_t mask;
};

class FormatHelperTest : public QelGraphicsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatHelperTest, NameBitsAndColourMask) {
    const FormatCase& c = GetParam();
    // The helpers are static, so no graphics object or device is started. The logger from the
    // fixture is still needed, because unhandled formats are reported through it.
    EXPECT_EQ(QelGraphics::D3DFORMAT2string(c.format), c.name);
    EXPECT_EQ(QelGraphics::D3DFORMAT2bits(c.format), c.bits);
    EXPECT_EQ(QelGraphics::D3DFORMAT2colormask(c.format), c.mask);
    // Formats neither helper knows are logged.
    const bool unhandled = c.bits == 0 || c.mask == 0;
    EXPECT_EQ(logText().find(std::string("Unhandled pixel format: ") + c.name) != std::string::npos,
              unhandled);
}

// The last row is a value outside the enumeration's names; it must come back as text with its
// decimal number, and the log message uses that same text.
INSTANTIATE_TEST_SUITE_P(Table, FormatHelperTest,
                         ::testing::Values(FormatCase{D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8", 32, 0xFFFFFF},
                                           FormatCase{D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8", 32, 0xFFFFFF},
                                           FormatCase{D3DFMT_A2B10G10R10, "D3DFMT_A2B10G10R10", 32, 0},
                                           FormatCase{D3DFMT_R5G6B5, "D3DFMT_R5G6B5", 16, 0xFFFF},
                                           FormatCase{D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5", 16, 0x7FFF},
                                           FormatCase{D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5", 16, 0x7FFF},
                                           FormatCase{D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4", 16, 0xFFF},
                                           FormatCase{D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4", 16, 0xFFF},
                                           FormatCase{D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2", 16, 0xFF},
                                           FormatCase{D3DFMT_R8G8B8, "D3DFMT_R8G8B8", 0, 0},
                                           FormatCase{D3DFMT_DXT3, "D3DFMT_DXT3", 0, 0},
                                           FormatCase{D3DFMT_INDEX32, "D3DFMT_INDEX32", 0, 0},
                                           FormatCase{D3DFORMAT(12345), "unknown(12345)", 0, 0}));

} // namespace
