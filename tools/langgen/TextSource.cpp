/*
 * Turns the key list, the rules file and the text files of each language into the tables that the
 * checks and the generated code use. parseKeys must run first, because the other parsers look
 * names up in its KeyList; requireAllTexts comes last, once all files of a row are read, and deals
 * with the gaps. A bad line is reported to Diagnostics and parsing goes on with the next. Rows
 * below kLatinLanguages are stored as Windows-1252, the others as checked UTF-8 until they are
 * glyph-coded.
 */
#include "TextSource.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "engine/core/TextEncoding.h"

namespace langgen {

// The position of a code is the language's row number, which codePageOf in GlyphCode.cpp also
// relies on.
const char* const kLanguageCodes[kLanguageCount] = {"en", "fr", "de", "it", "es", "ja", "ko"};

namespace {

std::string place(const Location& at) {
    return at.line > 0 ? at.file + ":" + std::to_string(at.line) : at.file;
}

// The lines of a file without their line ends ("\n" or "\r\n").
std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A line end closes a line and opens none: "a\n" gives one line, while "a\n\nb" gives three
    // with an empty one between, which keeps line numbers right.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// An empty name is refused, so a key file can have neither blank lines nor "#" comments.
bool isKeyName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string codePointName(long cp) {
    char buf[32];
    snprintf(buf, sizeof buf, "U+%04lX", cp);
    return buf;
}

// The escapes of a text resolved: "\\" and "\xNN" (NN from 01 to 1F). Raw control
// characters are refused so that every symbol byte is visible in the source.
bool unescape(const std::string& raw, std::string& out, std::string& why) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        // Taken as unsigned, so that UTF-8 bytes from 0x80 up pass through and are not mistaken
        // for control characters.
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c < 0x20 || c == 0x7F) {
            why = "raw control character " + std::to_string(c) + " in the text (write it as \\xNN)";
            return false;
        }
        if (c != '\\') {
            out += raw[i];
            continue;
        }
        // Tested before the hex form, so a doubled backslash followed by x05 stays readable text
        // and does not become byte 5.
        if (i + 1 < raw.size() && raw[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        bool hexEscape = i + 3 < raw.size() && raw[i + 1] == 'x' && hexDigit(raw[i + 2]) >= 0 &&
                         hexDigit(raw[i + 3]) >= 0;
        if (hexEscape) {
            int value = hexDigit(raw[i + 2]) * 16 + hexDigit(raw[i + 3]);
            // "\x0D" gives byte 13. Zero is refused, as it would end the text wherever it is read
            // as a C string.
            if (value < 0x01 || value > 0x1F) {
                why = "escape \\x" + raw.substr(i + 2, 2) + " is not a symbol byte (01 to 1F)";
                return false;
            }
            out += static_cast<char>(value);
            i += 3;
            continue;
        }
        why = "a backslash starts neither \\\\ nor \\xNN";
        return false;
    }
    return true;
}

} // namespace

void Diagnostics::error(const Location& at, const std::string& message) {
    errors.push_back(place(at) + ": error: " + message);
}

void Diagnostics::warning(const Location& at, const std::string& message) {
    warnings.push_back(place(at) + ": warning: " + message);
}

void parseKeys(const std::string& file, const std::string& content, KeyList& keys, Diagnostics& diag) {
    keys.at = {file, 0};
    std::vector<std::string> lines = splitLines(content);
    for (size_t i = 0; i < lines.size(); ++i) {
        Location at{file, static_cast<int>(i + 1)};
        const std::string& name = lines[i];
        if (!isKeyName(name)) {
            diag.error(at, "'" + name + "' is not a key name (upper-case letters, digits and '_')");
            continue;
        }
        // The index is the place the name is about to take in names, so both containers must grow
        // together; a refused line takes no number.
        int index = static_cast<int>(keys.names.size());
        // emplace changes nothing when the name is already there, so the first index stands.
        if (!keys.index.emplace(name, index).second) {
            diag.error(at, "duplicate key " + name + " (first at line " +
                               std::to_string(keys.index[name] + 1) + ")");
            continue;
        }
        keys.names.push_back(name);
    }
}

void parseRules(const std::string& file, const std::string& content, const KeyList& keys, Rules& rules,
                Diagnostics& diag) {
    std::vector<std::string> lines = splitLines(content);
    for (size_t i = 0; i < lines.size(); ++i) {
        Location at{file, static_cast<int>(i + 1)};
        if (lines[i].empty() || lines[i][0] == '#') continue;
        std::istringstream fields(lines[i]);
        std::string kind, name, extra;
        fields >> kind >> name;
        // The key is looked up before the kind, so a line with a single word is reported as an
        // unknown key.
        int key = keys.find(name);
        if (key < 0) {
            diag.error(at, "unknown key '" + name + "'");
            continue;
        }
        // A literal line with a third word fails this test and ends in the general message below.
        if (kind == "literal" && !(fields >> extra)) {
            rules.literal.insert(key);
        } else if (kind == "narrated") {
            int lines = 0;
            // The tests run from left to right: a missing or non-numeric count, one outside 1 to
            // 3, then anything after it.
            if (!(fields >> lines) || lines < 1 || lines > 3 || (fields >> extra)) {
                diag.error(at, "expected 'narrated KEY LINES' with LINES from 1 to 3");
                continue;
            }
            rules.narrationLines[key] = lines;
        } else {
            diag.error(at, "expected 'literal KEY' or 'narrated KEY LINES'");
        }
    }
}

