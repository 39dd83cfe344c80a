// Drawing helpers shared by all the art (the effect and player kit and the creature
// kit build on them): texture entries, colour arithmetic, gradients and ink lines,
// lettering from the DejaVu faces as cairo paths, soft blurred layers, glassy panels
// and the outline of the world's continents. Every helper is safe to call from the tool's worker
// threads (nothing is cached between calls).
#pragma once

#include <cairo.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../Canvas.h"

namespace datagen::art {

// ---- Texture entries ----

// A texture of the archive; the caller may fill in frames, format and draw later.
TextureSpec texture(std::vector<std::string> names, std::string path, int flags, int width, int height,
                    std::vector<Frame> frames = {},
                    std::function<void(Canvas&, const TextureSpec&)> draw = {});

// ---- Lettering ----

enum class Face { Sans, SansBold };

// Appends the outline of `text` to the current path, its baseline at y, aligned by
// `align` around x (0 left, 0.5 centred, 1 right). Unhinted, so the shapes are the
// same at every size. Returns the advance width. A missing font stops the tool.
double textPath(cairo_t* cr, Face face, double size, double x, double y, const std::string& text,
                double align = 0.0);

// The advance width of `text` at `size`.
double textWidth(Face face, double size, const std::string& text);

// ---- Tiling ----

// The shifts of a drawing that tiles every `period` units: drawn at each of them,
// whatever crosses one edge reappears at the opposite one.
inline std::array<double, 3> seamShifts(double period) { return {-period, 0.0, period}; }

// ---- Soft layers ----

// A box blur (three passes, close to a Gaussian of the same radius) of an ARGB32
// image surface in place.
void blur(cairo_surface_t* image, int radius);

// Draws `paint` into a transparent w × h scratch layer, blurs it and composites it
// at the current origin with `alpha`: glows and soft shadows.
void blurredLayer(cairo_t* cr, int w, int h, int radius, const std::function<void(cairo_t*)>& paint,
                  double alpha = 1.0);

// A gradient's colour stop: its offset (0..1) and colour.
using Stop = std::pair<double, Rgba>;
// Adds `stops` to a new `pattern`, sets it as the source and releases it: the
// context keeps the pattern as long as it is the source.
void gradientSource(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<Stop> stops);

// Sets a vertical linear gradient from `top` (at y0) to `bottom` (at y1) as source.
void verticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);

// Strokes the current path in ink `width` wide with round joins; the path is consumed.
void inkOutline(cairo_t* cr, double width);

// Fills the current path with the current source (a gradient, say) and strokes it
// with the ink outline of `width`; the path is consumed.
void fillWithInk(cairo_t* cr, double width = 1.5);

// Strokes the current path (kept) with the ink colour, round caps and joins: an
// outline under a fill over it, say.
void inkStroke(cairo_t* cr, double width);

// Strokes the current path as a coloured line of `width` inside an ink line of
// `inkWidth` (round caps and joins); the path is consumed.
void inkedLine(cairo_t* cr, const Rgba& colour, double width, double inkWidth);

// ---- Colour ----

// a + (b − a) × t, alpha included, t clamped to 0..1.
Rgba mix(const Rgba& a, const Rgba& b, double t);
// Sets the colour as the source.
void source(cairo_t* cr, const Rgba& c);
// A multiple of a colour's RGB (alpha kept), clamped to 0..1.
Rgba shade(const Rgba& c, double factor);
// The colour with another alpha.
Rgba withAlpha(const Rgba& c, double alpha);

// A white highlight ellipse of the given alpha, on a path of its own.
void highlight(cairo_t* cr, double x, double y, double rx, double ry, double alpha = 0.55);

// ---- Interface panels ----

// The game's glass panel: a rounded rectangle filled from `fill` (lighter at the
// top), an ink outline, a rim in `rim` and a thin highlight along the upper inner
// edge. Gradients depend only on the panel's own top and bottom.
void glassPanel(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgba& fill,
                const Rgba& rim);

// A bar's trough: a glass capsule filling w × h with a dark slot of slotW × slotH
// centred in it, where the bar frame lies.
void barTrough(cairo_t* cr, double w, double h, double slotW, double slotH, const Rgba& fill,
               const Rgba& rim);

// A bar frame of w × h that may be cut anywhere along x: a vertical gradient with
// diagonal stripes and a gloss line, no ends of its own.
void barFill(cairo_t* cr, double w, double h, const Rgba& top, const Rgba& bottom);

// ---- The world ----

// Appends the land of the world to the current path, mapped equirectangularly onto
// a w × h rectangle at (x, y): longitude −180..180 left to right, latitude 90..−90
// top to bottom. Inland seas are separate: fill them after the land.
void worldLandPath(cairo_t* cr, double x, double y, double w, double h);
void worldSeaPath(cairo_t* cr, double x, double y, double w, double h);
// The coloured map (ocean, land by climate, ice, grid) over the whole w × h canvas.
void drawWorldMap(cairo_t* cr, int w, int h, bool grid);

} // namespace datagen::art
