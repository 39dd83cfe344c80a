// Textures: bosses. The chicken boss is built from separate sprites drawn at the
// boss's origin (body, head, legs, wings and the clothed boss's garments), so every
// part is drawn in one "boss space" (pixels, origin at the boss's centre, y down)
// and each frame's origin_adjust puts it back in its place.
#include <cmath>
#include <string>
#include <tuple>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"
#include "CreatureKit.h"

namespace datagen {

namespace {

using art::shade;
using art::withAlpha;
using namespace art::kit;

// Trim and small details scale this down (LINE * 0.8 is 1.92), while the large egg and sphere
// shells use LINE + 0.6, which is 3. The sprites share this base, so changing it shifts the
// balance of the whole set.
constexpr double LINE = 2.4; // outline width of the big sprites

// Both the plucked body's fill and, darkened by shade, its goose bumps come from this colour, so
// the two stay matched when it is changed.
const Rgba kPlucked{0.99, 0.76, 0.72};
const Rgba kFeet{0.96, 0.62, 0.14};

// Translates a frame so that boss-space points land where the frame, drawn with its
// origin adjustment at the boss's origin, shows them.
void bossSpace(cairo_t* cr, const Frame& f) { cairo_translate(cr, f.width / 2.0 - f.adjustX, f.height / 2.0 - f.adjustY); }

// A frame of size w × h covering the boss-space rectangle with top-left (x, y).
Frame placed(int left, int top, int x, int y, int w, int h) { return {left, top, w, h, x + w / 2, y + h / 2}; }

// ---- The chicken boss ----

// Where the head is (the head sprite sits at (0, −2) units, its skin moves it up).
constexpr int HEAD_ADJUST_Y = -56;

// Paints the torso in boss space, back to front: plumes, body silhouette, then surface detail. The
// plucked variant keeps the same silhouette but swaps the plumes, scallops and ruff for bumps and
// stray feathers, so the two versions line up when drawn at the same origin. The caller must have
// applied bossSpace first.
void bossBody(cairo_t* cr, bool plucked) {
    const Rgba skin = plucked ? kPlucked : palette::chickenWhite;
    if (!plucked) {
        // Tail plumes behind the body.
        for (double s : {-1.0, 1.0}) {
            // The outermost plume (k = 2) leans 0.35 + 0.6 = 0.95 radians from vertical and
            // reaches about x = 90. The body frame ends at 96 from the centre, so there is little
            // room for longer or flatter plumes.
            for (int k = 0; k < 3; ++k) {
                cairo_save(cr);
                // Cairo applies these transforms to the points in reverse order: the ellipse is
                // mirrored, turned, then moved to the pivot at (±34, 0). Subtracting a quarter
                // turn makes angle zero point up, and the sign of s tips the left plumes left and
                // the right ones right.
                cairo_translate(cr, s * 34, 0);
                cairo_rotate(cr, s * (0.35 + 0.3 * k) - M_PI / 2);
                cairo_scale(cr, 1, s);
                // The centre lies one radius (34) along the local x axis, so the plume starts at
                // the pivot and extends 68 units from it instead of spinning about its middle.
                draw::ellipse(cr, 34, 0, 34, 9);
                softShape(cr, k == 1 ? palette::chickenShade : palette::chickenWhite, LINE);
                cairo_restore(cr);
            }
        }
    }
    // The belly spans y from -32 to 92 and the upper ellipse from -42 to 6, so they overlap and
    // must go in as one union. Its lowest point, 92, stays inside the frame, which ends at 96.
    outlinedUnion(
        cr,
        [](cairo_t* c) {
            draw::ellipse(c, 0, 30, 64, 62);
            draw::ellipse(c, 0, -18, 36, 24);
        },
        skin, LINE);
    if (plucked) {
        // Goose bumps and a few feathers left.
        draw::Random random(12);
        for (int k = 0; k < 40; ++k) {
            // The square root spreads the bumps evenly over the disc's area. Without it they would
            // crowd the middle: a uniform value of 0.25 gives a radius of 27, half of 54, and half
            // the radius holds a quarter of the area. The maximum of 54 keeps the bumps within the
            // 64 by 62 belly.
            const double a = random.range(0, 2 * M_PI), r = std::sqrt(random.uniform()) * 54;
            draw::ellipse(cr, r * std::cos(a), 30 + r * std::sin(a), 1.4, 1.4);
        }
        // The bumps are collected into one path and filled once. Filling them one at a time would
        // make this translucent colour darker wherever two of them overlap.
        source(cr, withAlpha(shade(kPlucked, 0.75), 0.8));
        cairo_fill(cr);
        for (auto [x, y, a] : {std::tuple{-30.0, 10.0, -0.6}, std::tuple{34.0, 60.0, 0.5}, std::tuple{0.0, -30.0, 0.1}}) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, a);
            // The feather runs from y = -14 to 2 around the local origin, so the rotation swings
            // it about a point near its lower end, as if it were rooted in the skin there.
            draw::ellipse(cr, 0, -6, 3.5, 8);
            softShape(cr, palette::chickenWhite, 1.4);
            cairo_restore(cr);
        }
        return;
    }
    // Breast feathers: rows of scallops on the belly.
    draw::ellipse(cr, 0, 44, 42, 40);
    softFill(cr, palette::white, 0.3, 0.9);
    // softFill leaves the path in place, so the belly ellipse has to be dropped here. Otherwise
    // the stroke after the loops would also draw its outline.
    cairo_new_path(cr);
    for (int row = 0; row < 3; ++row) {
        // Rows sit at y = 22, 40 and 58 and start at x = -30, -26 and -22. With a step of 12 that
        // gives six, five and four scallops, and the shifted starts stagger the rows against one
        // another.
        const double y = 22 + row * 18, half = 30 - row * 4;
        for (double x = -half; x <= half; x += 12) {
            // cairo_arc joins an existing current point to the start of the arc with a straight
            // line. A new sub-path for each scallop keeps those connecting lines out of the
            // stroke.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 6, 0.15 * M_PI, 0.85 * M_PI);
        }
    }
    source(cr, withAlpha(palette::chickenShade, 0.9));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Neck ruff.
    for (int k = -2; k <= 2; ++k) {
        cairo_new_sub_path(cr);
        // With y pointing down, angles between 0 and pi trace the lower side of the circle, so
        // these arcs hang like feather tips. The outer ones sit up to 4 units lower (-2 against -6
        // in the middle), bending the row round the neck.
        cairo_arc(cr, k * 12, -6 + std::abs(k) * 2, 8, 0.1 * M_PI, 0.9 * M_PI);
    }
    source(cr, withAlpha(palette::chickenShade, 0.9));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
}

