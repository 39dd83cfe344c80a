/*
 * Compares the translated rows with the English one and gathers complaints in Diagnostics without
 * stopping, so one run can report many. checkTable makes three passes: printf conversions, symbol
 * bytes of certain captions, then tests that look at one text at a time. The passes index texts by
 * key number, so each row must already hold an entry for each key. Rows filled from English and
 * texts that are not checkable are skipped, and the byte tests allow for glyph-coded rows.
 */
#include "TextChecks.h"

#include <cstdio>
#include <cstring>

#include "GlyphCode.h"

namespace langgen {

namespace {

// The symbol bytes that the bitmap fonts draw (marks, icons, arrows).
constexpr unsigned char kLastSymbol = 13;

// The result is a token for comparing, not C spelling: "%ld" gives "lint" and "%hhu" gives
// "unsigned hhint". A translation may thus turn %d into %i, but not into %u or %ld. An empty
// result means the letter is no conversion, which parseConversions reports.
std::string argumentOf(const std::string& length, char conversion) {
    switch (conversion) {
    case 'd':
    case 'i': return length + "int";
    case 'u':
    case 'o':
    case 'x':
    case 'X': return "unsigned " + length + "int";
    case 'c': return length == "l" ? "wint_t" : "int";
    case 's': return length == "l" ? "wchar_t*" : "char*";
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    // Only "L" changes the type here, so "%f" and "%lf" count as the same argument.
    case 'A': return length == "L" ? "long double" : "double";
    case 'p': return "void*";
    default: return "";
    }
}

std::string listOf(const std::vector<Conversion>& conversions) {
    if (conversions.empty()) return "none";
    std::string out;
    for (const Conversion& c : conversions) out += (out.empty() ? "" : " ") + c.spelling;
    return out;
}

// Compares position by position, because printf takes its arguments in order: "%s %d" against "%d
// %s" fails although both hold the same two. Spelling is left out, so a translation may change a
// width, as from "%5d" to "%d".
bool sameArguments(const std::vector<Conversion>& a, const std::vector<Conversion>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].argument != b[i].argument) return false;
    return true;
}

// The blanks and symbol bytes at the start (or the end) of a caption; the glyph
// escape starts a character.
std::string symbolEdge(const std::string& text, bool atEnd) {
    auto edgeByte = [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        // At the end of a text the scan also stops at a glyph, as its last byte has the top bit
        // set and is above a blank.
        return u <= ' ' && u != kGlyphEscape;
    };
    size_t n = 0;
    if (atEnd)
        while (n < text.size() && edgeByte(text[text.size() - 1 - n])) ++n;
    else
        while (n < text.size() && edgeByte(text[n])) ++n;
    // With no edge bytes at the end, n is 0 and substr starts at size(), which is allowed and
    // gives an empty string.
    return atEnd ? text.substr(text.size() - n) : text.substr(0, n);
}

// Writes control bytes as they are typed in the text files, so byte 5 appears in a message as
// \x05.
std::string visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return "\"" + out + "\"";
}

// True unless the name begins with "RESERVED"; such keys may have an empty text.
bool isNamed(const std::string& name) { return name.rfind("RESERVED", 0) != 0; }

// What every row must hold of a key whose English text is a format.
void checkFormats(const KeyList& keys, const Rules& rules, const std::vector<LanguageTexts>& languages,
                  Diagnostics& diag) {
    const LanguageTexts& english = languages[0];
    for (size_t key = 0; key < keys.names.size(); ++key) {
        // Texts on the literal list may hold any "%", so they are not parsed as formats.
        if (rules.literal.count(static_cast<int>(key))) continue;
        const Text& base = english.texts[key];
        if (!base.checkable()) continue;
        std::vector<Conversion> expected;
        std::string why;
        // A faulty English text is reported once and its key left there, since the other rows
        // would have nothing to be compared with.
        if (!parseConversions(base.bytes, expected, why)) {
            diag.error(base.at, keys.names[key] + ": " + why +
                                    " (a text drawn as it stands belongs on the literal list)");
            continue;
        }
        for (size_t row = 1; row < languages.size(); ++row) {
            const LanguageTexts& language = languages[row];
            const Text& text = language.texts[key];
            if (language.fromEnglish || !text.checkable()) continue;
            std::vector<Conversion> found;
            if (!parseConversions(text.bytes, found, why)) {
                diag.error(text.at, keys.names[key] + ": " + why);
            } else if (!sameArguments(found, expected)) {
                diag.error(text.at, keys.names[key] + ": printf conversions " + listOf(found) +
                                        " differ from the English " + listOf(expected));
            }
        }
    }
}

