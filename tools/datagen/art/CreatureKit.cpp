/*
 * Draws cartoon creature parts with cairo: shaded fills, ink outlines, stars, lumps, eggs, glass
 * and a chicken with interchangeable headgear. Most shapes take the same route: a path is built on
 * the context, softFill shades it from its own extents, an ink stroke outlines it, and the path is
 * cleared for the next shape. The context's current path is therefore shared state, and a leftover
 * path would be painted again by the next fill or stroke. Layers are painted back to front, so the
 * order of calls decides what covers what. The chicken uses fixed coordinates around its own
 * origin with y pointing down, and callers place it through the context's transform.
 */
#include "CreatureKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "ArtKit.h"

namespace datagen::art::kit {

// Overwrites the last frame's rectangle with the pixels of the first. Call it once the first frame
// is fully drawn, because later changes to that frame are not carried over. With fewer than two
// frames there is nothing to copy. Both rectangles must lie inside the surface and must not
// overlap, since the rows go through memcpy.
void repeatFirstFrame(Canvas& c, const TextureSpec& spec) {
    if (spec.frames.size() < 2) return;
    const Frame& a = spec.frames.front();
    const Frame& b = spec.frames.back();
    cairo_surface_t* s = c.surface();
    // Pending cairo drawing has to reach the pixel buffer before it is read directly; the matching
    // mark_dirty after the loop tells cairo that the buffer changed behind its back.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are copied one at a time because the stride spans the whole sheet, not one frame.
    // Frames of unequal size share only their top left part: widths 32 and 30 copy 30 pixels, or
    // 120 bytes, per row. The factor 4 requires a surface format with four bytes per pixel.
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        std::memcpy(data + size_t(b.top + y) * size_t(stride) + size_t(b.left) * 4,
                    data + size_t(a.top + y) * size_t(stride) + size_t(a.left) * 4, size_t(std::min(a.width, b.width)) * 4);
    cairo_surface_mark_dirty(s);
}

// Fills the current path with a radial gradient, light at the upper left and dark at the far side,
// and keeps the path so that the caller can outline it. Callers must clear the path themselves
// when they are done.
void softFill(cairo_t* cr, const Rgba& base, double light, double dark) {
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // The minimum of 1 keeps the gradient radius above zero for an empty or flat path. A 20 by 10
    // shape at the origin gets its light centre at (6.4, 2.6) and a radius of 19.
    const double w = std::max(x1 - x0, 1.0), h = std::max(y1 - y0, 1.0);
    const double hx = x0 + 0.32 * w, hy = y0 + 0.26 * h;
    const double reach = 0.95 * std::max(w, h);
    const Rgba lit = mix(base, {1, 1, 1, base.a}, light);
    const Rgba deep = shade(base, dark);
    // All three stops carry the alpha of the base colour, so a translucent base stays evenly
    // translucent while its shade changes.
    gradientSource(cr, cairo_pattern_create_radial(hx, hy, 0, hx, hy, reach),
                   {{0.0, withAlpha(lit, base.a)}, {0.45, base}, {1.0, withAlpha(deep, base.a)}});
    cairo_fill_preserve(cr);
}

// Paints the fill first and the ink over it, so the outline also covers the rim of the letters. An
// outline of zero or less leaves the text without ink.
void lettering(cairo_t* cr, double size, double x, double y, const std::string& text, const Rgba& fill, double outline) {
    cairo_new_path(cr);
    textPath(cr, Face::SansBold, size, x, y, text, 0.5);
    source(cr, fill);
    cairo_fill_preserve(cr);
    if (outline > 0) inkStroke(cr, outline);
    cairo_new_path(cr);
}

// Fills and outlines the current path, then drops it. Callers can begin the next shape with a
// plain move_to because nothing is left over.
void softShape(cairo_t* cr, const Rgba& base, double width) {
    softFill(cr, base);
    inkStroke(cr, width);
    cairo_new_path(cr);
}

// Draws overlapping shapes as one silhouette. The stroke is twice the wanted width and the fill
// then hides its inner half along with any lines where the shapes cross, leaving width visible
// outside. This needs an opaque base colour. The callback runs twice and must add the same path
// both times.
void outlinedUnion(cairo_t* cr, const std::function<void(cairo_t*)>& path, const Rgba& base, double width) {
    cairo_new_path(cr);
    path(cr);
    inkStroke(cr, 2 * width);
    cairo_new_path(cr);
    path(cr);
    // Under the even-odd rule the overlap of two shapes would become a hole. The winding rule
    // stays set on the context after the call.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    softFill(cr, base);
    cairo_new_path(cr);
}

// Adds a closed star to the path without painting it. Corners alternate between r1 and r2,
// starting with an r1 tip pointing straight up when turn is 0. With 4 points there are 8 corners,
// 45 degrees apart.
void starPath(cairo_t* cr, double x, double y, double r1, double r2, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -M_PI / 2 + turn + M_PI * i / points;
        const double r = (i % 2) ? r2 : r1;
        cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Adds a closed, irregular blob whose corner radii vary around r in proportion to rough. The same
// seed and arguments give the same blob again, so it can be redrawn without changing shape. At
// least one corner is needed because indices are taken modulo corners.
void lumpPath(cairo_t* cr, double x, double y, double r, int corners, double rough, uint32_t seed, double turn) {
    draw::Random random(seed);
    std::vector<double> radius(static_cast<size_t>(corners));
    for (double& v : radius) v = r * (1.0 - rough + 2 * rough * random.uniform());
    auto point = [&](int i, double& px, double& py) {
        // Wraps the index so the loop below can run past the end: with 8 corners, index 8 is
        // corner 0 and index 9 is corner 1.
        const int k = ((i % corners) + corners) % corners;
        const double a = turn + 2 * M_PI * k / corners;
        px = x + radius[size_t(k)] * std::cos(a);
        py = y + radius[size_t(k)] * std::sin(a);
    };
    // Smooth through the midpoints of the corners so the lump has no sharp points.
    cairo_new_sub_path(cr);
    double ax, ay, bx, by;
    point(0, ax, ay);
    point(1, bx, by);
    cairo_move_to(cr, (ax + bx) / 2, (ay + by) / 2);
    // Each curve runs from the midpoint before corner i to the midpoint after it, with both
    // control points on the corner. Neighbouring curves meet along the same edge direction, so the
    // joints are smooth. The last pass bends round corner 0 and ends at the starting midpoint.
    for (int i = 1; i <= corners; ++i) {
        double cx, cy, nx, ny;
        point(i, cx, cy);
        point(i + 1, nx, ny);
        cairo_curve_to(cr, cx, cy, cx, cy, (cx + nx) / 2, (cy + ny) / 2);
    }
    cairo_close_path(cr);
}

// Adds an ellipse that is made taller on one side, approximated by 72 straight segments of 5
// degrees each.
void eggPath(cairo_t* cr, double x, double y, double length, double width, bool bigEndRight) {
    const double a = length / 2, b = width / 2, e = bigEndRight ? 0.2 : -0.2;
    cairo_new_sub_path(cr);
    const int steps = 72;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * M_PI * i / steps;
        const double px = a * std::cos(t);
        // The factor swells the half where e and cos t have the same sign and narrows the other.
        // The tallest point, near cos t = 0.19, would reach 1.02 b; dividing by 1.04 brings it to
        // 0.98 b, so the egg stays within the requested width.
        const double py = b * std::sin(t) * (1 + e * std::cos(t)) / 1.04;
        if (i == 0)
            cairo_move_to(cr, x + px, y + py);
        else
            cairo_line_to(cr, x + px, y + py);
    }
    cairo_close_path(cr);
}

void egg(cairo_t* cr, double x, double y, double length, double width, bool bigEndRight, const Rgba& shell,
         double line) {
    cairo_new_path(cr);
    eggPath(cr, x, y, length, width, bigEndRight);
    softFill(cr, shell, 0.7, 0.72);
    inkStroke(cr, line);
    cairo_new_path(cr);
    const double side = bigEndRight ? 1 : -1;
    // The shine sits above the middle and is shifted towards the big end, so it changes sides with
    // bigEndRight.
    highlight(cr, x + side * length * 0.12, y - width * 0.2, length * 0.16, width * 0.1, 0.8);
}

// ---- Chickens ----

namespace {

const Rgba kLid{0.86, 0.80, 0.78};
const Rgba kFeet{0.96, 0.62, 0.14};

// Draws a leg with three toes. For the chicken's feet at y = 20 the leg starts at 14, inside the
// body that is painted later, so its upper end is hidden.
void foot(cairo_t* cr, double x, double y, double line) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - 6);
    cairo_line_to(cr, x, y);
    for (double dx : {-3.0, 0.0, 3.0}) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + dx, y + 3);
    }
    inkedLine(cr, kFeet, 1.6, line + 1.6);
}

