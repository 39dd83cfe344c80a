// The text table: key numbering, construction and its completeness pass, the
// language properties, the current language and the input layer's key names.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/TextEncoding.h"
#include "engine/media/QelInput.h"
#include "language/Language.h"
#include "support/QelRootFixture.h"

namespace {

// The tests below rely on 7 languages and 1250 keys: 6 and 1249 are the last valid indices.
constexpr int kLanguages = Language::LANGUAGE_MAX;
constexpr int kKeys = Language::STRING_MAX;

// Each name is checked twice, as a compiled constant and through keyMap, because the two could
// drift apart. The samples sit mostly at the edges of key groups, such as 198 and 199, where an
// inserted or dropped key shows up as a shift of what follows.
TEST(LanguageKeys, NamesAndIndicesAgree) {
    struct Case {
        const char* name;
        int32_t constant;
        int32_t index;
    } cases[] = {
        {"NULL", TEXT_NULL, 0},
        {"PLACEHOLDER3", TEXT_PLACEHOLDER3, 8},
        {"DIK_NONE", TEXT_DIK_NONE, 9},
        {"DIK_UNKNOWN", TEXT_DIK_UNKNOWN, 10},
        {"DIK_ESCAPE", TEXT_DIK_ESCAPE, 11},
        {"DIK_O", TEXT_DIK_O, 34},
        {"DIK_MEDIASELECT", TEXT_DIK_MEDIASELECT, 154},
        {"DIK_JOYUP", TEXT_DIK_JOYUP, 155},
        {"DIK_JOYBUTTON31", TEXT_DIK_JOYBUTTON31, 190},
        {"DIK_MOUSEUP", TEXT_DIK_MOUSEUP, 191},
        {"DIK_MOUSEBUTTON3", TEXT_DIK_MOUSEBUTTON3, 198},
        {"COUNTRYNONE", TEXT_COUNTRYNONE, 199},
        {"COUNTRYAF", TEXT_COUNTRYAF, 200},
        {"COUNTRYRS", TEXT_COUNTRYRS, 436},
        {"COUNTRYZW", TEXT_COUNTRYZW, 439},
        {"CONFIRM", TEXT_CONFIRM, 440},
        {"RESERVED460", TEXT_RESERVED460, 460},
        {"HELLO", TEXT_HELLO, 465},
        {"STARTGAME", TEXT_STARTGAME, 468},
        {"RESERVED581", TEXT_RESERVED581, 581},
        {"HIGHSCOREWON", TEXT_HIGHSCOREWON, 607},
        {"THEEND", TEXT_THEEND, 675},
        {"PLANETNAME0", TEXT_PLANETNAME0, 831},
        {"SENDCHATMESSAGE", TEXT_SENDCHATMESSAGE, 871},
        {"CUTSCENEWIN1X23", TEXT_CUTSCENEWIN1X23, 1034},
        {"RESERVED1035", TEXT_RESERVED1035, 1035},
        {"RESERVED1128", TEXT_RESERVED1128, 1128},
        {"BUBBLEFIREATWILL", TEXT_BUBBLEFIREATWILL, 1129},
        {"WAVEX", TEXT_WAVEX, 1133},
        {"GAMEOVER", TEXT_GAMEOVER, 1219},
        {"TIPYOLKB2", TEXT_TIPYOLKB2, 1249},
    };
    Language language;
    for (const Case& c : cases) {
        EXPECT_EQ(c.constant, c.index) << c.name;
        auto it = language.keyMap.find(c.name);
        // The assertion ends the test before the iterator is read, since a missing name would give
        // end().
        ASSERT_NE(it, language.keyMap.end()) << c.name;
        EXPECT_EQ(it->second, c.index) << c.name;
    }
}

TEST(Language, ConstructionFillsEveryTextAndTheKeyMap) {
    Language language;
    EXPECT_EQ(language.currentLanguage, -1);
    for (int l = 0; l < kLanguages; ++l)
        for (int k = 0; k < kKeys; ++k) ASSERT_NE(language.strings[l][k], nullptr) << l << " " << k;
    // A name used twice would share one map entry and leave the map smaller than the number of
    // keys.
    EXPECT_EQ(language.keyMap.size(), size_t(kKeys));
}

TEST(Language, NoTextIsReadBeforeALanguageIsChosen) {
    Language language;
    EXPECT_STREQ(language.text(TEXT_CONFIRM), "");
    // The one-argument text() reads this field on each call, so the same key that gave an empty
    // text above now gives the English one.
    language.currentLanguage = 0;
    EXPECT_STREQ(language.text(TEXT_CONFIRM), "Are you sure?");
    // A key that a settings file could carry, outside the table.
    EXPECT_STREQ(language.text(-1), "");
    // One past the last key, the first index that is too high.
    EXPECT_STREQ(language.text(kKeys), "");
}

// The two-argument text() names its language itself, so it works here although none has been
// chosen. Names are Windows-1252 bytes, and a null name skips the comparison for rows 5 and 6.
TEST(Language, PropertiesOfEveryLanguage) {
    struct Case {
        const char* name;
        const char* thousands;
        const char* decimal;
    } cases[kLanguages] = {
        {"English", ",", "."},       {"Fran\xe7" "ais", " ", ","}, {"Deutsch", " ", "."},
        {"Italiano", ".", ","},      {"Espa\xf1" "ol", ".", ","},  {nullptr, ",", "."},
        {nullptr, ",", "."},
    };
    Language language;
    for (int l = 0; l < kLanguages; ++l) {
        SCOPED_TRACE(l);
        if (cases[l].name) {
            EXPECT_STREQ(language.text(l, TEXT_LANGUAGENAME), cases[l].name);
        }
        EXPECT_STREQ(language.text(l, TEXT_THOUSANDSEPARATOR), cases[l].thousands);
        EXPECT_STREQ(language.text(l, TEXT_DECIMALSEPARATOR), cases[l].decimal);
        EXPECT_STREQ(language.text(l, TEXT_NULL), "");
        EXPECT_STREQ(language.text(l, TEXT_DIK_NONE), "");
        for (int p = TEXT_PLACEHOLDER0; p <= TEXT_PLACEHOLDER3; ++p) EXPECT_STREQ(language.text(l, p), " ");
        // Rows 0 to 4 are the Latin ones and name no code page.
        if (l < 5) {
            EXPECT_STREQ(language.text(l, TEXT_LANGUAGECODEPAGE), "");
        }
    }
}

TEST(Language, EnglishTextsOtherCodeReliesOn) {
    struct Case {
        int32_t key;
        const char* text;
    } cases[] = {
        {TEXT_CONFIRM, "Are you sure?"},
        {TEXT_BACK, "\x09  Back"},
        {TEXT_NEXT, "Next  \x0a"},
        {TEXT_CANCEL, "\x02  Cancel"},
        {TEXT_HELP, "\x0d  Help"},
        {TEXT_HELLO, "Hello, %s!"},
        {TEXT_COUNTRYNONE, "not specified"},
        {TEXT_COUNTRYMK, "F.Y.R.O.M."},
        {TEXT_COUNTRYDE, "Germany"},
        {TEXT_WAVEX, "Wave %d"},
    };
    Language language;
    for (const Case& c : cases) EXPECT_STREQ(language.text(0, c.key), c.text) << c.key;
    // Every named key has an English text, but those meant empty.
    for (const auto& [name, key] : language.keyMap) {
        bool meantEmpty = name == "NULL" || name == "DIK_NONE" || name == "LANGUAGECODEPAGE";
        // rfind from position 0 is a test for the prefix, so reserved keys may be empty or filled.
        // The placeholders need no exception because their single space is not an empty text.
        if (meantEmpty || name.rfind("RESERVED", 0) == 0) continue;
        EXPECT_STRNE(language.text(0, key), "") << name;
    }
}

// A table of "x" texts with holes, as the construction's source.
struct Holes {
    // One flat array, language after language. The hole for language 3, key 5 is at 3 * 1250 + 5 =
    // 3755.
    std::vector<const char*> texts = std::vector<const char*>(kLanguages * kKeys, "x");
    // Returning the object lets holes be chained, as the case with two of them does.
    Holes& without(int language, int key) {
        texts[language * kKeys + key] = nullptr;
        return *this;
    }
};

// EXPECT_EXIT runs the constructor in a child process, so the fatal exit with code 255 doesn't end
// the test program. The message is matched as a regular expression, hence the escaped brackets. In
// the last case a pass going key by key would report key 0 of language 3 first, so the expected
// message pins the order.
TEST(LanguageDeathTest, AMissingTextIsFatal) {
    struct Case {
        Holes holes;
        const char* message;
    } cases[] = {
        {Holes().without(3, 5), "String 5 is missing from language 3."},
        {Holes().without(6, kKeys - 1), "String 1249 is missing from language 6."},
        // The pass goes language by language and stops at the first hole.
        {Holes().without(3, 0).without(2, 1000), "String 1000 is missing from language 2."},
    };
    for (const Case& c : cases) {
        const char* const* texts = c.holes.texts.data();
        EXPECT_EXIT(Language language(texts), ::testing::ExitedWithCode(255),
                    std::string(c.message) + "\n Function: Language::Language\\(\\)");
    }
    // Without holes the same kind of table is accepted, which shows that the holes alone caused
    // the exits above.
    EXPECT_EQ(Language(Holes().texts.data()).currentLanguage, -1);
}

// The expected numbers 84 and 85 are the source lines of the two assertions in setCurrentLanguage,
// so moving those assertions means changing them here. The file path is matched loosely because it
// depends on the build.
TEST(LanguageDeathTest, ALanguageOutsideTheTableIsAnAssertion) {
    struct Case {
        int32_t language;
        const char* statement;
        int line;
    } cases[] = {
        {-1, "currentLanguage>=0", 84},
        {INT_MIN, "currentLanguage>=0", 84},
        {7, "currentLanguage<LANGUAGE_MAX", 85},
        {INT_MAX, "currentLanguage<LANGUAGE_MAX", 85},
    };
    for (const Case& c : cases) {
        Language language;
        EXPECT_EXIT(language.setCurrentLanguage(c.language), ::testing::ExitedWithCode(255),
                    std::string("Assertion failed.\n Statement: ") + c.statement +
                        "\n Function: Language::setCurrentLanguage\\(\\)\n File: [^\n]*\n Line: " +
                        std::to_string(c.line) + "\n");
    }
    Language language;
    // 6 is the highest index let through, next to the 7 that fails above.
    language.setCurrentLanguage(6);
    EXPECT_EQ(language.currentLanguage, 6);
}

class KeyNamesTest : public test::QelRootFixture {
protected:
    void SetUp() override { qel = start(); }
    // The test owns the engine that start() returned. The global pointer is cleared after the
    // delete so that no later test finds a deleted engine through it.
    void TearDown() override {
        delete qel;
        theQel = nullptr;
    }
    // Indexed by input code, not by text key: escape is code 1 here but key 11 in the table. The
    // names change with the language, so read them after setCurrentLanguage.
    const std::string& name(int code) const { return qel->input->keyNames[code]; }

