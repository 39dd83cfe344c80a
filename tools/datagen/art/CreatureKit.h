// Drawing helpers for the creatures and machines of the enemy, boss and cutscene
// art, on top of the shared art kit: soft-lit fills with ink outlines, eggs, the
// chicken with its looks, wings and eyes, and a few small shapes (stars, rivets).
// All of them draw in the current user space, so a caller scales or rotates the
// context to place them.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "../Canvas.h"
#include "ArtKit.h"

namespace datagen::art::kit {

// The shared helpers these drawings use most (see ArtKit.h).
using art::highlight;
using art::inkedLine;
using art::inkStroke;
using art::mix;
using art::source;
using art::texture;

// Copies the pixels of frame 0 over the last frame (same size): animations that
// never show their last frame repeat the first there, exactly.
void repeatFirstFrame(Canvas& c, const TextureSpec& spec);

// ---- Colour and fills ----

// Fills the current path (kept) with `base`, lit from the upper left of the path's
// extents: lighter there, darker towards the lower right.
void softFill(cairo_t* cr, const Rgba& base, double light = 0.45, double dark = 0.62);
// Bold lettering centred on x with its baseline at y, filled and outlined in ink.
void lettering(cairo_t* cr, double size, double x, double y, const std::string& text, const Rgba& fill,
               double outline);
// softFill, then an ink outline; the path is consumed.
void softShape(cairo_t* cr, const Rgba& base, double width);
// Several overlapping shapes drawn as one: `path` appends them all; they are stroked
// in ink at twice `width` first and filled on top, so only the outer edge shows.
void outlinedUnion(cairo_t* cr, const std::function<void(cairo_t*)>& path, const Rgba& base, double width);

// ---- Small shapes ----

// A star of `points` points between radii r1 (tips) and r2, the first tip up.
void starPath(cairo_t* cr, double x, double y, double r1, double r2, int points, double turn = 0.0);
// A polygon whose corners are jittered by `rough` (fraction of r), seeded.
void lumpPath(cairo_t* cr, double x, double y, double r, int corners, double rough, uint32_t seed, double turn = 0.0);

// ---- Eggs ----

// An egg lying along x, centred at (x, y): the big end towards +x when bigEndRight.
void eggPath(cairo_t* cr, double x, double y, double length, double width, bool bigEndRight);
// A shaded, outlined egg with a highlight.
void egg(cairo_t* cr, double x, double y, double length, double width, bool bigEndRight, const Rgba& shell,
         double line);

// ---- Chickens (front view, upright) ----
// Designed in a 50 × 50 cell centred at (0, 0), y down: head at (0, −10), body at
// (0, 7), wing shoulders at (±10, 2). Every look shares the eyes and wing layout.

enum class Hat {
    None, Bandana, Goggles, Cap, Helmet, Propeller, Antenna, Mohawk, Headband, Crown, SpikeHelmet, Headset, Bow,
};

struct ChickenLook {
    Rgba plumage = palette::chickenWhite;
    Rgba belly = palette::white;
    Hat hat = Hat::None;
    Rgba hatColour = palette::comb;
    bool speckles = false;
    bool chestPlate = false;
    bool sparkle = false;
    bool angryBrows = false;
};

constexpr double CHICKEN_LINE = 1.4;
// The body without the wings (feet, body, head, comb, face, eyes, the look's extras).
void chicken(cairo_t* cr, const ChickenLook& look, double line = CHICKEN_LINE);
// Both eyes, open or shut (the lids cover exactly the open eyes).
void chickenEyes(cairo_t* cr, bool closed, double line = CHICKEN_LINE);
// Both wings, raised by flap: 0 hanging down, 1 raised high.
void chickenWings(cairo_t* cr, double flap, const Rgba& colour = palette::chickenWhite, double line = CHICKEN_LINE);
// One wing from a shoulder at the origin, reaching along +x (mirrored by the caller).
void wingPath(cairo_t* cr, double length, double breadth);

// ---- Machines ----

// A rivet: a small shaded dot.
void rivet(cairo_t* cr, double x, double y, double r);
// A glass dome or window: cockpit blue with a highlight.
void glass(cairo_t* cr, const std::function<void(cairo_t*)>& path, double line, const Rgba& tint = palette::cockpit);

} // namespace datagen::art::kit
