// The application framework on the null backend: the idle-driven message loop,
// the frame window's handlers and its creation, and the close paths.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "qelplat/afxwin.h"
#include "qelplat/backend.h"

namespace {

constexpr UINT kFrameId = 9001;
// Nothing uses these three objects by name. The tests reach them through their ids: kFrameId
// yields the window title and the icon, AFX_IDS_APP_TITLE the application's name.
const AfxStringResource frameTitle(kFrameId, "Framework Test");
const AfxStringResource appTitle(AFX_IDS_APP_TITLE, "Framework App");
const AfxIconResource frameIcon(kFrameId, 2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});

// Handlers and idle calls write to one log, so comparing it whole checks their order as well as
// their number. SetUp empties it for each test.
std::vector<std::string> g_log;

void note(const std::string& line) { g_log.push_back(line); }

// Records every handler and what the window looks like while it runs.
class RecordingFrame : public CFrameWnd {
public:
    // What OnCreate returns; -1 makes the window's creation fail. It has to be set before
    // LoadFrame, which is when OnCreate runs.
    int createResult = 0;
    int closesToRefuse = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override {
        note(std::string("create ") + (cs && cs->lpszName ? cs->lpszName : "?"));
        return createResult;
    }
    void OnClose() override {
        note(std::string("close window=") + (IsWindow(m_hWnd) ? "live" : "gone"));
        // A refused close returns without calling the base handler, which is what destroys the
        // window.
        if (closesToRefuse > 0) {
            --closesToRefuse;
            return;
        }
        CFrameWnd::OnClose();
    }
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override {
        note("activate " + std::to_string(state) + " other=" + (other ? "set" : "null") +
             " minimized=" + std::to_string(minimized));
        CFrameWnd::OnActivate(state, other, minimized);
    }
    void OnSysCommand(UINT id, LPARAM param) override {
        char text[32];
        // Four hex digits, so SC_CLOSE is logged as f060.
        std::snprintf(text, sizeof text, "syscommand %04x", id);
        note(text);
        CFrameWnd::OnSysCommand(id, param);
    }
    void OnLButtonDown(UINT flags, CPoint point) override {
        note("lbutton " + std::to_string(point.x) + "," + std::to_string(point.y) +
             " flags=" + std::to_string(flags));
        CFrameWnd::OnLButtonDown(flags, point);
    }
    void PostNcDestroy() override {
        // Logged before the base call, because CFrameWnd::PostNcDestroy deletes the frame. No
        // member may be touched after it.
        note("gone");
        CFrameWnd::PostNcDestroy();
    }
};

// An application whose idle time runs a script: step n gets the idle count and
// says whether more idle time is wanted.
class ScriptApp : public CWinApp {
public:
    // Returning TRUE asks for another idle call with a higher count; FALSE lets the loop wait for
    // a message. With no script set, OnIdle returns FALSE.
    std::function<BOOL(int step, LONG count)> idle;
    std::function<void(RecordingFrame&)> prepare;
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RecordingFrame* frame = nullptr;
    // A copy of the handle, kept because the frame deletes itself with its window. Tests can still
    // ask about the handle after the run, when the frame pointer is no longer valid.
    HWND window = nullptr;
    int steps = 0;
    std::string commandLine;

    BOOL InitInstance() override {
        commandLine = m_lpCmdLine ? m_lpCmdLine : "(null)";
        frame = new RecordingFrame;
        // The last chance to set the frame's answers: LoadFrame below already calls OnCreate.
        if (prepare) prepare(*frame);
        m_pMainWnd = frame;
        // On failure the frame has already deleted itself, so the function leaves without reading
        // frame again.
        if (!frame->LoadFrame(kFrameId, style)) return FALSE;
        window = frame->m_hWnd;
        return TRUE;
    }
    BOOL OnIdle(LONG count) override {
        note("idle " + std::to_string(count));
        // steps counts idle calls over the whole run, while count goes back to 0 after messages.
        // Scripts go by step for that reason.
        int step = steps++;
        // A runaway loop ends the test rather than hanging it.
        if (step > 50) {
            // The main window may already be gone, and m_pMainWnd is then null.
            if (m_pMainWnd) m_pMainWnd->DestroyWindow();
            return FALSE;
        }
        return idle ? idle(step, count) : FALSE;
    }
};

// The application object must be constructed before this call, since AfxWinMain is not handed one
// and finds it through the framework. The first argument stands for the program's name and is not
// part of the command line.
int runApp(std::vector<const char*> args = {"prog"}) {
    return AfxWinMain(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}

class AfxWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetWindows();
        g_log.clear();
    }
    void TearDown() override { plat::null::resetWindows(); }
};