// The first (right) leg: hip under the body, three toes at the bottom.
void bossLeg(cairo_t* cr, bool booted) {
    // Draws in boss space, between x of 4 and 68 and y of 56 and 152, the rectangle both leg
    // frames cover. Hip and shank are common to the two variants. The bare foot then returns
    // early, while the boot is painted over the lower shank, so the booted sprite is a complete
    // leg and not just footwear.
    cairo_new_path(cr);
    draw::ellipse(cr, 30, 84, 14, 12);
    softShape(cr, palette::chickenWhite, LINE);
    cairo_move_to(cr, 33, 92);
    cairo_line_to(cr, 40, 140);
    inkedLine(cr, kFeet, 5, 9);
    if (!booted) {
        for (double dx : {-14.0, 0.0, 14.0}) {
            cairo_move_to(cr, 40, 140);
            cairo_line_to(cr, 40 + dx, 148);
        }
        // A short fourth toe points back and up from the ankle at (40, 140). It shares that point
        // with the shank and the front toes, so moving the ankle means changing all of these lines
        // together.
        cairo_move_to(cr, 40, 140);
        cairo_line_to(cr, 32, 134);
        inkedLine(cr, kFeet, 4, 8);
        return;
    }
    const Rgba leather{0.55, 0.32, 0.16};
    cairo_move_to(cr, 30, 110);
    cairo_line_to(cr, 48, 110);
    cairo_line_to(cr, 50, 136);
    cairo_curve_to(cr, 62, 138, 66, 142, 66, 148);
    cairo_line_to(cr, 22, 148);
    cairo_curve_to(cr, 22, 140, 28, 136, 30, 134);
    cairo_close_path(cr);
    softShape(cr, leather, LINE);
    // The cuff covers y from 106 to 115 and is painted after the boot, hiding the boot's straight
    // top edge at 110. The dark sole strip and pale laces follow on top of the leather for the
    // same reason.
    draw::roundedRect(cr, 27, 106, 24, 9, 3);
    softShape(cr, shade(leather, 1.3), LINE * 0.8);
    cairo_rectangle(cr, 22, 145, 44, 4);
    source(cr, withAlpha(palette::ink, 0.7));
    cairo_fill(cr);
    for (double y : {120.0, 128.0}) {
        cairo_move_to(cr, 33, y);
        cairo_line_to(cr, 45, y + 2);
    }
    source(cr, {1, 1, 1, 0.7});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The bare wing, root at the left middle, tip at the right (top edge up).
void bossWing(cairo_t* cr) {
    // Works in image pixels and not in boss space: the root is put at (2, 32), the middle of the
    // left edge of a 128 by 64 area. The glove texture calls this too, with a first frame of that
    // same size, so the bare and gloved wings coincide.
    cairo_save(cr);
    cairo_translate(cr, 2, 32);
    cairo_new_path(cr);
    wingPath(cr, 122, 44);
    softFill(cr, palette::chickenWhite, 0.5, 0.72);
    inkStroke(cr, LINE);
    cairo_new_path(cr);
    for (int k = 0; k < 4; ++k) {
        // The feather lines shorten and turn as k grows. The first runs from x = 60 to 104, the
        // third from 76 to 84, and the last from 84 back to 74, so together they fan out from the
        // tip towards the trailing edge.
        cairo_move_to(cr, 60 + k * 8, -8 + k * 4);
        cairo_line_to(cr, 104 - k * 10, 2 + k * 6);
    }
    source(cr, withAlpha(palette::chickenShade, 1.0));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A cartoon glove centred at (x, y), fingers towards +x.
void glove(cairo_t* cr, double x, double y, double s) {
    // Palm, three fingers and thumb form one union, then the cuff is laid over the wrist. In local
    // units the glove reaches from -24 at the cuff to 25 at the middle finger. The scale s is
    // applied to the context, so strokes shrink with the shape: the 1.4 finger lines become 1.33
    // at s = 0.95.
    const Rgba cloth{1.0, 0.86, 0.3};
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    outlinedUnion(
        cr,
        [](cairo_t* c) {
            draw::ellipse(c, 0, 0, 16, 14);
            draw::ellipse(c, 14, -8, 8, 5);
            draw::ellipse(c, 16, 0, 9, 5);
            draw::ellipse(c, 14, 8, 8, 5);
            draw::ellipse(c, -2, -15, 5, 7);
        },
        cloth, LINE);
    draw::roundedRect(cr, -24, -11, 10, 22, 4);
    softShape(cr, palette::white, LINE);
    cairo_move_to(cr, 6, -4);
    cairo_line_to(cr, 14, -4);
    cairo_move_to(cr, 6, 4);
    cairo_line_to(cr, 14, 4);
    source(cr, withAlpha(palette::ink, 0.6));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The head in a 96 × 96 frame; expression 0 calm … 3 hurt.
void bossHead(cairo_t* cr, int expression) {
    // Coordinates here are pixels of the 96 by 96 head frame, not boss space. The painting order
    // matters: comb first so the skull hides its base, then eyes, beak and wattle, and last the
    // tears of expression 3.
    const double cx = 48, cy = 50;
    // Comb.
    cairo_new_path(cr);
    for (auto [x, y, r] : {std::tuple{30.0, 18.0, 9.0}, std::tuple{42.0, 11.0, 10.0}, std::tuple{55.0, 11.0, 10.0},
                           std::tuple{66.0, 18.0, 9.0}})
        draw::ellipse(cr, x, y, r, r);
    // The four comb circles overlap. The winding rule keeps the overlaps filled, where an even-odd
    // rule would turn them into holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The outline is stroked at double width and before the fill. The fill then hides the inner
    // half and the arcs between the lobes, leaving one rim of LINE width round the whole comb.
    // Swapping the two calls would show every circle's full edge.
    inkStroke(cr, LINE * 2);
    softFill(cr, palette::comb, 0.45, 0.7);
    cairo_new_path(cr);
    cairo_new_path(cr);
    draw::ellipse(cr, cx, cy, 36, 34);
    softShape(cr, palette::chickenWhite, LINE);
    // Eyes.
    for (double s : {-1.0, 1.0}) {
        const double ex = cx + s * 14, ey = 44;
        // Expression 3 shuts both eyes and expression 2 just the one on the right of the image, so
        // the head passes through a wince before it looks fully hurt.
        const bool squeezed = expression == 3 || (expression == 2 && s > 0);
        if (squeezed) {
            // A closed eye is a chevron with its point outwards. For the right eye, centred at x =
            // 62, the line goes from (55, 37) to (68, 44) and back to (55, 51); multiplying by s
            // mirrors it for the left.
            cairo_move_to(cr, ex - 7 * s, ey - 7);
            cairo_line_to(cr, ex + 6 * s, ey);
            cairo_line_to(cr, ex - 7 * s, ey + 7);
            source(cr, palette::ink);
            cairo_set_line_width(cr, 3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        } else {
            draw::ellipse(cr, ex, ey, 9, 11);
            source(cr, palette::white);
            cairo_fill_preserve(cr);
            inkStroke(cr, 2);
            cairo_new_path(cr);
            const double pr = expression == 0 ? 4.5 : 3.2;
            // Subtracting s * 2 moves both pupils towards the beak. Their radius drops from 4.5 to
            // 3.2 for the uncalm faces that still have open eyes. The highlight below is offset to
            // the left in both eyes, not mirrored, so the light appears to come from one side.
            draw::ellipse(cr, ex - s * 2, ey + 2, pr, pr * 1.2);
            source(cr, palette::ink);
            cairo_fill(cr);
            highlight(cr, ex - s * 2 - 1.5, ey, 1.4, 1.4, 0.95);
        }
        if (expression >= 1) {
            // Brows: cross at first, furious later.
            const double tilt = expression == 1 ? 4 : 7;
            cairo_move_to(cr, ex - s * 10, ey - 15 - tilt);
            cairo_line_to(cr, ex + s * 9, ey - 13 + tilt * 0.3);
            source(cr, palette::ink);
            cairo_set_line_width(cr, 4);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
    // Beak: closed, then opening wider as it hurts.
    const double open = expression == 0 ? 0 : expression * 4.0;
    cairo_move_to(cr, cx - 12, 60);
    cairo_curve_to(cr, cx - 4, 55, cx + 4, 55, cx + 12, 60);
    cairo_line_to(cr, cx, 70 - open * 0.2);
    cairo_close_path(cr);
    softShape(cr, palette::beak, 2);
    if (open > 0) {
        cairo_move_to(cr, cx - 10, 62 + open * 0.3);
        cairo_line_to(cr, cx + 10, 62 + open * 0.3);
        cairo_line_to(cr, cx, 70 + open);
        cairo_close_path(cr);
        softShape(cr, shade(palette::beak, 0.85), 2);
    }
    draw::ellipse(cr, cx + 6, 76 + open * 0.6, 5, 7);
    softShape(cr, palette::comb, 2);
    if (expression == 3) {
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, cx + s * 30, 52);
            cairo_curve_to(cr, cx + s * 34, 60, cx + s * 35, 64, cx + s * 31, 66);
            cairo_curve_to(cr, cx + s * 27, 66, cx + s * 26, 60, cx + s * 30, 52);
            cairo_close_path(cr);
            softShape(cr, {0.6, 0.85, 1.0}, 1.5);
        }
    }
}

TextureSpec chickenBoss() {
    // Leg: hip and foot below the body's right half.
    const Frame leg = placed(192, 0, 4, 56, 64, 96);
    // The lambda's frame index follows the order of this list: 0 is the body, 1 the leg. The leg
    // frame starts at x = 192, directly after the body, and fills the rest of the 256-pixel width.
    // Its boss-space corner (4, 56) becomes the frame's own corner through bossSpace.
    return texture({"chickenBoss"}, "gfx/chickenboss.tga", 0, 256, 256, {{0, 0, 192, 192}, leg},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
                           bossSpace(cr, f);
                           if (i == 0)
                               bossBody(cr, false);
                           else
                               bossLeg(cr, false);
                       });
                   });
}

TextureSpec chickenBossHead() {
    // Apart from each other, so that filtering at a frame's edge never picks up the
    // comb of the next.
    std::vector<Frame> frames;
    // Frames sit on a 128-pixel grid, leaving 32 empty pixels between neighbours. The index
    // doubles as the expression number passed to bossHead. With an adjustment of -56, a frame y of
    // 48 means boss-space -56, so head pixels convert by subtracting 104: the skull centre at 50
    // lands at -54.
    for (int i = 0; i < 4; ++i) frames.push_back({(i % 2) * 128, (i / 2) * 128, 96, 96, 0, HEAD_ADJUST_Y});
    return texture({"chickenBossHead"}, "gfx/chickenbosshead.tga", 0, 256, 256, frames,
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) { bossHead(cr, i); });
                   });
}

