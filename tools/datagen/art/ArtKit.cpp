/*
 * Supplies the drawing steps that texture art is built from, on cairo contexts owned by the
 * caller. Small helpers add to the current path, set the source colour or gradient, or use the
 * path up by filling or stroking it, so the order in which they are called decides the picture.
 * The panels, bars and the world map are composed from these helpers, and soft effects are drawn
 * on a private layer, blurred and then laid over the target. Fonts are opened for each use and the
 * map outlines are only read once built, so calls on different contexts share no changing state.
 */
#include "ArtKit.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace datagen::art {

namespace {

// The paths are absolute, so the DejaVu fonts have to be installed at exactly this place on the
// machine that runs the tool. A new face needs a case here before selectFace can open it.
const char* faceFile(Face face) {
    switch (face) {
    case Face::Sans:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Face::SansBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    }
    return "";
}

// One FreeType library and face per use: the tool draws on several threads, and
// cairo keeps the face only as long as its font face lives.
struct FaceHolder {
    // Both handles start as null so that releaseFace can tell which of them were really opened.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Cairo identifies user data by the address of its key and not by the contents, so the key needs
// static storage; a local variable would not do.
const cairo_user_data_key_t kFaceKey{};

// Cairo calls this when the last reference to the font face goes away, which can be after the
// context that used it has dropped it. The face is closed before the library, because
// FT_Done_FreeType also destroys the faces that still belong to it and the face handle would then
// be dead.
void releaseFace(void* data) {
    auto* holder = static_cast<FaceHolder*>(data);
    if (holder->face)
        FT_Done_Face(holder->face);
    if (holder->library)
        FT_Done_FreeType(holder->library);
    delete holder;
}

// Selects the face on `cr` at `size`, unhinted. A missing font stops the tool: the
// art would silently lose its lettering otherwise.
void selectFace(cairo_t* cr, Face face, double size) {
    // The holder lives on the heap because it must outlive this call. Once it is attached as user
    // data cairo owns it, and releaseFace deletes it; the failure branches below end the process,
    // so they free nothing.
    auto* holder = new FaceHolder;
    // The order of the two tests matters: the face is opened only when the library was
    // initialised, since FT_New_Face needs a valid library. Index 0 takes the first face in the
    // font file.
    if (FT_Init_FreeType(&holder->library) != 0 ||
        FT_New_Face(holder->library, faceFile(face), 0, &holder->face) != 0) {
        std::fprintf(stderr, "datagen: cannot open the font '%s'\n", faceFile(face));
        std::exit(1);
    }
    // Cairo does not take ownership of an FT_Face handed to it this way. Attaching the holder to
    // the cairo font face ties the two lifetimes together, so the FreeType face stays open for as
    // long as cairo can still ask it for glyphs.
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(holder->face, FT_LOAD_NO_HINTING);
    if (cairo_font_face_set_user_data(cf, &kFaceKey, holder, releaseFace) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "datagen: cannot use the font '%s'\n", faceFile(face));
        std::exit(1);
    }
    cairo_set_font_face(cr, cf);
    cairo_font_face_destroy(cf); // the context keeps its own reference
    // The size is in user space units, so a scale already set on the context also scales the
    // lettering.
    cairo_set_font_size(cr, size);
    // With hinting of shapes and metrics off, outlines and advances keep their fractional values
    // instead of snapping to whole pixels, so text keeps its proportions at any size. Gray
    // antialiasing avoids the coloured fringes of subpixel rendering, which would be baked into
    // the image. Cairo copies the options, so they can be destroyed straight after being set.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace

// The lists, the path and the callback are taken by value and moved into the spec, so temporaries
// passed by a caller are not copied again. Nothing is checked or drawn here; the callback is only
// stored.
TextureSpec texture(std::vector<std::string> names, std::string path, int flags, int width, int height,
                    std::vector<Frame> frames, std::function<void(Canvas&, const TextureSpec&)> draw) {
    TextureSpec t;
    t.names = std::move(names);
    t.path = std::move(path);
    t.flags = flags;
    t.width = width;
    t.height = height;
    t.frames = std::move(frames);
    t.draw = std::move(draw);
    return t;
}

// Adds the outline of the text to the current path and leaves the filling or stroking to the
// caller. The y value is the baseline, not the top of the letters. The align value is the share of
// the advance that lies left of x: 0 starts at x, 0.5 centres on it and 1 ends there. With an
// advance of 40, x at 100 and align 0.5, the text starts at 80. The advance is returned so that a
// caller can place what follows.
double textPath(cairo_t* cr, Face face, double size, double x, double y, const std::string& text,
                double align) {
    // Saving around the font change gives the caller back its own font face, size and options.
    cairo_save(cr);
    selectFace(cr, face, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // The advance is used rather than the width of the inked box, so the spacing at both ends of
    // the text counts and the position does not jump with the shape of the first or last letter.
    cairo_move_to(cr, x - ext.x_advance * align, y);
    cairo_text_path(cr, text.c_str());
    cairo_restore(cr); // the path survives save/restore
    return ext.x_advance;
}

// Measures without a target image: the one-pixel surface exists only because cairo needs a context
// to hold the font, and nothing is drawn on it. The same selectFace is used as in textPath, so the
// result matches the advance that textPath returns on a context without scaling.
double textWidth(Face face, double size, const std::string& text) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    selectFace(cr, face, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    const double w = ext.x_advance;
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return w;
}

// ---- Soft layers ----

namespace {

// One box pass over a line of n premultiplied pixels (4 bytes each, `step` apart).
void boxLine(uint8_t* data, int n, size_t step, int radius, std::vector<uint32_t>& line) {
    // The line is copied first because the results are written back over the same pixels, while
    // the window still has to subtract the old values behind the current one. The caller passes
    // the same vector every time, so its memory is reused from line to line.
    line.resize(size_t(n) * 4);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            line[size_t(i) * 4 + size_t(c)] = data[size_t(i) * step + size_t(c)];
    // The window spans the pixel itself and the radius on both sides, so a radius of 2 averages 5
    // pixels.
    const int window = 2 * radius + 1;
    for (int c = 0; c < 4; ++c) {
        // The sum starts as the window around pixel 0. Positions outside the line count as zero,
        // yet the divisor stays the full window, so the image fades out at its borders. In a line
        // of 255s with radius 1, pixel 0 sums to 510 and becomes 170, while pixel 1 sums to 765
        // and stays 255.
        uint32_t sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < n)
                sum += line[size_t(i) * 4 + size_t(c)];
        for (int i = 0; i < n; ++i) {
            // Adding half the window before the division rounds to the nearest value. Plain
            // truncation would darken the image a little with each of the repeated passes.
            data[size_t(i) * step + size_t(c)] = uint8_t((sum + uint32_t(window / 2)) / uint32_t(window));
            // Sliding the window to the next pixel drops one value and takes in one, so the cost
            // does not grow with the radius. At i = 5 with radius 2 the window covers 3 to 7;
            // removing 3 and adding 8 makes it 4 to 8.
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0)
                sum -= line[size_t(out) * 4 + size_t(c)];
            if (in < n)
                sum += line[size_t(in) * 4 + size_t(c)];
        }
    }
}

} // namespace

// Blurs the image in place; it must have four bytes per pixel, as ARGB32 does. Three box passes
// come close to a Gaussian blur. A radius of 8 gives boxes of radius 4, so a pixel can spread 12
// pixels along each axis, and a radius of 1 still gets boxes of radius 1. Averaging all four
// channels alike is right because the colours are premultiplied: transparent pixels add no colour
// of their own.
void blur(cairo_surface_t* image, int radius) {
    // A radius of zero or less leaves the image as it is.
    if (radius <= 0)
        return;
    // Cairo may hold back drawing, so it has to be flushed before the bytes are read directly.
    cairo_surface_flush(image);
    uint8_t* data = cairo_image_surface_get_data(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    // The stride is the distance between rows in bytes and can be larger than four times the
    // width, so rows must be found through it. It also serves as the pixel step when a column is
    // processed.
    const size_t stride = size_t(cairo_image_surface_get_stride(image));
    std::vector<uint32_t> line;
    // Three box passes of about a third of the radius each.
    const int r = std::max(1, radius / 2);
    // A box blur can be split by axis, so each pass runs along all rows and then along all
    // columns, which is far cheaper than averaging a square around every pixel.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(data + size_t(y) * stride, w, 4, r, line);
        for (int x = 0; x < w; ++x)
            boxLine(data + size_t(x) * 4, h, stride, r, line);
    }
    // Tells cairo that the pixels were changed behind its back; without this it could go on using
    // a stale copy.
    cairo_surface_mark_dirty(image);
}

// Runs the callback on a new, fully transparent layer of w by h pixels and lays the blurred result
// over the target at the origin. The callback gets the layer's own context, so the transform,
// clip, font and path of the target are not seen there. Only the final painting follows the
// transform and clip of the target.
void blurredLayer(cairo_t* cr, int w, int h, int radius, const std::function<void(cairo_t*)>& paint,
                  double alpha) {
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* lc = cairo_create(layer);
    paint(lc);
    // The layer's context is finished before the blur works on the bytes directly; the surface
    // itself stays alive through its own reference.
    cairo_destroy(lc);
    blur(layer, radius);
    // Saving keeps the caller's source, which would otherwise remain set to the layer and hold its
    // pixels in memory.
    cairo_save(cr);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(layer);
}

// Takes over the caller's reference to the pattern: after the call the context alone keeps it
// alive, so the pattern may be built inside the argument list but must not be used or destroyed
// again by the caller. Stop positions run from 0 at the start of the gradient to 1 at its end.
void gradientSource(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<Stop> stops) {
    for (const auto& [at, c] : stops)
        cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, c.a);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// Only sets the source, so a fill, stroke or paint must follow. Above y0 and below y1 the end
// colours simply continue, which is cairo's default for gradients.
void verticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    gradientSource(cr, cairo_pattern_create_linear(0, y0, 0, y1), {{0, top}, {1, bottom}});
}

