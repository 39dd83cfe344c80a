/*
 * Lays glyph cells out in a texture and paints them there. packFont builds one cell per distinct
 * key, tries growing texture sizes with shelve until the cells fit, and records each cell's corner
 * along with one frame per plan. paintFont then copies the cells' styled pixels to those corners,
 * so its canvas must be at least as large as the size packFont chose.
 */
#include "FontAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace datagen::fonts {

namespace {

constexpr int kGap = 1; // keeps filtered neighbours apart

// The top-left corners of the cells in rows of `width`, or false when they need
// more than `height`.
bool shelve(const std::vector<const Cell*>& cells, int width, int height, std::vector<std::pair<int, int>>* corners) {
    corners->clear();
    int x = 0, y = 0, rowHeight = 0;
    for (const Cell* cell : cells) {
        // Such a cell would not fit on a fresh row either.
        if (cell->width > width)
            return false;
        // The gap counts only between cells: in a width of 64, a 30-pixel cell puts the next at x
        // = 31, where one of 33 pixels still fits.
        if (x + cell->width > width) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        if (y + cell->height > height)
            return false;
        corners->emplace_back(x, y);
        x += cell->width + kGap;
        rowHeight = std::max(rowHeight, cell->height);
    }
    return true;
}

} // namespace

PackedFont packFont(const std::vector<GlyphPlan>& plans) {
    PackedFont font;
    std::map<int, size_t> cellOfKey;
    std::vector<size_t> cellOfPlan;
    for (const GlyphPlan& plan : plans) {
        // Plans with the same key share one cell, and make() runs only for the first of them.
        auto found = cellOfKey.find(plan.key);
        if (found == cellOfKey.end()) {
            found = cellOfKey.emplace(plan.key, font.cells.size()).first;
            font.cells.push_back({0, 0, plan.make()});
        }
        cellOfPlan.push_back(found->second);
    }

    // These pointers hold because font.cells no longer grows from here on.
    std::vector<const Cell*> cells;
    for (const PackedFont::Placed& placed : font.cells)
        cells.push_back(&placed.cell);
    std::vector<std::pair<int, int>> corners;
    static constexpr std::pair<int, int> kSizes[] = {{64, 64},    {128, 64},   {128, 128}, {256, 128},
                                                     {256, 256},  {512, 256},  {512, 512}, {1024, 512},
                                                     {1024, 1024}};
    // The first size that fits wins. Two 40 x 40 cells fail at 64 x 64, as the second fits neither
    // beside nor below the first, but fit side by side in 128 x 64.
    for (const auto& [width, height] : kSizes) {
        if (shelve(cells, width, height, &corners)) {
            font.width = width;
            font.height = height;
            break;
        }
    }
    // The width is set only when a size fits, so 0 means that even the largest failed.
    if (font.width == 0) {
        std::fprintf(stderr, "datagen: font glyphs do not fit 1024 x 1024\n");
        std::exit(1);
    }
    for (size_t i = 0; i < font.cells.size(); ++i) {
        font.cells[i].left = corners[i].first;
        font.cells[i].top = corners[i].second;
    }
    // Frames follow the order of the plans, not of the cells, so a repeated key repeats its frame.
    for (size_t index : cellOfPlan) {
        const PackedFont::Placed& placed = font.cells[index];
        font.frames.push_back({placed.left, placed.top, placed.cell.width, placed.cell.height, 0, 0});
    }
    return font;
}

void paintFont(Canvas& canvas, const PackedFont& font, const OutlineColour* outline) {
    cairo_surface_t* surface = canvas.surface();
    // Cairo needs a flush before its pixels are accessed directly, and mark_dirty after they
    // change.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (const PackedFont::Placed& placed : font.cells) {
        const std::vector<uint32_t> pixels = styledPixels(placed.cell, outline);
        for (int y = 0; y < placed.cell.height; ++y) {
            // The stride is in bytes and may exceed the row's pixels, so the row is found on the
            // byte pointer before the cast.
            auto* row = reinterpret_cast<uint32_t*>(data + std::ptrdiff_t(placed.top + y) * stride);
            for (int x = 0; x < placed.cell.width; ++x)
                row[placed.left + x] = pixels[size_t(y) * size_t(placed.cell.width) + size_t(x)];
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace datagen::fonts
