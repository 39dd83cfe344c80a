// The whole table read from disk: the key list, the rules and the seven language
// folders, checked. The generator and the tests of the checks share it.
#pragma once

#include <string>
#include <vector>

#include "GlyphCode.h"
#include "TextSource.h"

namespace langgen {

struct TableSources {
    std::string keys;  // keys.txt
    std::string rules; // rules.txt
    std::string texts; // the folder of the language folders
};

struct Table {
    KeyList keys;
    Rules rules;
    std::vector<LanguageTexts> languages; // kLanguageCount rows
    std::vector<GlyphList> glyphs;        // per row; empty but for the glyph-coded rows
};

// Reads and checks everything; false when diag holds errors. The Japanese and
// Korean rows are glyph-coded, or take the English texts (and have no glyphs)
// while their folders do not exist.
bool loadTable(const TableSources& sources, bool allowMissing, Table& table, Diagnostics& diag);

} // namespace langgen
