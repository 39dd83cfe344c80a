// Textures: cutscene props and scenery (the hero's turning ship is drawn with the
// player's ship). The Yolk-Star's layers share one frame size so that they stack;
// signs that the scenes mirror carry pictures, not words.
#include <cmath>
#include <string>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"
#include "CreatureKit.h"

namespace datagen {

namespace {

using art::shade;
using art::withAlpha;
using namespace art::kit;

// Describes the cutscene pictures as texture specs, each pairing an output path, an image size and
// its frames with a lambda that paints them through cairo. The small builders below return these
// specs, and addCutsceneTextures at the end hands them to the manifest. Shared helpers such as
// post, burgerIcon and starShellPath work on the caller's context, so colours and line settings
// carry over from one step to the next unless a save and restore encloses them. Pictures are
// painted back to front, and a finished shape has to leave the current path empty, or its outline
// would join the next one. LINE is the usual ink width, in pixels where nothing is scaled.
constexpr double LINE = 2.0;

// ---- Props of the introduction ----

// The boss of the introduction: a chicken in a general's cap, the size of every
// chicken so that the chicken wings fit it.
TextureSpec introBoss() {
    // The single frame is the 50 by 50 chicken cell inside a 64 by 64 image. Moving the origin to
    // (25, 25) puts the chicken's centre at the cell's centre, so the kit's coordinates can be
    // used as they stand. No wings are drawn here.
    return texture({"introBoss"}, "gfx/introBoss.tga", 0, 64, 64, {{0, 0, 50, 50}}, [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame&) {
            cairo_translate(cr, 25, 25);
            ChickenLook look;
            look.plumage = {0.96, 0.94, 0.90};
            look.hat = Hat::Cap;
            look.hatColour = {0.25, 0.3, 0.22};
            look.angryBrows = true;
            chicken(cr, look);
            // Medals on the chest and a gold badge on the cap.
            for (double x : {-4.0, 0.0, 4.0}) {
                // Each ribbon is centred on x and runs from y = 3 to 6. The disc below has radius
                // 1.5 around 7.5, so it starts exactly where the ribbon ends.
                cairo_rectangle(cr, x - 1.4, 3, 2.8, 3);
                source(cr, x == 0 ? palette::laserRed : palette::ionBlue);
                cairo_fill(cr);
                draw::ellipse(cr, x, 7.5, 1.5, 1.5);
                softShape(cr, palette::gold, 0.6);
            }
            // Drawn after the chicken so that it lies on top of the cap; the upper tip reaches y =
            // -21.4, still inside the cell's limit of -25.
            starPath(cr, 0, -19, 2.4, 1.0, 5);
            softShape(cr, palette::gold, 0.6);
        });
    });
}

// The Yolk-Star, an egg-shaped station: 0 its frame and glowing core, 1 a welding
// flare that moves over it (white: the scene tints it), 2-5 the plating of
// construction stages 0 to 3.
constexpr double STAR_CX = 128, STAR_CY = 128, STAR_RX = 104, STAR_RY = 118;

// Appends the station's outline to the current path without painting it, so callers can clip to it
// or stroke it. The kit's egg lies along x; the quarter turn points +x upwards, and with
// bigEndRight false the big end is at the bottom. Cairo's save and restore do not cover the path,
// so the outline outlives the restore while the rotation is undone. The egg spans x 24 to 232 and
// y 10 to 246, which leaves a margin for the ink within a 256 pixel frame.
void starShellPath(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, STAR_CX, STAR_CY);
    cairo_rotate(cr, -M_PI / 2);
    eggPath(cr, 0, 0, 2 * STAR_RY, 2 * STAR_RX, false);
    cairo_restore(cr);
}

