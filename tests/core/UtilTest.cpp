// Text, hash, time and data-folder helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Util.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts it back afterwards.
class EnvGuard {
public:
    // The old value is copied into a string, because the pointer from getenv may become invalid
    // once setenv or unsetenv runs. A null value removes the variable for the guard's lifetime.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // A variable that was unset is removed again, not left empty. Guards on the same variable
    // unwind in reverse order, each restoring what it found.
    ~EnvGuard() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Not copied, so the name must outlive the guard; the tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

std::string hex(const Digest16& d) {
    std::string out;
    for (uint8_t b : d.bytes) out += format("%02x", b);
    return out;
}

// The mask keeps only the nine read, write and execute bits, so a set-group-ID bit inherited from
// a parent folder does not disturb the comparisons.
fs::perms permsOf(const std::string& path) { return fs::status(path).permissions() & fs::perms::all; }

// ---------------------------------------------------------------------------

TEST(StringHash, MatchesTheClassIdRule) {
    struct Case {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0},
        {"RPC", 0x00016765},
        {"BasicLink", 0x1D88B430},
        {"ContextManager", 0xB4734C80},
        // Bytes of 128 and above count as negative: 0 * 33 + (-1), then * 33 + 'A'.
        {"\xff", 0xFFFFFFFFu},
        {"\xff" "A", static_cast<uint32_t>(-33 + 'A')},
    };
    // Each step multiplies by 33 and adds the next byte. For "RPC": 82 * 33 + 80 = 2786, then 2786
    // * 33 + 67 = 92005, which is 0x16765.
    for (const Case& c : cases) EXPECT_EQ(stringHash(c.text), c.hash) << c.text;
    EXPECT_EQ(stringHash(std::string("BasicLink")), 0x1D88B430u);
}

TEST(Crc32, StandardCheckValueAndEmptyInput) {
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0), 0u);
    EXPECT_EQ(crc32("123456789", 0), 0u);
    // The length is a signed number, and a negative one counts as no data.
    EXPECT_EQ(crc32("123456789", -5), 0u);
    EXPECT_EQ(crc32("a", 1), 0xE8B7BE43u);
}

// The RFC 1321 test suite, run through the key: the first four bytes of each
// message are the key (little-endian), the rest the data.
TEST(Md5WithKey, Rfc1321VectorsThroughTheKey) {
    struct Case {
        const char* message;
        const char* digest;
    } cases[] = {
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        const auto* m = reinterpret_cast<const uint8_t*>(c.message);
        // The first byte goes into the lowest bits, so "mess" gives 0x7373656D. Every message must
        // therefore have at least four characters.
        uint32_t key = uint32_t(m[0]) | uint32_t(m[1]) << 8 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 24;
        // "message digest" has 14 characters, which leaves 10 as data after the key.
        int rest = static_cast<int>(std::string(c.message).size()) - 4;
        EXPECT_EQ(hex(md5WithKey(c.message + 4, rest, key)), c.digest) << c.message;
    }
}

TEST(Md5WithKey, NoDataDigestsTheKeyAlone) {
    // MD5("abcd"): the key 0x64636261 as little-endian bytes.
    EXPECT_EQ(hex(md5WithKey(nullptr, 0, 0x64636261)), "e2fc714c4727ee9395f324cd2e7f331f");
    // With a length of zero or less the data pointer plays no part: null, text and an empty string
    // all leave the four key bytes as the whole message.
    EXPECT_EQ(hex(md5WithKey("ignored", -3, 0x64636261)), "e2fc714c4727ee9395f324cd2e7f331f");
    // MD5 of the bytes 01 02 03 04.
    EXPECT_EQ(hex(md5WithKey("", 0, 0x04030201)), "08d6c05a21512a79a1dfeb9d2a8f262f");
}

TEST(Md5WithKey, KeyAndLengthChangeTheDigest) {
    std::string data(1000, 'x'); // crosses several 64-byte blocks
    Digest16 a = md5WithKey(data.data(), 1000, 7);
    EXPECT_TRUE(digestEquals(a, md5WithKey(data.data(), 1000, 7)));
    // The key and the length are varied one at a time, so each is shown to affect the digest by
    // itself.
    EXPECT_FALSE(digestEquals(a, md5WithKey(data.data(), 1000, 8)));
    EXPECT_FALSE(digestEquals(a, md5WithKey(data.data(), 999, 7)));
}