TextureSpec chickenBossWing() {
    return texture({"chickenBossWing"}, "gfx/chickenbosswing.tga", 2, 128, 64, {},
                   [](Canvas& c, const TextureSpec&) { bossWing(c.cr()); });
}

// Uses the same 192 by 192 frame and the same silhouette as the feathered body in chickenBoss.
// Changing the frame or the body ellipses in one place without the other would make the boss jump
// when one sprite takes the other's place.
TextureSpec bossClothesNaked() {
    return texture({"bossClothesNaked"}, "gfx/bossclothes_naked.tga", 0, 256, 256, {{0, 0, 192, 192}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
                           bossSpace(cr, f);
                           bossBody(cr, true);
                       });
                   });
}

TextureSpec bossClothesGloves() {
    return texture({"bossClothesGloves", "bossClothesGloves_0"}, "gfx/bossclothes_gloves.tga", 2, 128, 128,
                   {{0, 0, 128, 64}, {0, 64, 64, 64}}, [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           // Frame 0 repeats the whole bare wing and adds a glove over its tip,
                           // while frame 1 holds a glove alone. Neither uses bossSpace, because
                           // bossWing and glove work in the frame's own pixels.
                           if (i == 0) {
                               bossWing(cr);
                               glove(cr, 104, 36, 0.95);
                           } else {
                               glove(cr, 30, 32, 1.0);
                           }
                       });
                   });
}

TextureSpec bossClothesBoots() {
    // Covers the same boss-space rectangle as the bare leg in chickenBoss; just the position in
    // the image differs. The numbers 4, 56, 64 and 96 have to stay equal in both places for the
    // boot to line up with the leg.
    const Frame leg = placed(0, 0, 4, 56, 64, 96);
    return texture({"bossClothesBoots", "bossClothesBoots_0"}, "gfx/bossclothes_boots.tga", 0, 64, 128, {leg},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
                           bossSpace(cr, f);
                           bossLeg(cr, true);
                       });
                   });
}

// A garment: one frame over the boss-space rectangle it covers.
TextureSpec garment(const char* suffix, const char* file, int imageW, int imageH, int x, int y, int w, int h,
                    std::function<void(cairo_t*)> paint) {
    // Builds the two names and the file name from the parts given, for example bossClothesScarf,
    // bossClothesScarf_0 and gfx/bossclothes_scarf.tga. The garment sits at the image's top-left
    // corner, so w and h must fit within imageW and imageH. Even sizes keep the halved values in
    // placed exact.
    const std::string name = std::string("bossClothes") + suffix;
    // The painter is captured by value because the callback is kept in the returned spec, and the
    // parameter is gone once this function returns. The inner lambda takes a reference, as it is
    // used while the outer one is still running.
    return texture({name, name + "_0"}, std::string("gfx/bossclothes_") + file + ".tga", 0, imageW, imageH,
                   {placed(0, 0, x, y, w, h)}, [paint](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [&](cairo_t* cr, int, const Frame& f) {
                           bossSpace(cr, f);
                           paint(cr);
                       });
                   });
}

void button(cairo_t* cr, double x, double y, const Rgba& c) {
    draw::ellipse(cr, x, y, 3.2, 3.2);
    softShape(cr, c, 1.2);
}