// Paints the glowing core first and the girders over it, so the yolk shows through the open frame.
void starBase(cairo_t* cr) {
    draw::glow(cr, STAR_CX, STAR_CY + 10, 80, {1.0, 0.75, 0.1, 0.9});
    draw::ellipse(cr, STAR_CX, STAR_CY + 10, 44, 44);
    softShape(cr, palette::yolk, LINE);
    // Girders: rings and ribs of the egg.
    cairo_save(cr);
    starShellPath(cr);
    // The girder lines run past the shell on purpose and the clip trims them to its curve. The
    // path is then cleared, because the outline would otherwise be stroked together with the
    // girders.
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Rings stand 30 apart from y = 38 to 218, seven in all; the next would be at 248, past the
    // limit of 228.
    for (double y = STAR_CY - 90; y <= STAR_CY + 100; y += 30) {
        cairo_move_to(cr, STAR_CX - 120, y);
        cairo_line_to(cr, STAR_CX + 120, y);
    }
    // Both ellipses keep the full height and only narrow in width, to about 36 and 75 pixels
    // either side of the centre, which makes them read as ribs curving around a solid body.
    for (double k : {0.35, 0.72}) draw::ellipse(cr, STAR_CX, STAR_CY, STAR_RX * k, STAR_RY);
    cairo_move_to(cr, STAR_CX, STAR_CY - STAR_RY);
    cairo_line_to(cr, STAR_CX, STAR_CY + STAR_RY);
    inkedLine(cr, palette::metal, 2.6, 5);
    cairo_restore(cr);
    // The shell is stroked again after the restore has lifted the clip; inside the clip, the outer
    // half of the line would be cut away.
    starShellPath(cr);
    inkedLine(cr, palette::metal, 3, 6);
}

void starFlare(cairo_t* cr) {
    draw::glow(cr, 128, 128, 26, {1, 1, 1, 0.7});
    starPath(cr, 128, 128, 16, 3, 4);
    source(cr, palette::white);
    cairo_fill(cr);
    // The smaller star is turned by 45 degrees, so its four tips fall between the tips of the
    // larger one.
    starPath(cr, 128, 128, 8, 2, 4, M_PI / 4);
    source(cr, {0.9, 0.9, 0.9});
    cairo_fill(cr);
}

// Plating up to a height: stage 0 covers the bottom third, stage 3 all but a gap.
void starPlates(cairo_t* cr, int stage) {
    // Share of the egg's height that is plated, indexed by stage, which must therefore be 0 to 3.
    // The height is measured up from the egg's bottom at y = 246: stage 0 gives 246 - 236 * 0.35 =
    // 163.4 for the top edge, and stage 3 gives about 24.2.
    const double cover[] = {0.35, 0.55, 0.78, 0.94};
    const double top = STAR_CY + STAR_RY - 2 * STAR_RY * cover[stage];
    cairo_save(cr);
    starShellPath(cr);
    cairo_clip(cr);
    // A stepped edge where the plating ends.
    cairo_move_to(cr, 0, 256);
    cairo_line_to(cr, 0, top);
    // Eight steps of 32 pixels span the 256 pixel frame. The remainder runs 0, 2, 1 and repeats,
    // so the edge moves to 10 above top, 10 below it, then level with it. The polygon is much
    // wider than the egg, and the clip gives it the curved sides.
    for (int k = 0; k < 8; ++k) {
        const double x = k * 32, y = top + ((k * 5) % 3) * 10 - 10;
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x + 32, y);
    }
    cairo_line_to(cr, 256, 256);
    cairo_close_path(cr);
    softFill(cr, palette::eggShell, 0.55, 0.7);
    inkStroke(cr, LINE);
    // Starts the seams from an empty path, so that the plating's edge is not stroked again in the
    // seam colour.
    cairo_new_path(cr);
    // The first horizontal seam lies 14 below top, which keeps it under even the lowest step at
    // top + 10.
    for (double y = top + 14; y < 256; y += 22) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 256, y);
    }
    for (double x = 20; x < 256; x += 36) {
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, 256);
    }
    source(cr, withAlpha(shade(palette::eggShell, 0.7), 0.8));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The dish spans y 76 to 120, well below the stage 3 edge, so it sits entirely on plating. It
    // comes after the seams in order to cover them.
    if (stage == 3) {
        // The great dish, finished last.
        draw::ellipse(cr, STAR_CX + 38, STAR_CY - 30, 22, 22);
        softShape(cr, shade(palette::eggShell, 0.85), LINE);
        draw::ellipse(cr, STAR_CX + 38, STAR_CY - 30, 8, 8);
        softShape(cr, palette::yolk, 1.4);
    }
    cairo_restore(cr);
    // The whole egg is outlined at every stage, including the part not yet plated. This happens
    // outside the clip so that the line keeps its full width.
    starShellPath(cr);
    inkStroke(cr, LINE + 1);
    cairo_new_path(cr);
}

