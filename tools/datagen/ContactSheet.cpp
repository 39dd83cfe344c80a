/*
 * Lays the rendered canvases out on one cairo surface, eight cells to a row, and saves it as a
 * PNG. writeContactSheet sizes the sheet and gives a canvas its own translated and clipped cell;
 * drawEntry then paints into it from the bottom up: checkerboard, image, frame outlines with
 * origin crosses, and last the labels. The encoded picture is gathered in memory first, so a cairo
 * failure is reported before the output file is opened.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FileStream.h"
#include "engine/core/Util.h"

namespace datagen {

namespace {

constexpr int CELL = 256;      // largest side of an image on the sheet
constexpr int LABEL = 30;      // room for the names under an image
constexpr int GAP = 8;
constexpr int COLUMNS = 8;

// cairo hands the PNG over in successive pieces, so each one is appended; closure is the vector
// given to cairo_surface_write_to_png_stream.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The point the frame is drawn at, in image pixels: its centre, moved by the origin
// adjustment against the direction it moves the image (odd sizes round down).
void originOf(const Frame& f, double& x, double& y) {
    // The halves are integer divisions: left 10, width 5 and adjustX 1 give 10 + 2 - 1 = 11.
    x = f.left + f.width / 2 - f.adjustX;
    y = f.top + f.height / 2 - f.adjustY;
}

void checkerboard(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    // The last squares can reach past w and h; the clip cuts them off at the image's edge.
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.42, 0.42, 0.45);
    // Odd rows start one square further right, which makes the pattern alternate. The squares
    // gather in one path and are filled together.
    for (int y = 0; y * 8 < h; ++y)
        for (int x = (y & 1); x * 8 < w; x += 2) cairo_rectangle(cr, x * 8, y * 8, 8, 8);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawEntry(cairo_t* cr, const TextureSpec& t, Canvas& image) {
    // Large images shrink to the cell; small ones grow by whole steps to be seen.
    const int side = std::max(t.width, t.height);
    // A side of 1024 gives 0.25, a side of 100 gives 2 and a side of 20 stops at 4. The side must
    // be at least 1, since it divides CELL.
    const double scale = side > CELL ? double(CELL) / side : double(std::min(4, CELL / side));
    const double w = t.width * scale, h = t.height * scale;
    checkerboard(cr, w, h);

    // The scale is confined to the image, so the lines and text below keep their size in sheet
    // pixels.
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // Keeps enlarged texels as sharp blocks. The filter belongs to the pattern that
    // cairo_set_source_surface has just made, so it can't be set earlier.
    if (scale > 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);

    const std::vector<Frame>& frames = t.frames;
    cairo_set_line_width(cr, 1);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        cairo_set_source_rgba(cr, 0.1, 1.0, 0.3, 0.9);
        // The half pixel centres the one-pixel line on a pixel row, and the size less 1 keeps it
        // inside the frame: 64 wide at 0 runs from 0.5 to 63.5.
        cairo_rectangle(cr, f.left * scale + 0.5, f.top * scale + 0.5, std::max(1.0, f.width * scale - 1),
                        std::max(1.0, f.height * scale - 1));
        cairo_stroke(cr);
        // A lone frame needs no number, and one narrower than 10 sheet pixels has no room for it.
        if (frames.size() > 1 && f.width * scale >= 10) {
            cairo_move_to(cr, f.left * scale + 2, f.top * scale + 9);
            cairo_show_text(cr, std::to_string(i).c_str());
        }
        double ox, oy;
        // The origin is found in image pixels and scaled afterwards, so its rounding matches the
        // unscaled image.
        originOf(f, ox, oy);
        ox *= scale;
        oy *= scale;
        cairo_set_source_rgba(cr, 1.0, 0.2, 0.8, 0.95);
        cairo_move_to(cr, ox - 3, oy);
        cairo_line_to(cr, ox + 3, oy);
        cairo_move_to(cr, ox, oy - 3);
        cairo_line_to(cr, ox, oy + 3);
        cairo_stroke(cr);
    }
    if (frames.empty()) {
        cairo_set_source_rgba(cr, 0.1, 1.0, 0.3, 0.9);
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    }

    std::string names;
    for (const std::string& n : t.names) names += (names.empty() ? "" : ", ") + n;
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_set_font_size(cr, 10);
    cairo_move_to(cr, 0, h + 12);
    cairo_show_text(cr, names.c_str());
    cairo_set_source_rgb(cr, 0.65, 0.70, 0.80);
    cairo_set_font_size(cr, 8);
    const std::string detail = format("%s %dx%d, %zu frame(s)", t.path.c_str(), t.width, t.height,
                                      std::max<size_t>(1, frames.size()));
    cairo_move_to(cr, 0, h + 23);
    cairo_show_text(cr, detail.c_str());
}

} // namespace

bool writeContactSheet(const std::string& path, const Manifest& m,
                       const std::vector<std::unique_ptr<Canvas>>& canvases, std::string* problem) {
    const size_t count = std::min(m.textures.size(), canvases.size());
    // Rounds up, so 17 images take 3 rows.
    const int rows = int((count + COLUMNS - 1) / COLUMNS);
    const int pitchX = CELL + GAP, pitchY = CELL + LABEL + GAP;
    const int width = std::max(1, COLUMNS * pitchX + GAP), height = std::max(1, rows * pitchY + GAP);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.15);
    cairo_paint(cr);
    for (size_t i = 0; i < count; ++i) {
        // A missing canvas leaves its cell blank, and the later images keep their places.
        if (!canvases[i]) continue;
        cairo_save(cr);
        // Image 10 is in column 2 of row 1: x = 8 + 2 * 264 = 536, y = 8 + 294 = 302.
        cairo_translate(cr, GAP + int(i % COLUMNS) * pitchX, GAP + int(i / COLUMNS) * pitchY);
        cairo_rectangle(cr, 0, 0, CELL, CELL + LABEL);
        // Stops long names from running into the next cell; the restore below undoes both the clip
        // and the translation.
        cairo_clip(cr);
        drawEntry(cr, m.textures[i], *canvases[i]);
        cairo_restore(cr);
    }
    cairo_destroy(cr);

    std::vector<uint8_t> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(sheet, appendBytes, &png);
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (problem) *problem = format("contact sheet: %s", cairo_status_to_string(status));
        return false;
    }
    DiskFileStream file(path, DiskFileStream::WRITE);
    // The result of close() alone decides whether the file counts as written.
    if (file.bOk) file.write(png.data(), uint32_t(png.size()));
    if (!file.close()) {
        if (problem) *problem = format("'%s' could not be written", path.c_str());
        return false;
    }
    return true;
}

} // namespace datagen
