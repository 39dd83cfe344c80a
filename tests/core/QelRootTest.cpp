// The engine root's start-up, configuration, system description and shutdown, on
// the null backend in a private temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBase.h"
#include "engine/core/QelProcessEntry.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/QelRootFixture.h"
#include "support/TestRoot.h"

namespace {

using test::QelRootFixture;

// The lines of the log written by the engine (the "+ms\t" stamps cut off).
std::vector<std::string> logLines(const std::string& text) {
    // Cuts the text at "\r\n" and drops everything up to the first tab of a line: "+5\tabc\r\n"
    // gives "abc". A line without a tab is kept whole.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // An unfinished last line runs to the end of the text; start then lands beyond the size
        // and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        // A closing "\r\n" leaves start at the size of the text, so no empty line is added and the
        // last element is the last line logged.
        start = end + 2;
    }
    return lines;
}

// True when `wanted` appear in this order among `lines` (others may lie between).
::testing::AssertionResult inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    // The position only moves forward, through both lists in one pass.
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < lines.size() && lines[at] != w) ++at;
        if (at == lines.size()) return ::testing::AssertionFailure() << "missing or out of order: " << w;
        // Steps past the match, so a text wanted twice has to occur twice.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

int countOf(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    // The comparison adds 0 or 1, and the whole line has to match, not a part of it.
    for (const std::string& l : lines) n += l == line;
    return n;
}

class QelRootTest : public QelRootFixture {};

TEST_F(QelRootTest, FirstStartWritesTheQelDefaults) {
    // No stored configuration exists yet, so the values checked below are the built-in defaults.
    Qel* qel = start();
    EXPECT_EQ(theQel, qel);
    // The default debugCode of 1 is not the access code, so a first start is in release mode.
    EXPECT_TRUE(qel->releaseMode);
    EXPECT_EQ(qel->debugLevel, 0);
    EXPECT_DOUBLE_EQ(qel->timer.frameDuration, 0.015);
    EXPECT_DOUBLE_EQ(qel->maxFrameDuration, 0.5);
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_TRUE(qel->bTickWhilePaused);
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_NE(qel->timer.event, nullptr);
    EXPECT_EQ(qel->timer.clock, qel->timer.prevClock);
    delete qel;
    EXPECT_EQ(theQel, nullptr);

    // Read after the delete, so that whatever shutdown writes is in the text as well.
    const std::string config = test::slurp(dataFolder() + "TQZ.cfg");
    // The section is compared as one piece, which fixes the order of the keys, the eight decimals,
    // the line ends and the blank line that closes it.
    EXPECT_NE(config.find("[Qel]\r\n"
                          "warning=Do NOT modify this file unless you are explicitly instructed to do so!\r\n"
                          "debugLevel=0\r\n"
                          "debugCode=1\r\n"
                          "frameRate=0.01500000\r\n"
                          "maxFrameDuration=0.50000000\r\n"
                          "defaultLanguage=-1\r\n"
                          "bTickWhilePaused=Yes\r\n"
                          "\r\n"),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("[QelGraphics]\r\n"), std::string::npos); // the other services' keys too
}

TEST_F(QelRootTest, StoredKeysAreReadAndDefaultLanguageIsWrittenBack) {
    // Each stored value differs from its default, so a key that was not read would show up.
    writeConfig("[Qel]\r\ndebugLevel=2\r\nframeRate=0.02\r\nmaxFrameDuration=0.25\r\n"
                "defaultLanguage=3\r\nbTickWhilePaused=No\r\n");
    // The static file uses bare "\n" line ends while the stored configuration uses "\r\n"; both
    // are read.
    writeStatic("[Language]\nbMultilanguage=No\nsingleLanguage=4\n[Edition]\nbHoliday=Yes\n"
                "[Graphics]\nditherDepth=12\n[Input]\nhardwareMouseScaling=1.5\n");
    Qel* qel = start();
    // Release mode holds the level at 0 in memory although 2 is stored, and the file must still
    // say 2 after shutdown.
    EXPECT_EQ(qel->debugLevel, 0); // release mode
    EXPECT_DOUBLE_EQ(qel->timer.frameDuration, 0.02);
    EXPECT_DOUBLE_EQ(qel->maxFrameDuration, 0.25);
    EXPECT_EQ(qel->defaultLanguage, 3);
    EXPECT_FALSE(qel->bTickWhilePaused);
    EXPECT_FALSE(qel->bMultilanguage);
    EXPECT_EQ(qel->singleLanguage, 4);
    EXPECT_TRUE(qel->bHoliday);
    EXPECT_EQ(qel->ditherDepth, 12);
    EXPECT_DOUBLE_EQ(qel->hardwareMouseScaling, 1.5);
    qel->defaultLanguage = 1; // the game chose a language
    delete qel;

    const std::string config = test::slurp(dataFolder() + "TQZ.cfg");
    // Shutdown writes the value held in memory, so 1 replaces the stored 3.
    EXPECT_NE(config.find("defaultLanguage=1\r\n"), std::string::npos);
    EXPECT_NE(config.find("debugLevel=2\r\n"), std::string::npos); // kept as stored
    EXPECT_NE(config.find("debugCode=1\r\n"), std::string::npos);  // the missing key written
}

