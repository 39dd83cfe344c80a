// Opening the exit document: only a plain http(s) address or an existing regular
// file reaches the desktop's opener, as one checked argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qelplat/backend.h"
#include "qelplat/shellapi.h"
#include "support/TestRoot.h"

namespace {

// Checks which documents ShellExecuteA passes on, by reading the null backend's list of opened
// documents. Win32 reports success as a handle value above 32 and failure as 32 or less, so the
// returned handle is turned into a number before it is compared. The list outlives a single test,
// so each test clears it first and then checks both the result and what was recorded.
intptr_t code(HINSTANCE h) { return reinterpret_cast<intptr_t>(h); }

intptr_t open(const std::string& file) {
    return code(ShellExecuteA(nullptr, nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

struct AddressCase {
    const char* document;
    bool accepted;
};

class ShellAddressTest : public ::testing::TestWithParam<AddressCase> {
protected:
    void SetUp() override { plat::null::clearOpenedDocuments(); }
};

TEST_P(ShellAddressTest, OnlyPlainWebAddressesPass) {
    const AddressCase& c = GetParam();
    intptr_t result = open(c.document);
    if (c.accepted) {
        EXPECT_GT(result, 32);
        ASSERT_EQ(plat::null::openedDocuments().size(), 1u);
        EXPECT_EQ(plat::null::openedDocuments()[0], c.document);
    } else {
        EXPECT_LE(result, 32);
        EXPECT_TRUE(plat::null::openedDocuments().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ShellAddressTest,
    ::testing::Values(AddressCase{"https://example.com/help?page=2#top", true},
                      AddressCase{"HTTP://example.com", true},
                      AddressCase{"https://", false},
                      AddressCase{"https:///etc/passwd", false},
                      AddressCase{"ftp://example.com/x", false},
                      AddressCase{"file:///etc/passwd", false},
                      AddressCase{"javascript:alert(1)", false},
                      AddressCase{"https://example.com/a b", false},
                      AddressCase{"https://example.com/\n--help", false},
                      AddressCase{"https://example.com/\"x\"", false},
                      AddressCase{"--help", false},
                      AddressCase{"", false}));

TEST(ShellExecute, ALocalFileGoesAsItsAbsolutePath) {
    plat::null::clearOpenedDocuments();
    test::TempDir dir;
    // Makes the relative names below resolve inside the temporary folder.
    std::filesystem::current_path(dir.path());
    { std::ofstream("guide.txt") << "x"; }
    std::filesystem::create_directory("folder");
    EXPECT_GT(open("./guide.txt"), 32);
    // The folder exists but is not a regular file, so it is refused like the missing one.
    EXPECT_LE(open("folder"), 32);
    EXPECT_LE(open("missing.txt"), 32);
    ASSERT_EQ(plat::null::openedDocuments().size(), 1u);
    // The canonical path drops the leading "./" and resolves links, so the opener does not depend
    // on the working directory.
    EXPECT_EQ(plat::null::openedDocuments()[0],
              std::filesystem::canonical(dir.path() / "guide.txt").string());
}

TEST(ShellExecute, OnlyTheDefaultVerbWithoutParameters) {
    plat::null::clearOpenedDocuments();
    EXPECT_GT(code(ShellExecuteA(nullptr, "open", "https://example.com", nullptr, nullptr, 1)), 32);
    EXPECT_LE(code(ShellExecuteA(nullptr, "runas", "https://example.com", nullptr, nullptr, 1)), 32);
    EXPECT_LE(code(ShellExecuteA(nullptr, nullptr, "https://example.com", "-x", nullptr, 1)), 32);
    // Only the "open" call was recorded; the other verb and the extra parameter were each refused.
    EXPECT_EQ(plat::null::openedDocuments().size(), 1u);
}

} // namespace