TEST_F(AfxWinTest, IdleRunsOncePerEmptyQueueAndCloseRunsBeforeTheWindowGoes) {
    ScriptApp app;
    app.idle = [&](int step, LONG) {
        if (step == 0) {
            // Two desktop events at once: both are handled before the next idle call.
            plat::null::sendFocusChange(app.window, false);
            plat::null::sendLeftButtonDown(app.window, 12, 34);
        } else if (step == 2) {
            // Step 2 is the call with count 1: step 0 had count 0, the two events restarted the
            // count for step 1, and that step's TRUE led on to this one.
            app.m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return TRUE;
    };
    EXPECT_EQ(runApp(), 0);
    std::vector<std::string> expected = {"create Framework Test",
                                         "idle 0",
                                         "activate 0 other=null minimized=0",
                                         "lbutton 12,34 flags=1",
                                         "idle 0",
                                         "idle 1",
                                         "close window=live",
                                         "gone"};
    EXPECT_EQ(g_log, expected);
    EXPECT_FALSE(IsWindow(app.window));
    // The framework clears the pointer when the main window goes, so it does not dangle after the
    // run.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(AfxWinTest, IdleThatWantsNoMoreWaitsForTheNextMessage) {
    ScriptApp app;
    app.idle = [&](int step, LONG) {
        if (step == 0) {
            // Queued before FALSE is returned, so the wait ends at once. With an empty queue and
            // no more idle time wanted, the loop would block here.
            plat::null::sendFocusChange(app.window, true);
            return FALSE; // the focus message comes, and idle time starts again
        }
        app.m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    };
    EXPECT_EQ(runApp(), 0);
    std::vector<std::string> expected = {"create Framework Test", "idle 0",
                                         "activate 1 other=null minimized=0", "idle 0",
                                         "close window=live", "gone"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(AfxWinTest, AnOnCloseThatDoesNotCloseKeepsTheLoopRunning) {
    ScriptApp app;
    app.prepare = [](RecordingFrame& frame) { frame.closesToRefuse = 1; };
    app.idle = [&](int step, LONG) {
        // Step 0 posts the close that is refused. The loop must survive it to reach step 1, whose
        // close is accepted.
        if (step < 2) app.m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    };
    EXPECT_EQ(runApp(), 0);
    std::vector<std::string> expected = {"create Framework Test", "idle 0", "close window=live",
                                         "idle 0", "close window=live", "gone"};
    EXPECT_EQ(g_log, expected);
}

// Every outside way of closing reaches OnClose while the window still exists.
struct CloseCase {
    const char* name;
    std::function<void(HWND)> request;
    // Just the lines between the first idle call and the final "gone", which the test adds itself.
    std::vector<std::string> expected;
};

// AfxWinTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CloseRequestTest : public AfxWinTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequestTest, TakesTheCloseHandler) {
    const CloseCase& c = GetParam();
    // What the process had before the loop comes back after it.
    auto previousTerm = std::signal(SIGTERM, SIG_IGN);
    // Both signals are ignored before the run, so a raised one can lead to a close only if the
    // loop has put its own handler in place.
    auto previousInt = std::signal(SIGINT, SIG_IGN);
    ScriptApp app;
    app.idle = [&](int step, LONG) {
        if (step == 0) c.request(app.window);
        return TRUE;
    };
    EXPECT_EQ(runApp(), 0);
    std::vector<std::string> expected = {"create Framework Test", "idle 0"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.push_back("gone");
    EXPECT_EQ(g_log, expected);
    // std::signal returns the handler it replaces, so one call checks that SIG_IGN came back and
    // also restores what was there before the test.
    EXPECT_EQ(std::signal(SIGTERM, previousTerm), SIG_IGN);
    EXPECT_EQ(std::signal(SIGINT, previousInt), SIG_IGN);
}

// The close button passes through WM_SYSCOMMAND first and so logs an extra line; the signals and
// the posted message go straight to the close handler.
INSTANTIATE_TEST_SUITE_P(
    Ways, CloseRequestTest,
    ::testing::Values(
        CloseCase{"CloseButton", [](HWND w) { plat::null::sendCloseRequest(w); },
                  {"syscommand f060", "close window=live"}},
        CloseCase{"SigTerm", [](HWND) { std::raise(SIGTERM); }, {"close window=live"}},
        CloseCase{"SigInt", [](HWND) { std::raise(SIGINT); }, {"close window=live"}},
        CloseCase{"PostedClose", [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); },
                  {"close window=live"}}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(AfxWinTest, FocusChangesReachOnActivateWithTheMinimizedFlag) {
    ScriptApp app;
    app.idle = [&](int step, LONG) {
        if (step == 0) {
            plat::null::sendFocusChange(app.window, true);
            plat::null::sendFocusChange(app.window, false);
        } else if (step == 1) {
            // Minimized before the focus change, so the same loss of focus that gave minimized=0
            // in step 0 now reports 1. The minimizing itself logs no activation.
            ShowWindow(app.window, SW_MINIMIZE);
            plat::null::sendFocusChange(app.window, false);
        } else {
            app.m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return TRUE;
    };
    runApp();
    std::vector<std::string> expected = {"create Framework Test",
                                         "idle 0",
                                         "activate 1 other=null minimized=0",
                                         "activate 0 other=null minimized=0",
                                         "idle 0",
                                         "activate 0 other=null minimized=1",
                                         "idle 0",
                                         "close window=live",
                                         "gone"};
    EXPECT_EQ(g_log, expected);
}

// System commands the frame leaves to the default procedure.
struct SysCommandCase {
    UINT id;
    int menuRequests;
    bool minimized;
    bool closes;
};

class SysCommandTest : public AfxWinTest, public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(SysCommandTest, DefaultProcedure) {
    const SysCommandCase& c = GetParam();
    ScriptApp app;
    bool minimized = false;
    app.idle = [&](int step, LONG) {
        if (step == 0) {
            app.m_pMainWnd->PostMessage(WM_SYSCOMMAND, c.id);
        } else {
            // The command posted in step 0 has been handled by now, so its effect can be read
            // while the window still exists.
            minimized = plat::null::windowState(app.window).minimized;
            if (app.m_pMainWnd) app.m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return TRUE;
    };
    runApp();
    EXPECT_EQ(plat::null::systemMenuRequests(), c.menuRequests);
    // After a close command the second step never runs and minimized keeps its initial value, so
    // there is nothing to compare.
    if (!c.closes) {
        EXPECT_EQ(minimized, c.minimized);
    }
    // A close command ends the loop before the second idle call.
    EXPECT_EQ(app.steps, c.closes ? 1 : 2);
}

// The key menu command asks for the system menu once, minimize changes the window's state, and
// close ends the run after one idle call.
INSTANTIATE_TEST_SUITE_P(Commands, SysCommandTest,
                         ::testing::Values(SysCommandCase{SC_KEYMENU, 1, false, false},
                                           SysCommandCase{SC_MINIMIZE, 0, true, false},
                                           SysCommandCase{SC_CLOSE, 0, false, true}));

TEST_F(AfxWinTest, LoadFrameMakesAHiddenWindowWithTheResourceTitle) {
    ScriptApp app;
    WINDOWPLACEMENT placement = {};
    plat::null::WindowState state;
    // A value the expected style cannot equal, so the check fails if the idle script never ran.
    LONG exStyle = -1;
    app.idle = [&](int, LONG) {
        // Copied during idle time because the window is gone once runApp returns. It is taken
        // before the icon is set below, which is why state.iconWidth is 0 later while the fresh
        // read gives 2.
        state = plat::null::windowState(app.window);
        exStyle = GetWindowLongA(app.window, GWL_EXSTYLE);
        GetWindowPlacement(app.window, &placement);
        app.m_pMainWnd->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app.LoadIcon(kFrameId)));
        EXPECT_EQ(plat::null::windowState(app.window).iconWidth, 2);
        app.m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    };
    EXPECT_EQ(runApp({"prog", "-U3stop", "two words"}), 0);
    // The arguments are joined with single spaces and no quotes, so "two words" can no longer be
    // told from two separate arguments.
    EXPECT_EQ(app.commandLine, "-U3stop two words");
    EXPECT_STREQ(app.m_pszAppName, "Framework App");
    EXPECT_TRUE(state.live);
    EXPECT_EQ(state.title, "Framework Test");
    EXPECT_FALSE(state.visible);
    EXPECT_EQ(state.style, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(exStyle, WS_EX_CLIENTEDGE); // the frame's default PreCreateWindow adds it
    EXPECT_EQ(state.iconWidth, 0);
    // 800 x 600 in the middle of the 1024 x 768 screen.
    EXPECT_EQ(state.clientLeft, 112);
    // Centring is by client area: (1024 - 800) / 2 = 112 from the left and (768 - 600) / 2 = 84
    // from the top.
    EXPECT_EQ(state.clientTop, 84);
    EXPECT_EQ(state.clientWidth, 800);
    EXPECT_EQ(state.clientHeight, 600);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

TEST_F(AfxWinTest, FrameStyleBitsNeverReachTheWindow) {
    ScriptApp app;
    // FWS_ADDTOTITLE is a frame-only bit sharing the style word with the window styles. The
    // comparison is exact, so it fails if that bit gets through.
    app.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    long style = 0;
    app.idle = [&](int, LONG) {
        style = plat::null::windowState(app.window).style;
        app.m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    };
    runApp();
    EXPECT_EQ(style, WS_OVERLAPPEDWINDOW);
}

TEST_F(AfxWinTest, AFailedCreationDeletesTheFrameAndEndsWithoutIdleTime) {
    ScriptApp app;
    // With -1 from OnCreate the window is destroyed during LoadFrame, which logs "gone".
    // InitInstance then returns FALSE and the loop never starts; no quit code was posted, so the
    // run returns 0.
    app.prepare = [](RecordingFrame& frame) { frame.createResult = -1; };
    EXPECT_EQ(runApp(), 0);
    std::vector<std::string> expected = {"create Framework Test", "gone"};
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.steps, 0);
}

TEST_F(AfxWinTest, AFailedStartReportsTheCodeItPosted) {
    struct FailingApp : CWinApp {
        BOOL InitInstance() override {
            // Posted before any window or loop exists. A failed InitInstance must still hand this
            // code back as the result of the run.
            PostQuitMessage(3);
            return FALSE;
        }
    } app;
    EXPECT_EQ(runApp(), 3);
}

} // namespace