// Captions whose symbol bytes and arrow names every row keeps as English has them.
void checkSymbols(const KeyList& keys, const std::vector<LanguageTexts>& languages, Diagnostics& diag) {
    // Says which part of a caption must match: the symbol bytes and blanks before its words, those
    // after them, or the whole text.
    struct Rule {
        const char* name;
        enum { Start, End, Whole } part;
    };
    static const Rule kRules[] = {
        {"BACK", Rule::Start},   {"CANCEL", Rule::Start},   {"QUIT", Rule::Start},
        {"HELP", Rule::Start},   {"NEXT", Rule::End},       {"DIK_UP", Rule::Whole},
        {"DIK_DOWN", Rule::Whole}, {"DIK_LEFT", Rule::Whole}, {"DIK_RIGHT", Rule::Whole},
    };
    for (const Rule& rule : kRules) {
        int key = keys.find(rule.name);
        // A key that the table lacks, or an English text that cannot be checked, switches the rule
        // off without a message.
        if (key < 0 || !languages[0].texts[key].checkable()) continue;
        auto part = [&](const std::string& text) {
            return rule.part == Rule::Whole ? text : symbolEdge(text, rule.part == Rule::End);
        };
        std::string expected = part(languages[0].texts[key].bytes);
        for (size_t row = 1; row < languages.size(); ++row) {
            const Text& text = languages[row].texts[key];
            if (languages[row].fromEnglish || !text.checkable()) continue;
            std::string found = part(text.bytes);
            if (found == expected) continue;
            std::string what = rule.part == Rule::Whole ? "the text " + visible(found) + " differs"
                               : rule.part == Rule::End
                                   ? "the symbol bytes at the end " + visible(found) + " differ"
                                   : "the symbol bytes at the start " + visible(found) + " differ";
            diag.error(text.at,
                       std::string(rule.name) + ": " + what + " from the English " + visible(expected));
        }
    }
}