// Adds the comb to the current path without clearing it first, so the caller must start from an
// empty path. The three plain lobes overlap and need the winding rule to fill without gaps.
void combPath(cairo_t* cr, bool mohawk) {
    if (mohawk) {
        cairo_move_to(cr, -5, -16);
        cairo_line_to(cr, -6, -25);
        cairo_line_to(cr, -2, -19);
        cairo_line_to(cr, 0, -26);
        cairo_line_to(cr, 2, -19);
        cairo_line_to(cr, 6, -25);
        cairo_line_to(cr, 5, -16);
        cairo_close_path(cr);
        return;
    }
    draw::ellipse(cr, -3.6, -19.0, 2.6, 2.8);
    draw::ellipse(cr, 0, -20.8, 2.9, 3.2);
    draw::ellipse(cr, 3.6, -19.0, 2.6, 2.8);
}

// Shared by open and shut eyes, so that a lid drawn later covers exactly the area of the open eye.
void eyeShape(cairo_t* cr, double x) { draw::ellipse(cr, x, -11.6, 3.2, 4.0); }

} // namespace

// Draws both eyes in the chicken's coordinates. The shut version can be painted over a finished
// chicken, provided the same transform is in place.
void chickenEyes(cairo_t* cr, bool closed, double line) {
    for (double x : {-4.6, 4.6}) {
        cairo_new_path(cr);
        eyeShape(cr, x);
        if (closed) {
            softFill(cr, kLid, 0.4, 0.8);
            inkStroke(cr, line * 0.8);
            cairo_new_path(cr);
            // The lash line of a shut eye, curved like a smile.
            cairo_move_to(cr, x - 2.8, -11.2);
            cairo_curve_to(cr, x - 1.3, -9.2, x + 1.3, -9.2, x + 2.8, -11.2);
            inkStroke(cr, line * 0.9);
            cairo_new_path(cr);
        } else {
            source(cr, palette::white);
            cairo_fill_preserve(cr);
            inkStroke(cr, line * 0.8);
            cairo_new_path(cr);
            // Pupils move 0.5 towards the beak, to x = -4.1 and 4.1. The glints below land at -4.7
            // and 3.5, each 0.6 left of its pupil, so both eyes seem lit from the same side.
            draw::ellipse(cr, x + (x < 0 ? 0.5 : -0.5), -10.9, 1.7, 2.1);
            source(cr, palette::ink);
            cairo_fill(cr);
            highlight(cr, x + (x < 0 ? -0.1 : -1.1), -11.8, 0.7, 0.7, 0.95);
        }
    }
}