struct DebugCase {
    bool matchingCode;
    bool release;
    int32_t debugLevel;
};

class QelDebugCodeTest : public QelRootFixture, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(QelDebugCodeTest, OnlyTheAccessCodeTurnsReleaseModeOff) {
    const DebugCase& c = GetParam();
    // The code one above the right one must be refused like any other wrong number.
    const int32_t code = c.matchingCode ? Qel::debugAccessCode() : Qel::debugAccessCode() + 1;
    writeConfig(format("[Qel]\r\ndebugLevel=3\r\ndebugCode=%d\r\n", code));
    // A single scripted process makes the dump predictable: one "|_ init" line under the root of
    // the tree.
    plat::null::setProcesses({{1, 0, "init"}});
    Qel* qel = start();
    EXPECT_EQ(qel->releaseMode, c.release);
    EXPECT_EQ(qel->debugLevel, c.debugLevel);
    // It has to be deleted after the root, not before, so that the shutdown finds it in the
    // live-object list and reports it by its class name.
    QelBase* leaked = new QelBase; // still alive at shutdown
    delete qel;
    delete leaked;

    const auto lines = logLines(logText());
    // The machine's processes and the leak list are debugging aids only.
    EXPECT_EQ(countOf(lines, "Qel::dumpSystemInfo(): Process tree:"), c.release ? 0 : 1);
    EXPECT_EQ(countOf(lines, "QelProcessEntry::dump():   |_ init"), c.release ? 0 : 1);
    EXPECT_EQ(countOf(lines, "Qel::~Qel(): Objects still allocated (memory leaks?):"), c.release ? 0 : 1);
    if (!c.release) {
        EXPECT_TRUE(inOrder(lines, {"Qel::~Qel(): Objects still allocated (memory leaks?):", "Qel::~Qel(): QelBase",
                                    "Qel::~Qel(): Done. Clean exit."}));
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, QelDebugCodeTest,
                         ::testing::Values(DebugCase{true, false, 3}, DebugCase{false, true, 0}));

TEST(QelDebugAccessCode, IsAPositiveFiveDigitNumber) {
    // The code is asked for without an engine root, since the method is static.
    EXPECT_GE(Qel::debugAccessCode(), 10000);
    EXPECT_LE(Qel::debugAccessCode(), 99999);
    EXPECT_NE(Qel::debugAccessCode(), 1); // the default key never unlocks anything
}

// One stored text and the two values it must lead to, because the keys follow different rules.
struct ClampCase {
    const char* stored;
    double frameDuration;
    double maxFrameDuration;
};

class QelClampTest : public QelRootFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(QelClampTest, BadTimingValuesAreKeptInRange) {
    const ClampCase& c = GetParam();
    // The same text goes to both keys, so a row shows side by side how each one treats it.
    writeConfig(format("[Qel]\r\nframeRate=%s\r\nmaxFrameDuration=%s\r\n", c.stored, c.stored));
    Qel* qel = start();
    EXPECT_DOUBLE_EQ(qel->timer.frameDuration, c.frameDuration);
    EXPECT_DOUBLE_EQ(qel->maxFrameDuration, c.maxFrameDuration);
    delete qel;
}

// The frame duration is held between 0.001 and 1.0. The maximum has the same upper limit but falls
// back to 0.5 for zero and negative input, and keeps 0.0005 where the frame duration is raised to
// 0.001. For "nan" and "inf" both take their defaults, 0.015 and 0.5.
INSTANTIATE_TEST_SUITE_P(Values, QelClampTest,
                         ::testing::Values(ClampCase{"0", 0.001, 0.5}, ClampCase{"-0.5", 0.001, 0.5},
                                           ClampCase{"nan", 0.015, 0.5}, ClampCase{"inf", 0.015, 0.5},
                                           ClampCase{"1e300", 1.0, 1.0}, ClampCase{"0.0005", 0.001, 0.0005},
                                           ClampCase{"0.04", 0.04, 0.04}, ClampCase{"1", 1.0, 1.0}));

TEST_F(QelRootTest, StartUpOrderAndShutdownLines) {
    Qel* qel = start();
    delete qel;
    const auto lines = logLines(logText());
    ASSERT_GE(lines.size(), 5u);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // line begins with this text.
    EXPECT_EQ(lines[0].rfind("Application: TQZ version 3.60int", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Version: QelXX build ", 0), 0u); // without the engine frame
    EXPECT_TRUE(inOrder(lines, {
                                   "Qel::dumpSystemInfo(): Operating system version : Null 1.0",
                                   "Qel::dumpSystemInfo(): Memory information:",
                                   "ErrorManager::ErrorManager(): Starting...",
                                   "TimeKeeper::TimeKeeper(): Started.",
                                   "FileManager::FileManager(): Starting...",
                                   "QelGraphics::QelGraphics(): Starting...",
                                   "Qel::Qel(): Started.",
                                   "Qel::~Qel(): Initiating shutdown...",
                                   "Qel::~Qel(): 1...",
                                   "Qel::~Qel(): 2...",
                                   "Qel::~Qel(): 3...",
                                   "Qel::~Qel(): 4...",
                                   "Qel::~Qel(): 5...",
                                   "Qel::~Qel(): 6...",
                                   "Qel::~Qel(): 7...",
                                   "Qel::~Qel(): 8...",
                                   "Qel::~Qel(): 9...",
                                   "Qel::~Qel(): 10...",
                                   "Qel::~Qel(): 11...",
                                   "Qel::~Qel(): 12...",
                                   "Qel::~Qel(): 13...",
                                   "Qel::~Qel(): 14...",
                                   "Qel::~Qel(): Done. Clean exit.",
                               }));
    EXPECT_EQ(lines.back(), "Qel::~Qel(): Done. Clean exit.");
    // No frame is drawn in this run, so no line may speak of rendered ones.
    for (const std::string& line : lines) EXPECT_EQ(line.find("Rendered"), std::string::npos) << line;
}

TEST_F(QelRootTest, MissingStaticConfigurationIsFatal) {
    // The relative path works because the fixture's folder is the current directory.
    std::filesystem::remove("TQZ.cfg.static");
    // The engine starts in the child process of the death test, so there is no root to delete
    // here.
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(255), "File './TQZ\\.cfg\\.static' does not exist\\.");
}

struct MissingKey {
    const char* section;
    const char* key;
};

class QelStaticKeyTest : public QelRootFixture, public ::testing::WithParamInterface<MissingKey> {};

TEST_P(QelStaticKeyTest, EveryStaticKeyMustBePresent) {
    const MissingKey& m = GetParam();
    // All static keys with their section and a valid value. A new static key needs a row here, or
    // every case would stop at that key, and a case of its own in the list below.
    const char* keys[][3] = {{"Language", "bMultilanguage", "Yes"}, {"Language", "singleLanguage", "0"},
                             {"Edition", "bHoliday", "No"},        {"Graphics", "ditherDepth", "15"},
                             {"Input", "hardwareMouseScaling", "1.0"}};
    std::string text;
    for (const auto& k : keys) {
        // Leaves out the key under test; its name alone identifies it, as no two sections here
        // share a key name.
        if (std::strcmp(k[1], m.key) == 0) continue;
        // Each key brings its own section header, so [Language] can appear twice in the text.
        text += format("[%s]\n%s=%s\n", k[0], k[1], k[2]);
    }
    writeStatic(text);
    // The message names exactly the key left out, which shows that the other four were not the
    // cause.
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(255),
                format("Key '%s' could not be found in section '%s'\\.", m.key, m.section));
}

INSTANTIATE_TEST_SUITE_P(Keys, QelStaticKeyTest,
                         ::testing::Values(MissingKey{"Edition", "bHoliday"}, MissingKey{"Language", "bMultilanguage"},
                                           MissingKey{"Language", "singleLanguage"},
                                           MissingKey{"Graphics", "ditherDepth"},
                                           MissingKey{"Input", "hardwareMouseScaling"}));

TEST_F(QelRootTest, SystemDescriptionOfAWindowsVersion) {
    OSVERSIONINFOA version{};
    // Version 5.1 on the NT platform is the row that gives "WindowsXP".
    version.dwMajorVersion = 5;
    version.dwMinorVersion = 1;
    // The version numbers are logged as eight hex digits, so 2600 appears as 00000a28.
    version.dwBuildNumber = 2600;
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(version.szCSDVersion, "Service Pack 3");
    plat::null::setVersion(version);
    MEMORYSTATUS memory{};
    memory.dwMemoryLoad = 37;
    // Sizes are logged in kilobytes: 512 << 20 bytes divided by 1024 gives 524288K.
    memory.dwTotalPhys = SIZE_T(512) << 20;
    memory.dwAvailPhys = SIZE_T(100) << 20;
    // The cast comes before the shift because 3 << 30 does not fit in a 32-bit int.
    memory.dwTotalPageFile = SIZE_T(3) << 30;
    memory.dwAvailPageFile = SIZE_T(1) << 30;
    // 2^47 bytes are 2^37 kilobytes, logged in full as 137438953472K.
    memory.dwTotalVirtual = SIZE_T(1) << 47; // passes 2^31 kilobytes
    memory.dwAvailVirtual = 2047 * 1024;
    plat::null::setMemoryStatus(memory);

    // The version and memory figures have to be scripted before this call, since the description
    // is logged during start-up.
    Qel* qel = start();
    EXPECT_EQ(qel->osName, "WindowsXP");
    delete qel;
    const auto lines = logLines(logText());
    EXPECT_TRUE(inOrder(lines, {
                                   "Qel::dumpSystemInfo(): Operating system version : WindowsXP",
                                   "Qel::dumpSystemInfo(): dwMajorVersion: 00000005",
                                   "Qel::dumpSystemInfo(): dwMinorVersion: 00000001",
                                   "Qel::dumpSystemInfo(): dwBuildNumber: 00000a28",
                                   "Qel::dumpSystemInfo(): Platform ID: Windows NT-based",
                                   "Qel::dumpSystemInfo(): szCSDVersion: Service Pack 3",
                                   "Qel::dumpSystemInfo(): Memory information:",
                                   "Qel::dumpSystemInfo(): dwMemoryLoad: 37",
                                   "Qel::dumpSystemInfo(): dwTotalPhys: 524288K",
                                   "Qel::dumpSystemInfo(): dwAvailPhys: 102400K",
                                   "Qel::dumpSystemInfo(): dwTotalPageFile: 3145728K",
                                   "Qel::dumpSystemInfo(): dwAvailPageFile: 1048576K",
                                   "Qel::dumpSystemInfo(): dwTotalVirtual: 137438953472K",
                                   "Qel::dumpSystemInfo(): dwAvailVirtual: 2047K",
                               }));
}

TEST_F(QelRootTest, OtherSystemsNameThemselvesWithoutAPlatformLine) {
    // A system name of its own is used as it stands, in osName and in the log, instead of a name
    // looked up by version.
    plat::null::setOperatingSystemName("Linux 6.1.0-18-amd64");
    Qel* qel = start();
    EXPECT_EQ(qel->osName, "Linux 6.1.0-18-amd64");
    delete qel;
    const auto lines = logLines(logText());
    EXPECT_EQ(countOf(lines, "Qel::dumpSystemInfo(): Operating system version : Linux 6.1.0-18-amd64"), 1);
    for (const std::string& line : lines) EXPECT_EQ(line.find("Platform ID"), std::string::npos);
}

TEST(QelOsName, WindowsVersionTable) {
    // For version 4.0 the platform decides between Windows95 and WindowsNT40, and platform 0 finds
    // nothing. 4.10 gives Windows98 on platforms 1 and 2, and 6.0 gives WindowsVista even for the
    // POSIX platform. 6.1 and 10.0 have no row.
    struct Case {
        DWORD major, minor, platform;
        const char* name; // null: no row
    } cases[] = {
        {4, 0, 1, "Windows95"},   {4, 0, 2, "WindowsNT40"},   {4, 0, 0, nullptr},
        {4, 10, 1, "Windows98"},  {4, 10, 2, "Windows98"},    {4, 90, 1, "WindowsMe"},
        {3, 51, 2, "WindowsNT351"}, {5, 0, 2, "Windows2000"}, {5, 1, 2, "WindowsXP"},
        {5, 2, 2, "Windows2003"}, {6, 0, 2, "WindowsVista"},  {6, 1, 2, nullptr},
        {10, 0, 2, nullptr},      {6, 0, VER_PLATFORM_POSIX, "WindowsVista"},
    };
    for (const Case& c : cases) {
        const char* name = Qel::osNameFromVersion(c.major, c.minor, c.platform);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.major << "." << c.minor;
        else
            EXPECT_EQ(name, nullptr) << c.major << "." << c.minor;
    }
}

// The process tree on its own, logged through a bare root.
class ProcessTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scripted processes and failures are set through free functions, not through the fixture,
        // so they are cleared before and after each test to keep them from reaching the next one.
        plat::null::resetSystem();
        // The bare root has no logger of its own, and the dump needs one to write to.
        root.root->logger = new Logger;
    }
    void TearDown() override {
        // The logger goes while the root still exists, as the fixture's members are destroyed only
        // after TearDown.
        delete root.root->logger;
        root.root->logger = nullptr;
        plat::null::resetSystem();
    }

    // The dump lines of the scripted processes.
    std::vector<std::string> dumpOf(const std::vector<plat::null::ProcessRecord>& processes) {
        plat::null::setProcesses(processes);
        // The log may already hold text, so its length before the dump marks where the new lines
        // begin.
        const std::string before = test::slurp(root.root->logger->logPath);
        {
            // The inner block destroys the tree before the live objects are counted below.
            QelProcessEntry tree;
            EXPECT_TRUE(QelProcessEntry::buildTree(tree));
            tree.dump("");
        }
        EXPECT_EQ(root.root->liveObjects.count(), 0u); // every entry went with the tree
        std::vector<std::string> lines;
        // Each new line is taken to start with the dump prefix, which is cut off by length without
        // being compared; nothing else may log during the dump.
        for (const std::string& line : logLines(test::slurp(root.root->logger->logPath).substr(before.size())))
            lines.push_back(line.substr(std::strlen("QelProcessEntry::dump(): ")));
        return lines;
    }

    test::TestRoot root;
};

