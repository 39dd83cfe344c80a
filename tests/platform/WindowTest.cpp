// Window placement and metrics on the null backend, as the graphics device uses
// them to centre and show the window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "qelplat/afxwin.h"
#include "qelplat/backend.h"

// Checks the window calls by changing a frame window through them and comparing the result with
// the state the null backend keeps. Placements and window rectangles include the frame, while
// WindowState describes the client area, so AdjustWindowRect links the two and is tested on its
// own first. WindowTest creates a new hidden frame for each test and holds only its handle. The
// last test needs no window: it ends a process on purpose and so runs in a child.
struct _XDisplay; // Xlib's Display

namespace {

// A caption without a sizing border, which gives the thin fixed frame measured by SM_CXFIXEDFRAME.
constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kTitleId = 9101;
// Nothing refers to this object by name; it pairs the text with the id that SetUp passes to
// LoadFrame.
const AfxStringResource title(kTitleId, "Placement Test");

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetWindows();
        // Created with new and never deleted here, because destroying the window deletes the
        // frame. A delete or a local object would free it twice.
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(kTitleId, kGameStyle));
        hwnd = frame->m_hWnd;
    }
    void TearDown() override {
        // A test may have destroyed the window itself, and the frame with it.
        if (IsWindow(hwnd)) DestroyWindow(hwnd); // the frame deletes itself
        plat::null::resetWindows();
    }
    HWND hwnd = nullptr;
};

struct AdjustCase {
    DWORD style;
    BOOL menu;
    RECT expected; // for the client rectangle {100, 100, 900, 700}
};

class AdjustWindowRectTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustWindowRectTest, GrowsTheClientByTheFrame) {
    RECT r = {100, 100, 900, 700};
    ASSERT_TRUE(AdjustWindowRect(&r, GetParam().style, GetParam().menu));
    const RECT& e = GetParam().expected;
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right, e.right);
    EXPECT_EQ(r.bottom, e.bottom);
}

// The fixed frame is 3 wide and the caption 19 high, so the top goes from 100 to 100 - 3 - 19 =
// 78. A menu takes 19 more and gives 59. The sizing frame of WS_OVERLAPPEDWINDOW is 4, so its top
// is 77. A plain popup has no frame and keeps the client rectangle.
INSTANTIATE_TEST_SUITE_P(Styles, AdjustWindowRectTest,
                         ::testing::Values(AdjustCase{kGameStyle, FALSE, {97, 78, 903, 703}},
                                           AdjustCase{kGameStyle, TRUE, {97, 59, 903, 703}},
                                           AdjustCase{WS_OVERLAPPEDWINDOW, FALSE, {96, 77, 904, 704}},
                                           AdjustCase{WS_POPUP, FALSE, {100, 100, 900, 700}}));

TEST(WindowMetrics, FrameSizesAgreeWithAdjustWindowRect) {
    plat::null::resetWindows();
    plat::null::setScreenSize(1920, 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    // Starting at 0 makes the adjusted edges the frame sizes themselves: left becomes -3, top -22
    // and bottom 13.
    RECT r = {0, 0, 10, 10};
    AdjustWindowRect(&r, kGameStyle, FALSE);
    EXPECT_EQ(-r.left, GetSystemMetrics(SM_CXFIXEDFRAME));
    EXPECT_EQ(r.bottom - 10, GetSystemMetrics(SM_CYFIXEDFRAME));
    EXPECT_EQ(-r.top, GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION));
    plat::null::resetWindows();
    // The reset also brings back the default desktop width that the centring test relies on.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST_F(WindowTest, CentredPlacementShowsTheWindowWithThatClientArea) {
    // What the graphics device does for a 640 x 480 window on a 1024 x 768 desktop.
    WINDOWPLACEMENT wp = {};
    ASSERT_TRUE(GetWindowPlacement(hwnd, &wp));
    EXPECT_EQ(wp.length, sizeof(WINDOWPLACEMENT));
    // Gives left 192 and top 144. Right and bottom follow from these, making {192, 144, 832, 624}.
    RECT client = {(1024 - 640) / 2, (768 - 480) / 2, 0, 0};
    client.right = client.left + 640;
    client.bottom = client.top + 480;
    wp.rcNormalPosition = client;
    // A placement holds the outer rectangle, so the client area is grown by the frame of the
    // window's own style. With the 3 and 19 above it becomes {189, 122, 835, 627}; without this
    // step the client area would come out smaller than 640 x 480.
    AdjustWindowRect(&wp.rcNormalPosition, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE);
    wp.showCmd = SW_SHOWNORMAL;
    ASSERT_TRUE(SetWindowPlacement(hwnd, &wp));

    plat::null::WindowState s = plat::null::windowState(hwnd);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.clientLeft, 192);
    EXPECT_EQ(s.clientTop, 144);
    EXPECT_EQ(s.clientWidth, 640);
    EXPECT_EQ(s.clientHeight, 480);
    RECT inner = {}, outer = {};
    GetClientRect(hwnd, &inner);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(inner.right, 640);
    EXPECT_EQ(inner.bottom, 480);
    EXPECT_EQ(outer.left, wp.rcNormalPosition.left);
    EXPECT_EQ(outer.top, wp.rcNormalPosition.top);
    EXPECT_EQ(outer.right, wp.rcNormalPosition.right);
    EXPECT_EQ(outer.bottom, wp.rcNormalPosition.bottom);
    // Showing the window through its placement must also set the visible bit in its style.
    EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);

    // Full screen: maximized, and reported so.
    wp.showCmd = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(SetWindowPlacement(hwnd, &wp));
    WINDOWPLACEMENT back = {};
    GetWindowPlacement(hwnd, &back);
    EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(plat::null::windowState(hwnd).maximized);
}