// Six 256 pixel cells, four to a row, fill the upper row and half of the lower one in the 1024 by
// 512 image. Frames 2 to 5 map to stages 0 to 3 through i - 2, so adding a frame also needs
// another entry in the cover table of starPlates.
TextureSpec introYolkStar() {
    return texture({"introYolkStar"}, "gfx/yolkstar-intro.tga", 0, 1024, 512, gridFrames(6, 256, 256, 4),
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           if (i == 0)
                               starBase(cr);
                           else if (i == 1)
                               starFlare(cr);
                           else
                               starPlates(cr, i - 2);
                       });
                   });
}

// ---- Signs ----

void post(cairo_t* cr, double x, double top, double bottom, double w = 6) {
    cairo_rectangle(cr, x - w / 2, top, w, bottom - top);
    softShape(cr, palette::metalDark, LINE);
}

// Draws a burger around (x, y) in a design space about 44 units wide, multiplied by s; the
// outlines scale with it. A null biteBackground leaves the burger whole, otherwise the pointed-to
// colour is used to paint a bite.
void burgerIcon(cairo_t* cr, double x, double y, double s, const Rgba* biteBackground) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    const Rgba bun{0.92, 0.62, 0.28};
    cairo_move_to(cr, -20, -2);
    cairo_curve_to(cr, -20, -22, 20, -22, 20, -2);
    cairo_close_path(cr);
    softShape(cr, bun, 1.6);
    for (double sx : {-9.0, -2.0, 6.0, 11.0}) {
        draw::ellipse(cr, sx, -10 - std::fabs(sx) * 0.2, 1.2, 0.7);
        source(cr, {1, 0.95, 0.8});
        cairo_fill(cr);
    }
    cairo_move_to(cr, -22, 0);
    // Makes the lettuce's ragged lower edge from nine points; 5.5 is exact in binary, so the loop
    // really reaches 22. The cast drops the fraction and any odd result, negative ones too, counts
    // as true: -16.5 becomes -16 and gives 1, while -5.5 becomes -5 and gives 5. The heights run
    // 0, 1, 5, 5, 1, 5, 5, 1, 1.
    for (double k = -22; k <= 22; k += 5.5) cairo_line_to(cr, k, k == -22 ? 0 : (int(k) % 2 ? 5 : 1));
    cairo_line_to(cr, 22, -2);
    cairo_line_to(cr, -22, -2);
    cairo_close_path(cr);
    softShape(cr, palette::plasmaGreen, 1.2);
    draw::roundedRect(cr, -21, 1, 42, 7, 3);
    softShape(cr, {0.5, 0.28, 0.16}, 1.6);
    cairo_move_to(cr, -20, 9);
    cairo_line_to(cr, 20, 9);
    cairo_curve_to(cr, 20, 18, -20, 18, -20, 9);
    cairo_close_path(cr);
    softShape(cr, bun, 1.6);
    cairo_restore(cr);
    if (biteBackground) {
        // A bite out of the right side, in the colour behind the burger.
        for (double dy : {-8.0, 0.0, 8.0}) draw::ellipse(cr, x + 22 * s, y + dy * s, 5 * s, 5 * s);
        source(cr, *biteBackground);
        cairo_fill(cr);
    }
}

