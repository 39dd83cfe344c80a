// The host on the null backend: the application's start ("-U3stop" included),
// the main window's handlers and the shutdown hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameApp.h"
#include "MainFrame.h"
#include "WMhooks.h"
#include "engine/core/Context.h"
#include "engine/core/ContextManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "game/app/Global.h"
#include "qelplat/backend.h"
#include "qelplat/instance.h"
#include "support/ScreenStackFixture.h"
#include "support/TestRoot.h"

namespace {

// The tests drive the application object, its window and the shutdown hook directly, then read the
// effects back from what the null backend recorded. HostTest makes a window without entering the
// message loop, so window messages are sent by hand with SendMessageA. The state shared between
// steps is process-wide: theQel, theGlobal and the backend's own records, which is why SetUp and
// TearDown reset the latter. A test that lets the hook delete the root first takes it away from
// the fixture, and the frame driver's fatal path runs in a death-test child.
const char kTitle[] = "Vantorel Dunmere";

// /proc/self is a link whose target is the calling process's id as text, so the result compares
// directly with std::to_string of a recorded pid.
std::string ourPid() { return std::filesystem::read_symlink("/proc/self").string(); }

// Binary mode keeps the \r\n line ends the log tests look for. A file that cannot be opened gives
// an empty string, so the comparison fails instead of throwing.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size test must come first: with a shorter s the unsigned subtraction would wrap round and
// compare() would throw out_of_range.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetWindows();
        plat::null::resetClocks();
        plat::null::clearOpenedDocuments();
    }
    void TearDown() override {
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        plat::setInstanceLockFolder("");
        plat::null::resetWindows();
    }
    // The window a normal start makes (without running the loop, which would build
    // the whole engine).
    HWND startWindow(const char* commandLine = "") {
        // The application gets a pointer into this member's buffer, not into the literal, so the
        // text is writable and outlives this call.
        cmd = commandLine;
        app.m_lpCmdLine = cmd.data();
        app.m_pszAppName = kTitle;
        if (!app.InitInstance() || !app.m_pMainWnd) return nullptr;
        return app.m_pMainWnd->m_hWnd;
    }

    test::TestRoot root;
    CGameApp app;
    std::string cmd;
};

TEST_F(HostTest, TheMainWindowIsAFixedHiddenFrameWithTitleAndIcon) {
    HWND window = startWindow("-u3stop"); // the switch is case-sensitive
    ASSERT_NE(window, nullptr);
    plat::null::WindowState state = plat::null::windowState(window);
    EXPECT_EQ(state.title, kTitle);
    // WS_CAPTION 0x00C00000, WS_SYSMENU 0x00080000 and WS_MINIMIZEBOX 0x00020000 add up to this.
    // WS_THICKFRAME and WS_MAXIMIZEBOX are absent, which makes the size fixed.
    EXPECT_EQ(state.style, 0x00CA0000);
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_FALSE(state.visible);
    EXPECT_EQ(state.iconWidth, 32);
    EXPECT_EQ(state.iconHeight, 32);
    EXPECT_TRUE(plat::null::remoteMessages().empty());
    // Found by its title, as a second start would look for it.
    EXPECT_EQ(FindWindowA(nullptr, kTitle), window);

    // Closing without an engine: the hook has nothing to shut down.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

struct SysCommandCase {
    UINT id;
    bool windowStays;
    // Requests for the system menu the backend has counted after the one message.
    int menuRequests;
};

class HostSysCommandTest : public HostTest, public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(HostSysCommandTest, OnlyTheKeyMenuItselfIsSwallowed) {
    HWND window = startWindow();
    ASSERT_NE(window, nullptr);
    SendMessageA(window, WM_SYSCOMMAND, GetParam().id, 0);
    EXPECT_EQ(IsWindow(window) != FALSE, GetParam().windowStays);
    EXPECT_EQ(plat::null::systemMenuRequests(), GetParam().menuRequests);
}

INSTANTIATE_TEST_SUITE_P(Commands, HostSysCommandTest,
                         ::testing::Values(SysCommandCase{SC_KEYMENU, true, 0},
                                           // Alt with a letter: compared unmasked, so not swallowed.
                                           SysCommandCase{SC_KEYMENU | 0x0001, true, 1},
                                           SysCommandCase{SC_CLOSE, false, 0}));

TEST_F(HostTest, FocusChangesAreLoggedAndSetTheRootsFocus) {
    HWND window = startWindow();
    ASSERT_NE(window, nullptr);
    Logger logger;
    // The logger lives on this test's stack and is only lent to the root, so it is taken back
    // below before it goes out of scope.
    root.root->logger = &logger;
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_FALSE(theQel->focused);
    EXPECT_TRUE(endsWith(slurp(logger.logPath), "WMhooks::windowFocusLost(): Window focus lost.\r\n"));
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    EXPECT_TRUE(theQel->focused);
    EXPECT_TRUE(endsWith(slurp(logger.logPath), "WMhooks::windowFocusGained(): Window focus gained.\r\n"));
    root.root->logger = nullptr;

    // Before the engine exists, focus changes and clicks touch nothing.
    Qel* bare = theQel;
    theQel = nullptr;
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    theQel = bare;
    // The click-activation above left the focus set; had the deactivation reached the root, this
    // would now be false.
    EXPECT_TRUE(theQel->focused);
}

// "-U3stop" anywhere in the command line closes a running instance and waits.
struct StopCase {
    // Used as the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::vector<const char*> args;
    bool running;
};

class StopSwitchTest : public HostTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSwitchTest, ClosesTheRunningInstanceAndMakesNoWindow) {
    const StopCase& c = GetParam();
    plat::setInstanceLockFolder(applicationDataFolder(true));
    int held = -1;
    if (c.running) {
        // The lock is recorded under this process's own id, so the "running instance" that the
        // switch finds is the test itself.
        held = plat::null::holdLockFile(plat::instanceLockPath(kTitle), ourPid());
        ASSERT_GE(held, 0);
    }
    // Sleeping moves the fake clock, so the wait shows up as a difference in timeGetTime().
    plat::null::setSleepAdvancesClocks(true);
    DWORD before = timeGetTime();