// Texts meant empty, texts never empty, narration lines and symbol bytes.
void checkEachText(const KeyList& keys, const Rules& rules, const std::vector<LanguageTexts>& languages,
                   Diagnostics& diag) {
    // A missing key gives a negative number, which equals no index in the loop, so the code-page
    // tests then never apply.
    const int codePage = keys.find("LANGUAGECODEPAGE");
    // Starts at row 0, unlike the other two passes: these rules bind the English texts too.
    for (size_t row = 0; row < languages.size(); ++row) {
        const LanguageTexts& language = languages[row];
        if (language.fromEnglish) continue;
        for (size_t key = 0; key < keys.names.size(); ++key) {
            const Text& text = language.texts[key];
            if (!text.checkable()) continue;
            const std::string& name = keys.names[key];
            // The code-page key is empty in the Windows-1252 rows and holds a name in the
            // glyph-coded ones, so whether it may be empty depends on the row.
            bool meantEmpty = name == "NULL" || name == "DIK_NONE" ||
                              (static_cast<int>(key) == codePage && language.row < kLatinLanguages);
            if (meantEmpty && !text.bytes.empty())
                diag.error(text.at, name + ": must be empty in this language");
            else if (!meantEmpty && isNamed(name) && text.bytes.empty())
                diag.error(text.at, name + ": the text is empty");
            const char* page = codePageOf(language.row);
            if (static_cast<int>(key) == codePage && page && text.bytes != page)
                diag.error(text.at, name + ": must be \"" + page + "\", the name of the code-page archive");

            auto limit = rules.narrationLines.find(static_cast<int>(key));
            if (limit != rules.narrationLines.end()) {
                // Each "|" starts a new line, so "a|b|c" counts 3. The bytes of a glyph have their
                // top bit set and cannot be mistaken for one.
                int lines = 1;
                for (char c : text.bytes) lines += c == '|';
                if (lines > limit->second)
                    diag.error(text.at, name + ": " + std::to_string(lines) + " narration lines, at most " +
                                            std::to_string(limit->second) + " fit");
            }

            const bool glyphCoded = page != nullptr;
            for (size_t i = 0; i < text.bytes.size(); ++i) {
                unsigned char u = static_cast<unsigned char>(text.bytes[i]);
                if (glyphCoded && u == kGlyphEscape) {
                    // Together with the loop's own step this passes all three bytes of the glyph.
                    i += 2; // the glyph's two bytes, never symbols
                    continue;
                }
                // Refuses bytes 14 to 31. In a row without glyph codes that includes 0x1F, which
                // would otherwise be taken for the glyph escape.
                if (u > kLastSymbol && u < 0x20) {
                    std::string range = "(1 to " + std::to_string(kLastSymbol) + ")";
                    diag.error(text.at,
                               name + ": byte " + std::to_string(u) + " is no symbol of the fonts " + range);
                    // One complaint per text is enough.
                    break;
                }
            }
        }
    }
}

} // namespace

// Walks each "%" through flags, width, precision, length and letter, in the order printf reads
// them. On false, out keeps the conversions found so far, so callers must not use it.
bool parseConversions(const std::string& text, std::vector<Conversion>& out, std::string& why) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // start stays on the "%" so the full spelling can be cut out later. A blank is a flag, so
        // "100% of" parses as the conversion "% o"; a text with such a percent sign belongs on the
        // literal list.
        size_t start = i++;
        if (i < text.size() && text[i] == '%') continue;
        while (i < text.size() && strchr("-+ #0'", text[i])) ++i;
        // A width or precision; "*" takes an int argument of its own.
        auto number = [&]() {
            if (i < text.size() && text[i] == '*') {
                // "%*d" therefore gives two entries, "*" and "%*d", both taking an int, and a
                // translation must keep both.
                out.push_back({"*", "int"});
                ++i;
                return;
            }
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        };
        number();
        // In "%1$s" the digits are first read as a width; the "$" after them shows that they were
        // a position.
        if (i < text.size() && text[i] == '$') {
            why = "positional printf arguments are not allowed";
            return false;
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            number();
        }
        std::string length;
        // The two-letter lengths must come first: with "l" ahead of "ll", "%lld" would stop at the
        // second l and be refused.
        static const char* const kLengths[] = {"hh", "ll", "h", "l", "L", "j", "z", "t"};
        for (const char* l : kLengths) {
            if (text.compare(i, strlen(l), l) == 0) {
                length = l;
                i += strlen(l);
                break;
            }
        }
        if (i >= text.size()) {
            why = "a '%' at the end starts no printf conversion";
            return false;
        }
        if (text[i] == 'n') {
            why = "'%n' is not allowed";
            return false;
        }
        std::string argument = argumentOf(length, text[i]);
        if (argument.empty()) {
            why = "'" + text.substr(start, i + 1 - start) + "' is not a printf conversion";
            return false;
        }
        out.push_back({text.substr(start, i + 1 - start), argument});
    }
    return true;
}

void checkTable(const KeyList& keys, const Rules& rules, const std::vector<LanguageTexts>& languages,
                Diagnostics& diag) {
    // The passes read languages[0] without a test of their own.
    if (languages.empty()) return;
    checkFormats(keys, rules, languages, diag);
    checkSymbols(keys, languages, diag);
    checkEachText(keys, rules, languages, diag);
}

} // namespace langgen