// Builds a wing with its root on x = 0 and its tip towards positive x, so rotating about the
// origin swings it at the shoulder.
void wingPath(cairo_t* cr, double length, double breadth) {
    const double L = length, B = breadth;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, -B * 0.5);
    cairo_curve_to(cr, L * 0.35, -B * 0.95, L * 0.8, -B * 0.8, L, -B * 0.35);
    // Three feather tips along the free edge.
    cairo_curve_to(cr, L * 1.04, B * 0.05, L * 0.92, B * 0.2, L * 0.84, B * 0.16);
    cairo_curve_to(cr, L * 0.86, B * 0.5, L * 0.72, B * 0.62, L * 0.62, B * 0.5);
    cairo_curve_to(cr, L * 0.6, B * 0.85, L * 0.42, B * 0.9, L * 0.34, B * 0.72);
    cairo_curve_to(cr, L * 0.22, B * 0.9, L * 0.05, B * 0.75, 0, B * 0.5);
    cairo_close_path(cr);
}

// Draws only the wings, which chicken() leaves out, so the caller chooses whether they go behind
// or in front of the body.
void chickenWings(cairo_t* cr, double flap, const Rgba& colour, double line) {
    // Angle of the wing from horizontal, y down: hanging at +50°, raised at −45°.
    const double angle = (62.0 - 117.0 * flap) * M_PI / 180.0;
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, side * 9.0, 2.0);
        // The mirror comes before the rotation in the call order, so the wing is first rotated in
        // its own space and then flipped. One angle thus raises both wings alike.
        cairo_scale(cr, side, 1);
        cairo_rotate(cr, angle);
        cairo_new_path(cr);
        wingPath(cr, 15.8, 8.0);
        softFill(cr, colour, 0.5, 0.7);
        inkStroke(cr, line);
        cairo_new_path(cr);
        // Feather lines.
        cairo_move_to(cr, 6, 0.6);
        cairo_line_to(cr, 12.5, 1.2);
        cairo_move_to(cr, 5, 3.2);
        cairo_line_to(cr, 9.5, 4.2);
        source(cr, withAlpha(palette::ink, 0.45));
        cairo_set_line_width(cr, line * 0.6);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// Paints the whole bird except its wings, from the feet up to the headgear. It does not save the