TEST(DigestEquals, ComparesEveryByte) {
    Digest16 a{};
    Digest16 b{};
    EXPECT_TRUE(digestEquals(a, b));
    for (int i = 0; i < 16; ++i) {
        // A fresh copy each round means exactly one byte differs, so a comparison that skipped
        // position i would fail in that round.
        Digest16 c = a;
        c.bytes[i] = 1;
        EXPECT_FALSE(digestEquals(a, c)) << i;
    }
}

// ---------------------------------------------------------------------------

TEST(PopLine, SplitsAtTheFirstLineFeed) {
    struct Case {
        const char* text;
        const char* line;
        const char* rest;
    } cases[] = {
        {"a\nb", "a", "b"},
        {"a\r\nb\r\n", "a", "b\r\n"},
        {"last\n", "last", ""},
        {"no break", "no break", ""},
        {"", "", ""},
        {"\n\n", "", "\n"},
        {"cr only\r", "cr only\r", ""},
        {"a\rb\nc", "a\rb", "c"},
        {"\r\n", "", ""},
    };
    for (const Case& c : cases) {
        // popLine removes the line and its break from the string it is given, so it needs a
        // modifiable copy. A carriage return is dropped only directly before the line feed;
        // without a line feed the whole text is the line.
        std::string text = c.text;
        EXPECT_EQ(popLine(text), c.line) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(PopLine, WalksAnHttpReply) {
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nOK";
    EXPECT_EQ(popLine(reply), "HTTP/1.1 200 OK");
    EXPECT_EQ(popLine(reply), "Content-Type: text/plain");
    // An empty result here is the blank line before the body, not the end of the text. A loop over
    // lines has to test the remaining string instead.
    EXPECT_EQ(popLine(reply), "");
    EXPECT_EQ(popLine(reply), "OK");
    EXPECT_TRUE(reply.empty());
}

// ---------------------------------------------------------------------------

TEST(Format, PrintfRulesAndReplacement) {
    EXPECT_EQ(format("%s(): %s", "Qel::Qel", "Started."), "Qel::Qel(): Started.");
    EXPECT_EQ(format("%d.%d.%d.%d:%d", 127, 0, 0, 1, 4000), "127.0.0.1:4000");
    EXPECT_EQ(format("%.3lf", 1.5), "1.500");
    std::string out = "old text that is longer";
    // The target is replaced, not appended to, and shrinks to the new length.
    formatInto(out, "%05d", 42);
    EXPECT_EQ(out, "00042");
}

TEST(Format, ResultsAreCutAt65535Characters) {
    std::string big(70000, 'x');
    EXPECT_EQ(format("%s", big.c_str()).size(), 65535u);
    std::string exact(65535, 'y');
    EXPECT_EQ(format("%s", exact.c_str()), exact);
    std::string out;
    formatInto(out, "ab%s", big.c_str());
    // The limit applies to the whole result, so "ab" leaves room for 65533 of the 70000
    // characters.
    ASSERT_EQ(out.size(), 65535u);
    EXPECT_EQ(out.substr(0, 3), "abx");
}

TEST(CaseConversion, SingleCharactersInPlace) {
    std::string text = "MiXeD 123 \xC4\xe4";
    // In Latin-1 the last two bytes are the upper and lower case of one letter, so a locale-aware
    // conversion would change them.
    toLower(text);
    EXPECT_EQ(text, "mixed 123 \xC4\xe4"); // bytes above 127 stay as they are
    toUpper(text);
    EXPECT_EQ(text, "MIXED 123 \xC4\xe4");
}

TEST(ParseInt, ScansLikePercentD) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},           {"  -7x", -7},          {"+5", 5},
        {"abc", 0},           {"", 0},                {"-", 0},
        {"- 5", 0},           {"\t\n12", 12},         {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", 2147483647}, // saturates instead of overflowing
        {"-99999999999999999999", -2147483647 - 1},
        {"0x1F", 0},
    };
    // Leading white space and one sign are accepted, and scanning stops at the first character
    // that does not fit: "0x1F" gives the 0 before the x, and "- 5" gives 0 because a space
    // follows the sign.
    for (const Case& c : cases) EXPECT_EQ(parseInt(c.text), c.value) << c.text;
}

