// The build-time text checks on small fixtures: each fault in a translation (or in
// the English text) gives one error that names its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TextChecks.h"
#include "TextTable.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

using namespace langgen;

// A key's number is its place in this list, counted from 0: TITLE is the twelfth name, so a
// missing text is reported as TITLE (11). The French fixture keeps this order, which puts key n on
// line n + 1.
const char* const kKeys = "NULL\nLANGUAGECODEPAGE\nDIK_NONE\nDIK_UP\nBACK\nNEXT\nHELLO\nHINT90\nCUTSCENEA\n"
                          "CUTSCENELOST7\nRESERVED10\nTITLE\n";
// Spaces and tabs both separate fields, and the last number is how many narration lines fit.
// HINT90 is on the literal list because, read as a format, the "% o" in "90% of" would be a
// conversion.
const char* const kRules = "# fixture\nliteral HINT90\nnarrated CUTSCENEA 3\nnarrated\tCUTSCENELOST7\t2\n";
const char* const kEnglish = "# English\n"
                             "NULL\t\n"
                             "LANGUAGECODEPAGE\t\n"
                             "DIK_NONE\t\n"
                             "DIK_UP\t\\x05\n"
                             "BACK\t\\x09  Back\n"
                             "NEXT\tNext  \\x0A\n"
                             "HELLO\tHello, %s! %.1lf%%\n"
                             "HINT90\tHit 90% of them\n"
                             "CUTSCENEA\tOne|two|three\n"
                             "CUTSCENELOST7\tOne|two\n"
                             "RESERVED10\t\n"
                             "TITLE\tTitle\n";
// A French file without a fault; each case changes one line of it.
const std::vector<std::string> kFrench = {
    "NULL\t",
    "LANGUAGECODEPAGE\t",
    "DIK_NONE\t",
    "DIK_UP\t\\x05",
    "BACK\t\\x09  Retour",
    "NEXT\tSuivant  \\x0A",
    "HELLO\tBonjour, %s\xC2\xA0! %.2f%%",
    "HINT90\tTouchez 90 % d'entre eux",
    "CUTSCENEA\tUn|deux|trois",
    "CUTSCENELOST7\tUn|deux",
    "RESERVED10\t",
    "TITLE\tTitre \xE2\x84\xA2 \xE2\x82\xAC",
};

struct Fixture {
    KeyList keys;
    Rules rules;
    std::vector<LanguageTexts> languages{2};
    Diagnostics diag;

    // The keys come first because the rules and texts are looked up in them, and the comparison
    // comes last because it needs both languages filled. Parse errors carry the path given here,
    // but a missing text is reported with the folder, which must be set before requireAllTexts.
    Fixture(const std::string& english, const std::vector<std::string>& french) {
        parseKeys("keys.txt", kKeys, keys, diag);
        parseRules("rules.txt", kRules, keys, rules, diag);
        parseTextFile("en/10.txt", english, keys, languages[0], diag);
        std::string text;
        for (const std::string& line : french) text += line + "\n";
        languages[1].row = 1;
        languages[1].folder = "fr";
        parseTextFile("fr/10.txt", text, keys, languages[1], diag);
        languages[0].folder = "en";
        requireAllTexts(keys, false, languages[0], diag);
        requireAllTexts(keys, false, languages[1], diag);
        checkTable(keys, rules, languages, diag);
    }
};

// The French fixture with line `line` (1-based) replaced, or removed when `text` is null.
std::vector<std::string> frenchWith(size_t line, const char* text) {
    // Needs a line from 1 to 12: a 0 would wrap around in line - 1, so the fault test handles 0
    // itself. A replacement with a line feed in it stays one element here but becomes two lines of
    // the file, 12 and 13 in the cases below.
    std::vector<std::string> lines = kFrench;
    if (text) lines[line - 1] = text;
    else lines.erase(lines.begin() + (line - 1));
    return lines;
}

// The fault cases expect exactly one error, which says something about the changed line as long as
// the unchanged fixture gives none. It also shows that %.2f passes against the English %.1lf,
// since both take a double.
TEST(TextChecks, TheFixtureItselfPasses) {
    Fixture f(kEnglish, kFrench);
    EXPECT_TRUE(f.diag.errors.empty()) << ::testing::PrintToString(f.diag.errors);
    // Windows-1252: no-break space, trade-mark sign and euro sign.
    EXPECT_EQ(f.languages[1].texts[f.keys.find("HELLO")].bytes, "Bonjour, %s\xA0! %.2f%%");
    EXPECT_EQ(f.languages[1].texts[f.keys.find("TITLE")].bytes, "Titre \x99 \x80");
    EXPECT_EQ(f.languages[0].texts[f.keys.find("BACK")].bytes, "\x09  Back");
}

