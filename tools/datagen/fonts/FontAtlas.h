// Packs the glyph cells of one font texture: one skin per code in code order, codes
// that show the same cell sharing its rectangle, rows of cells with a free pixel
// between them in the smallest power-of-two image that holds them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "../Canvas.h"
#include "../Manifest.h"
#include "FontRaster.h"

namespace datagen::fonts {

// What one code of the texture shows: codes with the same key share one cell, made
// once by `make`.
struct GlyphPlan {
    int key = 0;
    std::function<Cell()> make;
};

struct PackedFont {
    int width = 0;
    int height = 0;
    std::vector<Frame> frames; // one per plan, in order
    struct Placed {
        int left, top;
        Cell cell;
    };
    std::vector<Placed> cells;
};

// Fails the tool when the cells do not fit 1024 × 1024.
PackedFont packFont(const std::vector<GlyphPlan>& plans);

// Paints the packed cells, white or outlined, into a canvas of the packed size.
void paintFont(Canvas& canvas, const PackedFont& font, const OutlineColour* outline);

} // namespace datagen::fonts