TextureSpec scarf() {
    // The rectangle runs from (-56, -28) to (56, 48) in boss space. The painter uses boss
    // coordinates directly, so whatever it draws has to stay within those limits; the fringe,
    // ending at y = 47, comes closest to the bottom.
    return garment("Scarf", "scarf", 128, 128, -56, -28, 112, 76, [](cairo_t* cr) {
        const Rgba red{0.85, 0.15, 0.18};
        cairo_move_to(cr, -50, -18);
        cairo_curve_to(cr, -20, -2, 20, -2, 50, -18);
        cairo_line_to(cr, 52, -4);
        cairo_curve_to(cr, 20, 14, -20, 14, -52, -4);
        cairo_close_path(cr);
        softShape(cr, red, LINE);
        // The hanging end.
        cairo_move_to(cr, 14, 2);
        cairo_line_to(cr, 34, 4);
        cairo_line_to(cr, 30, 44);
        cairo_line_to(cr, 12, 42);
        cairo_close_path(cr);
        softShape(cr, red, LINE);
        for (double y : {14.0, 26.0}) {
            cairo_move_to(cr, 13, y);
            cairo_line_to(cr, 32, y + 1);
        }
        for (double x : {-32.0, -12.0, 8.0, 28.0}) {
            // The stripes across the neck band shorten towards its ends to follow the taper: at x
            // = 8 the line is about 13.4 units long, at x = -32 about 5.8. They join the two
            // stripes of the hanging end in one path and are stroked together.
            cairo_move_to(cr, x, -10 + std::abs(x) * 0.12);
            cairo_line_to(cr, x, 6 - std::abs(x) * 0.2);
        }
        source(cr, palette::white);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        for (double x = 14; x <= 30; x += 4) {
            cairo_move_to(cr, x - 1, 43);
            cairo_line_to(cr, x - 1, 47);
        }
        source(cr, red);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
}

TextureSpec cap() {
    // Boss-space y from -116 to -72 matches head-frame rows -12 to 32, so the cap sits on the comb
    // and forehead and rises above the head's own frame. Moving the head's adjustment means moving
    // this rectangle and the drawing with it.
    return garment("Cap", "cap", 128, 64, -44, -116, 88, 44, [](cairo_t* cr) {
        const Rgba wool{0.2, 0.45, 0.85};
        // The pompom goes first so the dome hides its lower part: it spans -114 to -98, and the
        // dome's curve peaks at -101. The white band is added afterwards to cover the dome's flat
        // lower edge at -80.
        draw::ellipse(cr, 0, -106, 9, 8);
        softShape(cr, palette::white, LINE);
        cairo_move_to(cr, -34, -80);
        cairo_curve_to(cr, -34, -108, 34, -108, 34, -80);
        cairo_close_path(cr);
        softShape(cr, wool, LINE);
        draw::roundedRect(cr, -38, -84, 76, 12, 5);
        softShape(cr, palette::white, LINE);
        for (double x = -24; x <= 24; x += 12) {
            cairo_move_to(cr, x, -88);
            cairo_line_to(cr, x * 0.9, -100);
        }
        source(cr, withAlpha(shade(wool, 0.7), 0.8));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
}

TextureSpec pants() {
    return garment("Pants", "pants", 128, 128, -64, 36, 128, 70, [](cairo_t* cr) {
        const Rgba denim{0.25, 0.38, 0.7};
        cairo_move_to(cr, -60, 48);
        cairo_line_to(cr, 60, 48);
        cairo_curve_to(cr, 62, 70, 58, 90, 52, 102);
        cairo_line_to(cr, 10, 102);
        // The inner legs meet at (0, 88), 14 units above the hems at 102. This notch is what
        // separates the two trouser legs, since the garment is a single closed outline.
        cairo_line_to(cr, 0, 88);
        cairo_line_to(cr, -10, 102);
        cairo_line_to(cr, -52, 102);
        cairo_curve_to(cr, -58, 90, -62, 70, -60, 48);
        cairo_close_path(cr);
        softShape(cr, denim, LINE);
        // The belt spans y from 44 to 53, over the trousers' top edge at 48, and the buckle from
        // 42 to 55 lies over the belt. This stacking depends on the drawing order.
        cairo_rectangle(cr, -60, 44, 120, 9);
        softShape(cr, {0.4, 0.25, 0.12}, LINE * 0.8);
        draw::roundedRect(cr, -7, 42, 14, 13, 2);
        softShape(cr, palette::gold, 1.6);
        cairo_move_to(cr, -30, 60);
        cairo_curve_to(cr, -30, 70, -20, 72, -14, 68);
        cairo_move_to(cr, 30, 60);
        cairo_curve_to(cr, 30, 70, 20, 72, 14, 68);
        source(cr, withAlpha(palette::gold, 0.9));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    });
}

TextureSpec coat() {
    return garment("Coat", "coat", 256, 128, -70, -34, 140, 128, [](cairo_t* cr) {
        const Rgba cloth{0.62, 0.12, 0.16};
        cairo_move_to(cr, -34, -30);
        cairo_curve_to(cr, -62, -20, -70, 20, -66, 60);
        cairo_curve_to(cr, -64, 80, -56, 92, -48, 92);
        cairo_line_to(cr, 48, 92);
        cairo_curve_to(cr, 56, 92, 64, 80, 66, 60);
        cairo_curve_to(cr, 70, 20, 62, -20, 34, -30);
        // The outline dips from the shoulders at (±34, -30) to (0, 20), leaving a transparent V
        // through which the layer beneath shows. The lapels and the front seam start from this V,
        // so they have to move with it.
        cairo_line_to(cr, 0, 20);
        cairo_close_path(cr);
        softShape(cr, cloth, LINE);
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, s * 34, -30);
            cairo_line_to(cr, s * 2, 18);
            cairo_line_to(cr, s * 20, 6);
            cairo_line_to(cr, s * 28, -6);
            cairo_close_path(cr);
            softShape(cr, shade(cloth, 1.25), LINE * 0.8);
            // Subtracting half the flap's width after the mirroring centres it on ±44, giving x
            // from 35 to 53 on the right and -53 to -35 on the left. The rectangle's corner is its
            // left edge on both sides, so it cannot simply be multiplied by s.
            draw::roundedRect(cr, s * 44 - 9, 54, 18, 6, 2);
            source(cr, withAlpha(palette::ink, 0.45));
            cairo_fill(cr);
        }
        cairo_move_to(cr, 0, 20);
        cairo_line_to(cr, 0, 92);
        inkStroke(cr, 1.8);
        cairo_new_path(cr);
        for (double y : {34.0, 54.0, 74.0}) {
            button(cr, -8, y, palette::gold);
            button(cr, 8, y, palette::gold);
        }
    });
}

TextureSpec shirt() {
    return garment("Shirt", "shirt", 128, 128, -62, -28, 124, 104, [](cairo_t* cr) {
        const Rgba cloth{0.62, 0.82, 0.98};
        cairo_move_to(cr, -30, -22);
        cairo_curve_to(cr, -58, -12, -64, 30, -58, 72);
        cairo_line_to(cr, 58, 72);
        cairo_curve_to(cr, 64, 30, 58, -12, 30, -22);
        cairo_close_path(cr);
        softShape(cr, cloth, LINE);
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, 0, -14);
            cairo_line_to(cr, s * 30, -24);
            cairo_line_to(cr, s * 16, 0);
            cairo_close_path(cr);
            softShape(cr, palette::white, LINE * 0.8);
        }
        cairo_move_to(cr, 0, -12);
        cairo_line_to(cr, 0, 72);
        inkStroke(cr, 1.4);
        cairo_new_path(cr);
        // Buttons fall at y = 6, 22, 38 and 54; the next value, 70, fails the strict comparison,
        // which keeps a button off the hem at 72. The path was cleared just before because
        // inkStroke leaves the front seam in it.
        for (double y = 6; y < 70; y += 16) button(cr, 0, y, palette::white);
        // A pocket with a pen.
        cairo_rectangle(cr, -40, 14, 18, 16);
        softShape(cr, shade(cloth, 0.95), 1.6);
        // The pen reaches from y = 8 to 18 and the pocket begins at 14. Being painted second, the
        // pen lies over the pocket's edge and sticks out 6 units above it.
        cairo_rectangle(cr, -36, 8, 3, 10);
        source(cr, palette::laserRed);
        cairo_fill(cr);
    });
}