// context, so the line width, cap, source and fill rule it sets remain afterwards; wrap the call
// in save and restore if that matters.
void chicken(cairo_t* cr, const ChickenLook& look, double line) {
    foot(cr, -5, 20, line);
    foot(cr, 5, 20, line);

    // Body and head as one shape.
    outlinedUnion(
        cr,
        [](cairo_t* c) {
            draw::ellipse(c, 0, 7.5, 12.5, 12);
            draw::ellipse(c, 0, -9.5, 10.2, 9.8);
        },
        look.plumage, line);
    // Belly.
    cairo_new_path(cr);
    draw::ellipse(cr, 0, 10, 7.5, 7.5);
    softFill(cr, look.belly, 0.3, 0.85);
    cairo_new_path(cr);
    if (look.speckles) {
        // The fixed seed puts the speckles in the same places on every call, so they do not jump
        // between frames. Adding or reordering random draws moves them all.
        draw::Random random(7);
        for (int i = 0; i < 8; ++i) {
            const double a = random.range(0, 2 * M_PI), r = random.range(4, 10);
            const double x = r * std::cos(a), y = 7.5 + r * std::sin(a) * 0.9;
            cairo_move_to(cr, x - 1.6, y - 1.0);
            cairo_line_to(cr, x, y + 0.6);
            cairo_line_to(cr, x + 1.6, y - 1.0);
        }
        // All marks are stroked as one path, so the translucent colour does not darken where two
        // of them cross.
        source(cr, withAlpha(shade(look.plumage, 0.5), 0.85));
        cairo_set_line_width(cr, 0.9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    if (look.chestPlate) {
        cairo_new_path(cr);
        cairo_move_to(cr, -8, 2);
        cairo_curve_to(cr, -4, 0, 4, 0, 8, 2);
        cairo_curve_to(cr, 8, 11, 4, 17, 0, 18);
        cairo_curve_to(cr, -4, 17, -8, 11, -8, 2);
        cairo_close_path(cr);
        softShape(cr, palette::metal, line);
        rivet(cr, -4.5, 4.5, 0.9);
        rivet(cr, 4.5, 4.5, 0.9);
    }

    // Comb (behind the hat, in front of the head).
    cairo_new_path(cr);
    combPath(cr, look.hat == Hat::Mohawk);
    if (look.hat == Hat::Mohawk) {
        // The mohawk replaces the comb and takes the hat colour here, which is why its case in the
        // switch below draws nothing.
        softShape(cr, look.hatColour, line);
    } else if (look.hat != Hat::Helmet && look.hat != Hat::SpikeHelmet && look.hat != Hat::Cap &&
               look.hat != Hat::Propeller && look.hat != Hat::Crown) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Outline behind, fill on top, so the three lobes read as one comb.
        inkStroke(cr, line * 2);
        softFill(cr, palette::comb, 0.45, 0.7);
        cairo_new_path(cr);
    }
    cairo_new_path(cr);

    // Wattle and beak.
    cairo_new_path(cr);
    // The wattle goes first so that the beak, whose tip is at -2.4, overlaps its upper end at
    // -4.1.
    draw::ellipse(cr, 1.6, -1.6, 1.8, 2.5);
    softShape(cr, palette::comb, line * 0.8);
    cairo_move_to(cr, -4.2, -7.0);
    cairo_curve_to(cr, -1.8, -8.2, 1.8, -8.2, 4.2, -7.0);
    cairo_curve_to(cr, 2.4, -4.8, 0.8, -2.6, 0, -2.4);
    cairo_curve_to(cr, -0.8, -2.6, -2.4, -4.8, -4.2, -7.0);
    cairo_close_path(cr);
    softShape(cr, palette::beak, line * 0.8);
    cairo_move_to(cr, -3.2, -6.0);
    cairo_line_to(cr, 3.2, -6.0);
    source(cr, withAlpha(palette::ink, 0.5));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);

    chickenEyes(cr, false, line);
    if (look.angryBrows) {
        cairo_move_to(cr, -7.2, -16.2);
        cairo_line_to(cr, -1.6, -14.4);
        cairo_move_to(cr, 7.2, -16.2);
        cairo_line_to(cr, 1.6, -14.4);
        source(cr, palette::ink);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }

    // The look's extras, never over the eyes (the blink overlay covers only them).
    const Rgba hc = look.hatColour;
    // Each case expects an empty path on entry and must leave one behind. softShape and
    // cairo_stroke clear it; after a bare inkStroke it has to be cleared by hand.
    switch (look.hat) {
    case Hat::None:
    case Hat::Mohawk:
        break;
    case Hat::Bandana:
        cairo_move_to(cr, -9, -3.0);
        cairo_curve_to(cr, -4, 0.2, 4, 0.2, 9, -3.0);
        cairo_line_to(cr, 8.5, 0.4);
        cairo_curve_to(cr, 4, 4, -4, 4, -8.5, 0.4);
        cairo_close_path(cr);
        softShape(cr, hc, line * 0.8);
        cairo_move_to(cr, 2, 2.6);
        cairo_line_to(cr, 0, 8);
        cairo_line_to(cr, -2, 2.6);
        cairo_close_path(cr);
        softShape(cr, hc, line * 0.8);
        break;
    case Hat::Goggles:
        cairo_move_to(cr, -9.4, -16.5);
        cairo_line_to(cr, 9.4, -16.5);
        source(cr, palette::ink);
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
        for (double x : {-3.6, 3.6}) {
            draw::ellipse(cr, x, -16.5, 3.2, 2.6);
            softShape(cr, palette::metal, line * 0.8);
            // The lens is smaller than the metal ellipse beneath it, leaving a rim 1.2 wide at the
            // sides and 1.0 above and below.
            draw::ellipse(cr, x, -16.5, 2.0, 1.6);
            softFill(cr, hc, 0.5, 0.6);
            cairo_new_path(cr);
            highlight(cr, x - 0.7, -17.1, 0.7, 0.5, 0.9);
        }
        break;
    case Hat::Cap:
        cairo_move_to(cr, -8.4, -15.0);
        cairo_curve_to(cr, -8.4, -23.5, 8.4, -23.5, 8.4, -15.0);
        cairo_close_path(cr);
        softShape(cr, hc, line);
        cairo_move_to(cr, -1, -15.6);
        cairo_curve_to(cr, 4, -17.6, 10, -16.4, 13.5, -14.6);
        cairo_curve_to(cr, 9, -13.6, 3, -13.8, -1, -14.6);
        cairo_close_path(cr);
        softShape(cr, shade(hc, 0.85), line);
        break;
    case Hat::Helmet:
    case Hat::SpikeHelmet:
        // The spike is drawn before the dome so that its base disappears. The dome curve peaks at
        // -14.6 - 0.75 * 10 = -22.1, above the spike's base at -21.5, and the tip at -25.5 stays
        // visible.
        if (look.hat == Hat::SpikeHelmet) {
            cairo_move_to(cr, -2, -21.5);
            cairo_line_to(cr, 0, -25.5);
            cairo_line_to(cr, 2, -21.5);
            cairo_close_path(cr);
            softShape(cr, palette::metal, line * 0.8);
        }
        cairo_move_to(cr, -9.8, -14.6);
        cairo_curve_to(cr, -9.8, -24.6, 9.8, -24.6, 9.8, -14.6);
        cairo_close_path(cr);
        softShape(cr, hc, line);
        cairo_move_to(cr, -10.4, -14.6);
        cairo_line_to(cr, 10.4, -14.6);
        source(cr, palette::ink);
        cairo_set_line_width(cr, 2.4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        rivet(cr, -5, -17.4, 0.8);
        rivet(cr, 5, -17.4, 0.8);
        highlight(cr, -3.5, -20.2, 2.6, 1.2, 0.5);
        break;
    case Hat::Propeller:
        cairo_move_to(cr, -7.6, -16.0);
        cairo_curve_to(cr, -7.6, -22.8, 7.6, -22.8, 7.6, -16.0);
        cairo_close_path(cr);
        softShape(cr, hc, line);
        cairo_move_to(cr, 0, -21.4);
        cairo_line_to(cr, 0, -23.4);
        inkStroke(cr, 1.2);
        // Drops the stalk, otherwise softShape would outline it again together with the blades.
        // The two blades are centred 4 either side with a radius of 4, so they meet over the
        // stalk.
        cairo_new_path(cr);
        draw::ellipse(cr, -4, -23.6, 4, 1.3);
        draw::ellipse(cr, 4, -23.6, 4, 1.3);
        softShape(cr, palette::gold, line * 0.7);
        break;
    case Hat::Antenna:
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, s * 3.2, -18.4);
            cairo_line_to(cr, s * 7.5, -23.2);
            inkStroke(cr, 1.0);
            cairo_new_path(cr);
            draw::ellipse(cr, s * 7.8, -23.2, 1.8, 1.8);
            softShape(cr, hc, line * 0.7);
        }
        break;
    case Hat::Headband:
        cairo_move_to(cr, -9.4, -17.4);
        cairo_curve_to(cr, -3, -19.6, 3, -19.6, 9.4, -17.4);
        cairo_line_to(cr, 9.2, -15.2);
        cairo_curve_to(cr, 3, -17.2, -3, -17.2, -9.2, -15.2);
        cairo_close_path(cr);
        softShape(cr, hc, line * 0.8);
        cairo_move_to(cr, 9, -16.4);
        cairo_line_to(cr, 13.2, -13.8);
        cairo_line_to(cr, 12.4, -17.8);
        cairo_close_path(cr);
        softShape(cr, hc, line * 0.7);
        break;
    case Hat::Crown:
        cairo_move_to(cr, -7.5, -15.6);
        cairo_line_to(cr, -8.5, -23.6);
        cairo_line_to(cr, -4.2, -19.6);
        cairo_line_to(cr, 0, -25);
        cairo_line_to(cr, 4.2, -19.6);
        cairo_line_to(cr, 8.5, -23.6);
        cairo_line_to(cr, 7.5, -15.6);
        cairo_close_path(cr);
        // The crown is gold whatever hatColour says.
        softShape(cr, palette::gold, line);
        draw::ellipse(cr, 0, -18.2, 1.4, 1.4);
        source(cr, palette::comb);
        cairo_fill(cr);
        break;
    case Hat::Headset:
        cairo_move_to(cr, -9.8, -12);
        cairo_curve_to(cr, -9.8, -24, 9.8, -24, 9.8, -12);
        inkStroke(cr, 1.6);
        cairo_new_path(cr);
        for (double s : {-1.0, 1.0}) {
            // Subtracting half the width of 4.4 centres each cup on x = ±10.2. The cups span y
            // from -14.5 to -8.5 and are painted after the band, so they cover its ends at y =
            // -12.
            draw::roundedRect(cr, s * 10.2 - 2.2, -14.5, 4.4, 6, 1.6);
            softShape(cr, hc, line * 0.8);
        }
        cairo_move_to(cr, 10.2, -9);
        cairo_curve_to(cr, 10, -4, 6, -3, 3.8, -4.2);
        inkStroke(cr, 1.0);
        cairo_new_path(cr);
        break;
    case Hat::Bow:
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, s * 6, -17.2);
            cairo_line_to(cr, s * 11.6, -20.8);
            cairo_line_to(cr, s * 11.2, -13.8);
            cairo_close_path(cr);
            softShape(cr, hc, line * 0.8);
        }
        draw::ellipse(cr, 8.4, -17.2, 1.8, 1.8);
        softShape(cr, hc, line * 0.8);
        break;
    }
    if (look.sparkle) {
        for (auto [x, y, r] : {std::tuple{-14.0, -16.0, 3.2}, std::tuple{15.0, -2.0, 2.6}, std::tuple{-15.0, 14.0, 2.2}}) {
            cairo_new_path(cr);
            // The inner radius of 0.3 r gives thin four-armed glints: 3.2 outside goes with 0.96
            // inside.
            starPath(cr, x, y, r, r * 0.3, 4);
            source(cr, palette::white);
            cairo_fill_preserve(cr);
            source(cr, withAlpha(palette::gold, 0.9));
            cairo_set_line_width(cr, 0.5);
            cairo_stroke(cr);
        }
    }
}

