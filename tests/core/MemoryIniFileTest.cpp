// Parsing, typed access, the write-default-then-read rule and saving of the
// in-memory ini file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "support/TestRoot.h"

namespace {

class MemoryIniFileTest : public ::testing::Test {
protected:
    // Adds to whatever the table already holds. The length is passed along, so a zero byte does
    // not end the text.
    static void feed(MemoryIniFile& ini, const std::string& text) { ini.parse(text.data(), text.size()); }
    static std::unique_ptr<MemoryIniFile> parsed(const std::string& text) {
        // With an empty path the table starts empty, and the tests that use one never save it.
        auto ini = std::make_unique<MemoryIniFile>("");
        feed(*ini, text);
        return ini;
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        // Binary mode, so that the CR and LF bytes reach the file exactly as the test wrote them.
        std::ofstream out(root.dir.file(name), std::ios::binary);
        out << bytes;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(root.dir.file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    test::TestRoot root;
};

struct Entry {
    const char* section;
    const char* key;
    const char* value; // null: the key must be absent
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Entry> entries;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MemoryIniFileParseTest : public MemoryIniFileTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(MemoryIniFileParseTest, Parses) {
    const ParseCase& c = GetParam();
    auto ini = parsed(c.text);
    for (const Entry& e : c.entries) {
        if (e.value) {
            // Asserted before the value is read, because getString() on a missing key ends the
            // whole test program.
            ASSERT_TRUE(ini->hasKey(e.section, e.key)) << "[" << e.section << "] " << e.key;
            EXPECT_EQ(ini->getString(e.section, e.key), e.value) << "[" << e.section << "] " << e.key;
        } else {
            EXPECT_FALSE(ini->hasKey(e.section, e.key)) << "[" << e.section << "] " << e.key;
        }
    }
}

// A line with an equals sign is an entry, split at the first one; any other line that is not blank
// is a header and loses its first and last characters. "X" is thus a header with an empty name.
// "[A]\ra=1\rb=2" holds only one line feed, at its end, and an equals sign, so it is one entry
// with key "[A]\ra" and value "1\rb=2" in the unnamed section.
INSTANTIATE_TEST_SUITE_P(
    Rules, MemoryIniFileParseTest,
    ::testing::Values(
        ParseCase{"lastLineWithoutLineFeed", "[A]\na=1\nb=2", {{"A", "a", "1"}, {"A", "b", "2"}}},
        ParseCase{"spacesAroundEqualsStay", "[A]\na = 1\n", {{"A", "a ", " 1"}, {"A", "a", nullptr}}},
        ParseCase{"outerBlanksTrimmed", "  \t[A] \r\n\t k=v \t\r\n", {{"A", "k", "v"}}},
        ParseCase{"firstDuplicateWins", "[A]\nk=first\nk=second\n", {{"A", "k", "first"}}},
        ParseCase{"headerTwiceMerges",
                  "[A]\na=1\n[B]\nb=2\n[A]\nc=3\na=9\n",
                  {{"A", "a", "1"}, {"A", "c", "3"}, {"B", "b", "2"}, {"B", "c", nullptr}}},
        ParseCase{"furtherEqualsBelongToTheValue", "[A]\nurl=a=b=c\n", {{"A", "url", "a=b=c"}}},
        ParseCase{"emptyKeyAndValue", "[A]\n=v\nk=\n", {{"A", "", "v"}, {"A", "k", ""}}},
        // No comment syntax: a note line is a header without its first and last characters.
        ParseCase{
            "semicolonLineIsAHeader", "[A]\n; a note\nk=v\n", {{" a not", "k", "v"}, {"A", "k", nullptr}}},
        ParseCase{"anyBracketsWork", "(Qel>\nk=v\n", {{"Qel", "k", "v"}}},
        ParseCase{"linesBeforeTheFirstHeader", "k=v\n[A]\nj=w\n", {{"", "k", "v"}, {"A", "j", "w"}}},
        ParseCase{"shortHeadersSelectTheEmptyName",
                  "[A]\na=1\nX\nb=2\n[A]\n[]\nc=3\n",
                  {{"", "b", "2"}, {"", "c", "3"}, {"A", "b", nullptr}}},
        ParseCase{"onlyLineFeedEndsALine", "[A]\ra=1\rb=2\n", {{"", "[A]\ra", "1\rb=2"}}},
        ParseCase{"innerCarriageReturnsStay", "[A]\nk=a\rb\n", {{"A", "k", "a\rb"}}},
        ParseCase{"emptyAndBlankLinesSkipped", "\n\r\n \t \n[A]\n\n\nk=v\n\n", {{"A", "k", "v"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryIniFileTest, CrLfAndLfGiveTheSameTable) {
    const std::string lf = "[Qel]\nframeRate=0.015\nwarning=Do = not\n[QelAudio]\nbMute=No\nlast=1";
    std::string crlf;
    // Puts a CR before every LF, so the two texts differ in their line ends and nothing else.
    for (char ch : lf) {
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    const std::string a = parsed(lf)->toText();
    EXPECT_EQ(a, parsed(crlf)->toText());
    // Saved text uses CR LF and closes each section with an empty line, including the last one,
    // whose input had no line feed at all.
    EXPECT_EQ(a,
              "[Qel]\r\nframeRate=0.015\r\nwarning=Do = not\r\n\r\n[QelAudio]\r\nbMute=No\r\nlast=1\r\n\r\n");
}

TEST_F(MemoryIniFileTest, NumbersAreScannedFromTheStart) {
    struct Case {
        const char* text;
        int32_t asInt;
        double asDouble;
    };
    // Reading stops at the first character that does not fit and gives 0 when nothing does.
    // "1.5e3" is therefore 1 as an integer, which stops at the point, but 1500 as a double.
    const Case cases[] = {
        {"12abc", 12, 12.0},  {"abc", 0, 0.0},   {"-7", -7, -7.0},
        {"", 0, 0.0},         {" 42", 42, 42.0}, {"0.01500000", 0, 0.015},
        {"1.5e3", 1, 1500.0}, {"+3", 3, 3.0},    {"800.00000000", 800, 800.0},
    };
    MemoryIniFile ini("");
    for (const Case& c : cases) {
        ini.setString("S", "k", c.text);
        EXPECT_EQ(ini.getInt("S", "k"), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(ini.getDouble("S", "k"), c.asDouble) << c.text;
    }
}

TEST_F(MemoryIniFileTest, BooleansAreAFirstCapitalY) {
    struct Case {
        const char* text;
        bool value;
    };
    // Only the first character counts, and case matters. A blank in front is not skipped, so a
    // line "b= Yes", whose value keeps its blank, reads as false.
    const Case cases[] = {{"Yes", true}, {"Y", true}, {"Yellow", true}, {"yes", false}, {"No", false},
                          {"1", false},  {"", false}, {" Yes", false},  {"true", false}};
    MemoryIniFile ini("");
    for (const Case& c : cases) {
        ini.setString("S", "k", c.text);
        EXPECT_EQ(ini.getBool("S", "k"), c.value) << '"' << c.text << '"';
    }
    ini.setBool("S", "t", true);
    ini.setBool("S", "f", false);
    EXPECT_EQ(ini.getString("S", "t"), "Yes");
    EXPECT_EQ(ini.getString("S", "f"), "No");
}

TEST_F(MemoryIniFileTest, TypedSettersFormat) {
    MemoryIniFile ini("");
    // Doubles are written with eight decimals, so 0.015 becomes "0.01500000".
    const std::pair<double, const char*> doubles[] = {
        {0.015, "0.01500000"}, {800, "800.00000000"}, {0.5, "0.50000000"}, {-1.25, "-1.25000000"}};
    for (const auto& [value, text] : doubles) {
        ini.setDouble("S", "d", value);
        EXPECT_EQ(ini.getString("S", "d"), text);
    }
    // The smallest int32_t, written as a subtraction because 2147483648 alone does not fit an int.
    ini.setInt("S", "i", -2147483647 - 1);
    EXPECT_EQ(ini.getString("S", "i"), "-2147483648");
    EXPECT_EQ(ini.getInt("S", "i"), -2147483647 - 1);
}

TEST_F(MemoryIniFileTest, SetReplacesAndRemoveRemoves) {
    MemoryIniFile ini("");
    ini.setString("S", "a", "1");
    ini.setString("S", "b", "2");
    ini.setString("S", "a", "3");
    EXPECT_EQ(ini.getString("S", "a"), "3");
    ini.removeKey("S", "a");
    // Removing a key that is not there does nothing.
    ini.removeKey("S", "missing");
    EXPECT_FALSE(ini.hasKey("S", "a"));
    EXPECT_EQ(ini.getString("S", "b"), "2");
    // Replacing and removing differ in their effect on the order: a key set again after its
    // removal goes to the end of the section, here behind b.
    ini.setString("S", "a", "4");
    EXPECT_EQ(ini.toText(), "[S]\r\nb=2\r\na=4\r\n\r\n");
}

TEST_F(MemoryIniFileTest, MissingKeysAreWrittenWithTheirDefaultsThenRead) {
    MemoryIniFile ini("");
    feed(ini, "[Qel]\ndebugLevel=3\nbTickWhilePaused=No\n");
    // A key that is present wins over the default: 3 comes back, not 0. The missing keys below are
    // appended to their sections in the order they are asked for, formatted as the setters do it.
    EXPECT_EQ(ini.readInt("Qel", "debugLevel", 0), 3);
    EXPECT_FALSE(ini.readBool("Qel", "bTickWhilePaused", true));
    EXPECT_EQ(ini.readInt("Qel", "debugCode", 1), 1);
    EXPECT_DOUBLE_EQ(ini.readDouble("Qel", "frameRate", 0.015), 0.015);
    // The section does not exist yet either; the read creates it along with the key.
    EXPECT_TRUE(ini.readBool("QelAudio", "bMute2", true));
    EXPECT_EQ(ini.readString("Qel", "warning", "Do NOT"), "Do NOT");
    EXPECT_EQ(ini.toText(),
              "[Qel]\r\ndebugLevel=3\r\nbTickWhilePaused=No\r\ndebugCode=1\r\nframeRate=0.01500000\r\n"
              "warning=Do NOT\r\n\r\n[QelAudio]\r\nbMute2=Yes\r\n\r\n");
}

TEST_F(MemoryIniFileTest, SpacedKeyIsNotFoundAndBothLinesAreSaved) {
    MemoryIniFile ini("");
    // Blanks around the equals sign belong to the key and the value: the entry is "k " with " 5".
    // The read of "k" misses it and adds 7, while the old line is saved unchanged.
    feed(ini, "[A]\nk = 5\n");
    EXPECT_EQ(ini.readInt("A", "k", 7), 7);
    EXPECT_EQ(ini.toText(), "[A]\r\nk = 5\r\nk=7\r\n\r\n");
}

TEST_F(MemoryIniFileTest, LookupCreatesTheSection) {
    MemoryIniFile ini("");
    // Even a pure question adds the section, so asking for keys can change what is saved.
    EXPECT_FALSE(ini.hasKey("Empty", "k"));
    EXPECT_EQ(ini.toText(), "[Empty]\r\n\r\n");
    MemoryIniFile noName("");
    // The unnamed section is written as "[]", which the parser turns back into the empty name.
    noName.setInt("", "k", 1);
    EXPECT_EQ(noName.toText(), "[]\r\nk=1\r\n\r\n");
}

TEST_F(MemoryIniFileTest, MissingKeyIsFatal) {
    MemoryIniFile ini("");
    // This section exists and only the key is missing; the second check asks for a section that
    // does not exist, with the same kind of message. EXPECT_EXIT runs the call in a child process,
    // so the exit does not end the tests.
    ini.setInt("Edition", "other", 1);
    EXPECT_EXIT(ini.getBool("Edition", "bHoliday"), ::testing::ExitedWithCode(255),
                "Key 'bHoliday' could not be found in section 'Edition'\\.");
    EXPECT_EXIT(ini.getDouble("Input", "hardwareMouseScaling"), ::testing::ExitedWithCode(255),
                "Key 'hardwareMouseScaling' could not be found in section 'Input'\\.");
}

TEST_F(MemoryIniFileTest, MissingFileStartsEmptyAndSaveCreatesIt) {
    const std::string path = root.dir.file("TQZ.cfg");
    {
        // A missing file is no error: the table starts empty, and save() writes the default that
        // readInt() has added.
        MemoryIniFile ini(path);
        EXPECT_EQ(ini.toText(), "");
        EXPECT_EQ(ini.readInt("Qel", "debugCode", 1), 1);
        EXPECT_TRUE(ini.save());
    }
    EXPECT_EQ(readFile("TQZ.cfg"), "[Qel]\r\ndebugCode=1\r\n\r\n");
}

TEST_F(MemoryIniFileTest, ReadsThroughTheFileManagerByItsRule) {
    writeFile("TQZ.cfg", "[Qel]\r\ndebugLevel=2\r\n");
    // Once the root has a file manager, the configuration is read through it, and its rule decides
    // whether a file on disk counts.
    root.root->fileManager = new FileManager;
    FileManager& files = *root.root->fileManager;
    {
        // Archives only (nothing mounted): the disk file is not seen.
        MemoryIniFile ini("TQZ.cfg");
        EXPECT_FALSE(ini.hasKey("Qel", "debugLevel"));
    }
    {
        files.forceDisk = true;
        MemoryIniFile ini("TQZ.cfg");
        // Can be switched off before the value is asked for, because the file is read in the
        // constructor.
        files.forceDisk = false;
        EXPECT_EQ(ini.getInt("Qel", "debugLevel"), 2);
    }
    {
        // Too large to be a configuration: refused before it is read.
        writeFile("big.cfg", "[Qel]\ndebugLevel=2\n" + std::string(MemoryIniFile::kMaxFileSize, ' '));
        files.forceDisk = true;
        MemoryIniFile ini("big.cfg");
        files.forceDisk = false;
        // Had the file been read, its trailing blanks would have been trimmed and debugLevel=2
        // would be there; an empty table shows that it was refused as a whole.
        EXPECT_EQ(ini.toText(), "");
    }
    // Made with new by this test, so deleted here, and the root must not keep the pointer.
    delete root.root->fileManager;
    root.root->fileManager = nullptr;
}

TEST_F(MemoryIniFileTest, RoundTrip) {
    const std::string path = root.dir.file("round.cfg");
    {
        MemoryIniFile ini(path);
        // Contains an equals sign, which must come back as part of the value.
        ini.setString("Qel", "warning", "Do NOT modify this file = ever");
        ini.setDouble("Qel", "frameRate", 0.015);
        ini.setBool("QelAudio", "bMute", false);
        ini.setInt("QelInput", "keyUp", 200);
        // The hardest entry to keep: no section name and no value. It is saved as "[]" followed by
        // "loose=".
        ini.setString("", "loose", "");
        ASSERT_TRUE(ini.save());
    }
    const std::string first = readFile("round.cfg");
    MemoryIniFile again(path);
    EXPECT_EQ(again.getString("Qel", "warning"), "Do NOT modify this file = ever");
    EXPECT_DOUBLE_EQ(again.getDouble("Qel", "frameRate"), 0.015);
    EXPECT_FALSE(again.getBool("QelAudio", "bMute"));
    EXPECT_EQ(again.getInt("QelInput", "keyUp"), 200);
    EXPECT_EQ(again.getString("", "loose"), "");
    // Equal text means that the order of sections and keys has survived too, not only the values.
    EXPECT_EQ(again.toText(), first);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(readFile("round.cfg"), first);
}

TEST_F(MemoryIniFileTest, DamagedFilesGiveDefaults) {
    // A fixed seed, so the noise is the same in each run.
    std::mt19937 random(1234);
    std::string noise(4096, '\0');
    for (char& ch : noise)
        ch = char(random() & 0xFF);
    std::string zeroFilled(300, '\0'); // what a crash can leave behind
    // Starts as a valid file, yet the zero byte at the end discards all of it. That byte is added
    // as a string of its own, since a literal would end there.
    std::string binaryTail = "[Qel]\ndebugLevel=3\n" + std::string(1, '\0') + "\x01\x02";
    // Plain text without a zero byte; its size alone must make it fail.
    std::string tooLarge = "[Qel]\ndebugLevel=3\n" + std::string(MemoryIniFile::kMaxFileSize, 'x');

    for (const std::string* bytes : {&noise, &zeroFilled, &binaryTail, &tooLarge}) {
        writeFile("bad.cfg", *bytes);
        MemoryIniFile ini(root.dir.file("bad.cfg"));
        EXPECT_EQ(ini.toText(), "");
        // The default 0 and not the 3 in two of the files: nothing is kept from the part before
        // the damage.
        EXPECT_EQ(ini.readInt("Qel", "debugLevel", 0), 0);
    }
}

TEST_F(MemoryIniFileTest, ArbitraryTextSavesToTheSameTable) {
    std::mt19937 random(99);
    // Filled with values from 1 to 255. Zero is left out on purpose of the test: a file with a
    // zero byte is discarded, and there would be nothing to compare.
    std::string bytes(8192, 'a');
    for (char& ch : bytes)
        ch = char(1 + random() % 255);
    writeFile("odd.cfg", bytes);
    MemoryIniFile ini(root.dir.file("odd.cfg"));
    // Whatever it parsed to, its saved form parses back to the same table.
    const std::string text = ini.toText();
    // Guards the next check, which two empty tables would pass as well.
    EXPECT_NE(text, "");
    EXPECT_EQ(parsed(text)->toText(), text);
}

TEST_F(MemoryIniFileTest, FailedSaveIsReported) {
    // Into a folder that does not exist.
    MemoryIniFile nowhere(root.dir.file("no/such/folder/TQZ.cfg"));
    nowhere.setInt("Qel", "k", 1);
    EXPECT_FALSE(nowhere.save());

    // Over a folder of that name: the rename fails and the folder stays.
    namespace fs = std::filesystem;
    fs::create_directory(root.dir.path() / "TQZ.cfg");
    MemoryIniFile overFolder(root.dir.file("TQZ.cfg"));
    overFolder.setInt("Qel", "k", 1);
    EXPECT_FALSE(overFolder.save());
    EXPECT_TRUE(fs::is_directory(root.dir.path() / "TQZ.cfg"));
}

// Into a folder that cannot be written: the old file stays as it was.
TEST_F(MemoryIniFileTest, UnwritableFolderLeavesTheOldFile) {
    namespace fs = std::filesystem;
    const fs::path folder = root.dir.path() / "locked";
    fs::create_directory(folder);
    writeFile("locked/TQZ.cfg", "[Qel]\r\nk=0\r\n\r\n");
    // Files in the folder can still be opened, but none can be created or renamed there.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Some users, such as root, are not bound by these permissions. The test could not show
    // anything then, so it restores them and is skipped.
    if (std::ofstream(folder / "probe")) {
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    MemoryIniFile locked(root.dir.file("locked/TQZ.cfg"));
    locked.setInt("Qel", "k", 2);
    // The old file itself is still writable, so save() must not fall back to writing into it
    // directly.
    EXPECT_FALSE(locked.save());
    // Restored before the last check, so that the temporary folder can be removed even if that
    // check fails.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(readFile("locked/TQZ.cfg"), "[Qel]\r\nk=0\r\n\r\n");
}

} // namespace
