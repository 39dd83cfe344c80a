// The sources of the text table as the generator reads them: the key list, the
// check rules and each language's text files, parsed into byte texts with the
// place every text came from, so that every complaint can name file and line.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace langgen {

// The language folders in table order (row 0 first).
extern const char* const kLanguageCodes[];
constexpr int kLanguageCount = 7;
// Rows 0 to 4 are single-byte Windows-1252 text; the others are glyph-coded.
constexpr int kLatinLanguages = 5;

struct Location {
    std::string file;
    int line = 0;
};

// Errors and warnings, each "file:line: error: message" (no line: "file: ...").
class Diagnostics {
public:
    void error(const Location& at, const std::string& message);
    void warning(const Location& at, const std::string& message);
    bool failed() const { return !errors.empty(); }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

struct KeyList {
    std::vector<std::string> names;
    std::unordered_map<std::string, int> index;
    Location at; // the key list's file

    int find(const std::string& name) const {
        auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    }
};

struct Rules {
    // Texts that are drawn as they stand: a "%" in them is a percent sign.
    std::set<int> literal;
    // Narrated texts and the number of lines their first messenger leaves them.
    std::map<int, int> narrationLines;
};

struct Text {
    bool present = false;
    // In the row's encoding, without the terminating NUL (UTF-8 in a glyph-coded row
    // until the whole row has been read).
    std::string bytes;
    Location at;
    // The key's name standing in for a missing text (never checked).
    bool standIn = false;

    bool checkable() const { return present && !standIn; }
};

struct LanguageTexts {
    int row = 0;
    std::string folder;
    // The folder is absent and the row holds the English texts.
    bool fromEnglish = false;
    std::vector<Text> texts; // one per key
};

// One name a line, in index order; names are upper-case letters, digits and "_".
void parseKeys(const std::string& file, const std::string& content, KeyList& keys, Diagnostics& diag);

// Lines "literal KEY" and "narrated KEY LINES" (fields split by blanks or tabs).
void parseRules(const std::string& file, const std::string& content, const KeyList& keys, Rules& rules,
                Diagnostics& diag);

// One text file of a language: "KEY<TAB>text" lines; see the texts folder's README.
// The language's row must be set: it decides the encoding.
void parseTextFile(const std::string& file, const std::string& content, const KeyList& keys,
                   LanguageTexts& language, Diagnostics& diag);

// A missing text is an error, or with `allowMissing` a warning (one per language)
// and the key's name in its place.
void requireAllTexts(const KeyList& keys, bool allowMissing, LanguageTexts& language, Diagnostics& diag);

// The code point of the UTF-8 sequence at i, moving i past it; false for a malformed
// sequence (overlong, a surrogate, past U+10FFFF, cut off), leaving i where it starts.
bool nextCodePoint(const std::string& utf8, size_t& i, long& cp);

// UTF-8 to Windows-1252; false (and `bad` the offending code point, or -1 for a
// malformed sequence) when a character has no single byte.
bool utf8ToCp1252(const std::string& utf8, std::string& out, long& bad);

} // namespace langgen