TEST_F(WindowTest, PlacementWithAWrongLengthChangesNothing) {
    WINDOWPLACEMENT wp = {};
    GetWindowPlacement(hwnd, &wp);
    // GetWindowPlacement has just filled in the length, so it has to be spoiled by hand.
    wp.length = 0;
    wp.rcNormalPosition = {0, 0, 50, 50};
    wp.showCmd = SW_SHOWNORMAL;
    EXPECT_FALSE(SetWindowPlacement(hwnd, &wp));
    plat::null::WindowState s = plat::null::windowState(hwnd);
    // A refused placement has no partial effect: the window is still hidden and keeps the 800 wide
    // client area it was created with.
    EXPECT_FALSE(s.visible);
    EXPECT_EQ(s.clientWidth, 800);
}

TEST_F(WindowTest, SetWindowPosKeepsWhatItsFlagsKeep) {
    plat::null::WindowState before = plat::null::windowState(hwnd);
    // The zeros for position and size are ignored because of the two flags; only the z-order
    // changes.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(plat::null::windowState(hwnd).topmost);
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    plat::null::WindowState after = plat::null::windowState(hwnd);
    EXPECT_FALSE(after.topmost);
    EXPECT_EQ(after.clientLeft, before.clientLeft);
    EXPECT_EQ(after.clientTop, before.clientTop);
    EXPECT_EQ(after.clientWidth, before.clientWidth);

    // A move alone puts the window's corner there and keeps the size and z-order.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    after = plat::null::windowState(hwnd);
    EXPECT_FALSE(after.topmost);
    RECT outer = {};
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(after.clientWidth, 800);
}

TEST_F(WindowTest, ClientAndScreenPointsConvertBothWays) {
    plat::null::WindowState s = plat::null::windowState(hwnd);
    POINT p = {5, 7};
    // Conversion is relative to the client area's corner, not the frame's: (5, 7) becomes
    // clientLeft + 5, clientTop + 7.
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, s.clientLeft + 5);
    EXPECT_EQ(p.y, s.clientTop + 7);
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
}

TEST_F(WindowTest, ADestroyedHandleIsRefusedEverywhere) {
    ASSERT_TRUE(DestroyWindow(hwnd));
    RECT r = {};
    POINT p = {};
    WINDOWPLACEMENT wp = {};
    // The length is made valid so that SetWindowPlacement can only fail because of the handle.
    wp.length = sizeof wp;
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_FALSE(PostMessageA(hwnd, WM_CLOSE, 0, 0));
    EXPECT_EQ(SendMessageA(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_FALSE(GetWindowRect(hwnd, &r));
    EXPECT_FALSE(GetClientRect(hwnd, &r));
    EXPECT_FALSE(GetWindowPlacement(hwnd, &wp));
    EXPECT_FALSE(SetWindowPlacement(hwnd, &wp));
    EXPECT_FALSE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(ClientToScreen(hwnd, &p));
    EXPECT_FALSE(plat::null::windowState(hwnd).live);
}

// When the X server goes away Xlib calls its I/O error handler, then exit() if the
// handler returns. exit() would run the static destructors while the audio thread
// still mixes from them: the process must end without any exit handler.
using XIOHandler = int (*)(_XDisplay*);

TEST(LostDisplayTest, EndsWithStatusOneAndNoExitHandler) {
    // Loaded at run time, so a machine without the library skips the test.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11) GTEST_SKIP() << "libX11 is not installed";
    auto setHandler = reinterpret_cast<XIOHandler (*)(XIOHandler)>(dlsym(x11, "XSetIOErrorHandler"));
    ASSERT_NE(setHandler, nullptr);
    // The block runs in a child process. Setting a null handler returns the one endOnLostDisplay
    // installed, which is then called directly, with no display needed. It must print the message
    // and end with status 1. If it called exit, or returned and let the block reach exit(0), the
    // registered exit handler would turn the status into 99 and the test would fail.
    EXPECT_EXIT(
        {
            std::atexit([] { std::_Exit(99); });
            plat::endOnLostDisplay();
            XIOHandler installed = setHandler(nullptr);
            installed(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "The connection to the display was lost\\.");
}

} // namespace
