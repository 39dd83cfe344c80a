// The icon glyphs of the bitmap fonts (codes 1 to 13: check mark, cross, the four
// arrow keys, the selector arrows, back, next, the folded-panel marker, the medal
// and help) and the plain box of codes that have no character.
#pragma once

#include "FontRaster.h"

namespace datagen::fonts {

// The number of icon codes: 1 to kSymbolCount.
inline constexpr int kSymbolCount = 13;

// The cell of icon `code` (1 to kSymbolCount).
Cell symbolCell(int code, const CellMetrics& m);

// A hollow box the height of the capitals.
Cell placeholderCell(const CellMetrics& m);

} // namespace datagen::fonts