// The roadside burger sign: two pictures that take turns every two seconds.
TextureSpec spaceBurger() {
    return texture({"spaceBurger"}, "gfx/spaceburger.tga", 0, 256, 128, {{0, 0, 128, 128}, {128, 0, 128, 128}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           const Rgba board{0.18, 0.2, 0.42};
                           post(cr, 64, 84, 126, 8);
                           draw::ellipse(cr, 64, 50, 58, 44);
                           softShape(cr, board, LINE + 0.5);
                           for (int k = 0; k < 16; ++k) {
                               const double a = 2 * M_PI * k / 16;
                               // Frame 0 lights the even bulbs and frame 1 the odd ones, so they
                               // seem to swap as the frames alternate. The number of bulbs must
                               // stay even, or the last and the first would be neighbours in the
                               // same state.
                               const bool lit = (k % 2) == i;
                               const double x = 64 + 53 * std::cos(a), y = 50 + 39 * std::sin(a);
                               if (lit) draw::glow(cr, x, y, 6, {1.0, 0.9, 0.4, 0.8});
                               draw::ellipse(cr, x, y, 2.4, 2.4);
                               source(cr, lit ? Rgba{1.0, 0.95, 0.6} : Rgba{0.45, 0.4, 0.3});
                               cairo_fill(cr);
                           }
                           // Frame 0 shows the whole burger, slightly larger; frame 1 shows it
                           // smaller and bitten, with the board's own colour in the bite.
                           burgerIcon(cr, 64, 42, i == 0 ? 1.15 : 1.0, i == 1 ? &board : nullptr);
                           lettering(cr, 12, 64, 80, i == 0 ? "BURGERS" : "OPEN 24H", palette::uiHighlight, 0.8);
                       });
                   });
}

TextureSpec introEgg() {
    // The frame list is empty and the lambda paints straight onto the canvas context. As with the
    // Yolk-Star, the quarter turn stands the egg on its big end; at 56 tall it leaves 4 pixels
    // above and below in the 64 pixel image.
    return texture({"introEgg"}, "gfx/introEgg.tga", 0, 64, 64, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_translate(cr, 32, 32);
        cairo_rotate(cr, -M_PI / 2);
        egg(cr, 0, 0, 56, 42, false, palette::eggShell, LINE);
    });
}

// Paints a gold bar with slanted ink stripes, clipped to the rectangle, and then its outline
// without the clip so that the line is not halved.
void hazardStripes(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip_preserve(cr);
    source(cr, palette::gold);
    cairo_fill(cr);
    // Each stripe leans right by h on its way up, so the loop starts h to the left of the bar to
    // cover its upper left corner. For the barrier at x = 10 with h = 18, the first stripe starts
    // at -8 at the bottom and meets the top edge at x = 10. Stripes are 7 wide in steps of 14,
    // which leaves equal gold between them.
    for (double k = x - h; k < x + w; k += 14) {
        cairo_move_to(cr, k, y + h);
        cairo_line_to(cr, k + h, y);
        cairo_line_to(cr, k + h + 7, y);
        cairo_line_to(cr, k + 7, y + h);
        cairo_close_path(cr);
    }
    source(cr, palette::ink);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, x, y, w, h);
    inkStroke(cr, LINE);
    cairo_new_path(cr);
}

// Works ahead: a warning triangle with a digging figure over a striped barrier.
TextureSpec underConstruction() {
    return texture({"underConstruction"}, "gfx/underconstruction.tga", 0, 128, 128, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        post(cr, 30, 60, 124);
        post(cr, 98, 60, 124);
        hazardStripes(cr, 10, 82, 108, 18);
        cairo_move_to(cr, 64, 6);
        cairo_line_to(cr, 108, 76);
        cairo_line_to(cr, 20, 76);
        cairo_close_path(cr);
        // One triangle path serves three passes: the fill, a wide red band and a thin ink line
        // along the middle of that band. The path has to survive until the last pass, hence the
        // preserving stroke, and is cleared afterwards.
        softFill(cr, palette::white, 0.3, 0.85);
        source(cr, palette::laserRed);
        cairo_set_line_width(cr, 7);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        inkStroke(cr, 1.5);
        cairo_new_path(cr);
        // The figure with a shovel and its pile.
        source(cr, palette::ink);
        draw::ellipse(cr, 58, 34, 4, 4);
        cairo_fill(cr);
        // Body, legs, arm and shovel are separate open lines gathered in one path and stroked
        // together; the round caps give the limbs soft ends.
        cairo_move_to(cr, 58, 40);
        cairo_line_to(cr, 62, 54);
        cairo_line_to(cr, 56, 66);
        cairo_move_to(cr, 62, 54);
        cairo_line_to(cr, 68, 66);
        cairo_move_to(cr, 59, 44);
        cairo_line_to(cr, 70, 50);
        cairo_move_to(cr, 68, 42);
        cairo_line_to(cr, 76, 64);
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, 40, 68);
        cairo_curve_to(cr, 42, 56, 50, 56, 52, 68);
        cairo_close_path(cr);
        cairo_fill(cr);
        // A lamp on the barrier.
        draw::glow(cr, 64, 80, 12, {1.0, 0.6, 0.1, 0.8});
        draw::ellipse(cr, 64, 80, 5, 5);
        softShape(cr, palette::flame, 1.4);
    });
}

