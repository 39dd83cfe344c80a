// Glyph cells of the bitmap fonts: coverage masks of one common height, drawn from
// a DejaVu face with FreeType or with cairo for the icons, and turned into the
// premultiplied white (or white with a dark outline) pixels of the font texture.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace datagen::fonts {

// One glyph's cell: coverage 0..255, row by row from the top. Its top-left corner is
// where the engine puts the pen; the cell's width is what the pen moves past it
// (before the font's extra advance).
struct Cell {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;

    uint8_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : coverage[size_t(y) * size_t(width) + size_t(x)];
    }
};

// The vertical frame all cells of one font share.
struct CellMetrics {
    int pad = 0;      // free pixels around the ink for the outline
    int baseline = 0; // row of the baseline, from the cell's top
    int height = 0;   // cell height
    int capHeight = 0; // rows of a capital above the baseline
    int extraAdvance = 0;
};

// One font face at one pixel size.
class FaceRaster {
public:
    // `thickerStems` pixels are added to the width of every vertical stroke and to
    // the advance (FreeType's emboldening, across only), for a face drawn beside a
    // heavier one.
    FaceRaster(const std::string& file, int pixelSize, double thickerStems = 0);
    ~FaceRaster();
    FaceRaster(const FaceRaster&) = delete;
    FaceRaster& operator=(const FaceRaster&) = delete;

    // The ink of a character relative to the pen on the baseline (y up), its bitmap
    // (rows top-down) and its advance. yScale squeezes the outline toward the baseline.
    struct Ink {
        int left = 0;
        int top = 0; // rows above the baseline
        int width = 0;
        int rows = 0;
        int advance = 0;
        std::vector<uint8_t> coverage;
    };
    Ink render(uint32_t codepoint, double yScale = 1.0) const;

    // Rows of the ink of 'H' above the baseline.
    int capHeight() const;

    // The coverage of the middle row of a character's ink, in pixels: for a plain
    // vertical stroke, its width.
    double stemWidth(uint32_t codepoint) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The strokes that row `row` of a cell crosses: runs of ink reaching a fifth of full
// cover, told apart where the cover between two falls to two thirds of the fainter
// one or less (a dip that still reads as a gap between them).
int strokesAlong(const Cell& cell, int row);

// The full-height cell of a character: the ink at the pen's natural place, widened
// where the ink or the outline would leave it, squeezed when it rises above the top.
Cell characterCell(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m);

// A cell of the ink alone, cropped to its rows and columns (the accent marks).
Cell croppedCell(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m);

// A full-height cell of the ink's columns only (the cedilla, which hangs from the top).
Cell columnCell(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m);

// A full-height cell drawn with cairo around an icon box `boxWidth` wide whose top is
// the capitals' top and whose bottom is the baseline: `draw` gets a context on an
// alpha surface with (0, 0) at the box's top-left corner, and the box's size.
using IconDraw = std::function<void(cairo_t* cr, double width, double height)>;
Cell drawnCell(int boxWidth, const CellMetrics& m, const IconDraw& draw);

// Premultiplied ARGB pixels of a cell: white ink, and with outline a one-pixel ring of
// `outline` colour (channels 0..1) around it.
struct OutlineColour {
    double r, g, b;
};
std::vector<uint32_t> styledPixels(const Cell& cell, const OutlineColour* outline);

// The font faces of the data tool.
std::string dejaVuPath(const std::string& fileName);

} // namespace datagen::fonts
