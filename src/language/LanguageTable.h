// The generated constants behind the text table: the key names in index order and
// every language's row of texts (Windows-1252 for rows 0 to 4).
#pragma once

#include "language/Language.h"

extern const char* const kLanguageKeyNames[Language::STRING_MAX];
extern const char* const kLanguageTexts[Language::LANGUAGE_MAX][Language::STRING_MAX];
