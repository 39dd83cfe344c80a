// Small drawing helpers shared by the effect and player art: colour arithmetic, the
// player colours, radial fills and the common set-up of a texture entry.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "../Canvas.h"
#include "../Manifest.h"

namespace datagen::fx {

inline constexpr double TAU = 2 * M_PI;

inline Rgba mix(const Rgba& a, const Rgba& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba grey(double v, double a = 1.0) { return {v, v, v, a}; }
inline Rgba alpha(const Rgba& c, double a) { return {c.r, c.g, c.b, a}; }
inline void source(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The colour of each player number (the game's own player colours).
inline constexpr std::array<Rgba, 4> PLAYER_COLOURS = {
    Rgba{0.0, 0.50, 1.0}, Rgba{1.0, 0.50, 0.0}, Rgba{0.25, 1.0, 0.50}, Rgba{1.0, 0.0, 0.50}};

// Fills the circle (x, y, r) with a radial gradient through (offset, colour) stops.
inline void radialFill(cairo_t* cr, double x, double y, double r,
                       std::initializer_list<std::pair<double, Rgba>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    cairo_save(cr);
    cairo_set_source(cr, p);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, TAU);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

// A texture entry of one name; frames and draw are filled in by the caller.
inline TextureSpec texture(const char* name, const char* path, int width, int height, int flags = 0) {
    TextureSpec t;
    t.names = {name};
    t.path = path;
    t.flags = flags;
    t.width = width;
    t.height = height;
    return t;
}

} // namespace datagen::fx
