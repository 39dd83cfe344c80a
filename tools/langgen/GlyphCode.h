// The glyph code of the Japanese and Korean rows: ASCII bytes stay as they are and
// every other character becomes the escape byte 0x1F and two bytes with their top
// bit set, naming one glyph of the language's code-page fonts. The glyphs are the
// distinct characters of the row in code-point order, codes 256 on, at most 768.
#pragma once

#include <string>
#include <vector>

#include "TextSource.h"

namespace langgen {

constexpr int kFirstGlyphCode = 256;
constexpr int kGlyphBudget = 768; // codes 256 to 1023, all the fonts can hold
constexpr unsigned char kGlyphEscape = 0x1F;

// The code page of a glyph-coded row, which is also its LANGUAGECODEPAGE text and
// names its font archive; null for the Windows-1252 rows.
const char* codePageOf(int row);

// The three bytes of a glyph code (256 to 1023).
std::string glyphBytes(int code);

// The characters of a row's glyphs: characters[i] has the code 256 + i.
struct GlyphList {
    std::vector<long> characters;

    // The glyph code of a character, or -1.
    int codeOf(long codePoint) const;
};

// A UTF-8 text in the glyph code of `glyphs`; a character without a glyph is dropped.
std::string glyphCoded(const std::string& utf8, const GlyphList& glyphs);

// Lists the distinct non-ASCII characters of a glyph-coded row's texts (still
// UTF-8) in code-point order and turns every text into the glyph code; more than
// kGlyphBudget is an error.
void glyphCodeRow(LanguageTexts& language, GlyphList& glyphs, Diagnostics& diag);

// The list as the data tool reads it: one character a line, UTF-8, in code order.
std::string glyphListFile(const GlyphList& glyphs);

} // namespace langgen
