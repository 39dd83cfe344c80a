// The build-time checks of the text table: what every translation must keep of
// the English text (printf conversions, symbol bytes of captions, arrow names),
// the line limits of narrated texts, the texts that must be empty or not, and
// the symbol bytes the bitmap fonts draw.
#pragma once

#include <string>
#include <vector>

#include "TextSource.h"

namespace langgen {

struct Conversion {
    std::string spelling; // as written, e.g. "%.2lf"
    std::string argument; // the argument it takes, e.g. "double"
};

// The conversions of a printf format in order ("%%" takes none); false with `why`
// for a "%" that starts no conversion, "%n" and positional arguments.
bool parseConversions(const std::string& text, std::vector<Conversion>& out, std::string& why);

// Every check over the parsed rows (languages[0] is English; rows whose folder is
// absent hold the English texts and are not checked again).
void checkTable(const KeyList& keys, const Rules& rules, const std::vector<LanguageTexts>& languages,
                Diagnostics& diag);

} // namespace langgen