// Uses up the current path and leaves ink as the source, so a caller that needs the shape again
// must build it again. Round joins keep sharp corners from growing long spikes.
void inkOutline(cairo_t* cr, double width) {
    source(cr, palette::ink);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The fill takes whatever source the caller has set, and it preserves the path so that the outline
// follows the same shape. The outline comes second and is centred on the edge: with a width of 4,
// it covers 2 units of the fill and reaches 2 units outside.
void fillWithInk(cairo_t* cr, double width) {
    cairo_fill_preserve(cr);
    inkOutline(cr, width);
}

// Unlike inkOutline this keeps the path, so that a coloured line can be stroked on top of it, and
// it rounds the open ends as well as the corners.
void inkStroke(cairo_t* cr, double width) {
    source(cr, palette::ink);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
}

// Draws a coloured line with a dark border by stroking one path twice, the wide ink first. The ink
// width has to exceed the line width for a border to show: 8 against 4 leaves 2 units on each
// side. The round joins and caps set by inkStroke still hold for the second stroke, so the ends
// match.
void inkedLine(cairo_t* cr, const Rgba& colour, double width, double inkWidth) {
    inkStroke(cr, inkWidth);
    source(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Blends all four channels, alpha included. Values of t outside 0 to 1 are clamped, so the result
// never leaves the range between the two colours; from 0.2 to 0.6 at t = 0.25 gives 0.3.
Rgba mix(const Rgba& a, const Rgba& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void source(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Factors above 1 brighten and those below 1 darken, while alpha stays as it is. Each channel is
// clamped by itself, so 0.8 times 1.45 ends at 1 and not at 1.16; strong brightening can therefore
// shift the hue, and black stays black.
Rgba shade(const Rgba& c, double f) {
    auto k = [f](double v) { return std::clamp(v * f, 0.0, 1.0); };
    return {k(c.r), k(c.g), k(c.b), c.a};
}

// Replaces the alpha and does not multiply it, so the transparency the colour had before is lost.
Rgba withAlpha(const Rgba& c, double alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Starts a new path, so an unfinished path of the caller is dropped. The source is left as
// translucent white.
void highlight(cairo_t* cr, double x, double y, double rx, double ry, double alpha) {
    cairo_new_path(cr);
    draw::ellipse(cr, x, y, rx, ry);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

// Builds the panel from the outside in: body, dark outline, coloured rim and highlight, each over
// the one before. The outline is centred on the edge and so reaches one unit beyond the given
// rectangle; callers must leave that much room around it.
void glassPanel(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgba& fill,
                const Rgba& rim) {
    // Restoring at the end gives back the caller's source and line width, but the path is not part
    // of the saved state and is used up here.
    cairo_save(cr);
    draw::roundedRect(cr, x, y, w, h, radius);
    // The body runs from a brighter shade at the top to a darker one at the bottom, which makes it
    // look lit from above: a channel of 0.4 becomes 0.58 at the top and 0.32 at the bottom.
    verticalGradient(cr, y, y + h, shade(fill, 1.45), shade(fill, 0.8));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 0.9);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    // The rim, just inside the outline.
    draw::roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, radius - 1.5));
    // Set in by 1.5 and 1.5 wide, the rim covers the band from 0.75 to 2.25 inside the edge. The
    // outline covers the first full unit, so the two overlap slightly and no body colour shows
    // between them.
    source(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A highlight along the upper inner edge.
    const double r = std::max(0.0, radius - 3);
    cairo_new_path(cr);
    // With y pointing down, the first arc runs from the left side up to the top and the second
    // from the top round to the right. Cairo joins them with a straight line, which forms the
    // upper edge. At an inset of 3 the thin stroke lies just inside the rim.
    cairo_arc(cr, x + 3 + r, y + 3 + r, r, M_PI, 1.5 * M_PI);
    cairo_arc(cr, x + w - 3 - r, y + 3 + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The panel keeps 2 units clear of the edges to leave room for its outline, and its radius is half
// its height, which gives fully round ends.
void barTrough(cairo_t* cr, double w, double h, double slotW, double slotH, const Rgba& fill,
               const Rgba& rim) {
    glassPanel(cr, 2, 2, w - 4, h - 4, (h - 4) / 2, fill, rim);
    // The slot is centred and the dark area is one unit larger on each side, so a bar drawn at the
    // slot's size keeps a dark border. With w = 200 and slotW = 180 the slot starts at 10 and the
    // dark area spans 9 to 191.
    const double sx = (w - slotW) / 2, sy = (h - slotH) / 2;
    draw::roundedRect(cr, sx - 1, sy - 1, slotW + 2, slotH + 2, 3);
    cairo_set_source_rgba(cr, 0.02, 0.03, 0.08, 0.95);
    cairo_fill(cr);
}

// Fills the rectangle from the origin to w by h in layers: gradient, slanted stripes, a light band
// near the top and a dark one along the bottom.
void barFill(cairo_t* cr, double w, double h, const Rgba& top, const Rgba& bottom) {
    cairo_save(cr);
    // The clip cuts off the stripes that reach past the left and right ends, and it also confines
    // the paint call, which would otherwise cover the whole surface.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    verticalGradient(cr, 0, h, top, bottom);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    // Stripes repeat every step and are half a step wide, so stripe and gap are equal. The lower
    // limit of 8 keeps them apart on very low bars.
    const double step = std::max(8.0, h);
    // Each stripe leans right by h over a height of h, so it stands at 45 degrees. The first one
    // starts at -h because its top edge then begins at 0; starting at 0 would leave the upper left
    // corner without stripes.
    for (double x = -h; x < w; x += step) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + step / 2, h);
        cairo_line_to(cr, x + step / 2 + h, 0);
        cairo_line_to(cr, x + h, 0);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    // Rounding puts the band's edges on whole units so they stay sharp, and the minimum of 1 keeps
    // the band from vanishing on low bars. For h = 20 it starts at 3 and is 4 high.
    cairo_rectangle(cr, 0, std::round(h * 0.15), w, std::max(1.0, std::round(h * 0.18)));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    // The height is computed the same way in both places, so the band always ends exactly at the
    // bottom: for h = 20 it starts at 18 and is 2 high, and for h = 4 it is still 1 high.
    cairo_rectangle(cr, 0, h - std::max(1.0, std::round(h * 0.12)), w, std::max(1.0, std::round(h * 0.12)));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- The world ----

namespace {

// East and north are positive, so longitudes run from -180 to 180 and latitudes from -90 to 90.
struct LonLat {
    float lon, lat;
};
using Outline = std::vector<LonLat>;

// Simplified coastlines in degrees (about a degree and a half per pixel of the
// 512-wide map is all they need to hold).
const std::vector<Outline>& landOutlines() {
    // The table is built on the first call and only read afterwards. C++ makes that first
    // initialisation safe between threads, and the returned reference stays valid until the
    // program ends. An outline need not repeat its first point at the end, because appendOutlines
    // closes it.
    static const std::vector<Outline> land = {
        // North America (Hudson Bay is a sea below).
        {{-168, 66},     {-162, 70},     {-156, 71.3},   {-141, 69.6},   {-128, 70},     {-115, 68.5},
         {-100, 68},     {-90, 68.5},    {-85, 69.5},    {-85, 66.5},    {-88, 64.5},    {-82, 63.5},
         {-78, 62},      {-73, 62},      {-69.5, 61},    {-69, 59},      {-65, 60},      {-64, 58.5},
         {-61.5, 56},    {-57, 53.5},    {-56, 52},      {-59, 48.5},    {-64.5, 49.2},  {-66, 50},
         {-71, 47},      {-64, 46},      {-61, 45.6},    {-66, 43.8},    {-70, 43.7},    {-70.5, 41.8},
         {-74, 40.6},    {-75, 38.9},    {-76.3, 37},    {-75.6, 35.5},  {-77.9, 34},    {-81, 31.7},
         {-80.1, 27},    {-80.4, 25.2},  {-81.2, 25.2},  {-82.7, 27.8},  {-83, 29.2},    {-84.5, 30},
         {-86.5, 30.4},  {-89.5, 30.2},  {-90, 29},      {-94, 29.6},    {-97.3, 27.6},  {-97.7, 24.2},
         {-97.4, 21.6},  {-96.1, 19.2},  {-94.5, 18.2},  {-91.5, 18.5},  {-90.5, 21},    {-87, 21.5},
         {-87.5, 18.5},  {-88.3, 16},    {-86, 15.8},    {-83.3, 15},    {-83.5, 12},    {-83.6, 10.9},
         {-81.5, 8.8},   {-79.5, 9.5},   {-77.3, 8.5},   {-78, 7.3},     {-80, 7.5},     {-83.5, 8.5},
         {-85.7, 10},    {-87.5, 13},    {-91.5, 14},    {-94.5, 16},    {-96.5, 15.7},  {-101, 17.5},
         {-105.5, 20},   {-105.5, 22.5}, {-108.5, 25.5}, {-112.5, 29.5}, {-114.7, 31.6}, {-112, 27.5},
         {-110, 23},     {-112, 24.5},   {-114, 28},     {-116, 30.5},   {-117.1, 32.5}, {-120.5, 34.5},
         {-122.5, 37.5}, {-124, 40.5},   {-124.2, 43},   {-124, 46.5},   {-124.7, 48.4}, {-123, 49},
         {-127, 50.5},   {-130, 54},     {-133, 57},     {-136, 58.5},   {-140, 60},     {-146, 60.8},
         {-150, 59.5},   {-152, 58.7},   {-154, 57.5},   {-158, 56.5},   {-163, 54.8},   {-158.5, 58},
         {-162, 59.8},   {-165, 60.5},   {-165, 62.5},   {-164.5, 63.5}, {-161, 64.5},   {-166, 65.5}},
        // Arctic islands of North America.
        {{-80, 73.5},
         {-72, 72},
         {-68, 70},
         {-62, 66.5},
         {-64.5, 63.5},
         {-66.5, 62},
         {-71, 63},
         {-73.5, 65},
         {-77, 65.5},
         {-74, 67.5},
         {-79.5, 69.5},
         {-85, 70},
         {-89, 73}},
        {{-118, 70.5}, {-105, 69}, {-101, 70.5}, {-106, 73}, {-117, 73.2}, {-119.5, 72}},
        {{-125, 71.8}, {-120, 71.4}, {-117, 74.2}, {-124, 74.3}},
        {{-90, 76.5}, {-78, 76}, {-63, 81.5}, {-70, 82.8}, {-88, 81.5}, {-95, 79}},
        {{-96, 76}, {-80, 74.5}, {-93, 74.7}},
        {{-59.4, 47.6}, {-56, 49.6}, {-55.6, 51.6}, {-52.8, 48.5}, {-53, 46.6}, {-55.8, 47}},
        // Greenland and Iceland.
        {{-73, 78},   {-66, 80.5}, {-60, 82}, {-40, 83.5}, {-25, 83},   {-18, 81.5}, {-12, 81.5}, {-20, 77},
         {-18, 75},   {-22, 72},   {-22, 70}, {-30, 68},   {-38, 65.5}, {-42, 61},   {-44, 60},   {-47.5, 61},
         {-50, 63.5}, {-52.5, 66}, {-54, 69}, {-51, 70.5}, {-55, 71.5}, {-58, 75.5}, {-66, 76.5}},
        {{-24, 65.5}, {-22, 66.4}, {-16, 66.5}, {-13.5, 65.2}, {-15, 64.3}, {-18.5, 63.4}, {-22.5, 63.8}},
        // Caribbean.
        {{-85, 21.8}, {-82, 23.2}, {-77, 22.2}, {-74.2, 20.2}, {-77.5, 19.9}, {-80, 21.8}},
        {{-74.5, 18.5}, {-72, 19.9}, {-68.4, 18.7}, {-69.9, 18.2}, {-72.5, 18}, {-74.3, 18.2}},
        // South America.
        {{-77.3, 8.5},   {-76, 9.5},     {-75.5, 10.7},  {-73, 11.5},    {-71.5, 12.5},  {-70, 11.5},
         {-68, 10.5},    {-64, 10.6},    {-61.5, 10.5},  {-60, 8.5},     {-57, 6},       {-53, 5.5},
         {-51, 4},       {-50, 1.7},     {-48.5, -1},    {-44.5, -2.5},  {-41, -3},      {-38.5, -3.8},
         {-35.2, -5.5},  {-34.8, -7.5},  {-35.5, -9.5},  {-37.5, -12.5}, {-39, -14},     {-39, -17.5},
         {-40.5, -20.5}, {-42, -23},     {-44.8, -23.4}, {-48, -25.8},   {-48.7, -28.5}, {-50.5, -31},
         {-52.5, -33.5}, {-54, -34.8},   {-57.5, -35.3}, {-56.7, -36.5}, {-57.5, -38},   {-62, -39},
         {-62.3, -40.8}, {-65, -41},     {-63.5, -42.7}, {-65.3, -45},   {-67.5, -46.3}, {-65.8, -48},
         {-68.3, -50.2}, {-69, -52},     {-68.5, -53},   {-67.5, -54.8}, {-70, -55.2},   {-72.5, -53.5},
         {-74.5, -52},   {-75.5, -48.5}, {-74, -45},     {-73.5, -41.5}, {-73.5, -37},   {-71.5, -32.5},
         {-71.5, -28},   {-70.5, -23.5}, {-70.2, -18.4}, {-71.5, -17.3}, {-76, -14},     {-78, -10.5},
         {-79.8, -7},    {-81.2, -5.5},  {-80.5, -3.5},  {-80.8, -1},    {-80, 1},       {-78.8, 1.8},
         {-77.5, 4},     {-77.3, 7},     {-77.9, 7.5}},
        // Europe, Asia and Africa in one coast (the seas between them are cut out).
        {{-5.6, 36},    {-9, 37},      {-8.9, 38.7},  {-9.5, 40},    {-8.8, 42},    {-9.3, 43.2},
         {-7.5, 43.7},  {-1.8, 43.4},  {-1.2, 46},    {-2.5, 47.3},  {-4.7, 48.4},  {-1.5, 48.7},
         {1, 49.9},     {1.6, 50.9},   {3.5, 51.4},   {4.5, 52.5},   {5, 53.4},     {8.5, 53.6},
         {8.1, 55.5},   {8.6, 57.1},   {10.6, 57.7},  {11.8, 58.5},  {10.5, 59.2},  {8, 58},
         {5.5, 58.8},   {5, 61},       {5.2, 62.5},   {8, 63.5},     {10.5, 64.5},  {12.5, 66},
         {14.5, 68},    {16, 69},      {19, 70},      {23, 70.7},    {26, 71},      {28.5, 70.9},
         {31, 70.3},    {33, 69.3},    {36.5, 69},    {41, 67.5},    {40, 66},      {37, 66},
         {34.8, 64.5},  {37, 64},      {40, 64.5},    {44, 66},      {44, 68.5},    {46, 68},
         {53, 68.5},    {58, 68.6},    {60, 69.8},    {66, 69.3},    {68.5, 68},    {72.5, 72.5},
         {70, 73.5},    {73, 73},      {75, 72.5},    {80, 73.5},    {86, 74},      {87, 75.5},
         {95, 76},      {100, 77},     {104, 77.7},   {107, 77},     {113, 76},     {113.5, 73.5},
         {120, 73},     {127, 73.5},   {129, 71.5},   {131, 71},     {140, 72.5},   {146, 72.3},
         {151, 71.5},   {160, 70},     {162, 69.7},   {170, 70},     {176, 69.7},   {180, 69},
         {180, 65.2},   {178.5, 64.5}, {177, 62.5},   {173, 61},     {170, 60},     {164, 59.9},
         {163, 57.8},   {162, 56},     {160, 53},     {158.5, 52},   {156.5, 51},   {156, 53.5},
         {155.5, 57},   {156.8, 57.8}, {160, 60.5},   {163.5, 62},   {160.5, 61.8}, {156, 61.5},
         {152, 59},     {148, 59.3},   {142, 59},     {137.5, 55},   {140.5, 53.5}, {141.5, 52},
         {140.5, 48.5}, {138, 46},     {135, 43.5},   {132, 43},     {129.5, 42.5}, {129.7, 40.9},
         {128, 39.5},   {129.4, 37},   {129.3, 35.5}, {127, 34.6},   {126.3, 35},   {126.7, 37.3},
         {125.2, 37.7}, {124.7, 39.6}, {121.6, 38.9}, {122, 40.5},   {121, 40.9},   {118, 39.2},
         {117.5, 38.6}, {119, 37.2},   {120.8, 37.8}, {122.5, 37},   {120.3, 36},   {119.2, 34.6},
         {120.9, 32},   {121.9, 30.8}, {121.5, 28.5}, {119.6, 25.8}, {117, 23.5},   {113.5, 22.2},
         {110.5, 21.2}, {110, 20.2},   {108.6, 21.7}, {106.7, 20.5}, {105.7, 19},   {107.5, 16.5},
         {109.2, 13},   {109, 11.5},   {107, 10.4},   {105, 8.6},    {104.8, 10.3}, {102.5, 12.2},
         {100.5, 13.5}, {99.2, 10.5},  {99.9, 9},     {101, 6.8},    {103.4, 4.5},  {103.5, 1.5},
         {101.3, 2.8},  {100.3, 5.5},  {98.3, 8},     {98.6, 10},    {97.7, 16.5},  {95.3, 15.8},
         {94.3, 16.5},  {94.5, 19.5},  {92.3, 20.8},  {91.8, 22.4},  {90.5, 22},    {88.5, 21.6},
         {86.9, 21},    {85, 19.3},    {82.3, 16.6},  {80.3, 15.6},  {80.2, 13.2},  {79.8, 10.3},
         {78.2, 8.9},   {77.5, 8},     {76.5, 8.9},   {75.3, 11.5},  {74.5, 14.5},  {73.4, 16.5},
         {72.8, 19.5},  {72.7, 21.2},  {70.3, 20.9},  {69.1, 22.4},  {70.4, 22.9},  {68.5, 23.5},
         {67.5, 24},    {66.5, 25.4},  {61.5, 25.2},  {57.3, 25.7},  {56.4, 26.5},  {56.3, 25.5},
         {58.5, 23.6},  {59.8, 22.4},  {58.5, 20.5},  {57.7, 19},    {55, 17.5},    {52, 16},
         {48.5, 14},    {45, 12.8},    {43.5, 12.7},  {43.2, 11.5},  {44.5, 10.4},  {47, 11.2},
         {51.2, 11.8},  {51, 10.4},    {50, 7.5},     {48, 4.5},     {46, 2},       {43, -0.5},
         {41.5, -1.8},  {40, -3.5},    {39.2, -5},    {39.5, -7},    {39.3, -8.5},  {40.5, -10.5},
         {40.5, -14.5}, {39, -17},     {36, -19},     {35, -21},     {35.5, -24},   {33, -25.8},
         {32.6, -28.5}, {31, -29.9},   {28, -33},     {25.6, -34},   {22.5, -34},   {20, -34.8},
         {18.4, -34.1}, {18.3, -32},   {17.5, -29.5}, {15.5, -27},   {14.5, -23},   {13, -20},
         {11.8, -17.3}, {12, -13.5},   {13.8, -10.8}, {13, -8.5},    {12.3, -6},    {11.8, -4.5},
         {9.7, -2.5},   {9.4, 0},      {9.8, 3},      {8.7, 4.5},    {7, 4.4},      {5.5, 4.8},
         {4.5, 6.3},    {2, 6.3},      {-1, 5},       {-2, 4.7},     {-4.5, 5.2},   {-7.5, 4.4},
         {-9, 5},       {-11.3, 6.8},  {-13.2, 8.5},  {-14.6, 10.5}, {-16.7, 12.4}, {-17.2, 14.7},
         {-16.5, 16.2}, {-16.2, 19.5}, {-17, 21},     {-15, 24},     {-13.5, 26.5}, {-11.5, 28},
         {-9.8, 29.5},  {-9.6, 31.5},  {-8.5, 33.2},  {-6.8, 34},    {-5.9, 35.8}},
        // The tip of Asia beyond the date line.
        {{-180, 69}, {-175, 67.5}, {-169.7, 66}, {-172, 64.5}, {-180, 65}},
        // Islands of Europe.
        {{-5.7, 50},
         {1.4, 51.2},
         {1.7, 52.7},
         {0.2, 53.5},
         {-0.5, 54.5},
         {-1.6, 55.6},
         {-2.1, 57},
         {-1.8, 57.6},
         {-3.3, 58.6},
         {-5, 58.6},
         {-6.2, 57.5},
         {-5.6, 56.3},
         {-4.9, 54.8},
         {-3.2, 54.9},
         {-3.0, 53.4},
         {-4.7, 53.2},
         {-4.2, 52.3},
         {-5.3, 51.8},
         {-3.0, 51.4}},
        {{-6, 52.2},
         {-6.3, 53.9},
         {-5.5, 54.4},
         {-6.2, 55.2},
         {-7.4, 55.3},
         {-8.5, 54.3},
         {-10, 54.2},
         {-9.8, 53.4},
         {-10.3, 52.2},
         {-9.5, 51.6},
         {-8, 51.7}},
        {{16, 76.5}, {22, 78}, {27, 79.5}, {18, 80.5}, {11, 79.5}},
        {{52, 71}, {56, 73.5}, {62, 76.5}, {68, 76.8}, {56, 74.5}, {53, 72.5}},
        // Islands of Asia and the Pacific.
        {{129.7, 33.5}, {131.9, 33.4}, {131.2, 31.3}, {130.2, 31.3}},
        {{131, 34.3},
         {132.5, 35.5},
         {136, 35.7},
         {137, 37},
         {139, 38},
         {140, 40},
         {140.8, 41.5},
         {141.8, 40.5},
         {142, 39},
         {141, 38.2},
         {140.9, 36.9},
         {140.6, 35.1},
         {139.8, 35},
         {138.8, 34.6},
         {137, 34.6},
         {135.2, 33.8},
         {134.5, 34.5},
         {132, 33.8}},
        {{140, 41.5},
         {140.8, 42.6},
         {139.9, 43.3},
         {141.5, 45.4},
         {143, 44.2},
         {145.5, 43.4},
         {143.3, 42},
         {141.2, 42.3}},
        {{142, 46},
         {143.5, 46.3},
         {143, 49.5},
         {144.6, 49},
         {143, 52},
         {143, 54.2},
         {142.3, 54.2},
         {142, 51}},
        {{120.1, 23}, {121, 22}, {122, 25.1}, {121, 25.2}},
        {{108.6, 19.2}, {110.5, 20.1}, {111, 19.6}, {109.5, 18.2}},
        {{120, 18.5}, {122.3, 18.5}, {122, 16}, {124, 13}, {123, 13.5}, {121, 14}, {120, 16}},
        {{122, 7}, {123.5, 8}, {126, 9.5}, {126.5, 7}, {125.5, 5.8}, {123.8, 7.5}},
        {{122, 10.5}, {125, 11.5}, {125, 10}, {123, 9.5}},
        {{109, 1.5},
         {109.8, -1},
         {110.5, -2.9},
         {113, -3.2},
         {114.5, -4},
         {116, -3.5},
         {116.5, -1.5},
         {117.8, 1},
         {118.8, 5},
         {117, 7},
         {116, 6},
         {115, 4.8},
         {113.5, 3.5},
         {111.5, 2.5},
         {110, 1.7}},
        {{95.3, 5.6},
         {97.5, 5.2},
         {100.5, 2},
         {104, -1},
         {106, -3},
         {105.8, -5.8},
         {104.5, -5.9},
         {102, -4},
         {100.4, -1},
         {98.7, 1.8},
         {96.5, 3.7}},
        {{105.2, -6.8},
         {106.5, -6},
         {108.5, -6.6},
         {111, -6.5},
         {112.6, -6.9},
         {114.5, -7.7},
         {114.5, -8.6},
         {110, -8.1},
         {108, -7.8},
         {106.5, -7.4}},
        {{118.8, -3},
         {119.5, -5.6},
         {120.5, -5.5},
         {120.6, -2.8},
         {122.4, -4.7},
         {121.5, -1.9},
         {123.3, -0.9},
         {121, -1},
         {120.4, 0.5},
         {124.9, 1.5},
         {120.6, 1.3},
         {119.7, 0},
         {119.3, -1.5}},
        {{131, -1.3},
         {134, -0.8},
         {136, -2.2},
         {138, -1.5},
         {141, -2.6},
         {144.5, -3.8},
         {146, -5.5},
         {147.7, -6.2},
         {147.5, -8},
         {150, -10.5},
         {147.5, -10.1},
         {144, -7.7},
         {142.5, -9.3},
         {141, -9.1},
         {138.7, -8.3},
         {137.9, -5.2},
         {135.2, -4.5},
         {133, -4},
         {132, -2.8}},
        {{79.9, 9.8}, {81.9, 7.5}, {81.3, 6.2}, {80, 6.1}, {79.7, 8.2}},
        // Australia, New Zealand, Madagascar.
        {{113.5, -22},   {114, -26},     {115, -29.5},   {115.7, -31.7}, {115, -33.6},   {116.6, -35},
         {118, -35},     {120, -34},     {123.6, -33.9}, {126, -32.3},   {129, -31.6},   {131.2, -31.5},
         {134.2, -32.8}, {135.6, -34.8}, {137.8, -33},   {137.8, -35.6}, {139.5, -36},   {140, -37.7},
         {143.5, -38.8}, {146.3, -39.1}, {148.2, -37.8}, {150, -37.5},   {150.2, -35.7}, {151.3, -33.6},
         {153, -31},     {153.6, -28.2}, {153, -25.5},   {151, -23.5},   {149.5, -22.3}, {148.5, -20},
         {146.3, -19},   {145.3, -15},   {143.5, -14},   {142.5, -10.7}, {141.6, -12.9}, {141.5, -16.5},
         {140.5, -17.6}, {139, -17},     {137, -15.8},   {135.5, -14.9}, {136.8, -12.2}, {134, -11.9},
         {132.5, -11.4}, {131, -12.2},   {129.5, -14.9}, {127.5, -14},   {125.8, -14.5}, {124.5, -16.4},
         {123, -16.8},   {122.2, -18.3}, {119, -20},     {116.7, -20.6}, {114.5, -21.8}},
        {{144.6, -40.7}, {148.3, -40.9}, {148, -43.2}, {146, -43.6}},
        {{172.7, -34.4},
         {174.5, -36},
         {175.9, -37.3},
         {178.5, -37.7},
         {177, -39.3},
         {176, -41.3},
         {174.6, -41.3},
         {175, -39.8},
         {173.8, -39.2},
         {174.5, -38},
         {173, -35.5}},
        {{172.7, -40.5},
         {174.3, -41.7},
         {172.9, -43.8},
         {171.2, -44.5},
         {170.6, -45.9},
         {168.5, -46.6},
         {166.5, -46},
         {168.3, -44},
         {170.8, -42.8}},
        {{49.3, -12},
         {50.5, -15.5},
         {49.6, -17.5},
         {48.5, -20.5},
         {47, -24.8},
         {45, -25.5},
         {43.7, -24},
         {43.3, -22},
         {44.3, -20},
         {44, -17},
         {46.5, -15.8},
         {48, -13.5}},
        // Antarctica, closed along the bottom edge.
        {{-180, -77.5}, {-160, -77.5}, {-150, -76}, {-140, -75},  {-120, -73.5}, {-100, -73},
         {-80, -73},    {-70, -70},    {-63, -65},  {-57, -63.3}, {-62, -66.5},  {-66, -70},
         {-62, -74},    {-50, -78},    {-35, -78},  {-25, -75},   {-15, -72},    {0, -70},
         {20, -70},     {40, -69},     {60, -67},   {80, -67},    {100, -66},    {120, -66.5},
         {140, -66.5},  {160, -70},    {170, -72},  {180, -77.5}, {180, -90},    {-180, -90}},
    };
    return land;
}

const std::vector<Outline>& seaOutlines() {
    // These shapes are erased from the finished land, so they may run a little across the coast
    // where a sea opens into the ocean; there they only erase what is water already.
    static const std::vector<Outline> seas = {
        // Hudson Bay.
        {{-94.5, 58.8},
         {-88, 56},
         {-82.3, 55},
         {-82, 52.7},
         {-79.5, 51.5},
         {-79, 55},
         {-76.8, 57},
         {-78, 61},
         {-77.5, 62.5},
         {-82, 64.5},
         {-88, 64},
         {-91, 62.5},
         {-94, 61}},
        // The Mediterranean.
        {{-5.4, 36.1}, {-2, 36.8},   {0, 38.8},    {1, 41},      {3.2, 41.9},  {3.1, 43},    {4.5, 43.4},
         {6.5, 43.1},  {8.5, 44.3},  {10.5, 44},   {12.3, 44.2}, {12.3, 45.3}, {13.7, 45.7}, {15, 45},
         {17, 43},     {19.5, 41.8}, {19.4, 40},   {20, 39.5},   {21.1, 37.8}, {22.5, 36.4}, {23.5, 38},
         {23, 40.3},   {24.5, 40.9}, {26, 40.8},   {26.6, 40.3}, {26.2, 39.5}, {27, 38.3},   {27.5, 37},
         {28.5, 36.6}, {30.5, 36.3}, {32.5, 36.1}, {34.5, 36.8}, {36, 36.8},   {35.8, 35.5}, {35.5, 33.8},
         {35, 32.8},   {34.3, 31.3}, {32.3, 31.2}, {30, 31.3},   {29, 30.9},   {25.2, 31.6}, {23, 32.6},
         {20.2, 32.2}, {19.8, 30.5}, {18, 30.8},   {15.5, 32.2}, {13, 32.9},   {11.2, 33.2}, {10, 34},
         {11, 35.5},   {11, 37},     {10, 37.3},   {8.5, 36.9},  {5, 36.8},    {3, 36.8},    {1, 36.3},
         {-1.5, 35.2}, {-3, 35.2},   {-5.3, 35.9}},
        // The Black Sea and the Caspian.
        {{28, 41.3},   {29, 41.2},   {31, 41.1},   {33.5, 42},   {36, 41.7},   {38, 41},
         {40, 41},     {41.5, 41.5}, {41.6, 42.5}, {39.8, 43.5}, {38.2, 44.4}, {37.3, 45.3},
         {36.5, 45.3}, {35, 45},     {33.5, 44.5}, {32.5, 45.4}, {33.6, 46},   {31.7, 46.6},
         {30.7, 46.5}, {29.7, 45.2}, {28.7, 44.3}, {27.7, 42.6}},
        {{46.7, 44.5}, {47.5, 45.6}, {49.2, 46.4}, {51.5, 47},   {53, 46.8}, {53.2, 45.3},
         {51.3, 44.5}, {50.3, 44.3}, {51.5, 43.2}, {52.7, 42},   {52.9, 41}, {53.8, 40.6},
         {53, 39.3},   {53.9, 37.3}, {51.6, 36.8}, {50.2, 37.4}, {49, 38.2}, {49.4, 40},
         {50.3, 40.3}, {49, 41.3},   {48, 42.3},   {47.5, 43}},
        // The Red Sea and the Gulf.
        {{32.5, 29.9},
         {34.9, 29.4},
         {35, 28},
         {37, 25},
         {39, 21.3},
         {40.8, 17.5},
         {42.8, 14.8},
         {43.5, 12.7},
         {43.35, 12.1},
         {42.9, 12.9},
         {41.5, 14},
         {39.5, 15.5},
         {38.5, 18},
         {37.3, 21},
         {36.9, 22.5},
         {35.6, 23.9},
         {34.2, 26.5},
         {33.5, 27.6},
         {32.6, 29.5}},
        {{48, 30},
         {50.2, 30},
         {51.5, 27.8},
         {54, 26.7},
         {56.3, 27},
         {56.4, 26.2},
         {54.5, 24.2},
         {52, 24},
         {51.5, 25.5},
         {51, 26.2},
         {50, 26},
         {48.5, 28}},
        // The Baltic.
        {{10.5, 57.6}, {11.7, 58.3}, {12.5, 56.3}, {14.5, 56},   {16.5, 56.3}, {16.6, 57.8},
         {18.8, 59.4}, {17.2, 60.7}, {17.5, 62.5}, {21, 64.5},   {21.5, 65.5}, {25.2, 65.5},
         {24.7, 64.8}, {21.5, 63},   {21.5, 61},   {22.5, 60.2}, {26, 60.4},   {30, 60},
         {29, 59.8},   {23.5, 59.2}, {23.5, 58.4}, {24.2, 57.3}, {21, 57},     {21.2, 55.3},
         {19, 54.4},   {14, 54},     {11, 54.2},   {10, 55},     {10.5, 56.5}},
    };
    return seas;
}

// Land drawn back over the Mediterranean cut.
const std::vector<Outline>& mediterraneanLand() {
    // This has to be applied after the seas are cut, or the cut would remove it again. The first
    // outline reaches 46.5 degrees north, past the northern edge of the cut at 45.7, so it joins
    // the mainland without a gap.
    static const std::vector<Outline> land = {
        {{7.6, 43.8},  {8.8, 44.4},  {10.2, 43.9}, {10.5, 42.9}, {11.1, 42.4}, {12.6, 41.4}, {13.6, 41.2},
         {14.5, 40.6}, {15.6, 40},   {15.7, 38.2}, {16.1, 38},   {16.6, 38.9}, {17.1, 39.4}, {16.5, 39.8},
         {17, 40.5},   {18.5, 40.1}, {18.3, 40.6}, {16, 41.5},   {15.2, 41.9}, {14.1, 42.6}, {13.6, 43.5},
         {12.3, 44.5}, {12.4, 45.4}, {13.8, 45.6}, {12, 46.5},   {9, 46.3},    {7, 45.5}},
        {{12.4, 37.9}, {15.6, 38.3}, {15.1, 36.7}, {12.4, 37.6}},
        {{8.4, 39}, {9.6, 39.1}, {9.8, 41}, {8.2, 41}},
        {{8.6, 41.4}, {9.5, 41.4}, {9.5, 43}, {8.6, 42.4}},
        {{23.5, 35.3}, {26.3, 35.2}, {25, 34.9}},
        {{32.3, 34.7}, {34.6, 35.6}, {33, 35.4}},
        {{21, 38.5}, {23, 38}, {22.8, 36.5}, {21.5, 36.8}},
    };
    return land;
}

// Maps degrees linearly onto the rectangle: longitude -180 falls on x and 180 on x + w, latitude
// 90 on y and -90 on y + h. On a map of 512 by 256 at the origin, longitude 0 and latitude 45 land
// at 256, 64. The outlines are added to the current path, and the caller decides whether to fill,
// stroke or clip.
void appendOutlines(cairo_t* cr, const std::vector<Outline>& outlines, double x, double y, double w,
                    double h) {
    for (const Outline& o : outlines) {
        // Without a new sub-path, the first point would be joined by a line to the end of the
        // outline before it. After this call there is no current point, so the first cairo_line_to
        // acts as a move.
        cairo_new_sub_path(cr);
        for (const LonLat& p : o)
            cairo_line_to(cr, x + (p.lon + 180.0) / 360.0 * w, y + (90.0 - p.lat) / 180.0 * h);
        cairo_close_path(cr);
    }
}

} // namespace

// Only extends the current path. The mapping is the one drawWorldMap uses, so with the rectangle
// 0, 0, w, h the outlines lie on the coasts of a map of that size.
void worldLandPath(cairo_t* cr, double x, double y, double w, double h) {
    appendOutlines(cr, landOutlines(), x, y, w, h);
    appendOutlines(cr, mediterraneanLand(), x, y, w, h);
}

// Pass the same rectangle as for worldLandPath, otherwise seas and land do not line up.
void worldSeaPath(cairo_t* cr, double x, double y, double w, double h) {
    appendOutlines(cr, seaOutlines(), x, y, w, h);
}

// Paints the ocean, prepares the land on a separate layer, then lays the shallow water, the coast
// line, the land and the optional grid over the ocean in that order. The layer serves both as a
// picture and, through its alpha, as the mask for the two coast effects.
void drawWorldMap(cairo_t* cr, int w, int h, bool grid) {
    cairo_save(cr);
    // Ocean: deep in the middle, lighter toward the poles.
    {
        gradientSource(cr, cairo_pattern_create_linear(0, 0, 0, h),
                       {{0.0, {0.20, 0.36, 0.58}}, {0.5, {0.07, 0.20, 0.44}}, {1.0, {0.20, 0.36, 0.58}}});
        // Paint covers the whole clip area of the target and not just w by h, so the caller should
        // pass the size of the canvas or set a clip.
        cairo_paint(cr);
    }
    // Land coloured by climate: ice, tundra, forest, grass, desert, jungle.
    const auto paintClimate = [&](cairo_t* c) {
        // This runs twice on the land layer, once for the main land and once for the Mediterranean
        // pieces. Colours depend only on the latitude and the speckles start from the same fixed
        // seed, so both runs match and no seam shows where the pieces meet the mainland.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        const struct {
            double lat, r, g, b;
        } bands[] = {{90, 0.95, 0.97, 1.0},   {72, 0.90, 0.93, 0.95},  {66, 0.55, 0.62, 0.50},
                     {55, 0.25, 0.50, 0.25},  {42, 0.40, 0.62, 0.28},  {32, 0.78, 0.70, 0.42},
                     {22, 0.88, 0.76, 0.48},  {12, 0.55, 0.62, 0.30},  {0, 0.18, 0.52, 0.22},
                     {-12, 0.30, 0.58, 0.25}, {-24, 0.75, 0.66, 0.40}, {-34, 0.45, 0.62, 0.30},
                     {-50, 0.35, 0.55, 0.32}, {-62, 0.85, 0.90, 0.94}, {-90, 0.96, 0.98, 1.0}};
        // Latitude becomes a position from the top: 90 gives 0, 72 gives 0.1, the equator 0.5 and
        // -90 gives 1. Cairo blends between neighbouring stops, so the climates merge without hard
        // borders.
        for (const auto& b : bands)
            cairo_pattern_add_color_stop_rgb(p, (90.0 - b.lat) / 180.0, b.r, b.g, b.b);
        cairo_set_source(c, p);
        cairo_paint(c);
        cairo_pattern_destroy(p);
        // Speckles of relief.
        draw::Random rnd(0x5eed1u);
        // One speckle for every 40 pixels keeps the density equal at any map size; 512 by 256 gets
        // 3276.
        for (int i = 0; i < w * h / 40; ++i) {
            const double sx = rnd.range(0, w), sy = rnd.range(0, h), r = rnd.range(0.5, 1.6);
            // Half of the speckles are black and half white, both very faint, so the land looks
            // rough while its average brightness hardly changes.
            const double dark = rnd.uniform() < 0.5 ? 0.0 : 1.0;
            cairo_set_source_rgba(c, dark, dark, dark, 0.08);
            cairo_arc(c, sx, sy, r, 0, 2 * M_PI);
            cairo_fill(c);
        }
    };
    // The land needs a surface of its own because the operators below erase pixels; used directly
    // on the target they would erase the ocean too.
    cairo_surface_t* land = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* lc = cairo_create(land);
    paintClimate(lc);
    // DEST_IN keeps what is already painted only where the new shape is opaque. In cairo it also
    // acts outside the filled path, so everything beyond the coasts becomes transparent.
    cairo_set_operator(lc, CAIRO_OPERATOR_DEST_IN);
    appendOutlines(lc, landOutlines(), 0, 0, w, h);
    // Only the alpha of this source counts for the two erasing operators, and it must be 1: less
    // would leave the land translucent and the seas only partly removed.
    cairo_set_source_rgba(lc, 0, 0, 0, 1);
    cairo_fill(lc);
    // DEST_OUT is the reverse: it clears the layer where the seas are filled and leaves the rest
    // alone.
    cairo_set_operator(lc, CAIRO_OPERATOR_DEST_OUT);
    appendOutlines(lc, seaOutlines(), 0, 0, w, h);
    cairo_fill(lc);
    // Normal painting has to be restored first, or the second climate pass would go on erasing.
    cairo_set_operator(lc, CAIRO_OPERATOR_OVER);
    // The peninsulas and islands of the Mediterranean, over its cut.
    appendOutlines(lc, mediterraneanLand(), 0, 0, w, h);
    // The clip limits the whole second pass, speckles included, to these outlines. It needs no
    // reset, since the context is destroyed right after the pass.
    cairo_clip(lc);
    paintClimate(lc);
    cairo_destroy(lc);
    // Shallow water: a soft light band along every coast.
    blurredLayer(
        cr, w, h, std::max(2, w / 100),
        [&](cairo_t* c) {
            // The land's alpha is used as a stencil for one flat light blue, so its own colours
            // play no part. The blur then spreads this shape beyond the coast, and as the land is
            // painted over it later, only the outer band remains visible. The blur radius grows
            // with the map: 5 at a width of 512, never below 2.
            cairo_set_source_rgba(c, 0.45, 0.75, 0.95, 1.0);
            cairo_mask_surface(c, land, 0, 0);
        },
        0.8);
    // A thin dark coast line around the land, then the land.
    const double o = std::max(0.6, w / 700.0);
    cairo_set_source_rgba(cr, 0.05, 0.18, 0.12, 0.6);
    // Stamping the mask a little to the right, left, down and up makes the dark shape slightly
    // larger than the land on all sides. The land drawn next covers its middle, so only a thin rim
    // is left. The shift is about 0.73 at a width of 512 and 2 at 1400.
    const double offsets[4][2] = {{o, 0}, {-o, 0}, {0, o}, {0, -o}};
    for (const auto& d : offsets)
        cairo_mask_surface(cr, land, d[0], d[1]);
    cairo_set_source_surface(cr, land, 0, 0);
    cairo_paint(cr);
    // Cairo counts references: the source set on the target still holds the layer until the
    // restore at the end, so giving up this reference here is fine.
    cairo_surface_destroy(land);
    if (grid) {
        cairo_set_source_rgba(cr, 0.8, 0.9, 1.0, 0.16);
        cairo_set_line_width(cr, 1.0);
        // The meridians at -180 and 180 are left out because they would fall on the map's edges.
        // The added half centres the one-unit line on a pixel column, which keeps it crisp;
        // longitude 0 on a width of 512 gives 256.5 and so fills column 256.
        for (int lon = -150; lon < 180; lon += 30) {
            const double gx = std::round((lon + 180.0) / 360.0 * w) + 0.5;
            cairo_move_to(cr, gx, 0);
            cairo_line_to(cr, gx, h);
        }
        // The parallels stop at 60 degrees on both sides, as the next ones would be the poles on
        // the upper and lower edge.
        for (int lat = -60; lat <= 60; lat += 30) {
            const double gy = std::round((90.0 - lat) / 180.0 * h) + 0.5;
            cairo_move_to(cr, 0, gy);
            cairo_line_to(cr, w, gy);
        }
        // All lines are stroked as one path, so the translucent colour is applied once and the
        // crossings do not come out brighter than the lines.
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace datagen::art