TextureSpec grandOpening() {
    return texture({"grandOpening"}, "gfx/grandopening.tga", 0, 256, 128, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        post(cr, 50, 70, 126);
        post(cr, 206, 70, 126);
        draw::roundedRect(cr, 12, 14, 232, 64, 10);
        softShape(cr, {0.85, 0.15, 0.25}, LINE + 0.5);
        draw::roundedRect(cr, 20, 20, 216, 52, 7);
        source(cr, palette::gold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        lettering(cr, 17, 128, 42, "GRAND", palette::white, 1);
        lettering(cr, 17, 128, 64, "OPENING!", palette::white, 1);
        // Balloons tied to the posts and a ribbon across.
        const Rgba colours[] = {{0.3, 0.6, 1.0}, {1.0, 0.85, 0.2}, {0.4, 0.9, 0.4}};
        for (int k = 0; k < 3; ++k) {
            for (double base : {50.0, 206.0}) {
                // The three balloons at each post sit 14 to the left, above it and 14 to the
                // right, with the middle one 8 lower. At a radius of 7 they just touch in width.
                // Each string runs from the board's lower edge at y = 78 to y + 9, the balloon's
                // bottom.
                const double x = base - 14 + 14 * k, y = 10 + (k % 2) * 8;
                cairo_move_to(cr, base, 78);
                cairo_line_to(cr, x, y + 9);
                source(cr, palette::ink);
                cairo_set_line_width(cr, 0.8);
                cairo_stroke(cr);
                draw::ellipse(cr, x, y, 7, 9);
                softShape(cr, colours[k], 1.3);
            }
        }
        cairo_move_to(cr, 50, 96);
        // Both ends are at y = 96 and the control points at 106, so the ribbon sags to 103.5 in
        // the middle.
        cairo_curve_to(cr, 100, 106, 156, 106, 206, 96);
        inkedLine(cr, palette::comb, 3.5, 6);
    });
}