struct FaultCase {
    const char* label;
    size_t line;      // French line replaced (0: the English text of TITLE instead)
    const char* text; // null: the line removed
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the bytes of
// the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class TextFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TextFaultTest, GivesOneErrorAtItsPlace) {
    const FaultCase& c = GetParam();
    std::string english = kEnglish;
    std::vector<std::string> french = kFrench;
    // 11 is the length of TITLE, the tab and Title (5 + 1 + 5), so the line feed after it stays
    // and the line numbers hold.
    if (c.line == 0) english.replace(english.find("TITLE\tTitle"), 11, c.text);
    else french = frenchWith(c.line, c.text);
    Fixture f(english, french);
    // A fault must not set off follow-up errors, for instance in the French text when the English
    // one is broken. The assertion also ends the test before errors[0] could be read from an empty
    // list.
    ASSERT_EQ(f.diag.errors.size(), 1u) << ::testing::PrintToString(f.diag.errors);
    EXPECT_EQ(f.diag.errors[0], c.error);
}

// In "50 % ou plus" the space is a printf flag and o the octal conversion, so a percent sign in
// plain words reads as "% o". A tab after the first one belongs to the text, hence control
// character 9. The bytes E6 97 A5 decode to U+65E5; the next character has no Windows-1252 byte
// either, yet one error is expected. C0 AF is a slash encoded in two bytes where one would do, and
// the final C3 lacks its second byte.
INSTANTIATE_TEST_SUITE_P(
    Faults, TextFaultTest,
    ::testing::Values(
        FaultCase{"Missing", 12, nullptr, "fr: error: missing text of key TITLE (11)"},
        FaultCase{"Unknown", 12, "TITLE\tTitre\nTITEL\tTitre", "fr/10.txt:13: error: unknown key 'TITEL'"},
        FaultCase{"Duplicate", 12, "TITLE\tTitre\nTITLE\tAutre",
                  "fr/10.txt:13: error: duplicate key TITLE (first at fr/10.txt:12)"},
        FaultCase{"NoTab", 12, "TITLE\tTitre\nTITLE Titre", "fr/10.txt:13: error: expected KEY<TAB>text"},
        FaultCase{"OtherConversion", 7, "HELLO\tBonjour, %d ! %f%%",
                  "fr/10.txt:7: error: HELLO: printf conversions %d %f differ from the English %s %.1lf"},
        FaultCase{"ExtraConversion", 7, "HELLO\tBonjour, %s %s ! %f",
                  "fr/10.txt:7: error: HELLO: printf conversions %s %s %f differ from the English %s %.1lf"},
        FaultCase{"LonePercent", 12, "TITLE\t100 %",
                  "fr/10.txt:12: error: TITLE: a '%' at the end starts no printf conversion"},
        FaultCase{"PercentInWords", 12, "TITLE\t50 % ou plus",
                  "fr/10.txt:12: error: TITLE: printf conversions % o differ from the English none"},
        FaultCase{"WriteConversion", 7, "HELLO\t%n%s %f",
                  "fr/10.txt:7: error: HELLO: '%n' is not allowed"},
        FaultCase{"PositionalConversion", 7, "HELLO\t%2$f %1$s",
                  "fr/10.txt:7: error: HELLO: positional printf arguments are not allowed"},
        FaultCase{"EnglishNotAFormat", 0, "TITLE\t100%!",
                  "en/10.txt:13: error: TITLE: '%!' is not a printf conversion (a text drawn as it stands "
                  "belongs on the literal list)"},
        FaultCase{"BackSymbol", 5, "BACK\tRetour",
                  "fr/10.txt:5: error: BACK: the symbol bytes at the start \"\" differ from the English "
                  "\"\\x09  \""},
        FaultCase{"NextSymbol", 6, "NEXT\tSuivant \\x0A",
                  "fr/10.txt:6: error: NEXT: the symbol bytes at the end \" \\x0A\" differ from the English "
                  "\"  \\x0A\""},
        FaultCase{"ArrowName", 4, "DIK_UP\tHAUT",
                  "fr/10.txt:4: error: DIK_UP: the text \"HAUT\" differs from the English \"\\x05\""},
        FaultCase{"FourNarrationLines", 9, "CUTSCENEA\tUn|deux|trois|quatre",
                  "fr/10.txt:9: error: CUTSCENEA: 4 narration lines, at most 3 fit"},
        FaultCase{"NarrationFromTheMiddle", 10, "CUTSCENELOST7\tUn|deux|trois",
                  "fr/10.txt:10: error: CUTSCENELOST7: 3 narration lines, at most 2 fit"},
        FaultCase{"EmptyText", 12, "TITLE\t", "fr/10.txt:12: error: TITLE: the text is empty"},
        FaultCase{"NullNotEmpty", 1, "NULL\t-", "fr/10.txt:1: error: NULL: must be empty in this language"},
        FaultCase{"CodePageInALatinLanguage", 2, "LANGUAGECODEPAGE\tFrench",
                  "fr/10.txt:2: error: LANGUAGECODEPAGE: must be empty in this language"},
        FaultCase{"NoSymbolByte", 12, "TITLE\tTi\\x0Etre",
                  "fr/10.txt:12: error: TITLE: byte 14 is no symbol of the fonts (1 to 13)"},
        FaultCase{"RawControl", 12, "TITLE\tTi\ttre",
                  "fr/10.txt:12: error: TITLE: raw control character 9 in the text (write it as \\xNN)"},
        FaultCase{"NulEscape", 12, "TITLE\tTi\\x00tre",
                  "fr/10.txt:12: error: TITLE: escape \\x00 is not a symbol byte (01 to 1F)"},
        FaultCase{"UnknownEscape", 12, "TITLE\tTi\\ntre",
                  "fr/10.txt:12: error: TITLE: a backslash starts neither \\\\ nor \\xNN"},
        FaultCase{"NotInTheCodePage", 12, "TITLE\t\xE6\x97\xA5\xE6\x9C\xAC",
                  "fr/10.txt:12: error: TITLE: character U+65E5 has no Windows-1252 byte"},
        FaultCase{"MalformedUtf8", 12, "TITLE\tTi\xFFtre", "fr/10.txt:12: error: TITLE: malformed UTF-8"},
        FaultCase{"OverlongUtf8", 12, "TITLE\t\xC0\xAF", "fr/10.txt:12: error: TITLE: malformed UTF-8"},
        FaultCase{"CutUtf8", 12, "TITLE\tTitr\xC3", "fr/10.txt:12: error: TITLE: malformed UTF-8"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.label; });

// A star takes an int of its own ahead of the value, so %*d gives two arguments. The l before f
// changes nothing, while before d it stays in the name (lint, llint), and %c takes an int because
// a char is promoted. %% takes no argument and is not listed.
TEST(TextChecks, ConversionsByArgument) {
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
    } cases[] = {
        {"Wave %d", {"int"}},
        {"%s of %.2lf%%", {"char*", "double"}},
        {"%5.1f %-3u %x", {"double", "unsigned int", "unsigned int"}},
        {"%*d %ld %lld %c", {"int", "int", "lint", "llint", "int"}},
        {"100%% sure", {}},
    };
    for (const Case& c : cases) {
        std::vector<Conversion> found;
        std::string why;
        ASSERT_TRUE(parseConversions(c.format, found, why)) << c.format << ": " << why;
        std::vector<std::string> arguments;
        for (const Conversion& conversion : found) arguments.push_back(conversion.argument);
        EXPECT_EQ(arguments, c.arguments) << c.format;
    }
}