    std::vector<const char*> args = c.args;
    EXPECT_EQ(AfxWinMain(static_cast<int>(args.size()), const_cast<char**>(args.data())), 0);

    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // With neither class nor title given, FindWindowA matches any top-level window, so null means
    // there is none at all.
    EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr); // no window of our own
    auto sent = plat::null::remoteMessages();
    if (c.running) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::to_string(sent[0].pid), ourPid());
        EXPECT_EQ(sent[0].message, static_cast<unsigned>(WM_CLOSE));
        EXPECT_EQ(timeGetTime() - before, 2000u);
    } else {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(timeGetTime() - before, 0u); // no wait
    }
    if (held >= 0) plat::null::releaseLockFile(held);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StopSwitchTest,
    ::testing::Values(StopCase{"NoneRunning", {"vantorel", "-U3stop"}, false},
                      StopCase{"Running", {"vantorel", "-U3stop"}, true},
                      StopCase{"InsideOtherText", {"vantorel", "--quiet", "x-U3stopy"}, true}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The game's global object, noting whether the engine root still existed when
// it was deleted.
struct RecordingGlobal : Global {
    explicit RecordingGlobal(bool* rootAlive) : Global(WithoutRecords{}), rootAlive(rootAlive) {}
    // Runs before the base destructor, while the flag's owner, the test's local variable, is still
    // in scope.
    ~RecordingGlobal() override { *rootAlive = theQel != nullptr; }
    bool* rootAlive;
};

TEST_F(HostTest, ShutdownDeletesTheGameBeforeTheRootAndOpensTheExitDocument) {
    bool rootAliveAtGameDeletion = false;
    auto* global = new RecordingGlobal(&rootAliveAtGameDeletion);
    global->exitDocument = "https://example.com/guide";
    theGlobal = global;
    // Only the fixture's pointer is cleared, so the root is not deleted a second time in teardown;
    // the hook reaches it through theQel.
    root.root = nullptr; // the hook deletes it

    WMhooks::shutdown();
    EXPECT_TRUE(rootAliveAtGameDeletion);
    EXPECT_EQ(theGlobal, nullptr);
    EXPECT_EQ(theQel, nullptr);
    ASSERT_EQ(plat::null::openedDocuments().size(), 1u);
    EXPECT_EQ(plat::null::openedDocuments()[0], "https://example.com/guide");

    // Nothing left: a second close does nothing.
    WMhooks::shutdown();
    // Still one, not two: the document was not opened again.
    EXPECT_EQ(plat::null::openedDocuments().size(), 1u);
}

TEST_F(HostTest, ShutdownOpensNothingWithoutADocument) {
    bool rootAlive = false;
    theGlobal = new RecordingGlobal(&rootAlive);
    root.root = nullptr;
    WMhooks::shutdown();
    EXPECT_EQ(theQel, nullptr);
    EXPECT_TRUE(plat::null::openedDocuments().empty());
}

// An exception that reaches the frame driver ends the program through the fatal
// path with its message, cut to the driver's 1024-character buffer.
struct ThrowingScreen : Context {
    explicit ThrowingScreen(std::string message) : message(std::move(message)) {}
    void tickContents(double, double) override { throw std::runtime_error(message); }
    std::string message;
};

class FrameDriverTest : public test::ScreenStackFixture {};

TEST_F(FrameDriverTest, AnExceptionInAFrameIsTheUnhandledExceptionError) {
    // The 1024-character buffer keeps one place for the terminating null, so 1500 characters come
    // out as 1023. The shown text goes into a regular expression, so a new case must avoid or
    // escape its special characters.
    const struct {
        std::string thrown;
        std::string shown;
    } cases[] = {
        {"the list ran out", "the list ran out"},
        {std::string(1500, 'x'), std::string(1023, 'x')},
    };
    for (const auto& c : cases) {
        settings.contextManager = new ContextManager;
        settings.contextManager->pushContext(new ThrowingScreen(c.thrown));
        // The exit happens in a child process, so this process still owns its context manager and
        // has to delete it before the next case makes another. The newline straight after the
        // message pins its length: one x more or fewer would not match.
        EXPECT_EXIT(WMhooks::doFrame(), ::testing::ExitedWithCode(255),
                    "Error: Unhandled exception: " + c.shown + "\n Function: WMhooks::doFrame\\(\\)");
        delete settings.contextManager;
        settings.contextManager = nullptr;
    }
}

} // namespace
