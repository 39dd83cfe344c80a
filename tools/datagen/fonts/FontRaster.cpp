/*
 * Turns characters and icon drawings into coverage cells, and cells into pixels. Character cells
 * start in FaceRaster::render, which loads, optionally thickens and rasterizes one glyph; the cell
 * builders then size a blank cell and blitInk places the ink relative to the baseline. Icons
 * bypass FreeType: a callback draws them on a cairo alpha surface. Renders of one FaceRaster share
 * its FreeType face and glyph slot, so each copies its bitmap out before the next load replaces
 * it. A face that cannot be opened, or a character it lacks, ends the process instead of returning
 * an error.
 */
#include "FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace datagen::fonts {

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "datagen: %s: %s\n", what, detail.c_str());
    std::exit(1);
}

// Copies the ink into a cell with its top-left corner at (x, y); what falls outside
// the cell is dropped.
void blitInk(const FaceRaster::Ink& ink, Cell& cell, int x, int y) {
    for (int row = 0; row < ink.rows; ++row)
        for (int column = 0; column < ink.width; ++column) {
            const int cx = x + column, cy = y + row;
            if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cell.height)
                continue;
            cell.coverage[size_t(cy) * size_t(cell.width) + size_t(cx)] =
                ink.coverage[size_t(row) * size_t(ink.width) + size_t(column)];
        }
}

Cell emptyCell(int width, int height) {
    Cell cell;
    // At least one column, so a character with neither advance nor ink still gets a cell.
    cell.width = std::max(width, 1);
    cell.height = height;
    cell.coverage.assign(size_t(cell.width) * size_t(height), 0);
    return cell;
}

// The ink with its top row no higher than the cell's first row that the outline
// leaves free: squeezed toward the baseline when the character is taller.
FaceRaster::Ink fittedInk(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m) {
    FaceRaster::Ink ink = face.render(codepoint);
    const int room = m.baseline - m.pad;
    const int natural = ink.top;
    // Each try scales from the natural height, not from the previous result. With room 9 and
    // natural top 12 the first scale is 9/12; if pixel rounding still leaves the top at 10, the
    // next is 8/12. Should eight tries not suffice, blitInk drops whatever lies above the cell.
    for (int attempt = 0; ink.top > room && attempt < 8; ++attempt)
        ink = face.render(codepoint, double(room - attempt) / double(natural));
    return ink;
}

} // namespace

struct FaceRaster::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Pos thickerStems = 0; // 26.6 pixels
};

FaceRaster::FaceRaster(const std::string& file, int pixelSize, double thickerStems) : impl_(new Impl) {
    // 26.6 fixed point has 64 units per pixel, so 0.5 becomes 32; negative values count as 0.
    impl_->thickerStems = FT_Pos(std::lround(std::max(thickerStems, 0.0) * 64.0));
    if (FT_Init_FreeType(&impl_->library) != 0)
        fail("FreeType", "cannot start");
    if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->face) != 0)
        fail("cannot open font face", file);
    if (FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixelSize)) != 0)
        fail("cannot size font face", file);
}

FaceRaster::~FaceRaster() {
    // The face goes first, because FT_Done_FreeType also destroys the faces still open in the
    // library.
    if (impl_->face)
        FT_Done_Face(impl_->face);
    if (impl_->library)
        FT_Done_FreeType(impl_->library);
}