TextureSpec underwear() {
    return garment("Underwear", "underwear", 128, 64, -60, 46, 120, 52, [](cairo_t* cr) {
        cairo_move_to(cr, -56, 56);
        cairo_line_to(cr, 56, 56);
        cairo_curve_to(cr, 56, 76, 48, 90, 38, 94);
        cairo_curve_to(cr, 20, 84, 10, 84, 0, 94);
        cairo_curve_to(cr, -10, 84, -20, 84, -38, 94);
        cairo_curve_to(cr, -48, 90, -56, 76, -56, 56);
        cairo_close_path(cr);
        softShape(cr, palette::white, LINE);
        // Hearts.
        for (auto [x, y] : {std::pair{-36.0, 68.0}, std::pair{-12.0, 74.0}, std::pair{14.0, 66.0}, std::pair{36.0, 74.0},
                            std::pair{0.0, 60.0}}) {
            // Each heart is a closed sub-path made of two mirrored curves, starting and ending at
            // its lower tip. They gather in one path for a single fill after the loop.
            cairo_move_to(cr, x, y + 4);
            cairo_curve_to(cr, x - 7, y - 1, x - 4, y - 6, x, y - 2);
            cairo_curve_to(cr, x + 4, y - 6, x + 7, y - 1, x, y + 4);
            cairo_close_path(cr);
        }
        source(cr, palette::comb);
        cairo_fill(cr);
        // Painted last so that the band, from y = 50 to 58, hides the cloth's upper edge at 56
        // along with the top of the heart centred at (0, 60).
        cairo_rectangle(cr, -56, 50, 112, 8);
        softShape(cr, {0.9, 0.9, 0.95}, LINE * 0.8);
    });
}

TextureSpec undershirt() {
    return garment("Undershirt", "undershirt", 128, 128, -58, -24, 116, 88, [](cairo_t* cr) {
        cairo_move_to(cr, -24, -20);
        // The straps are 8 units wide, from 16 to 24 on each side, with the neckline curving down
        // between them. The outline is symmetric by hand: changing a point on one side needs the
        // same change, with x negated, on the other.
        cairo_line_to(cr, -16, -20);
        cairo_curve_to(cr, -12, -6, 12, -6, 16, -20);
        cairo_line_to(cr, 24, -20);
        cairo_curve_to(cr, 28, 0, 40, 4, 52, 6);
        cairo_curve_to(cr, 56, 30, 56, 48, 52, 62);
        cairo_line_to(cr, -52, 62);
        cairo_curve_to(cr, -56, 48, -56, 30, -52, 6);
        cairo_curve_to(cr, -40, 4, -28, 0, -24, -20);
        cairo_close_path(cr);
        softShape(cr, {0.96, 0.96, 0.94}, LINE);
        for (double y = 14; y < 60; y += 10) {
            cairo_move_to(cr, -40, y);
            cairo_line_to(cr, 40, y);
        }
        source(cr, withAlpha(palette::chickenShade, 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    });
}

// ---- The mother hen ----

const Rgba kHenShell{0.98, 0.92, 0.80};

void henEggPath(cairo_t* cr) {
    // Cairo does not keep the current path in its saved state. The outline therefore survives the
    // restore already turned and in place, while the caller gets its plain axes back for shading
    // and stroking. Callers rebuild it whenever they need it again, since clipping consumes the
    // path.
    cairo_save(cr);
    cairo_translate(cr, 128, 158);
    cairo_rotate(cr, M_PI / 2);
    eggPath(cr, 0, 0, 172, 164, true);
    cairo_restore(cr);
}

TextureSpec motherHen() {
    return texture({"bossMotherHen"}, "gfx/motherHen.tga", 0, 512, 256, {{0, 0, 256, 256}, {256, 0, 256, 256}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           // The crack overlay is a separate frame with the same 256 by 256 layout
                           // as the hen. Clipping it to the identical egg path keeps the lines on
                           // the shell when the frame is laid over her. This branch has its own
                           // save and restore and must return before the hen is drawn.
                           if (i == 1) {
                               // Cracks over the shell, shown more and more as it breaks.
                               cairo_save(cr);
                               henEggPath(cr);
                               cairo_clip(cr);
                               // Impact points with jagged branches running outwards.
                               draw::Random random(9);
                               const double hits[][2] = {{100, 120}, {160, 150}, {118, 200}, {170, 215}, {84, 170}};
                               for (const auto& h : hits) {
                                   const int branches = 3 + int(random.uniform() * 2);
                                   for (int k = 0; k < branches; ++k) {
                                       double x = h[0], y = h[1];
                                       // Each branch starts in the first 60 percent of its own
                                       // sector, which keeps neighbours from starting in the same
                                       // direction. With three branches, the second sets off
                                       // between 120 and 192 degrees. Its four segments then bend
                                       // by up to 0.7 radians each and add up to at most 56
                                       // pixels.
                                       double a = 2 * M_PI * (k + random.uniform() * 0.6) / branches;
                                       cairo_move_to(cr, x, y);
                                       for (int seg = 0; seg < 4; ++seg) {
                                           a += random.range(-0.7, 0.7);
                                           const double len = random.range(7, 14);
                                           x += len * std::cos(a);
                                           y += len * std::sin(a);
                                           cairo_line_to(cr, x, y);
                                       }
                                   }
                               }
                               cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                               cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                               source(cr, {1.0, 1.0, 0.95, 0.9});
                               cairo_set_line_width(cr, 5);
                               // Preserving the path lets the same cracks be stroked twice. The
                               // dark 2.6 line over the pale 5 line leaves a light rim of 1.2 on
                               // each side, like chipped shell edges. As both strokes take in the
                               // complete path, no pale rim covers another crack's dark core.
                               cairo_stroke_preserve(cr);
                               source(cr, {0.30, 0.20, 0.12});
                               cairo_set_line_width(cr, 2.6);
                               cairo_stroke(cr);
                               cairo_restore(cr);
                               return;
                           }
                           // Feet, wings, the egg of a body, the head.
                           for (double x : {104.0, 152.0}) {
                               for (double dx : {-12.0, 0.0, 12.0}) {
                                   cairo_move_to(cr, x, 236);
                                   cairo_line_to(cr, x + dx, 250);
                               }
                               inkedLine(cr, kFeet, 4.5, 8);
                           }
                           // The head peeks out of the top of the egg.
                           cairo_save(cr);
                           cairo_translate(cr, 128, 74);
                           cairo_scale(cr, 2.6, 2.6);
                           ChickenLook look;
                           look.plumage = {0.85, 0.62, 0.42};
                           look.belly = {0.95, 0.82, 0.66};
                           look.hat = Hat::Bow;
                           look.hatColour = {0.95, 0.45, 0.7};
                           look.angryBrows = true;
                           cairo_save(cr);
                           // The clip is in scaled units and ends at y = 3, which is 74 + 3 * 2.6
                           // = 81.8 in the frame. This cuts away the chicken's lower body so that
                           // it cannot appear beside the egg. The inner save holds the clip, the
                           // outer one the position and scale.
                           cairo_rectangle(cr, -30, -30, 60, 33);
                           cairo_clip(cr);
                           chicken(cr, look, 1.0);
                           cairo_restore(cr);
                           cairo_restore(cr);
                           for (double s : {-1.0, 1.0}) {
                               cairo_save(cr);
                               cairo_translate(cr, 128 + s * 62, 140);
                               // Mirroring is set before the rotation, so the turn is mirrored too
                               // and both wings droop outwards by 0.5 radians. With the calls
                               // swapped, one wing would point up.
                               cairo_scale(cr, s, 1);
                               cairo_rotate(cr, 0.5);
                               wingPath(cr, 62, 40);
                               softShape(cr, {0.85, 0.62, 0.42}, LINE);
                               cairo_restore(cr);
                           }
                           henEggPath(cr);
                           softFill(cr, kHenShell, 0.6, 0.7);
                           inkStroke(cr, LINE + 0.6);
                           cairo_new_path(cr);
                           // The shell outline was cleared after stroking and is built again here
                           // as a clip, so speckles and highlight near the rim are cut at the
                           // egg's edge. The restore lifts the clip before the apron is drawn.
                           cairo_save(cr);
                           henEggPath(cr);
                           cairo_clip(cr);
                           draw::Random random(3);
                           for (int k = 0; k < 26; ++k) {
                               draw::ellipse(cr, random.range(60, 196), random.range(80, 240), random.range(2, 5),
                                             random.range(1.5, 4));
                           }
                           source(cr, {0.72, 0.55, 0.38, 0.5});
                           cairo_fill(cr);
                           highlight(cr, 96, 110, 26, 14, 0.5);
                           cairo_restore(cr);
                           // An apron with a heart: she is a mother after all.
                           cairo_move_to(cr, 92, 150);
                           cairo_line_to(cr, 164, 150);
                           cairo_curve_to(cr, 170, 190, 160, 216, 128, 222);
                           cairo_curve_to(cr, 96, 216, 86, 190, 92, 150);
                           cairo_close_path(cr);
                           softShape(cr, {0.98, 0.72, 0.82}, LINE);
                           cairo_move_to(cr, 128, 196);
                           cairo_curve_to(cr, 114, 184, 118, 172, 128, 180);
                           cairo_curve_to(cr, 138, 172, 142, 184, 128, 196);
                           cairo_close_path(cr);
                           source(cr, palette::comb);
                           cairo_fill(cr);
                       });
                   });
}

