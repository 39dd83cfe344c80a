// Small drawing helpers shared by the effect and player art: the player colours and
// radial fills, beside the colour and texture helpers of the art kit.
#pragma once

#include <cairo.h>

#include <array>
#include <cmath>
#include <initializer_list>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"

namespace datagen::fx {

inline constexpr double TAU = 2 * M_PI;

using art::highlight;
using art::mix;
using art::shade;
using art::source;
using art::texture;
using art::withAlpha;

inline Rgba grey(double v, double a = 1.0) { return {v, v, v, a}; }

// The colour of each player number (the game's own player colours).
inline constexpr std::array<Rgba, 4> PLAYER_COLOURS = {
    Rgba{0.0, 0.50, 1.0}, Rgba{1.0, 0.50, 0.0}, Rgba{0.25, 1.0, 0.50}, Rgba{1.0, 0.0, 0.50}};

// Fills the circle (x, y, r) with a radial gradient through (offset, colour) stops.
inline void radialFill(cairo_t* cr, double x, double y, double r, std::initializer_list<art::Stop> stops) {
    cairo_save(cr);
    art::gradientSource(cr, cairo_pattern_create_radial(x, y, 0, x, y, r), stops);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, TAU);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace datagen::fx