void parseTextFile(const std::string& file, const std::string& content, const KeyList& keys,
                   LanguageTexts& language, Diagnostics& diag) {
    // Keeps the entries already filled, so a language may be spread over several files and a key
    // repeated in a second file is still caught.
    language.texts.resize(keys.names.size());
    std::vector<std::string> lines = splitLines(content);
    for (size_t i = 0; i < lines.size(); ++i) {
        Location at{file, static_cast<int>(i + 1)};
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        // Only the first tab separates; a later one belongs to the text, where unescape refuses it
        // as a raw control character.
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            diag.error(at, "expected KEY<TAB>text");
            continue;
        }
        std::string name = line.substr(0, tab);
        int key = keys.find(name);
        if (key < 0) {
            diag.error(at, "unknown key '" + name + "'");
            continue;
        }
        Text& text = language.texts[key];
        if (text.present) {
            diag.error(at, "duplicate key " + name + " (first at " + place(text.at) + ")");
            continue;
        }
        // Set before the text is decoded, so that a faulty text still counts as given and
        // requireAllTexts does not report it a second time.
        text.present = true;
        text.at = at;
        std::string decoded, why;
        long bad = 0;
        if (!unescape(line.substr(tab + 1), decoded, why)) {
            // The failing branches fall through to the end of the loop body, while the good ones
            // leave by continue.
            diag.error(at, name + ": " + why);
        } else if (language.row >= kLatinLanguages) {
            // Glyph-coded once the whole row is read; until then the checked UTF-8.
            size_t i = 0;
            long cp = 0;
            // Decodes only to validate; stopping short of the end means a malformed sequence.
            while (i < decoded.size() && nextCodePoint(decoded, i, cp)) {}
            if (i < decoded.size()) {
                diag.error(at, name + ": malformed UTF-8");
            } else if (decoded.find('\x1F') != std::string::npos) {
                // unescape accepts \x1F, but in these rows it would be read as the start of a
                // glyph.
                diag.error(at, name + ": byte 31 is the glyph escape, no symbol of the fonts");
            } else {
                text.bytes = decoded;
                continue;
            }
        } else if (!utf8ToCp1252(decoded, text.bytes, bad)) {
            diag.error(at, name + ": " +
                               (bad < 0 ? std::string("malformed UTF-8")
                                        : "character " + codePointName(bad) + " has no Windows-1252 byte"));
        } else {
            continue;
        }
        // Reported once: the key is neither missing nor checked again.
        text.standIn = true;
        // A failed conversion has already written the characters before the bad one, so the
        // partial text is dropped.
        text.bytes.clear();
    }
}

void requireAllTexts(const KeyList& keys, bool allowMissing, LanguageTexts& language, Diagnostics& diag) {
    // Past this many, one line counts the rest: a language without its files is one complaint.
    constexpr int kListed = 10;
    // A language without text files arrives here with no entries at all.
    language.texts.resize(keys.names.size());
    Location at{language.folder, 0};
    int missing = 0;
    std::string first;
    for (size_t key = 0; key < keys.names.size(); ++key) {
        Text& text = language.texts[key];
        if (text.present) continue;
        // Keeps the first missing name for the warning, which gives one name and a count.
        if (missing++ == 0) first = keys.names[key];
        if (allowMissing) {
            text.present = true;
            text.bytes = keys.names[key];
            text.at = at;
            text.standIn = true;
        } else if (missing <= kListed) {
            diag.error(at, "missing text of key " + keys.names[key] + " (" + std::to_string(key) + ")");
        }
    }
    // With 12 texts missing, the strict way gives ten errors and "and 2 more missing texts"; with
    // allowMissing there is a single warning.
    if (missing > 0 && allowMissing)
        diag.warning(at, std::to_string(missing) + " texts missing (the first " + first +
                             "), their key names stand in for them");
    else if (missing > kListed)
        diag.error(at, "and " + std::to_string(missing - kListed) + " more missing texts");
}

// Wraps the textcode decoder for callers that keep code points as long; on false, cp is left as it
// was.
bool nextCodePoint(const std::string& utf8, size_t& i, long& cp) {
    char32_t c = 0;
    if (!textcode::nextCodePoint(utf8, i, c)) return false;
    cp = long(c);
    return true;
}

// On false, bad holds the character that has no byte, or -1 for malformed UTF-8, and out holds
// what was converted before it.
bool utf8ToCp1252(const std::string& utf8, std::string& out, long& bad) {
    out.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        long cp = 0;
        if (!nextCodePoint(utf8, i, cp)) {
            bad = -1;
            return false;
        }
        // In these two ranges Windows-1252 gives a character the byte of its own number, so é,
        // U+00E9, becomes 0xE9.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // Bytes 0x80 to 0x9F follow no such rule and are searched in the table, where entry k
        // belongs to byte 0x80 + k; the euro sign, U+20AC, is byte 0x80.
        int byte = -1;
        for (int k = 0; k < 32; ++k)
            if (textcode::kCp1252High[k] != 0 && long(textcode::kCp1252High[k]) == cp) byte = 0x80 + k;
        if (byte < 0) {
            bad = cp;
            return false;
        }
        out += static_cast<char>(byte);
    }
    return true;
}

} // namespace langgen
