// The generated C++ of the text table: the key constants every reader names
// texts by, and the table itself as constants of the program.
#pragma once

#include <string>
#include <vector>

#include "TextSource.h"

namespace langgen {

// "constexpr int32_t TEXT_<NAME> = <index>;" for every key, and the key count.
std::string keysHeader(const KeyList& keys);

// The key names in index order and the rows of text pointers; one array per
// distinct text, which every key and row holding those bytes shares.
std::string tableSource(const KeyList& keys, const std::vector<LanguageTexts>& languages);

} // namespace langgen