// A rejected line is reported and skipped, and reading goes on, so the list keeps the two good
// names in file order. The 2 quoted for the first HELLO is its line, not its place in the list.
TEST(TextChecks, KeyListFaults) {
    KeyList keys;
    Diagnostics diag;
    parseKeys("keys.txt", "NULL\nHELLO\nhello\nHELLO\n", keys, diag);
    EXPECT_EQ(diag.errors, (std::vector<std::string>{
                               "keys.txt:3: error: 'hello' is not a key name (upper-case letters, digits "
                               "and '_')",
                               "keys.txt:4: error: duplicate key HELLO (first at line 2)"}));
    EXPECT_EQ(keys.names, (std::vector<std::string>{"NULL", "HELLO"}));
}

// The folders on disk: Japanese and Korean take the English texts until they have
// their own; any other language without its folder fails, unless missing texts may
// stand in as key names.
TEST(TextTableFolders, AbsentFolders) {
    test::TempDir dir;
    test::spit(dir.file("keys.txt"), kKeys);
    test::spit(dir.file("rules.txt"), kRules);
    std::string french;
    for (const std::string& line : kFrench) french += line + "\n";
    // The folder es is missing here, along with the two languages that may borrow the English
    // texts. The French lines serve for de and it as well.
    for (const char* code : {"en", "fr", "de", "it"}) {
        std::filesystem::create_directories(dir.path() / code);
        test::spit((dir.path() / code / "10.txt").string(), std::string(code) == "en" ? kEnglish : french);
    }
    TableSources sources{dir.file("keys.txt"), dir.file("rules.txt"), dir.str()};

    Table table;
    Diagnostics diag;
    EXPECT_FALSE(loadTable(sources, false, table, diag));
    // One error stands for the whole folder, not one for each of its twelve texts.
    const std::string absent = dir.file("es") + ": error: the language folder does not exist";
    EXPECT_EQ(diag.errors, (std::vector<std::string>{absent}));
    EXPECT_TRUE(table.languages[5].fromEnglish);
    // The borrowed English texts are filled in even though loading failed over es.
    EXPECT_EQ(table.languages[6].texts[table.keys.find("TITLE")].bytes, "Title");

    Table relaxed;
    Diagnostics relaxedDiag;
    EXPECT_TRUE(loadTable(sources, true, relaxed, relaxedDiag))
        << ::testing::PrintToString(relaxedDiag.errors);
    // Row 4 is es: its texts become the key names, and the absent folder counts as one warning
    // instead of an error.
    EXPECT_EQ(relaxed.languages[4].texts[relaxed.keys.find("TITLE")].bytes, "TITLE");
    EXPECT_EQ(relaxedDiag.warnings.size(), 1u);
}

} // namespace