TEST(ParseDouble, ScansLikePercentLf) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"3.5", 3.5}, {" -2.25e2", -225.0}, {".5", 0.5}, {"+1", 1.0},   {"x", 0.0},
        {"", 0.0},    {"7 apples", 7.0},    {"-0", 0.0}, {"1e-999", 0.0}, {"+-1", 0.0},
    };
    // Text without a number gives 0, and so does a value too small for a double, such as 1e-999.
    // Trailing text is ignored, while two signs in a row count as no number.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(parseDouble(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(parseDouble("1e999")));
    // For negative overflow only the sign is checked, not that the result is infinite.
    EXPECT_LT(parseDouble("-1e999"), 0.0);
}

// ---------------------------------------------------------------------------

TEST(LerpColor, BlendsEachChannel) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t result;
    } cases[] = {
        {0x10203040, 0xF0E0D0C0, 0.0f, 0x10203040},
        {0x10203040, 0xF0E0D0C0, 1.0f, 0xF0E0D0C0},
        {0x00000000, 0xFFFFFFFF, 0.5f, 0x7F7F7F7F}, // truncation, not rounding
        {0xFF000000, 0x00FF0000, 0.5f, 0x7F7F0000},
        // Beyond the ends the channels wrap modulo 256: 255 * 2 = 510 -> 254,
        // 255 * -1 = -255 -> 1.
        {0x00000000, 0x000000FF, 2.0f, 0x000000FE},
        {0x00000000, 0x000000FF, -1.0f, 0x00000001},
        {0x00000080, 0x00000000, 1.5f, 0x000000C0}, // 128 - 192 = -64 -> 192
    };
    // All four bytes, alpha included, are blended separately. At 0.5 a channel going from 255 to 0
    // and one going from 0 to 255 both reach 127.5 and are cut to 0x7F.
    for (const Case& c : cases)
        EXPECT_EQ(lerpColor(c.a, c.b, c.t), c.result) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(LerpColor, NonFiniteAndHugeFactorsStayDefined) {
    // 255 * 1e30 is a multiple of 256 as a float: every channel wraps to 0.
    EXPECT_EQ(lerpColor(0x00000000, 0xFFFFFFFF, 1e30f), 0u);
    // Converting NaN, infinity or an out-of-range float to an integer is undefined in C++, so the
    // zero expected here depends on lerpColor dealing with such values before it converts.
    EXPECT_EQ(lerpColor(0x00000000, 0xFFFFFFFF, NAN), 0u);
    EXPECT_EQ(lerpColor(0x00000000, 0xFFFFFFFF, INFINITY), 0u);
}

// ---------------------------------------------------------------------------

TEST(TimestampString, UtcWithDotsInTheTime) {
    EXPECT_EQ(timestampString(0), "1970-01-01 00.00.00");
    EXPECT_EQ(timestampString(1234567890), "2009-02-13 23.31.30");
    // Times before 1970 must borrow from the day: one second before the epoch is the last second
    // of the previous date.
    EXPECT_EQ(timestampString(-1), "1969-12-31 23.59.59");
}

// ---------------------------------------------------------------------------

TEST(FileSystem, FileExistsFindsFilesAndFolders) {
    test::TempDir dir;
    test::spit(dir.file("a.txt"), "x");
    fs::create_directory(dir.file("sub"));
    EXPECT_TRUE(fileExists(dir.file("a.txt")));
    // A folder counts as existing, so a true result does not mean that the path can be opened as a
    // file.
    EXPECT_TRUE(fileExists(dir.file("sub")));
    EXPECT_FALSE(fileExists(dir.file("missing")));
    EXPECT_FALSE(fileExists(""));
}

TEST(FileSystem, CopyFileOverwritesAndIgnoresFailures) {
    test::TempDir dir;
    test::spit(dir.file("from"), "new content");
    test::spit(dir.file("to"), "old");
    copyFile(dir.file("from"), dir.file("to"));
    EXPECT_EQ(test::slurp(dir.file("to")), "new content");
    // The copy ends up readable and writable by its owner alone.
    EXPECT_EQ(permsOf(dir.file("to")), fs::perms(0600));

    copyFile(dir.file("missing"), dir.file("to")); // nothing happens, nothing reported
    // The old target survives a missing source, so it must not be emptied before the source has
    // been opened.
    EXPECT_EQ(test::slurp(dir.file("to")), "new content");
}

