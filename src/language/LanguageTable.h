// The generated constants behind the text table: the key names in index order,
// every language's row of texts (Windows-1252 for rows 0 to 4, the glyph code for
// Japanese and Korean) and the characters of each row's glyph codes.
#pragma once

#include <span>

#include "language/Language.h"

extern const char* const kLanguageKeyNames[Language::STRING_MAX];
extern const char* const kLanguageTexts[Language::LANGUAGE_MAX][Language::STRING_MAX];
// Character i is the one of glyph code 256 + i; empty for the Windows-1252 rows.
extern const std::span<const char32_t> kLanguageGlyphs[Language::LANGUAGE_MAX];
