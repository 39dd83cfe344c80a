// The glyph code of the Japanese and Korean rows: the bytes of each code, the glyph
// order and its budget, the checks on a glyph-coded row, the list the data tool
// reads, and the texts read back the way the bitmap font reads and splits them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GlyphCode.h"
#include "TextChecks.h"
#include "TextTable.h"
#include "engine/media/FontQuad.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

using namespace langgen;

// Row numbers, not positions in a vector: RowCheck keeps its tested row at index 1 and carries 5
// or 6 in the row field, while the table loaded from folders is indexed by these values directly.
constexpr int kJapanese = 5;
constexpr int kKorean = 6;

// The codes of a text as the font reads them.
std::vector<int> codesOf(const std::string& text) {
    // nextChar moves i itself and leaves it on the last byte of the code it read, so the loop's
    // ++i lands on the next code. The bytes 1F 80 81 followed by x give 257 and 'x' in two rounds.
    std::vector<int> codes;
    for (int i = 0; i < int(text.size()); ++i) codes.push_back(FontQuad::nextChar(text, i));
    return codes;
}

// A row of UTF-8 texts, one per key, glyph-coded.
struct CodedRow {
    LanguageTexts row;
    GlyphList glyphs;
    Diagnostics diag;

    // A text's position in the vector becomes its key index. glyphCodeRow then replaces the UTF-8
    // in the row with coded bytes and fills glyphs, so bytes() returns the coded form. The folder
    // stays "ja" for Korean rows too.
    CodedRow(const std::vector<std::string>& texts, int rowIndex = kJapanese) {
        row.row = rowIndex;
        row.folder = "ja";
        for (const std::string& t : texts) {
            Text text;
            text.present = true;
            text.bytes = t;
            row.texts.push_back(text);
        }
        glyphCodeRow(row, glyphs, diag);
    }
    const std::string& bytes(size_t key) const { return row.texts[key].bytes; }
};