// ---- Machines ----

TextureSpec sphereShip() {
    return texture({"sphereship"}, "gfx/sphereship.tga", 0, 256, 256, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 128;
        // Four beam emitters at 0, 90, 180 and 270 degrees (the beams' headings).
        for (int k = 0; k < 4; ++k) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // The angle is negated because y points down: k = 1 aims an emitter up the screen,
            // which is 90 degrees in the usual counter-clockwise sense. Each emitter starts at
            // radius 70, and the sphere of radius 86, drawn afterwards, hides its inner end. The
            // glow reaches 114 + 14 = 128, the edge of the image.
            cairo_rotate(cr, -k * M_PI / 2);
            cairo_move_to(cr, 70, -16);
            cairo_line_to(cr, 110, -10);
            cairo_line_to(cr, 110, 10);
            cairo_line_to(cr, 70, 16);
            cairo_close_path(cr);
            softShape(cr, palette::metalDark, LINE);
            draw::ellipse(cr, 112, 0, 6, 11);
            softShape(cr, palette::plasmaGreen, 1.8);
            draw::glow(cr, 114, 0, 14, {0.5, 1.0, 0.5, 0.6});
            cairo_restore(cr);
        }
        draw::ellipse(cr, cx, cy, 86, 86);
        softFill(cr, palette::metal, 0.6, 0.45);
        inkStroke(cr, LINE + 0.6);
        cairo_new_path(cr);
        cairo_save(cr);
        draw::ellipse(cr, cx, cy, 86, 86);
        cairo_clip(cr);
        // Panel seams: latitude and longitude lines.
        for (double k : {0.3, 0.65}) draw::ellipse(cr, cx, cy, 86 * k, 86);
        cairo_move_to(cr, cx, cy - 86);
        cairo_line_to(cr, cx, cy + 86);
        for (int k = -2; k <= 2; ++k) {
            cairo_move_to(cr, cx - 90, cy + k * 30);
            cairo_line_to(cr, cx + 90, cy + k * 30);
        }
        source(cr, withAlpha(palette::metalDark, 0.6));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_restore(cr);
        for (int k = 0; k < 12; ++k) {
            const double a = k * M_PI / 6;
            rivet(cr, cx + 60 * std::cos(a), cy + 60 * std::sin(a), 3);
        }
        // The window is painted twice, once as a backdrop behind the pilot and again below with a
        // faint tint of 0.2 opacity over him, which puts him behind the glass.
        glass(cr, [=](cairo_t* k) { draw::ellipse(k, cx, cy, 34, 34); }, LINE);
        cairo_save(cr);
        cairo_translate(cr, cx, cy + 4);
        cairo_scale(cr, 1.25, 1.25);
        ChickenLook pilot;
        pilot.hat = Hat::Helmet;
        pilot.hatColour = palette::metal;
        pilot.angryBrows = true;
        cairo_save(cr);
        // The clip keeps the pilot within the window. At a scale of 1.25 the radius of 27 becomes
        // 33.75 and the centre comes to y = 132 - 3.75 = 128.25, just inside the 34-pixel porthole
        // centred at 128. Changing the scale or offset means recomputing this ellipse.
        draw::ellipse(cr, 0, -3, 27, 27);
        cairo_clip(cr);
        chicken(cr, pilot, 1.6);
        cairo_restore(cr);
        cairo_restore(cr);
        glass(cr, [=](cairo_t* k) { draw::ellipse(k, cx, cy, 34, 34); }, LINE, {0.6, 0.85, 1.0, 0.2});
    });
}

TextureSpec bossUfo() {
    return texture({"bossUfo"}, "gfx/ufoboss.tga", 0, 256, 512, gridFrames(5, 192, 96, 1),
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           // Frames 0 to 3 have phases 0, 0.25, 0.5 and 0.75, and frame 4 comes
                           // back to 0, so the fifth frame starts from the same light positions as
                           // the first.
                           const double phase = (i % 4) / 4.0;
                           // Dome with the pilot.
                           cairo_save(cr);
                           draw::ellipse(cr, 96, 40, 40, 32);
                           cairo_clip(cr);
                           draw::ellipse(cr, 96, 40, 40, 32);
                           softFill(cr, {0.5, 0.8, 1.0, 0.9}, 0.5, 0.6);
                           cairo_new_path(cr);
                           cairo_translate(cr, 96, 40);
                           cairo_scale(cr, 1.2, 1.2);
                           ChickenLook pilot;
                           pilot.hat = Hat::Antenna;
                           pilot.hatColour = palette::plasmaGreen;
                           pilot.angryBrows = true;
                           chicken(cr, pilot, 1.8);
                           cairo_restore(cr);
                           // The dome's outline waits until the clip is gone, since the clip would
                           // have cut off the outer half of the stroke. The hull, painted next
                           // from y = 38 to 86, covers the dome's lower part and the pilot's body.
                           draw::ellipse(cr, 96, 40, 40, 32);
                           inkStroke(cr, LINE);
                           cairo_new_path(cr);
                           highlight(cr, 80, 24, 12, 6, 0.5);
                           // Hull.
                           draw::ellipse(cr, 96, 62, 92, 24);
                           softShape(cr, palette::metal, LINE);
                           draw::ellipse(cr, 96, 72, 60, 10);
                           softShape(cr, palette::metalDark, LINE * 0.8);
                           for (double s : {-1.0, 1.0}) {
                               draw::ellipse(cr, 96 + s * 55, 74, 12, 6);
                               softShape(cr, shade(palette::metalDark, 0.6), LINE * 0.7);
                           }
                           // Rim lights chasing round.
                           for (int k = 0; k < 12; ++k) {
                               // A full phase would move the lights three places, or 90 degrees.
                               // As every third light is lit, the pattern then falls onto itself,
                               // so the four-step cycle closes without a jump; each frame advances
                               // it by 0.75 of a place.
                               const double a = 2 * M_PI * (k + phase * 3) / 12;
                               // A negative sine is the far side of the ring, which lies higher in
                               // the image, so lights there are left out as hidden by the hull.
                               // The margin of -0.2 keeps those just past the left and right ends.
                               if (std::sin(a) < -0.2) continue;
                               const double x = 96 + 82 * std::cos(a), y = 62 + 14 * std::sin(a);
                               const bool lit = (k % 3) == 0;
                               draw::ellipse(cr, x, y, 4, 3);
                               softShape(cr, lit ? Rgba{0.5, 1.0, 0.4} : Rgba{0.25, 0.45, 0.3}, 1.2);
                               if (lit) draw::glow(cr, x, y, 9, {0.6, 1.0, 0.5, 0.6});
                           }
                       });
                       repeatFirstFrame(c, spec);
                   });
}