TEST(ApplicationDataFolder, SmartDriveVariable) {
    test::TempDir dir;
    EnvGuard u3("U3_APP_DATA_PATH", dir.str().c_str());
    EXPECT_EQ(applicationDataFolder(true), dir.str() + "/3.60int/");
    EXPECT_TRUE(fs::is_directory(dir.str() + "/3.60int"));
    EXPECT_EQ(permsOf(dir.str() + "/3.60int"), fs::perms(0700));
    // With the drive variable set, the argument decides: true gives the folder on the drive, false
    // gives the current directory.
    EXPECT_EQ(applicationDataFolder(false), "./");
}

TEST(ApplicationDataFolder, PerUserFolderUnderXdgDataHome) {
    test::TempDir dir;
    // The drive variable takes precedence over the per-user folder, so it has to be absent here
    // whatever the environment running the tests contains.
    EnvGuard u3("U3_APP_DATA_PATH", nullptr);
    EnvGuard xdg("XDG_DATA_HOME", dir.str().c_str());
    std::string expected = dir.str() + "/Morvasse studios/TQZ/3.60int/";
    // Without the drive variable both arguments give the same path. The second round also meets
    // folders that already exist.
    for (bool forFiles : {true, false}) {
        EXPECT_EQ(applicationDataFolder(forFiles), expected);
        for (const char* level : {"/Morvasse studios", "/Morvasse studios/TQZ", "/Morvasse studios/TQZ/3.60int"}) {
            EXPECT_TRUE(fs::is_directory(dir.str() + level)) << level;
            EXPECT_EQ(permsOf(dir.str() + level), fs::perms(0700)) << level;
        }
    }
}

TEST(ApplicationDataFolder, DefaultsToLocalShareUnderHome) {
    test::TempDir dir;
    EnvGuard u3("U3_APP_DATA_PATH", nullptr);
    EnvGuard xdg("XDG_DATA_HOME", nullptr);
    EnvGuard home("HOME", dir.str().c_str());
    EXPECT_EQ(applicationDataFolder(true), dir.str() + "/.local/share/Morvasse studios/TQZ/3.60int/");
    // Missing parents are created with the same owner-only mode, not just the last folder.
    EXPECT_EQ(permsOf(dir.str() + "/.local/share"), fs::perms(0700));
    EXPECT_EQ(permsOf(dir.str() + "/.local/share/Morvasse studios/TQZ/3.60int"), fs::perms(0700));
}

TEST(ApplicationDataFolder, RelativeSettingsAreNotTrusted) {
    test::TempDir dir;
    EnvGuard u3("U3_APP_DATA_PATH", "relative/drive");
    EnvGuard xdg("XDG_DATA_HOME", dir.str().c_str());
    EXPECT_EQ(applicationDataFolder(true), dir.str() + "/Morvasse studios/TQZ/3.60int/");
    // A relative drive path is treated as if it were unset, so false gives the per-user folder
    // here and not "./".
    EXPECT_EQ(applicationDataFolder(false), dir.str() + "/Morvasse studios/TQZ/3.60int/");

    // A relative XDG_DATA_HOME is ignored as the base directory rules say.
    EnvGuard xdgRelative("XDG_DATA_HOME", "not/absolute");
    // Two guards on XDG_DATA_HOME are now stacked: the inner one puts back the absolute path, then
    // the outer one puts back the original value.
    EnvGuard home("HOME", dir.str().c_str());
    EXPECT_EQ(applicationDataFolder(true), dir.str() + "/.local/share/Morvasse studios/TQZ/3.60int/");
}

TEST(ApplicationDataFolder, ExistingFoldersAreLeftAsTheyAre) {
    test::TempDir dir;
    EnvGuard u3("U3_APP_DATA_PATH", nullptr);
    EnvGuard xdg("XDG_DATA_HOME", dir.str().c_str());
    fs::create_directory(dir.str() + "/Morvasse studios");
    // Set explicitly, since the mode create_directory gives depends on the process umask. It
    // differs from 0700, so any change made to it would show.
    fs::permissions(dir.str() + "/Morvasse studios", fs::perms(0750));
    applicationDataFolder(true);
    EXPECT_EQ(permsOf(dir.str() + "/Morvasse studios"), fs::perms(0750));
    // The folders below the existing one are still created, with the owner-only mode.
    EXPECT_EQ(permsOf(dir.str() + "/Morvasse studios/TQZ"), fs::perms(0700));
}

} // namespace