FaceRaster::Ink FaceRaster::render(uint32_t codepoint, double yScale) const {
    FT_Face face = impl_->face;
    // 16.16 fixed point, where 0x10000 is 1.0: a yScale of 0.75 gives 49152. FT_Load_Glyph applies
    // the transform, so it must be set before the load.
    FT_Matrix squeeze{0x10000, 0, 0, FT_Fixed(std::lround(yScale * 65536.0))};
    FT_Set_Transform(face, yScale == 1.0 ? nullptr : &squeeze, nullptr);
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (index == 0)
        fail("character not in the font face", std::to_string(codepoint));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        fail("cannot render character", std::to_string(codepoint));
    // Works on the loaded outline, so it has to come before rendering. Emboldening leaves the
    // advance alone, hence the separate addition.
    if (impl_->thickerStems > 0) {
        FT_Outline_EmboldenXY(&face->glyph->outline, impl_->thickerStems, 0);
        face->glyph->advance.x += impl_->thickerStems;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        fail("cannot render character", std::to_string(codepoint));
    // The transform stays on the face until replaced; clearing it keeps a squeeze from outliving
    // this call.
    FT_Set_Transform(face, nullptr, nullptr);

    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Ink ink;
    ink.left = slot->bitmap_left;
    ink.top = slot->bitmap_top;
    ink.width = int(bitmap.width);
    ink.rows = int(bitmap.rows);
    // Rounds 26.6 to the nearest pixel: 480 (7.5 pixels) gives 8.
    ink.advance = int((slot->advance.x + 32) >> 6);
    ink.coverage.assign(size_t(ink.width) * size_t(ink.rows), 0);
    for (int row = 0; row < ink.rows; ++row) {
        // Rows are pitch bytes apart, which can differ from the width.
        const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
        for (int column = 0; column < ink.width; ++column)
            ink.coverage[size_t(row) * size_t(ink.width) + size_t(column)] = line[column];
    }
    return ink;
}

int FaceRaster::capHeight() const { return render('H').top; }

double FaceRaster::stemWidth(uint32_t codepoint) const {
    const Ink ink = render(codepoint);
    double sum = 0;
    // Partly covered edges count by their share: covers 128, 255, 128 give about 2.0. Blank ink
    // has no columns and gives 0.
    for (int x = 0; x < ink.width; ++x)
        sum += ink.coverage[size_t(ink.rows / 2) * size_t(ink.width) + size_t(x)];
    return sum / 255.0;
}

int strokesAlong(const Cell& cell, int row) {
    constexpr int kInk = 51;
    int strokes = 0, peak = 0, low = 0; // the current stroke's top and the least cover since
    for (int x = 0; x < cell.width; ++x) {
        const int v = cell.at(x, row);
        // After a stroke of 255, a dip to 100 and a rise to 240 start a second stroke, as 300 <=
        // 480; a dip to only 180 does not, as 540 > 480.
        if (v >= kInk && (strokes == 0 || 3 * low <= 2 * std::min(peak, v))) {
            ++strokes;
            peak = low = v;
        } else if (strokes > 0 && v > peak) {
            // Still climbing the same stroke, so the dip is measured afresh from the new top.
            peak = low = v;
        } else {
            low = std::min(low, v);
        }
    }
    return strokes;
}

Cell characterCell(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m) {
    const FaceRaster::Ink ink = fittedInk(face, codepoint, m);
    // Column 0 is the pen; ink left of it (and its outline) moves the glyph right.
    const int inkX = std::max(ink.left, 0) + m.pad;
    // The extra advance is taken off the width because it is added again when the pen moves. With
    // left 1, ink width 6, pad 1, advance 7 and extra -1, the ink needs 2 + 6 + 1 = 9 columns
    // against 8 from the advance, so the cell is 9 wide.
    const int inkRight = ink.width > 0 ? inkX + ink.width + m.pad : 0;
    Cell cell = emptyCell(std::max(ink.advance - m.extraAdvance, inkRight), m.height);
    blitInk(ink, cell, inkX, m.baseline - ink.top);
    return cell;
}

Cell croppedCell(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m) {
    const FaceRaster::Ink ink = face.render(codepoint);
    // The bitmap spans the outline's control box, which can leave blank edges.
    int left = ink.width, right = -1, top = ink.rows, bottom = -1;
    for (int row = 0; row < ink.rows; ++row)
        for (int column = 0; column < ink.width; ++column)
            if (ink.coverage[size_t(row) * size_t(ink.width) + size_t(column)] != 0) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    if (right < 0)
        fail("accent without ink", std::to_string(codepoint));
    Cell cell = emptyCell(right - left + 1 + 2 * m.pad, bottom - top + 1 + 2 * m.pad);
    // The negative offsets push the blank edges out of the ink area: with left 2 and pad 1, column
    // 2 lands on column 1.
    blitInk(ink, cell, m.pad - left, m.pad - top);
    return cell;
}

Cell columnCell(const FaceRaster& face, uint32_t codepoint, const CellMetrics& m) {
    const FaceRaster::Ink ink = fittedInk(face, codepoint, m);
    // Side bearings and advance are ignored here, while the rows keep their place relative to the
    // baseline.
    Cell cell = emptyCell(ink.width + 2 * m.pad, m.height);
    blitInk(ink, cell, m.pad, m.baseline - ink.top);
    return cell;
}

Cell drawnCell(int boxWidth, const CellMetrics& m, const IconDraw& draw) {
    // Keeps the pen's step at least one pixel wider than the box: pad 0 and extra 0 need one spare
    // column, pad 1 and extra -1 none.
    const int margin = std::max(0, 1 - m.extraAdvance - 2 * m.pad);
    Cell cell = emptyCell(boxWidth + 2 * m.pad + margin, m.height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, cell.width, cell.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, m.pad, m.baseline - m.capHeight);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    draw(cr, boxWidth, m.capHeight);
    cairo_destroy(cr);
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so the stride, not the cell width, steps between them.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            cell.coverage[size_t(y) * size_t(cell.width) + size_t(x)] = data[std::ptrdiff_t(y) * stride + x];
    cairo_surface_destroy(surface);
    return cell;
}

std::vector<uint32_t> styledPixels(const Cell& cell, const OutlineColour* outline) {
    std::vector<uint32_t> pixels(cell.coverage.size());
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            const double fill = cell.at(x, y) / 255.0;
            double ring = 0;
            if (outline)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        ring = std::max(ring, cell.at(x + dx, y + dy) / 255.0);
            // White over the ring: premultiplied channels add up.
            const double under = (1.0 - fill) * ring;
            // With fill 0.5 beside full ink, under is 0.5 and alpha 1; a ring channel of 0 then
            // gives 128. Without an outline under is 0, so all four channels equal the coverage.
            const double alpha = fill + under;
            const auto channel = [&](double ringColour) {
                return uint32_t(std::lround(255.0 * (fill + under * ringColour)));
            };
            const uint32_t a = uint32_t(std::lround(255.0 * alpha));
            const uint32_t r = outline ? channel(outline->r) : a;
            const uint32_t g = outline ? channel(outline->g) : a;
            const uint32_t b = outline ? channel(outline->b) : a;
            pixels[size_t(y) * size_t(cell.width) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
        }
    return pixels;
}

// The path is not checked here; a missing file surfaces in the FaceRaster constructor, which ends
// the tool.
std::string dejaVuPath(const std::string& fileName) { return "/usr/share/fonts/truetype/dejavu/" + fileName; }

} // namespace datagen::fonts
