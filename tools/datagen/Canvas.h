// A drawing surface for one texture image: a cairo ARGB32 surface, cleared to
// transparent, with the palette the art shares and the conversions to the image
// files the engine reads (32-bit TGA with straight alpha, rows bottom-up; JPEG).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Manifest.h"

namespace datagen {

struct Rgba {
    double r, g, b, a = 1.0;
};

// The shared palette: every piece of art picks its colours here so the game looks
// like one game.
namespace palette {
inline constexpr Rgba white{1.0, 1.0, 1.0};
inline constexpr Rgba black{0.0, 0.0, 0.0};
inline constexpr Rgba ink{0.08, 0.07, 0.12};          // outlines
inline constexpr Rgba shadow{0.0, 0.0, 0.0, 0.35};
inline constexpr Rgba chickenWhite{0.97, 0.96, 0.92};
inline constexpr Rgba chickenShade{0.80, 0.78, 0.74};
inline constexpr Rgba comb{0.86, 0.12, 0.14};          // red of combs and wattles
inline constexpr Rgba beak{0.98, 0.70, 0.12};
inline constexpr Rgba eggShell{0.98, 0.95, 0.86};
inline constexpr Rgba yolk{1.0, 0.78, 0.10};
inline constexpr Rgba hullLight{0.78, 0.84, 0.92};     // the hero's ship
inline constexpr Rgba hullDark{0.36, 0.42, 0.55};
inline constexpr Rgba cockpit{0.30, 0.75, 1.0};
inline constexpr Rgba flame{1.0, 0.55, 0.10};
inline constexpr Rgba plasmaGreen{0.35, 1.0, 0.35};
inline constexpr Rgba laserRed{1.0, 0.20, 0.20};
inline constexpr Rgba ionBlue{0.35, 0.65, 1.0};
inline constexpr Rgba gold{1.0, 0.82, 0.25};
inline constexpr Rgba metal{0.62, 0.64, 0.70};
inline constexpr Rgba metalDark{0.32, 0.33, 0.38};
inline constexpr Rgba rock{0.48, 0.40, 0.34};
inline constexpr Rgba lava{1.0, 0.35, 0.05};
inline constexpr Rgba uiPanel{0.10, 0.16, 0.32, 0.85}; // interface panels
inline constexpr Rgba uiEdge{0.45, 0.70, 1.0};
inline constexpr Rgba uiHighlight{1.0, 0.90, 0.45};
inline constexpr Rgba space{0.02, 0.02, 0.06};
} // namespace palette

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() { return cr_; }
    cairo_surface_t* surface() { return surface_; }

    // Runs `draw` once per frame with the context saved, translated to the frame's
    // top-left corner and clipped to its rectangle; restored afterwards.
    void eachFrame(const std::vector<Frame>& frames,
                   const std::function<void(cairo_t*, int index, const Frame& frame)>& draw);

    // Sets the source colour.
    void set(const Rgba& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }
    // Fills the rectangle with fully transparent texels that still carry colour c
    // (its alpha is ignored), which cairo's premultiplied drawing cannot make.
    void putClear(int left, int top, int width, int height, const Rgba& c);

    // The image as an uncompressed 32-bit TGA (type 2, BGRA, straight alpha, rows
    // bottom-up, no ID, no colour map).
    std::vector<uint8_t> toTga() const;
    // The image as a baseline three-component JPEG (alpha dropped over black).
    std::vector<uint8_t> toJpeg(int quality = 90) const;
    // Straight-alpha RGBA pixels, rows top-down (for tests and the contact sheet).
    std::vector<uint8_t> toRgba() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Shared drawing helpers, so the art of every group is made of the same strokes.
namespace draw {
// A filled ellipse with centre (x, y) and radii (rx, ry).
void ellipse(cairo_t* cr, double x, double y, double rx, double ry);
// A rounded rectangle path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A soft round glow: colour at the centre fading to transparent at radius.
void glow(cairo_t* cr, double x, double y, double radius, const Rgba& c);
// Fills the current path with `fill` and strokes it with the ink outline of `width`.
void fillAndOutline(cairo_t* cr, const Rgba& fill, double width = 1.5);
// A seeded generator for scattered details (stars, speckles, noise); never rand.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1u) {}
    uint32_t next();
    // In [0, 1).
    double uniform();
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint32_t state_;
};
} // namespace draw

} // namespace datagen