// Draws a small metal dot with strong shading and no outline. It clears the current path, so it
// must not be called while another shape is being built.
void rivet(cairo_t* cr, double x, double y, double r) {
    cairo_new_path(cr);
    draw::ellipse(cr, x, y, r, r);
    softFill(cr, palette::metal, 0.8, 0.45);
    cairo_new_path(cr);
}

// Fills a shape with the tint, outlines it if line is positive, and adds a shine clipped to the
// shape. The callback is called again for the clip, so it must give the same path both times.
void glass(cairo_t* cr, const std::function<void(cairo_t*)>& path, double line, const Rgba& tint) {
    cairo_new_path(cr);
    path(cr);
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // Cairo reports zero extents for an empty path, so a path without width draws nothing, not
    // even an outline or shine.
    if (x1 <= x0) {
        cairo_new_path(cr);
        return;
    }
    softFill(cr, tint, 0.55, 0.55);
    if (line > 0) inkStroke(cr, line);
    cairo_new_path(cr);
    const double w = x1 - x0, h = y1 - y0;
    // cairo_clip can only narrow the clip region, so the save and restore pair is what keeps later
    // drawing from being cut to this shape.
    cairo_save(cr);
    path(cr);
    cairo_clip(cr);
    highlight(cr, x0 + 0.32 * w, y0 + 0.28 * h, 0.22 * w, 0.12 * h, 0.6);
    cairo_restore(cr);
}

} // namespace datagen::art::kit
