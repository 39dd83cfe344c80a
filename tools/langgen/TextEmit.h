// The generated C++ of the text table: the key constants every reader names
// texts by, and the table itself as constants of the program.
#pragma once

#include <string>
#include <vector>

#include "GlyphCode.h"
#include "TextSource.h"

namespace langgen {

// "constexpr int32_t TEXT_<NAME> = <index>;" for every key, and the key count.
std::string keysHeader(const KeyList& keys);

// The key names in index order and the rows of text pointers; one array per
// distinct text, which every key and row holding those bytes shares. Then the
// characters of each row's glyph codes (`glyphs`, one list a row).
std::string tableSource(const KeyList& keys, const std::vector<LanguageTexts>& languages,
                        const std::vector<GlyphList>& glyphs);

} // namespace langgen