// A blue roadside service sign: cutlery and a drumstick.
TextureSpec roadSignFood() {
    return texture({"roadSignFood"}, "gfx/roadSignFood.tga", 0, 128, 128, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        post(cr, 64, 80, 126, 8);
        draw::roundedRect(cr, 18, 8, 92, 80, 10);
        softShape(cr, {0.15, 0.38, 0.8}, LINE + 0.5);
        draw::roundedRect(cr, 24, 14, 80, 68, 7);
        source(cr, palette::white);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
        // Set once for all the cutlery; the fills below rely on it, including those inside the
        // save, which inherits the source.
        source(cr, palette::white);
        // Fork.
        cairo_rectangle(cr, 38, 44, 4, 30);
        cairo_fill(cr);
        // The tines end at y = 38 and the handle starts at 44. The crossbar drawn next spans 36 to
        // 45 and overlaps both, so the fork has no gaps.
        for (double x : {33.0, 38.0, 43.0}) cairo_rectangle(cr, x, 22, 2.4, 16);
        cairo_fill(cr);
        cairo_rectangle(cr, 33, 36, 12.4, 9);
        cairo_fill(cr);
        // Knife.
        cairo_move_to(cr, 52, 22);
        cairo_curve_to(cr, 60, 28, 60, 44, 56, 48);
        cairo_line_to(cr, 56, 74);
        cairo_line_to(cr, 52, 74);
        cairo_close_path(cr);
        cairo_fill(cr);
        // Drumstick.
        cairo_save(cr);
        cairo_translate(cr, 84, 48);
        // With y pointing down, a negative angle turns anticlockwise: the meat ends up at the
        // upper left and the two bone knobs at the lower right.
        cairo_rotate(cr, -0.7);
        draw::ellipse(cr, 0, -8, 11, 14);
        cairo_fill(cr);
        cairo_rectangle(cr, -2.5, 4, 5, 16);
        cairo_fill(cr);
        draw::ellipse(cr, -3, 21, 3.2, 3.2);
        draw::ellipse(cr, 3, 21, 3.2, 3.2);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

TextureSpec billboard() {
    return texture({"billboard"}, "gfx/billboard.tga", 0, 256, 128, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        // The posts start at y = 90, and the panel drawn later reaches down to 92 and hides their
        // tops.
        for (double x : {60.0, 196.0}) post(cr, x, 90, 127, 8);
        cairo_move_to(cr, 60, 110);
        cairo_line_to(cr, 196, 96);
        cairo_move_to(cr, 60, 96);
        cairo_line_to(cr, 196, 110);
        source(cr, palette::metalDark);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        draw::roundedRect(cr, 6, 6, 244, 86, 4);
        softShape(cr, {0.96, 0.94, 0.86}, LINE + 1);
        cairo_rectangle(cr, 12, 12, 232, 74);
        // The gradient's ends match the top and bottom of the sky rectangle, 12 and 12 + 74 = 86,
        // so the full range of colour shows. Move them together with the rectangle.
        art::gradientSource(cr, cairo_pattern_create_linear(0, 12, 0, 86),
                            {{0, {0.35, 0.7, 1.0}}, {1, {0.8, 0.92, 1.0}}});
        cairo_fill(cr);
        burgerIcon(cr, 44, 50, 1.2, nullptr);
        // A happy chicken giving the thumbs-up... with a wing.
        cairo_save(cr);
        cairo_translate(cr, 214, 52);
        cairo_scale(cr, 1.3, 1.3);
        // Wings go first so that the body covers their shoulders; a flap of 0.9 raises them almost
        // fully. The scale of 1.3 turns the 50 unit cell into 65 pixels.
        chickenWings(cr, 0.9);
        chicken(cr, ChickenLook{}, 1.2);
        cairo_restore(cr);
        lettering(cr, 15, 124, 44, "SPACE BURGER", palette::comb, 1);
        lettering(cr, 11, 124, 66, "NEXT EXIT  >>>", palette::ink, 0);
    });
}

// A huge slow freighter seen from above, nose up, that the hero overtakes.
TextureSpec enterprise() {
    return texture({"enterprise"}, "gfx/enterprise.tga", 0, 128, 256, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        // Engines at the back.
        for (double x : {36.0, 64.0, 92.0}) {
            draw::glow(cr, x, 246, 12, {0.4, 0.7, 1.0, 0.8});
            // The engine blocks start at y = 218 but the hull, painted afterwards, ends at 222, so
            // the overlap hides the joint.
            draw::roundedRect(cr, x - 10, 218, 20, 28, 4);
            softShape(cr, palette::metalDark, LINE);
        }
        // Hull with cargo pods along its sides.
        cairo_move_to(cr, 64, 6);
        cairo_curve_to(cr, 88, 20, 92, 40, 92, 60);
        cairo_line_to(cr, 92, 222);
        cairo_line_to(cr, 36, 222);
        cairo_line_to(cr, 36, 60);
        cairo_curve_to(cr, 36, 40, 40, 20, 64, 6);
        cairo_close_path(cr);
        softShape(cr, palette::hullLight, LINE + 0.5);
        const Rgba pods[] = {{0.85, 0.35, 0.25}, {0.3, 0.6, 0.85}, {0.9, 0.75, 0.25}, {0.4, 0.75, 0.45}};
        for (int k = 0; k < 6; ++k) {
            for (double s : {-1.0, 1.0}) {
                // Six pods a side, 18 tall in steps of 22. The left ones end at x = 34 and the
                // right ones start at 94, each 2 pixels clear of the hull, which spans 36 to 92.
                const double x = s < 0 ? 12 : 94, y = 78 + k * 22;
                draw::roundedRect(cr, x, y, 22, 18, 3);
                // The right side is one colour ahead of the left, so two pods in the same row
                // always differ: row 0 uses entries 0 and 1, row 3 uses 3 and 0.
                softShape(cr, pods[(k + (s > 0)) % 4], 1.6);
            }
        }
        for (double y = 80; y < 216; y += 22) {
            cairo_move_to(cr, 40, y);
            cairo_line_to(cr, 88, y);
        }
        source(cr, withAlpha(palette::hullDark, 0.6));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        // Bridge with a row of windows.
        draw::roundedRect(cr, 46, 36, 36, 26, 6);
        softShape(cr, palette::hullDark, LINE);
        for (double x = 51; x < 80; x += 7) {
            cairo_rectangle(cr, x, 44, 4, 6);
            source(cr, palette::cockpit);
            cairo_fill(cr);
        }
        rivet(cr, 64, 100, 3);
        rivet(cr, 64, 180, 3);
    });
}

