/*
 * Recodes a whole language row in two passes: glyphCodeRow first gathers the row's non-ASCII
 * characters into the GlyphList, then rewrites each text through glyphCoded. A character's code is
 * its position in that list, so the list must be sorted and final before a text is coded, and
 * glyphListFile must write it in the same order.
 */
#include "GlyphCode.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/TextEncoding.h"

namespace langgen {

namespace {

std::string codePointName(long cp) {
    char buf[32];
    snprintf(buf, sizeof buf, "U+%04lX", cp);
    return buf;
}

} // namespace

// The row numbers are positions in kLanguageCodes, where 5 is "ja" and 6 is "ko"; reordering that
// array means changing these cases.
const char* codePageOf(int row) {
    switch (row) {
    case 5: return "Japanese";
    case 6: return "Korean";
    default: return nullptr;
    }
}

std::string glyphBytes(int code) {
    // Code 300 gives i = 44, so the bytes after the escape are 0x80 and 0xAC; the last code, 1023,
    // gives 0x85 and 0xFF.
    const int i = code - kFirstGlyphCode;
    // Both bytes keep their top bit, so neither is ever NUL, a blank, "|", "%" or 0x1E,
    // and a text is never split between them.
    return {char(kGlyphEscape), char(0x80 | (i >> 7)), char(0x80 | (i & 0x7F))};
}

int GlyphList::codeOf(long codePoint) const {
    // The binary search relies on the ascending order that glyphCodeRow sets up.
    auto it = std::lower_bound(characters.begin(), characters.end(), codePoint);
    if (it == characters.end() || *it != codePoint) return -1;
    return kFirstGlyphCode + int(it - characters.begin());
}

std::string glyphCoded(const std::string& utf8, const GlyphList& glyphs) {
    std::string out;
    size_t i = 0;
    long cp = 0;
    while (i < utf8.size() && nextCodePoint(utf8, i, cp)) {
        if (cp < 0x80) {
            out += char(cp);
            continue;
        }
        const int code = glyphs.codeOf(cp);
        if (code >= 0) out += glyphBytes(code);
    }
    return out;
}

void glyphCodeRow(LanguageTexts& language, GlyphList& glyphs, Diagnostics& diag) {
    std::vector<long>& all = glyphs.characters;
    all.clear();
    for (const Text& text : language.texts) {
        size_t i = 0;
        long cp = 0;
        while (text.present && i < text.bytes.size() && nextCodePoint(text.bytes, i, cp))
            if (cp >= 0x80) all.push_back(cp);
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Runs before the cut, while the first character left out can still be named. The cut drops
    // the highest code points and keeps all codes below 1024.
    if (all.size() > size_t(kGlyphBudget)) {
        diag.error({language.folder, 0},
                   std::to_string(all.size()) + " distinct characters need glyphs, but a code page holds at most " +
                       std::to_string(kGlyphBudget) + " (the first left out: " +
                       codePointName(all[kGlyphBudget]) + ")");
        all.resize(kGlyphBudget);
    }
    for (Text& text : language.texts)
        if (text.present) text.bytes = glyphCoded(text.bytes, glyphs);
}

std::string glyphListFile(const GlyphList& glyphs) {
    std::string out;
    for (long cp : glyphs.characters) {
        textcode::appendUtf8(char32_t(cp), out);
        out += '\n';
    }
    return out;
}

} // namespace langgen