// A tentacle strip from its root at the left: tapering, ringed, with suckers.
void tentacleStrip(cairo_t* cr, double length, double height) {
    // The sizes derive from the strip's height, so one function serves both frames. At a height of
    // 32 the half-width falls from 14.08 at the root to 5.12 at the tip, around a centre line of
    // 16.
    const double cy = height / 2, root = height * 0.44, tip = height * 0.16;
    const Rgba skin{0.62, 0.36, 0.78};
    cairo_move_to(cr, 0, cy - root);
    cairo_curve_to(cr, length * 0.5, cy - root * 0.8, length * 0.8, cy - tip * 1.5, length - 2, cy - tip);
    cairo_curve_to(cr, length + 1, cy - tip, length + 1, cy + tip, length - 2, cy + tip);
    cairo_curve_to(cr, length * 0.8, cy + tip * 1.5, length * 0.5, cy + root * 0.8, 0, cy + root);
    cairo_close_path(cr);
    softShape(cr, skin, 1.8);
    for (double x = 10; x < length - 10; x += 14) {
        // The half-width is interpolated linearly along the strip to size the ring and sucker: in
        // the 192-pixel strip at x = 94 it is about 9.7. The sucker sits 7 pixels on, halfway to
        // the next ring, and the added 0.5 keeps it visible near the thin end.
        const double t = x / length, half = root + (tip - root) * t;
        cairo_move_to(cr, x, cy - half * 0.9);
        cairo_curve_to(cr, x + 3, cy - half * 0.3, x + 3, cy + half * 0.3, x, cy + half * 0.9);
        source(cr, withAlpha(shade(skin, 0.6), 0.7));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        draw::ellipse(cr, x + 7, cy + half * 0.55, half * 0.25 + 0.5, half * 0.22 + 0.5);
        source(cr, {0.95, 0.75, 0.9, 0.9});
        cairo_fill(cr);
    }
}

TextureSpec tentacle() {
    return texture({"tentacle"}, "gfx/tentacle.tga", 2, 256, 64, {{0, 0, 192, 32}, {0, 32, 128, 32}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
                           tentacleStrip(cr, f.width, f.height);
                       });
                   });
}

// Guns point along +x from their origin; the frame's adjustment keeps the turret
// (the hit area, 16 behind the origin) and the muzzle inside a tight frame.
void gunTurret(cairo_t* cr, const Rgba& trim) {
    // The turret's disc spans x from -31 to -1 and its 2-wide outline takes it to -32, the left
    // edge of the frames in laserGun. A larger disc would be cut off there.
    draw::ellipse(cr, -16, 0, 15, 15);
    softShape(cr, palette::metalDark, 2);
    draw::ellipse(cr, -16, 0, 7, 7);
    softShape(cr, trim, 1.4);
}

// The index follows the order of the frame list in laserGun, and the default branch serves the
// fifth entry. In the cases with a barrel the turret is painted last, so it covers the barrel's
// rear end at x = -4 or -6.
void gunFrame(cairo_t* cr, int i) {
    switch (i) {
    case 0: // laser gun, muzzle at 75
        cairo_rectangle(cr, -4, -5, 76, 10);
        softShape(cr, palette::metal, 2);
        for (double x : {16.0, 34.0, 52.0}) {
            cairo_rectangle(cr, x, -7, 5, 14);
            softShape(cr, palette::metalDark, 1.4);
        }
        draw::ellipse(cr, 74, 0, 4, 6);
        softShape(cr, palette::plasmaGreen, 1.4);
        gunTurret(cr, palette::plasmaGreen);
        break;
    case 1: // beam gun, muzzle at 84
        cairo_move_to(cr, -4, -8);
        cairo_line_to(cr, 70, -12);
        cairo_line_to(cr, 82, -14);
        cairo_line_to(cr, 82, 14);
        cairo_line_to(cr, 70, 12);
        cairo_line_to(cr, -4, 8);
        cairo_close_path(cr);
        softShape(cr, palette::metal, 2);
        draw::ellipse(cr, 82, 0, 5, 14);
        softShape(cr, palette::laserRed, 1.6);
        draw::glow(cr, 84, 0, 12, {1.0, 0.3, 0.3, 0.6});
        gunTurret(cr, palette::laserRed);
        break;
    case 2: // egg gun, muzzle at 20
        draw::roundedRect(cr, -6, -13, 28, 26, 5);
        softShape(cr, palette::metal, 2);
        draw::ellipse(cr, 20, 0, 5, 11);
        softShape(cr, palette::ink, 1.4);
        gunTurret(cr, palette::eggShell);
        break;
    case 3: // spare turret
        gunTurret(cr, palette::metal);
        break;
    default: // bolt gun, muzzle at 60
        cairo_rectangle(cr, -4, -5, 62, 10);
        softShape(cr, palette::metal, 2);
        for (double x = 8; x < 56; x += 8) {
            draw::ellipse(cr, x, 0, 3, 8);
            softShape(cr, {0.7, 0.35, 1.0}, 1.2);
        }
        draw::glow(cr, 60, 0, 10, {0.8, 0.4, 1.0, 0.7});
        gunTurret(cr, {0.7, 0.35, 1.0});
        break;
    }
}

TextureSpec laserGun() {
    // Each frame spans from the turret's back (−32) to just past its muzzle.
    return texture({"lasergun"}, "gfx/lasergun.tga", 0, 256, 128,
                   {{0, 0, 112, 32, 24, 0}, {112, 0, 120, 40, 28, 0}, {0, 40, 64, 36, 0, 0},
                    {64, 40, 32, 32, -16, 0}, {112, 40, 96, 32, 16, 0}},
                   [](Canvas& c, const TextureSpec& spec) {
                       // In each entry adjustX equals width / 2 - 32, so bossSpace puts the gun's
                       // origin 32 pixels from the left edge. The first gun has 112 / 2 - 32 = 24
                       // and covers x from -32 to 80. Changing a width therefore means recomputing
                       // its adjustment.
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
                           bossSpace(cr, f);
                           gunFrame(cr, i);
                       });
                   });
}

