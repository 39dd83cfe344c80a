// The log file: header lines, millisecond stamps, CR LF, and the crash copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/Logger.h"
#include "qelplat/backend.h"
#include "qelplat/win32.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

using test::slurp;

// The file cut at CR LF; fails the test when a line ends otherwise.
std::vector<std::string> crlfLines(const std::string& content) {
    // Example: "a\r\nb\r\n" is cut at 1 and 4, start then equals the size 6 and the loop ends,
    // without an empty last entry. A lone LF does not cut and stays inside its line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated line: " << content.substr(start);
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The clocks belong to the null platform and not to a test, so they are reset before and after
// each one. Every test makes its Logger itself, after the clock has been set, because line stamps
// count from there.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetClocks();
        plat::null::setMilliseconds(1000);
    }
    void TearDown() override { plat::null::resetClocks(); }

    std::string logFile() const { return root.dir.file("TQZ.log"); }

    test::TestRoot root;
};

TEST_F(LoggerTest, HeaderLines) {
    Logger logger;
    ASSERT_NE(logger.stream, nullptr);
    EXPECT_EQ(logger.logPath, "./TQZ.log"); // on a smart drive the log sits in the program folder

    char computer[256];
    DWORD size = sizeof computer;
    ASSERT_TRUE(GetComputerNameA(computer, &size));
    char user[256];
    // GetComputerNameA has overwritten size with the length of the name, so the buffer size must
    // be set again for the next call.
    size = sizeof user;
    ASSERT_TRUE(GetUserNameA(user, &size));
    char program[MAX_PATH + 1];
    GetModuleFileNameA(nullptr, program, sizeof program);

    std::vector<std::string> lines = crlfLines(slurp(logFile()));
    // A new log has exactly four header lines; the other tests therefore find their first own line
    // at index 4.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\tApplication: TQZ version 3.60int");
    EXPECT_EQ(lines[1], std::string("\tExecuting ") + computer + "->" + user + "->" + program);
    EXPECT_EQ(lines[2], "\tLog file: ./TQZ.log");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("\tLog date: \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d UTC")))
        << lines[3];
    // The log names the machine and the user: it is the user's alone.
    EXPECT_EQ(fs::status(logFile()).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(LoggerTest, LinesCarryTheMillisecondsSinceTheLineBefore) {
    Logger logger;
    // 5 ms after the logger was made gives "+5". The next line falls in the same millisecond and
    // carries only the tab, and the 1234 ms after it are counted from that line, not from the
    // start.
    plat::null::advanceMilliseconds(5);
    logger.log("%s(): %s", "Qel::Qel", "Started.");
    logger.log("same millisecond");
    plat::null::advanceMilliseconds(1234);
    logger.log("value %d", 7);
    logger.log("Error: %s\n Function: %s()", "boom", "A::b"); // inner line feeds stay single

    std::vector<std::string> lines = crlfLines(slurp(logFile()));
    // Four headers and four calls: the LF inside the error text does not count as a line end.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "+5\tQel::Qel(): Started.");
    EXPECT_EQ(lines[5], "\tsame millisecond");
    EXPECT_EQ(lines[6], "+1234\tvalue 7");
    EXPECT_EQ(lines[7], "\tError: boom\n Function: A::b()");
}

TEST_F(LoggerTest, ElapsedTimeWrapsWithTheClock) {
    // 16 ms before the 32-bit clock wraps to 0. The line comes at 5, and unsigned subtraction
    // gives 16 + 5 = 21.
    plat::null::setMilliseconds(0xFFFFFFF0u);
    Logger logger;
    plat::null::setMilliseconds(5);
    logger.log("after the wrap");
    std::vector<std::string> lines = crlfLines(slurp(logFile()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "+21\tafter the wrap");
}

TEST_F(LoggerTest, EachLineIsInTheFileAtOnce) {
    Logger logger;
    logger.log("visible before shutdown");
    // Read while the logger still has the file open, so log() itself must have passed the line on,
    // not the destructor.
    std::string content = slurp(logFile());
    EXPECT_NE(content.find("\tvisible before shutdown\r\n"), std::string::npos);
}

TEST_F(LoggerTest, OutsideTextIsNeverAFormat) {
    Logger logger;
    // The percent signs arrive as an argument. Were the finished line used as a format again, %s
    // and %n would reach for arguments that do not exist.
    logger.log("%s", "100% %s %n");
    std::vector<std::string> lines = crlfLines(slurp(logFile()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "\t100% %s %n");
}

// Editors and tools read the log as UTF-8, whatever 8-bit code a text is in: the
// table's Windows-1252 bytes become their characters, its glyph codes the current
// language's characters, and what is UTF-8 already (paths, the system's names) stays.
TEST_F(LoggerTest, TextsAreWrittenInUtf8) {
    // A glyph code is 0x1F and two more bytes. With 0x80 in the middle, a last byte of 0x80
    // selects entry 0, 0x81 entry 1 and 0x82 entry 2; 0x83 lies past the end of this table and
    // becomes U+FFFD.
    const char32_t glyphs[] = {U'あ', U'ゲ', U'세'};
    const std::span<const char32_t> none;
    // The five bytes that Windows-1252 leaves undefined become the control characters of the same
    // number. A glyph code cut short is no code: its 0x1F stays and the 0x80 after it turns into
    // the euro sign. With an empty glyph table, even a complete code gives U+FFFD.
    struct Case {
        const char* text;
        std::span<const char32_t> glyphs;
        const char* utf8;
    } cases[] = {
        {"Spieler \x84J\xFCrgen\x93 ist beigetreten.", none, "Spieler „Jürgen“ ist beigetreten."},
        {"\x80 \x8A \x9F \xA0\xBF \xE9\xFF", none, "€ Š Ÿ \u00A0¿ éÿ"},
        {"\x81\x8D\x8F\x90\x9D", none, "\u0081\u008D\u008F\u0090\u009D"},
        {"\x09  Back \x02", none, "\x09  Back \x02"},
        {"/home/j\xC3\xBCrgen/\xE3\x81\x82", none, "/home/jürgen/あ"},
        {"\x1F\x80\x81\x1F\x80\x82!", glyphs, "ゲ세!"},
        {"\x1F\x80\x83 \x1F\x80\x80", glyphs, "\uFFFD あ"},
        {"\x1F\x80\x80", none, "\uFFFD"},
        {"cut \x1F\x80", glyphs, "cut \x1F€"},
    };
    Logger logger;
    for (const Case& c : cases) {
        // Changed between lines of one logger, as on a change of language; each line uses the
        // table set when it is logged. The span owns nothing, so the characters must outlive the
        // calls.
        logger.glyphCharacters = c.glyphs;
        logger.log("%s", c.text);
    }
    std::vector<std::string> lines = crlfLines(slurp(logFile()));
    ASSERT_EQ(lines.size(), 4 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[4 + i], std::string("\t") + cases[i].utf8) << i;
}

TEST_F(LoggerTest, CrashCopyKeepsTheWholeLog) {
    {
        // An earlier crash log is replaced.
        std::ofstream(root.dataFolder() + "crash.TQZ.log") << "older crash";
    }
    Logger logger;
    logger.log("last words");
    // Closes the stream for good: it is null afterwards, and the later log() call must be
    // harmless.
    logger.closeAndKeepCrashLog();
    EXPECT_EQ(logger.stream, nullptr);
    logger.log("after the copy"); // nothing more is written

    std::string log = slurp(logFile());
    // Comparing the complete files covers the header lines as well and shows that nothing of the
    // older crash log is left.
    EXPECT_EQ(slurp(root.dataFolder() + "crash.TQZ.log"), log);
    EXPECT_NE(log.find("\tlast words\r\n"), std::string::npos);
    EXPECT_EQ(log.find("after the copy"), std::string::npos);
}

TEST_F(LoggerTest, NoLogWhenTheFileCannotBeCreated) {
    fs::create_directory(logFile()); // something that is not a file stands in the way
    Logger logger;
    EXPECT_EQ(logger.stream, nullptr);
    logger.log("ignored");
    // Without a log there is nothing to keep, so this must neither fail nor leave a crash file.
    logger.closeAndKeepCrashLog();
    EXPECT_FALSE(fs::exists(root.dataFolder() + "crash.TQZ.log"));
}

TEST(LoggerPaths, BuiltFromTheGameCode) {
    test::TestRoot root;
    EXPECT_EQ(getGameCode(), "TQZ");
    EXPECT_EQ(logFilePath(), "./TQZ.log");
    // The crash files go to the data folder while the log itself sits in the program folder. The
    // names are appended directly, so dataFolder() has to end with a separator.
    EXPECT_EQ(crashLogPath(), root.dataFolder() + "crash.TQZ.log");
    EXPECT_EQ(crashScreenshotPath(), root.dataFolder() + "crash.TQZ.jpg");
}

TEST(LoggerClass, IsRegistered) {
    test::TestRoot root;
    plat::null::setMilliseconds(1);
    Logger logger;
    ASSERT_NE(logger.getClass(), nullptr);
    EXPECT_EQ(logger.getClass()->name, "Logger");
    // The class reached through the object and the one reached through the type must be the same
    // object, not just share a name.
    EXPECT_EQ(Logger::staticClass(), logger.getClass());
}

} // namespace
