// The whole table read from disk: the key list, the rules and the seven language
// folders, checked. The generator and the tests of the checks share it.
#pragma once

#include <string>
#include <vector>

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
};

// Reads and checks everything; false when diag holds errors. The Japanese and
// Korean rows take the English texts while their folders do not exist.
bool loadTable(const TableSources& sources, bool allowMissing, Table& table, Diagnostics& diag);

} // namespace langgen