// Arrows every which way, each with a question.
TextureSpec confusingSign() {
    return texture({"confusingSign"}, "gfx/confusingsign.tga", 0, 128, 128, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        post(cr, 64, 20, 126, 8);
        // Each entry gives the height of the arrow's pivot on the post and its angle in radians,
        // clockwise on screen. Angles near pi point left: 3.3 tilts slightly up and 2.8 slightly
        // down.
        const struct {
            double y, angle;
            Rgba colour;
        } arrows[] = {{24, -0.15, {0.9, 0.25, 0.2}}, {46, 3.3, {0.2, 0.5, 0.9}}, {68, 0.35, {0.95, 0.75, 0.2}},
                      {90, 2.8, {0.3, 0.75, 0.35}}};
        for (const auto& a : arrows) {
            cairo_save(cr);
            cairo_translate(cr, 64, a.y);
            cairo_rotate(cr, a.angle);
            cairo_move_to(cr, -6, -8);
            cairo_line_to(cr, 34, -8);
            cairo_line_to(cr, 46, 0);
            cairo_line_to(cr, 34, 8);
            cairo_line_to(cr, -6, 8);
            cairo_close_path(cr);
            softShape(cr, a.colour, 1.6);
            // Keep the question marks upright on arrows that point left.
            if (std::cos(a.angle) < 0) {
                // Turns the text half a circle about (18, 0), the point it is centred on, so the
                // question mark keeps its place on the arrow. For 3.3 the total is 3.3 + pi, which
                // equals a tilt of about 0.16 after a full turn.
                cairo_translate(cr, 18, 0);
                cairo_rotate(cr, M_PI);
                cairo_translate(cr, -18, 0);
            }
            lettering(cr, 12, 18, 4.5, "?", palette::white, 0);
            cairo_restore(cr);
        }
        // The knob covers the post's top end at y = 20 and is drawn last so that it lies over the
        // first arrow as well.
        draw::ellipse(cr, 64, 18, 6, 6);
        softShape(cr, palette::metal, 1.4);
    });
}

} // namespace

// The builders above are local to this source file, so this function is the only way to reach
// them; a new cutscene texture has to be added here to be part of the manifest.
void addCutsceneTextures(Manifest& m) {
    m.add(introYolkStar());
    m.add(introBoss());
    m.add(spaceBurger());
    m.add(introEgg());
    m.add(underConstruction());
    m.add(roadSignFood());
    m.add(grandOpening());
    m.add(billboard());
    m.add(enterprise());
    m.add(confusingSign());
}

} // namespace datagen