    Qel* qel = nullptr;
};

// A code stands for a place on the keyboard, so its letter follows the layout: code 30 is A in
// English and Q in French, and German swaps 21 and 44. Codes without a text, such as 84 or 260,
// get the language's word for unknown with the code appended.
TEST_F(KeyNamesTest, EachLanguageNamesTheCodesByItsLayout) {
    struct Case {
        int language;
        int code;
        const char* name;
    } cases[] = {
        {0, 0, ""},           {0, 1, "ESC"},        {0, 14, "BACKSPACE"},   {0, 28, "ENTER"},
        {0, 84, "UNKNOWN-84"}, {0, 184, "RALT"},    {0, 256, "JOYUP"},      {0, 260, "UNKNOWN-260"},
        {0, 303, "JOYBUTTON31"}, {0, 311, "MOUSEBUTTON3"}, {0, 30, "A"},    {0, 44, "Z"},
        {0, 21, "Y"},         {0, 86, "OEM 102"},   {0, 237, "MEDIASELECT"},
        {1, 0, ""},           {1, 1, "ECHAP"},      {1, 28, "ENTR\xc9" "E"}, {1, 84, "INCONNUE-84"},
        {1, 211, "SUPPR"},    {1, 304, "SOURISHAUT"}, {1, 30, "Q"},         {1, 44, "W"},
        {1, 16, "A"},         {1, 17, "Z"},
        {2, 84, "UNBEKANNT-84"}, {2, 144, "VTRACK"}, {2, 44, "Y"},          {2, 21, "Z"},
        {3, 84, "SCONOSCIUTO-84"}, {3, 30, "A"},
        {4, 84, "DESCONOCIDO-84"}, {4, 39, "\xd1"},
    };
    for (const Case& c : cases) {
        qel->language->setCurrentLanguage(c.language);
        EXPECT_EQ(name(c.code), c.name) << "language " << c.language << " code " << c.code;
    }
}

TEST_F(KeyNamesTest, ArrowsAreTheFontSymbolsInEveryLatinLanguage) {
    // The loop ends at 5 because the Japanese and Korean rows are not part of this check.
    for (int language = 0; language < 5; ++language) {
        qel->language->setCurrentLanguage(language);
        EXPECT_EQ(name(DIK_UP), "\x05");
        EXPECT_EQ(name(DIK_LEFT), "\x03");
        EXPECT_EQ(name(DIK_RIGHT), "\x04");
        EXPECT_EQ(name(DIK_DOWN), "\x06");
    }
}

TEST_F(KeyNamesTest, OnlyTheUnnamedCodesKeepTheirDefaultNames) {
    // French goes first so that a name left over from it, such as INCONNUE-84, would fail to match
    // the English fallback and lower the count below.
    qel->language->setCurrentLanguage(1);
    qel->language->setCurrentLanguage(0); // nothing of French stays
    int defaults = 0;
    // Code 0 is left out because its name is empty; it is checked on its own at the end.
    for (int code = 1; code < QelInput::kCodeCount; ++code) {
        const std::string fallback = "UNKNOWN-" + std::to_string(code);
        if (name(code) == fallback) {
            ++defaults;
        } else {
            EXPECT_NE(name(code).find_first_not_of(' '), std::string::npos) << code;
        }
    }
    // The count catches a key that loses its name as well as a code that gains one, which the loop
    // alone would accept.
    EXPECT_EQ(defaults, 123);
    EXPECT_EQ(name(0), "");
}

// The UTF-8 source line of a key in a language's folder, without the key.
std::string sourceText(const std::string& folder, const std::string& key) {
    // The tab is part of the prefix that is searched for, so a key that merely begins another key
    // does not match. The first hit is returned with escapes still spelled out.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QEL_TEXTS_DIR) + "/" + folder)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + "\t", 0) == 0) return line.substr(key.size() + 1);
    }
    // A key that isn't found gives an empty string, which the caller turns into a failure.
    return {};
}

