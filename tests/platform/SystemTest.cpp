// Machine and user names, the program path, file copy, process exit and the
// message box of the null backend.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "qelplat/backend.h"
#include "qelplat/win32.h"
#include "support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Compares Win32 system calls with what POSIX reports for the same facts: the host name, the
// account entry and the link to the running executable. The name and path tests also pin down how
// buffer sizes are counted, which differs from call to call. The remaining tests cover file
// copying, process exit and message boxes. The backend is a process-wide choice, so the last test,
// which switches to the real one, has to switch back to the null one.
TEST(GetComputerNameA, HostNameWithWindowsSizeRules) {
    char expected[256] = {};
    // One byte is held back so that the zeroed last element still ends the string if the name is
    // cut.
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_STREQ(name, expected);
    EXPECT_EQ(size, std::string(expected).size()); // without the zero

    char tiny[1];
    // One byte cannot hold a name and its zero, so the call fails and size becomes the length
    // needed, zero included.
    size = sizeof tiny;
    EXPECT_FALSE(GetComputerNameA(tiny, &size));
    EXPECT_EQ(size, std::string(expected).size() + 1); // what it would need
}

TEST(GetUserNameA, AccountNameWithItsZero) {
    struct passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetUserNameA(name, &size));
    EXPECT_STREQ(name, pw->pw_name);
    // Unlike GetComputerNameA, success counts the zero here: a three-letter name gives 4.
    EXPECT_EQ(size, std::string(pw->pw_name).size() + 1);
    // The previous call overwrote size, so it has to be set again.
    size = 1;
    EXPECT_FALSE(GetUserNameA(name, &size));
    EXPECT_FALSE(GetUserNameA(name, nullptr));
}

TEST(GetModuleFileNameA, ThisProgramsPath) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(fs::path(path), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(n, std::string(path).size());

    char small[5];
    // A result equal to the buffer size signals the cut: four characters of the path and the zero
    // fill the five bytes.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u); // cut, still terminated
    EXPECT_EQ(std::string(small), std::string(path).substr(0, 4));
}

TEST(CopyFileA, CopiesAndHonoursFailIfExists) {
    test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the contents are on disk before
    // the copy.
    std::ofstream(dir.file("a")) << "A";
    std::ofstream(dir.file("b")) << "B";
    EXPECT_FALSE(CopyFileA(dir.file("a").c_str(), dir.file("b").c_str(), TRUE));
    EXPECT_TRUE(CopyFileA(dir.file("a").c_str(), dir.file("b").c_str(), FALSE));
    std::ifstream in(dir.file("b"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A");
    EXPECT_FALSE(CopyFileA(dir.file("none").c_str(), dir.file("c").c_str(), FALSE));
    EXPECT_FALSE(CopyFileA(nullptr, dir.file("c").c_str(), FALSE));
}

// An exit status keeps only eight bits: 0x1234 leaves 0x34, and -1 leaves 0xFF, which is 255.
TEST(ExitProcess, LowByteIsTheStatusAndBuffersAreFlushed) {
    struct Case {
        UINT code;
        int status;
    } cases[] = {{static_cast<UINT>(-1), 255}, {0, 0}, {3, 3}, {0x1234, 0x34}};
    for (const Case& c : cases) {
        // The block runs in a child process, so the exit does not end the test run. With full
        // buffering the text stays in memory and reaches the parent only if ExitProcess flushes
        // the stream. The buffer is static because the stream still uses it after the block's own
        // variables would be gone.
        EXPECT_EXIT(
            {
                static char buffer[256];
                setvbuf(stderr, buffer, _IOFBF, sizeof buffer); // held until flushed
                std::fputs("pending text", stderr);
                ExitProcess(c.code);
            },
            ::testing::ExitedWithCode(c.status), "pending text");
    }
}

TEST(MessageBoxA, NullBackendRecordsAndPrints) {
    ASSERT_EQ(plat::currentBackend(), plat::Backend::Null);
    plat::null::clearMessageBoxes();
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    testing::internal::CaptureStderr();
    int result = MessageBoxA(GetForegroundWindow(), "Error: x\n Line: 3", "Error", MB_ICONHAND | MB_SETFOREGROUND);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(printed, "Error: Error: x\n Line: 3\n");
    ASSERT_EQ(plat::null::messageBoxes().size(), 1u);
    const auto& box = plat::null::messageBoxes()[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, "Error: x\n Line: 3");
    // MB_ICONHAND (0x10) and MB_SETFOREGROUND (0x10000) combined, recorded unchanged.
    EXPECT_EQ(box.type, 0x00010010u);
    plat::null::clearMessageBoxes();
    EXPECT_TRUE(plat::null::messageBoxes().empty());
}

TEST(MessageBoxA, RealBackendWithoutADisplayUsesStandardError) {
    const char* display = getenv("DISPLAY");
    // Copied because the text returned by getenv may not survive unsetenv; afterwards the pointer
    // only tells whether the variable was set.
    std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::selectBackend(plat::Backend::Real);
    testing::internal::CaptureStderr();
    int result = MessageBoxA(nullptr, "text", "Caption", MB_ICONHAND);
    std::string printed = testing::internal::GetCapturedStderr();
    // Restored before the checks, since other tests expect the null backend.
    plat::selectBackend(plat::Backend::Null);
    unsetenv("SDL_VIDEODRIVER");
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(printed, "Caption: text\n");
}

} // namespace