TEST_F(ProcessTreeTest, ChildrenUnderTheirParentsWithGuideLines) {
    // A record is id, parent id and name. The root entry has no name, and init hangs under it
    // because no record has id 0. Below sshd a "|" runs on, since its sibling cron is still to
    // come; bash is a last child, so vantorel has blanks beneath it.
    EXPECT_EQ(dumpOf({{1, 0, "init"}, {2, 1, "sshd"}, {3, 2, "bash"}, {4, 1, "cron"}, {5, 3, "vantorel"}}),
              (std::vector<std::string>{"|_ ", "  |_ init", "    |_ sshd", "    | |_ bash", "    |   |_ vantorel",
                                        "    |_ cron"}));
}

TEST_F(ProcessTreeTest, AParentListedAfterItsChildAdoptsIt) {
    // When "child" is read, id 20 is still unknown; once "parent" arrives, the child moves under
    // it. "other" stays ahead of "parent" as it was listed first.
    EXPECT_EQ(dumpOf({{10, 20, "child"}, {30, 0, "other"}, {20, 0, "parent"}}),
              (std::vector<std::string>{"|_ ", "  |_ other", "  |_ parent", "    |_ child"}));
}

TEST_F(ProcessTreeTest, ReusedIdsNeverMakeALoop) {
    // Records naming each other, or themselves, as parents, and a reused id.
    EXPECT_EQ(dumpOf({{7, 8, "a"}, {8, 7, "b"}, {9, 9, "self"}, {7, 9, "again"}, {11, 7, "c"}}),
              (std::vector<std::string>{"|_ ", "  |_ self", "    |_ again", "      |_ b", "      | |_ a", "      |_ c"}));
}

TEST_F(ProcessTreeTest, NoSnapshotNoTree) {
    plat::null::setSnapshotFails(true);
    QelProcessEntry tree;
    // Without a snapshot the call reports failure and leaves the tree with its root entry alone.
    EXPECT_FALSE(QelProcessEntry::buildTree(tree));
    EXPECT_EQ(tree.firstChild, nullptr);
    EXPECT_EQ(tree.process.th32ProcessID, DWORD(-1));
    // The search includes the entry it starts from, and the root answers to the id DWORD(-1); an
    // unknown id gives null.
    EXPECT_EQ(tree.find(DWORD(-1)), &tree);
    EXPECT_EQ(tree.find(5), nullptr);
}

} // namespace