// Adds nothing to the fixture but gives the log test a suite name of its own.
class LanguageLogTest : public KeyNamesTest {};

// The log holds the texts as their sources spell them: the Windows-1252 rows and the
// glyph-coded ones alike, once their language is chosen.
TEST_F(LanguageLogTest, TableTextsReachTheLogAsTheirSourcesSpellThem) {
    struct Case {
        int language;
        const char* folder;
        const char* key;
    } cases[] = {
        {2, "de", "PLAYERJOINED"}, {2, "de", "DETAILHINT"}, {5, "ja", "STARTGAME"},
        {5, "ja", "HELLO"},        {6, "ko", "STARTGAME"},  {6, "ko", "HELLO"},
    };
    for (const Case& c : cases) {
        qel->language->setCurrentLanguage(c.language);
        // The text goes in as an argument and not as the format, since HELLO holds a %s that would
        // ask for an argument nobody passes.
        qel->logger->log("%s", qel->language->text(qel->language->keyMap.at(c.key)));
    }
    const std::string log = logText();
    std::vector<std::string> lines;
    // Only text closed by CR LF counts as a line; the search resumes two characters further on,
    // past the pair.
    for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(log.substr(start, end - start));
    ASSERT_GE(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string source = sourceText(c.folder, c.key);
        ASSERT_FALSE(source.empty()) << c.folder << " " << c.key;
        // The table holds the byte that an escape stands for, so a source line with a backslash
        // could not equal the logged text.
        ASSERT_EQ(source.find('\\'), std::string::npos) << c.key << ": pick a text without escapes";
        // Starting the engine may log lines too, so the six cases are counted back from the end:
        // case 0 is line size - 6.
        const std::string& line = lines[lines.size() - std::size(cases) + i];
        // What stands before the first tab is the log's own prefix and is cut off.
        EXPECT_EQ(line.substr(line.find('\t') + 1), source) << c.folder << " " << c.key;
    }
    size_t at = 0;
    char32_t cp = 0;
    // The walk stops at the first sequence that doesn't decode, so a position short of the end
    // marks the offending byte for the message.
    while (at < log.size() && textcode::nextCodePoint(log, at, cp)) {}
    EXPECT_EQ(at, log.size()) << "the log is not UTF-8 from byte " << at;
}

} // namespace
