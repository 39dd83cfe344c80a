// Finding a running instance through its lock file: only a live holder that runs
// this same program is found; stale, forged or planted files are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/instance.h"
#include "support/TestRoot.h"

namespace {

// Exercises the lock file through which FindWindowA recognises a running instance of the same
// program. The fixture points the lock folder at a temporary directory and works out the lock path
// from the title. Tests then load a frame window, which writes the file itself, or plant a file at
// that path, and check what FindWindowA returns. Planted locks that should look genuine carry the
// test's own process id, so one process plays both the running instance and the one searching for
// it.
const char kTitle[] = "Lock Test Window";
constexpr UINT kTitleId = 9201;
const AfxStringResource title(kTitleId, kTitle);

// The link /proc/self points to the reader's own process id in decimal, so this gives the id as
// text without a newline.
std::string ourPid() { return std::filesystem::read_symlink("/proc/self").string(); }

// A missing file reads as an empty string, so a comparison with expected contents fails instead of
// throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetWindows();
        // Replacing the mode drops all group and other bits. A folder that others can write to
        // yields no lock path, so this has to come before instanceLockPath.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        plat::setInstanceLockFolder(dir.str());
        path = plat::instanceLockPath(kTitle);
    }
    void TearDown() override {
        plat::setInstanceLockFolder("");
        plat::null::resetWindows();
    }
    test::TempDir dir;
    std::string path;
};

TEST_F(InstanceLockTest, TheLockFileIsNamedAfterTheTitle) {
    // The title is lowered and its spaces become hyphens: "Lock Test Window" gives
    // lock-test-window.
    EXPECT_EQ(path, dir.str() + "/lock-test-window.lock");
}

TEST_F(InstanceLockTest, AWindowHoldsTheLockUntilItIsDestroyed) {
    // Not deleted here, because a frame deletes itself when its window is destroyed.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(kTitleId, WS_CAPTION));
    HWND window = frame->m_hWnd;
    EXPECT_EQ(readFile(path), ourPid() + "\n");
    EXPECT_EQ(FindWindowA(nullptr, kTitle), window); // our own window first
    DestroyWindow(window);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
}

TEST_F(InstanceLockTest, ALiveHolderOfThisProgramIsFoundAndAskedToClose) {
    // Stands in for a second instance: the file is kept locked, and its id passes the same-program
    // check because it is our own. A negative result means the lock was not obtained.
    int held = plat::null::holdLockFile(path, ourPid() + "\n");
    ASSERT_GE(held, 0);
    HWND running = FindWindowA(nullptr, kTitle);
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(IsWindow(running));
    EXPECT_FALSE(PostMessageA(running, WM_ACTIVATE, 0, 0)); // only a close request travels
    EXPECT_TRUE(PostMessageA(running, WM_CLOSE, 0, 0));
    auto sent = plat::null::remoteMessages();
    // One entry only, so the refused WM_ACTIVATE left no trace.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::to_string(sent[0].pid), ourPid());
    EXPECT_EQ(sent[0].message, static_cast<unsigned>(WM_CLOSE));
    // Without a running window of its own, a holder keeps its lock to itself.
    plat::null::releaseLockFile(held);
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
}

TEST_F(InstanceLockTest, AStaleFileIsIgnoredAndTakenOver) {
    { std::ofstream(path) << ourPid() << "\n"; }
    // The id in the file is valid and alive, but nobody holds the lock, so the contents alone are
    // not enough.
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(kTitleId, WS_CAPTION));
    EXPECT_EQ(readFile(path), ourPid() + "\n");
    frame->DestroyWindow();
}

// Held files whose content does not name a running copy of this program.
class ForgedLockTest : public InstanceLockTest, public ::testing::WithParamInterface<const char*> {};

// The file really is held here, so the refusal can only come from its contents.
TEST_P(ForgedLockTest, IsNotFound) {
    int held = plat::null::holdLockFile(path, GetParam());
    ASSERT_GE(held, 0);
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    plat::null::releaseLockFile(held);
}

INSTANTIATE_TEST_SUITE_P(Contents, ForgedLockTest,
                         ::testing::Values("1\n",          // another program
                                           "4194304\n",    // above any process id
                                           "", "abc", "-5", "12 34", "99999999999", "0\n"));

TEST_F(InstanceLockTest, ALinkAtTheLockPathIsNeitherFollowedNorOverwritten) {
    std::string target = dir.file("elsewhere");
    // The target is held and names this process, so a lookup that followed the link would find a
    // running instance.
    int held = plat::null::holdLockFile(target, ourPid() + "\n");
    ASSERT_GE(held, 0);
    std::filesystem::create_symlink(target, path);
    EXPECT_EQ(FindWindowA(nullptr, kTitle), nullptr);
    plat::null::releaseLockFile(held);

    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(kTitleId, WS_CAPTION)); // runs, unfindable
    EXPECT_EQ(readFile(target), ourPid() + "\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    frame->DestroyWindow();
    // Destroying the window must not remove a link that it did not create.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

TEST_F(InstanceLockTest, AFolderOthersCanWriteToIsNotUsed) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::replace);
    EXPECT_EQ(plat::instanceLockPath(kTitle), "");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(kTitleId, WS_CAPTION));
    // The path was worked out in SetUp while the folder was still private, so it shows where a
    // lock would have appeared.
    EXPECT_FALSE(std::filesystem::exists(path));
    frame->DestroyWindow();
}

} // namespace