// The egg-shell surface of the final boss: the lower half of the image is what
// hangs into the play field when its centre sits on the top edge.
TextureSpec yolkSurface() {
    return texture({"yolkSurface"}, "gfx/yolkSurface.tga", 0, 1024, 512, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        // The ellipse is centred above the image and wider than it, so only its lower arc shows.
        // It bottoms out at y = 400 in the middle and leaves the sides near y = 238. One lambda
        // provides both the painted outline and the clip, which keeps the two equal.
        auto shell = [](cairo_t* k) { draw::ellipse(k, 512, -40, 660, 440); };
        shell(cr);
        art::gradientSource(cr, cairo_pattern_create_radial(420, 120, 40, 512, 0, 700),
                            {{0, {1.0, 0.98, 0.92}}, {0.55, {0.96, 0.90, 0.76}}, {1, {0.72, 0.62, 0.48}}});
        cairo_fill_preserve(cr);
        inkStroke(cr, 5);
        cairo_new_path(cr);
        cairo_save(cr);
        shell(cr);
        cairo_clip(cr);
        // Armour bands, rivets and speckles.
        for (double ry : {330.0, 240.0}) {
            // The factor 1.5 is the shell's own ratio of 660 to 440, so the bands run concentric
            // with its edge. Their lowest points are at y = 290 and 200.
            draw::ellipse(cr, 512, -40, ry * 1.5, ry);
            source(cr, withAlpha(shade(palette::eggShell, 0.6), 0.7));
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
        }
        for (int k = 0; k < 24; ++k) {
            // Angles run from 0.08 pi to 0.92 pi, the lower arc of the ellipse. Dividing by 23,
            // one less than the number of rivets, puts the last one exactly at the far end. The
            // factor 0.98 and the lift of 12 set them just inside the outer band.
            const double a = M_PI * (0.08 + 0.84 * k / 23.0);
            rivet(cr, 512 + 1.5 * 330 * std::cos(a) * 0.98, -40 + 330 * std::sin(a) * 0.98 - 12, 4);
        }
        draw::Random random(31);
        for (int k = 0; k < 160; ++k) {
            // Speckles are scattered over a plain rectangle reaching y = 420, past the shell's
            // lowest point at 400, and the clip discards those that fall outside. They are filled
            // together so that overlapping ones do not darken.
            draw::ellipse(cr, random.range(0, 1024), random.range(0, 420), random.range(2, 7), random.range(1.5, 5));
        }
        source(cr, {0.7, 0.55, 0.4, 0.35});
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

TextureSpec yolkRaygun() {
    return texture({"yolkRaygun"}, "gfx/yolkRaygun.tga", 0, 128, 64, {{0, 0, 128, 64, 8, 0}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
                           // With a width of 128 and an adjustment of 8 the shift is 56, so the
                           // frame covers x from -56 to 72. The mount at -54 and the muzzle at 70
                           // nearly fill it, leaving hardly any space for a longer barrel.
                           bossSpace(cr, f);
                           // Mount at the back (towards the shell), barrel to +x.
                           draw::roundedRect(cr, -54, -22, 20, 44, 5);
                           softShape(cr, palette::metalDark, 2);
                           draw::ellipse(cr, -14, 0, 24, 20);
                           softShape(cr, palette::metal, 2);
                           cairo_move_to(cr, 4, -10);
                           cairo_line_to(cr, 60, -8);
                           cairo_line_to(cr, 70, -14);
                           cairo_line_to(cr, 70, 14);
                           cairo_line_to(cr, 60, 8);
                           cairo_line_to(cr, 4, 10);
                           cairo_close_path(cr);
                           softShape(cr, palette::metal, 2);
                           for (double x : {20.0, 34.0, 48.0}) {
                               cairo_rectangle(cr, x, -11, 6, 22);
                               softShape(cr, palette::yolk, 1.4);
                           }
                           draw::glow(cr, 70, 0, 14, {1.0, 0.85, 0.2, 0.8});
                           draw::ellipse(cr, -14, 0, 9, 9);
                           glass(cr, [](cairo_t* k) { draw::ellipse(k, -14, 0, 9, 9); }, 1.6, palette::yolk);
                       });
                   });
}

// The fried egg of the final boss (and of a cutscene): white and yolk share a frame.
void eggWhitePath(cairo_t* cr) { lumpPath(cr, 80, 80, 70, 9, 0.1, 17, 0.3); }

TextureSpec yolkWhite() {
    return texture({"yolkWhite"}, "gfx/yolkWhite.tga", 0, 256, 256, {{0, 0, 160, 160}}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        eggWhitePath(cr);
        softFill(cr, {0.98, 0.98, 1.0}, 0.4, 0.82);
        inkStroke(cr, LINE);
        cairo_new_path(cr);
        cairo_save(cr);
        eggWhitePath(cr);
        cairo_clip(cr);
        // Apart from its centre and radius this line takes the same arguments as eggWhitePath, so
        // it echoes the outer shape. Being 14 smaller and moved 6 pixels right and down, it reads
        // as shading towards the lower right rim, and the clip holds it inside the white.
        lumpPath(cr, 86, 86, 56, 9, 0.1, 17, 0.3);
        source(cr, {0.85, 0.86, 0.92, 0.35});
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        highlight(cr, 48, 44, 16, 8, 0.8);
        cairo_restore(cr);
    });
}

TextureSpec yolkYolk() {
    return texture({"yolkYolk"}, "gfx/yolkYolk.tga", 0, 256, 256, {{0, 0, 160, 160}}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        // The yolk is centred at (80, 80) in a 160 by 160 frame, the same as the white, so the two
        // sprites align when drawn at one position. The glow comes first and shows as a halo round
        // the 34-pixel yolk.
        draw::glow(cr, 80, 80, 44, {1.0, 0.7, 0.1, 0.4});
        draw::ellipse(cr, 80, 80, 34, 34);
        softFill(cr, palette::yolk, 0.45, 0.72);
        inkStroke(cr, LINE);
        cairo_new_path(cr);
        highlight(cr, 68, 66, 11, 7, 0.75);
        highlight(cr, 62, 62, 3, 2, 0.95);
    });
}

} // namespace

// The builders above sit in an unnamed namespace, so other source files reach them through this
// function. A new boss texture needs a line here as well as its builder, or it is not added to the
// manifest.
void addBossTextures(Manifest& m) {
    m.add(chickenBoss());
    m.add(chickenBossHead());
    m.add(chickenBossWing());
    m.add(bossClothesGloves());
    m.add(scarf());
    m.add(bossClothesBoots());
    m.add(cap());
    m.add(pants());
    m.add(coat());
    m.add(shirt());
    m.add(underwear());
    m.add(undershirt());
    m.add(bossClothesNaked());
    m.add(motherHen());
    m.add(sphereShip());
    m.add(bossUfo());
    m.add(tentacle());
    m.add(laserGun());
    m.add(yolkSurface());
    m.add(yolkRaygun());
    m.add(yolkWhite());
    m.add(yolkYolk());
}

} // namespace datagen