// The n-th CJK ideograph from U+4E00, as UTF-8.
std::string ideograph(int n) {
    // The three-byte form of UTF-8 fits since U+4E00 plus the offsets used here, up to 768, stays
    // between U+0800 and U+FFFF. For n = 0 it gives E4 B8 80.
    const long cp = 0x4E00 + n;
    return {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
}

// The distance from 256 is split into two groups of seven bits, each with the top bit set, behind
// the escape 1F. Code 386 is 130 away, 1 * 128 + 2, hence 81 82; 1023 is 767 away, 5 * 128 + 127,
// hence 85 FF.
TEST(GlyphCode, BytesOfCodes) {
    struct Case {
        int code;
        const char* bytes;
    } cases[] = {
        {256, "\x1F\x80\x80"}, {257, "\x1F\x80\x81"},  {383, "\x1F\x80\xFF"},
        {384, "\x1F\x81\x80"}, {386, "\x1F\x81\x82"},  {1023, "\x1F\x85\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyphBytes(c.code), c.bytes) << c.code;
        EXPECT_EQ(codesOf(glyphBytes(c.code)), std::vector<int>{c.code}) << c.code;
    }
}

TEST(GlyphCode, NoCodeHoldsAByteThatTextsGiveAMeaning) {
    for (int code = kFirstGlyphCode; code < kFirstGlyphCode + kGlyphBudget; ++code) {
        const std::string bytes = glyphBytes(code);
        ASSERT_EQ(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], '\x1F');
        // The top bit is what keeps the two trailing bytes apart from text: a byte below 0x80
        // there could be taken for a line separator, a printf conversion or a space.
        for (char b : bytes.substr(1))
            EXPECT_TRUE(b != '\0' && b != '|' && b != '%' && b != ' ' && b != '\x1E' && b != '\x1F' &&
                        (static_cast<unsigned char>(b) & 0x80))
                << "code " << code;
        EXPECT_EQ(FontQuad::countChars(bytes), 1) << code;
    }
}

TEST(GlyphCode, GlyphsAreTheDistinctCharactersInCodePointOrder) {
    // "本日は%sです", "¥100", "ABC", "日本"
    CodedRow coded({"\xE6\x9C\xAC\xE6\x97\xA5\xE3\x81\xAF%s\xE3\x81\xA7\xE3\x81\x99", "\xC2\xA5" "100", "ABC",
                    "\xE6\x97\xA5\xE6\x9C\xAC"});
    EXPECT_TRUE(coded.diag.errors.empty());
    // ¥ U+00A5, す U+3059, で U+3067, は U+306F, 日 U+65E5, 本 U+672C
    EXPECT_EQ(coded.glyphs.characters, (std::vector<long>{0xA5, 0x3059, 0x3067, 0x306F, 0x65E5, 0x672C}));
    // Codes count up from 256 in the sorted list, so U+672C, sixth of six, is 261. ASCII keeps its
    // byte value and takes no glyph, which leaves %s readable as a conversion.
    EXPECT_EQ(codesOf(coded.bytes(0)), (std::vector<int>{261, 260, 259, '%', 's', 258, 257}));
    // The literals are split before 100 because a hex escape takes in all hex digits that follow
    // it.
    EXPECT_EQ(coded.bytes(1), "\x1F\x80\x80" "100");
    EXPECT_EQ(coded.bytes(2), "ABC");
    EXPECT_EQ(coded.bytes(3), glyphBytes(260) + glyphBytes(261));
    EXPECT_EQ(coded.glyphs.codeOf(0x65E5), 260);
    EXPECT_EQ(coded.glyphs.codeOf('A'), -1);
    // The list holds one UTF-8 character per line in code order, so line n, counted from 0,
    // belongs to code 256 + n.
    EXPECT_EQ(glyphListFile(coded.glyphs), "\xC2\xA5\n\xE3\x81\x99\n\xE3\x81\xA7\n\xE3\x81\xAF\n"
                                           "\xE6\x97\xA5\n\xE6\x9C\xAC\n");
}

TEST(GlyphCode, TheOrderDoesNotDependOnWhereTheTextsStand) {
    // 안녕 (U+C548 U+B155), 한국 (U+D55C U+AD6D), 국어 (U+AD6D U+C5B4)
    const std::vector<std::string> texts = {"\xEC\x95\x88\xEB\x85\x95", "\xED\x95\x9C\xEA\xB5\xAD",
                                            "\xEA\xB5\xAD\xEC\x96\xB4"};
    std::vector<std::string> reversed(texts.rbegin(), texts.rend());
    CodedRow a(texts, kKorean), b(reversed, kKorean);
    // U+AD6D stands in two of the texts but gets one entry, so six characters need five glyphs.
    EXPECT_EQ(a.glyphs.characters, (std::vector<long>{0xAD6D, 0xB155, 0xC548, 0xC5B4, 0xD55C}));
    EXPECT_EQ(a.glyphs.characters, b.glyphs.characters);
    // The same text is first in one row and last in the other. Equal bytes show that codes come
    // from the sorted set and not from the order of first use.
    EXPECT_EQ(a.bytes(0), b.bytes(2));
}

TEST(GlyphCode, TheBudgetEndsAt768Glyphs) {
    std::vector<std::string> full;
    // The added x must not use up budget: with 768 ideographs there is no room for a further
    // glyph.
    for (int n = 0; n < kGlyphBudget; ++n) full.push_back(ideograph(n) + "x");
    CodedRow fits(full);
    EXPECT_TRUE(fits.diag.errors.empty());
    EXPECT_EQ(fits.glyphs.characters.size(), 768u);
    EXPECT_EQ(codesOf(fits.bytes(767)), (std::vector<int>{1023, 'x'}));

    // The 769th ideograph is U+4E00 + 0x300 = U+5100. It has the highest code point, so it is the
    // one that falls off the end of the sorted list, and the list itself stays at 768.
    full.push_back(ideograph(kGlyphBudget));
    CodedRow over(full);
    EXPECT_EQ(over.diag.errors,
              std::vector<std::string>{"ja: error: 769 distinct characters need glyphs, but a code page holds "
                                       "at most 768 (the first left out: U+5100)"});
    EXPECT_EQ(over.glyphs.characters.size(), 768u);
}

// A Japanese text read through the font's splitting rule: a long text is cut at a
// byte that is the escape or below 0x80, and each half reads as its own codes.
TEST(GlyphCode, AnyCutTheFontMakesKeepsTheCodes) {
    // "スコア: %d 点|ゲームオーバー"
    const std::string utf8 = "\xE3\x82\xB9\xE3\x82\xB3\xE3\x82\xA2: %d \xE7\x82\xB9|"
                             "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\xAA\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC";
    CodedRow coded({utf8});
    const std::string& text = coded.bytes(0);
    const std::vector<int> whole = codesOf(text);
    // Three kana, five ASCII characters, one ideograph, the bar and seven kana make 17 codes. The
    // 11 from 256 up are the 3 + 1 + 7 non-ASCII characters; repeated ones count each time.
    ASSERT_EQ(whole.size(), 17u);
    EXPECT_EQ(std::count_if(whole.begin(), whole.end(), [](int c) { return c >= 256; }), 11);
    int cuts = 0;
    for (size_t at = 1; at < text.size(); ++at) {
        const unsigned char b = static_cast<unsigned char>(text[at]);
        // A trailing byte of a code is 0x80 or more, and a cut there would tear the code apart, so
        // those positions are passed over.
        if (!(b == 0x1F || b < 0x80)) continue;
        ++cuts;
        std::vector<int> halves = codesOf(text.substr(0, at));
        const std::vector<int> rest = codesOf(text.substr(at));
        halves.insert(halves.end(), rest.begin(), rest.end());
        EXPECT_EQ(halves, whole) << "cut at " << at;
    }
    // Each code but the first starts at an allowed cut, 17 - 1 = 16. Without this count the test
    // would also pass if the loop found no cut at all.
    EXPECT_EQ(cuts, 16);
}

// The checks of the Latin rows hold for a glyph-coded row too.
const char* const kKeys = "NULL\nLANGUAGECODEPAGE\nBACK\nHELLO\nCUTSCENEA\nTITLE\n";
// The doubled backslash leaves \x09 spelled out in the source text, and it is the parser that
// turns it into byte 9. A tab parts key from text.
const char* const kEnglish = "NULL\t\nLANGUAGECODEPAGE\t\nBACK\t\\x09  Back\nHELLO\tHello, %s!\n"
                             "CUTSCENEA\tOne|two\nTITLE\tTitle\n";
// One entry per line of the text file, in the order of the keys, so a test can replace line n
// through index n - 1 and expect n in the error.
const std::vector<std::string> kJapaneseLines = {
    "NULL\t",
    "LANGUAGECODEPAGE\tJapanese",
    "BACK\t\\x09  \xE6\x88\xBB\xE3\x82\x8B",                       // 戻る
    "HELLO\t\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF%s", // こんにちは%s
    "CUTSCENEA\t\xE4\xB8\x80|\xE4\xBA\x8C",                         // 一|二
    "TITLE\t\xE9\xA1\x8C",                                          // 題
};

struct RowCheck {
    KeyList keys;
    Rules rules;
    std::vector<LanguageTexts> languages{2};
    GlyphList glyphs;
    Diagnostics diag;

    // The order matters: rules and texts are parsed against the keys, and glyph coding needs the
    // parsed UTF-8 and must come before checkTable, so that the checks see coded bytes. All steps
    // share one diag, so a test that compares its errors covers the whole chain.
    RowCheck(const std::vector<std::string>& lines, int row = kJapanese) {
        parseKeys("keys.txt", kKeys, keys, diag);
        parseRules("rules.txt", "narrated CUTSCENEA 2\n", keys, rules, diag);
        languages[0].folder = "en";
        parseTextFile("en/10.txt", kEnglish, keys, languages[0], diag);
        languages[1].row = row;
        languages[1].folder = "ja";
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        parseTextFile("ja/10.txt", text, keys, languages[1], diag);
        requireAllTexts(keys, false, languages[0], diag);
        requireAllTexts(keys, false, languages[1], diag);
        glyphCodeRow(languages[1], glyphs, diag);
        checkTable(keys, rules, languages, diag);
    }
};

TEST(GlyphCodeChecks, AGoodRowPasses) {
    RowCheck check(kJapaneseLines);
    EXPECT_TRUE(check.diag.errors.empty()) << ::testing::PrintToString(check.diag.errors);
    // Two characters in BACK, five in HELLO, two in CUTSCENEA and one in TITLE, all different.
    EXPECT_EQ(check.glyphs.characters.size(), 10u);
    const std::string& back = check.languages[1].texts[check.keys.find("BACK")].bytes;
    EXPECT_EQ(back.substr(0, 3), "\x09  ");
    // Byte 9, two spaces and two glyphs. The leading symbol and its spaces stay uncoded, which is
    // what lets them be compared with the English text.
    EXPECT_EQ(codesOf(back).size(), 5u);
}

TEST(GlyphCodeChecks, FaultsOfAGlyphCodedRow) {
    struct Case {
        size_t line;
        const char* text;
        const char* error;
    } cases[] = {
        {2, "LANGUAGECODEPAGE\tJapan",
         "ja/10.txt:2: error: LANGUAGECODEPAGE: must be \"Japanese\", the name of the code-page archive"},
        {3, "BACK\t\xE6\x88\xBB\xE3\x82\x8B",
         "ja/10.txt:3: error: BACK: the symbol bytes at the start \"\" differ from the English \"\\x09  \""},
        {4, "HELLO\t\xE3\x81\x93%d", "ja/10.txt:4: error: HELLO: printf conversions %d differ from the English %s"},
        {5, "CUTSCENEA\t\xE4\xB8\x80|\xE4\xBA\x8C|\xE4\xB8\x89",
         "ja/10.txt:5: error: CUTSCENEA: 3 narration lines, at most 2 fit"},
        {6, "TITLE\t\xE9\xA1\x8C\\x1F", "ja/10.txt:6: error: TITLE: byte 31 is the glyph escape, no symbol of the fonts"},
        {6, "TITLE\t\xE9\xA1", "ja/10.txt:6: error: TITLE: malformed UTF-8"},
        {6, "TITLE\t\xE9\xA1\x8C\\x0E", "ja/10.txt:6: error: TITLE: byte 14 is no symbol of the fonts (1 to 13)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = kJapaneseLines;
        lines[c.line - 1] = c.text;
        RowCheck check(lines);
        // The whole error list is compared, so a fault must be reported once and must not set off
        // follow-up errors in later steps.
        EXPECT_EQ(check.diag.errors, std::vector<std::string>{c.error}) << c.text;
    }
    // The row number decides which code-page name is demanded. The same Japanese texts pass as row
    // 6 once the name reads Korean, and fail there while it still reads Japanese.
    std::vector<std::string> korean = kJapaneseLines;
    korean[1] = "LANGUAGECODEPAGE\tKorean";
    EXPECT_TRUE(RowCheck(korean, kKorean).diag.errors.empty());
    EXPECT_FALSE(RowCheck(kJapaneseLines, kKorean).diag.errors.empty());
}

// From the folders: a Japanese folder is glyph-coded; the Korean row, without its
// folder, shows the English texts and has no glyphs.
TEST(GlyphCodeChecks, TheTableFromFolders) {
    test::TempDir dir;
    test::spit(dir.file("keys.txt"), kKeys);
    test::spit(dir.file("rules.txt"), "narrated CUTSCENEA 2\n");
    std::string japanese;
    for (const std::string& line : kJapaneseLines) japanese += line + "\n";
    // The "ko" folder is left out on purpose, to make the Korean row fall back. The other Latin
    // folders can hold the English texts unchanged.
    for (const char* code : {"en", "fr", "de", "it", "es", "ja"}) {
        std::filesystem::create_directories(dir.path() / code);
        test::spit((dir.path() / code / "10.txt").string(), std::string(code) == "ja" ? japanese : kEnglish);
    }
    Table table;
    Diagnostics diag;
    ASSERT_TRUE(loadTable({dir.file("keys.txt"), dir.file("rules.txt"), dir.str()}, false, table, diag))
        << ::testing::PrintToString(diag.errors);
    EXPECT_EQ(table.glyphs[kJapanese].characters.size(), 10u);
    // The character of TITLE has the highest code point of the ten, so it gets the last code, 256
    // + 9 = 265.
    EXPECT_EQ(table.languages[kJapanese].texts[table.keys.find("TITLE")].bytes, glyphBytes(265));
    EXPECT_TRUE(table.languages[kKorean].fromEnglish);
    EXPECT_TRUE(table.glyphs[kKorean].characters.empty());
    EXPECT_EQ(glyphListFile(table.glyphs[kKorean]), "");
}

} // namespace
