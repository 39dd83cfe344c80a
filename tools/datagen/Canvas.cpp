/*
 * Draws pictures with cairo into one premultiplied ARGB32 surface and turns the result into bytes.
 * The canvas owns the surface and its context, and callers draw through that context, frame by
 * frame if they wish. The TGA and RGBA exports undo the premultiplication, while the JPEG export
 * takes the picture as composed over black. Code that touches the surface memory directly flushes
 * cairo first, and marks the surface dirty after writing. The drawing helpers either add a path
 * for the caller to paint or paint at once, and a small seeded generator gives repeatable numbers.
 */
#include "Canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace datagen {

namespace {

// Cairo keeps premultiplied ARGB in native 32-bit words; the files want straight alpha.
// A clear texel keeps a colour only when one was written straight into the surface
// (Canvas::putClear); cairo's own drawing leaves clear texels black.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    if (alpha == 0) return uint8_t(channel);
    // Rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128. The result fits a
    // byte because a premultiplied channel never exceeds its alpha.
    return uint8_t((channel * 255 + alpha / 2) / alpha);
}

struct Pixel {
    uint8_t r, g, b, a;
};

// Straight-alpha pixel (x, y) of an ARGB32 surface.
Pixel straightAt(const uint8_t* data, int stride, int x, int y) {
    uint32_t word;
    // Read as a whole native word, so the shifts below hold on either byte order.
    std::memcpy(&word, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    const uint32_t a = word >> 24;
    return {unpremultiply((word >> 16) & 0xFF, a), unpremultiply((word >> 8) & 0xFF, a),
            unpremultiply(word & 0xFF, a), uint8_t(a)};
}

// The premultiplied colour, which is the pixel composed over black.
Pixel overBlackAt(const uint8_t* data, int stride, int x, int y) {
    uint32_t word;
    std::memcpy(&word, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    return {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), 255};
}

// Low byte first, as TGA wants: 300 is stored as 2C 01. Only the low 16 bits of the value are
// kept.
void put16(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t((value >> 8) & 0xFF);
}

// libjpeg reports errors by calling error_exit; the tool gives up at once.
[[noreturn]] void jpegFailed(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::fprintf(stderr, "datagen: JPEG encoding failed: %s\n", message);
    // The handler must not return, since libjpeg would carry on after the error.
    std::exit(1);
}

} // namespace

// The context is made from surface_, so the class must declare surface_ before cr_: members are
// initialised in declaration order.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // A new image surface is already transparent black.
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Each call of draw sees the frame's top left corner as its origin and cannot paint outside the
// frame. cairo_save does not cover the current path, so draw must leave none behind: the next
// frame's rectangle would join it and widen the clip.
void Canvas::eachFrame(const std::vector<Frame>& frames,
                       const std::function<void(cairo_t*, int index, const Frame& frame)>& draw) {
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        cairo_save(cr_);
        cairo_rectangle(cr_, f.left, f.top, f.width, f.height);
        cairo_clip(cr_);
        cairo_translate(cr_, f.left, f.top);
        draw(cr_, int(i), f);
        cairo_restore(cr_);
    }
}

namespace {

// Every pixel with straight alpha, rows from the bottom or from the top.
template <typename Put> void eachStraightPixel(cairo_surface_t* surface, bool bottomUp, Put put) {
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    for (int row = 0; row < height; ++row) {
        const int y = bottomUp ? height - 1 - row : row;
        for (int x = 0; x < width; ++x) put(straightAt(data, stride, x, y));
    }
}

} // namespace

// Writes colour under zero alpha, which cairo's own drawing cannot do; c.a is ignored. Call it
// after drawing there, as blending over such texels can let the hidden colour through.
void Canvas::putClear(int left, int top, int width, int height, const Rgba& c) {
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const auto channel = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const uint32_t word = channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
    // The rectangle is cut to the canvas: left -3 with width 10 writes columns 0 to 6.
    for (int y = std::max(top, 0); y < std::min(top + height, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, width_); ++x)
            std::memcpy(data + size_t(y) * size_t(stride) + size_t(x) * 4, &word, 4);
    cairo_surface_mark_dirty(surface_);
}

std::vector<uint8_t> Canvas::toTga() const {
    std::vector<uint8_t> out(18, 0);
    out.reserve(18 + size_t(width_) * size_t(height_) * 4);
    out[2] = 2; // uncompressed true colour
    put16(out, 12, width_);
    put16(out, 14, height_);
    out[16] = 32;
    out[17] = 8; // eight alpha bits, first row at the bottom
    // TGA stores each pixel as blue, green, red, alpha.
    eachStraightPixel(surface_, true, [&](const Pixel& p) { out.insert(out.end(), {p.b, p.g, p.r, p.a}); });
    return out;
}

std::vector<uint8_t> Canvas::toJpeg(int quality) const {
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = jpegFailed;
    jpeg_create_compress(&info);
    // Starting from null and 0 makes libjpeg allocate the buffer itself, hence the free at the
    // end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width_);
    info.image_height = JDIMENSION(height_);
    info.input_components = 3;
    // jpeg_set_defaults reads the input colour space, so it must be set first.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width_) * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Pixel p = overBlackAt(data, stride, x, y);
            row[size_t(x) * 3] = p.r;
            row[size_t(x) * 3 + 1] = p.g;
            row[size_t(x) * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Only after this call do buffer and size describe the whole file.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> Canvas::toRgba() const {
    std::vector<uint8_t> out;
    out.reserve(size_t(width_) * size_t(height_) * 4);
    eachStraightPixel(surface_, false, [&](const Pixel& p) { out.insert(out.end(), {p.r, p.g, p.b, p.a}); });
    return out;
}

namespace draw {

void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    // A zero scale cannot be inverted and would put the context into a lasting error state.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path survives the restore but the scale does not, so a later stroke has an even width.
    cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side: 10 by 6 with radius 5 gives 3. cairo_arc joins
    // the corners with straight edges.
    const double r = std::fmin(radius, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void glow(cairo_t* cr, double x, double y, double radius, const Rgba& c) {
    if (radius <= 0) return;
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    // The same colour at zero alpha, so the glow fades without changing hue.
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_save(cr);
    cairo_set_source(cr, p);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

void fillAndOutline(cairo_t* cr, const Rgba& fill, double width) {
    cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, fill.a);
    // Keeps the path for the stroke below, which then consumes it.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, palette::ink.a);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// xorshift32: small, fast and the same on every host.
uint32_t Random::next() {
    // A zero state would yield zero for ever, so the seed must not be zero. State 1 gives 270369.
    uint32_t x = state_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state_ = x;
    return x;
}

// The top 24 bits over 2^24: at least 0 and always below 1.
double Random::uniform() { return double(next() >> 8) * (1.0 / 16777216.0); }

} // namespace draw

} // namespace datagen
