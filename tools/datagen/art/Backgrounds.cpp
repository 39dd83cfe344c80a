// Textures: backgrounds and scenery.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"

namespace datagen {

namespace {

// The camera of a game wraps every 762 units; star tiles repeat every 254 pixels so
// the wrap never shows. The images are 256 square with the tile in the top-left.
constexpr int kTile = 254;

// Calls `at` for (x, y) and for its copies one tile away, so that anything drawn
// near an edge reappears at the opposite one.
void tiled(double x, double y, const std::function<void(double, double)>& at) {
    // All nine shifts are drawn without testing which are visible. A glow at x = 250 with radius
    // 10 spills past 254, and its copy at x = -4 supplies the missing part on the left. One tile
    // each way is enough as long as nothing drawn reaches further than 254 pixels.
    for (double dy : art::seamShifts(kTile))
        for (double dx : art::seamShifts(kTile))
            at(x + dx, y + dy);
}

// A star: a dot with a soft halo, the brightest with four thin spikes.
void star(cairo_t* cr, double x, double y, double size, const Rgba& c) {
    // withAlpha replaces the alpha rather than scaling it, so the star's own alpha is multiplied
    // in here and a dim star gets an equally dim halo.
    draw::glow(cr, x, y, size * 2.5, art::withAlpha(c, 0.35 * c.a));
    cairo_arc(cr, x, y, size * 0.6, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill(cr);
    // Spikes start at size 1.6. The starfield's largest class begins exactly there, while the
    // galaxy's stars stop at 1.3 and so stay plain dots.
    if (size < 1.6)
        return;
    for (int k = 0; k < 2; ++k) {
        // The gradient runs along the spike, from clear at one tip through 0.8 of the star's alpha
        // at the centre to clear at the other. A star of size 2 gets spikes 20 pixels long and 1
        // wide. gradientSource releases the pattern created here, so it must not be destroyed
        // again.
        art::gradientSource(
            cr,
            k == 0 ? cairo_pattern_create_linear(x - size * 5, y, x + size * 5, y)
                   : cairo_pattern_create_linear(x, y - size * 5, x, y + size * 5),
            {{0, art::withAlpha(c, 0)}, {0.5, art::withAlpha(c, 0.8 * c.a)}, {1, art::withAlpha(c, 0)}});
        if (k == 0)
            cairo_rectangle(cr, x - size * 5, y - 0.5, size * 10, 1);
        else
            cairo_rectangle(cr, x - 0.5, y - size * 5, 1, size * 10);
        cairo_fill(cr);
    }
}

// Star colours: mostly white, some blue, some warm.
Rgba starColour(draw::Random& rnd, double brightness) {
    // One number decides the colour: below 0.55 white, from there to 0.8 blue, the rest warm, so
    // the shares are 55, 25 and 20 percent.
    const double pick = rnd.uniform();
    Rgba c = pick < 0.55 ? Rgba{1.0, 1.0, 1.0} : pick < 0.8 ? Rgba{0.70, 0.82, 1.0} : Rgba{1.0, 0.88, 0.70};
    c.a = brightness;
    return c;
}

// Paints an opaque ground, then six wide wisps, then 260 stars over them. Everything after the
// ground goes through tiled, which makes the 254 pixel square repeat. The numbers come from one
// seeded sequence, so adding, removing or reordering a rnd call changes all that is drawn after
// it.
TextureSpec starfield() {
    TextureSpec t = art::texture({"starfield"}, "gfx/starfield.jpg", 0, 256, 256);
    t.format = ImageFormat::Jpeg;
    // The frame is the 254 pixel tile, not the whole image. The copies one tile away also fill
    // columns and rows 254 and 255, which therefore continue the pattern past the frame's edge.
    t.frames = {{0, 0, kTile, kTile}};
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        c.set(palette::space);
        cairo_paint(cr);
        draw::Random rnd(0x57a2f1e1u);
        // Faint wisps of colour, far too soft to show the tiling.
        for (int i = 0; i < 6; ++i) {
            // Position and radius are drawn before tiled is called. The lambda runs nine times, so
            // a random value taken inside it would differ from copy to copy and the two sides of a
            // seam would no longer match.
            const double x = rnd.range(0, kTile), y = rnd.range(0, kTile), r = rnd.range(40, 90);
            const Rgba tint = i % 2 ? Rgba{0.25, 0.15, 0.45, 0.10} : Rgba{0.10, 0.25, 0.45, 0.10};
            tiled(x, y, [&](double px, double py) { draw::glow(cr, px, py, r, tint); });
        }
        for (int i = 0; i < 260; ++i) {
            const double x = rnd.range(0, kTile), y = rnd.range(0, kTile);
            // One roll picks the size class: 82 percent small, 16.5 percent medium and 1.5 percent
            // large, which is about 4 of the 260 stars. The large range starts at 1.6, so those
            // are the ones that star gives spikes.
            const double roll = rnd.uniform();
            const double size = roll < 0.82    ? rnd.range(0.5, 0.9)
                                : roll < 0.985 ? rnd.range(0.9, 1.4)
                                               : rnd.range(1.6, 2.0);
            // Small stars are also dimmer, with alpha at most 0.75, and the larger ones start at
            // 0.75, so size and brightness rise together.
            const Rgba col = starColour(rnd, size < 0.9 ? rnd.range(0.35, 0.75) : rnd.range(0.75, 1.0));
            tiled(x, y, [&](double px, double py) { star(cr, px, py, size, col); });
        }
    };
    return t;
}

// Hyperspace: the stars drawn out into vertical streaks (the ships fly up the screen).
TextureSpec starfieldHyperspace() {
    TextureSpec t = art::texture({"starfieldHyperspace"}, "gfx/starfield-hyperspace.jpg", 1, 256, 256);
    t.format = ImageFormat::Jpeg;
    t.frames = {{0, 0, kTile, kTile}};
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_set_source_rgb(cr, 0.01, 0.01, 0.05);
        cairo_paint(cr);
        draw::Random rnd(0x4f9e11d3u);
        for (int i = 0; i < 90; ++i) {
            // Rounding down and adding 0.5 centres the streak on a pixel column, and the
            // whole-pixel tile shift keeps it centred in the copies. A streak of width 0.5 then
            // fills exactly one column instead of smearing over two.
            const double x = std::floor(rnd.range(0, kTile)) + 0.5, y = rnd.range(0, kTile);
            // width is half the streak's breadth: the rectangle below is width * 2 across, so
            // streaks are 1 to 2.4 pixels broad.
            const double len = rnd.range(16, 90), width = rnd.range(0.5, 1.2);
            const Rgba col = starColour(rnd, rnd.range(0.4, 1.0));
            tiled(x, y, [&](double px, double py) {
                // The gradient is built from py inside the lambda so that it moves with each copy.
                // It is strongest at the top, where the star's head is, and fades to clear blue at
                // the lower end, which makes the trail hang below a star moving up.
                art::gradientSource(
                    cr, cairo_pattern_create_linear(0, py, 0, py + len),
                    {{0, col}, {0.15, art::withAlpha(col, col.a * 0.8)}, {1, {0.3, 0.5, 1.0, 0}}});
                cairo_rectangle(cr, px - width, py, width * 2, len);
                cairo_fill(cr);
                draw::glow(cr, px, py + 1, width * 3, {1, 1, 1, 0.8 * col.a});
            });
        }
        // A faint blue rush over everything.
        for (int i = 0; i < 24; ++i) {
            // Lengths stay below the 254 pixel tile. A streak of 200 starting at y = 253 leaves
            // the bottom at once, and its copy starting at -1 carries it down to 199. Beyond 254 a
            // streak would overlap its own copy and show a brighter stretch.
            const double x = std::floor(rnd.range(0, kTile)) + 0.5, y = rnd.range(0, kTile),
                         len = rnd.range(60, 200);
            tiled(x, y, [&](double px, double py) {
                cairo_rectangle(cr, px - 0.5, py, 1, len);
                cairo_set_source_rgba(cr, 0.35, 0.55, 1.0, 0.18);
                cairo_fill(cr);
            });
        }
    };
    return t;
}

// The galaxy of the map cutscenes: a two-armed spiral filling an 800 × 600 skin
// (one pixel a unit; the route runs over most of it).
TextureSpec galaxy() {
    TextureSpec t = art::texture({"galaxy"}, "gfx/galaxy.jpg", 0, 1024, 1024);
    t.format = ImageFormat::Jpeg;
    t.frames = {{0, 0, 800, 600}};
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const int W = 800, H = 600;
        const double cx = W / 2.0, cy = H / 2.0;
        // The frame is 800 × 600 in the corner of a 1024 square. This clip stays in force for the
        // whole drawing and keeps glows and stars from spilling into the rest of the image.
        cairo_rectangle(cr, 0, 0, W, H);
        cairo_clip(cr);
        c.set(palette::space);
        cairo_paint(cr);
        draw::Random rnd(0x6a1a7e55u);
        for (int i = 0; i < 900; ++i)
            star(cr, rnd.range(0, W), rnd.range(0, H), rnd.range(0.4, 1.0),
                 starColour(rnd, rnd.range(0.2, 0.7)));
        // A point on arm `arm` at t in 0..1 (centre to rim), flattened and tilted.
        const double tilt = -0.35, flat = 0.68;
        // The arms start half a turn apart and wind 1.65 turns while the radius grows from 18 to
        // 358: at t = 0.5 arm 0 is at 297 degrees and radius 188 before the jitter. A spread of 1
        // moves a point by up to 0.25 radians and 28 units. Flattening comes before the tilt, so
        // the long axis of the ellipse is what turns, its right end upward. Each call takes two
        // numbers from the shared generator.
        auto armPoint = [&](int arm, double t, double spread, double& x, double& y) {
            const double a = arm * M_PI + t * 3.3 * M_PI + rnd.range(-0.25, 0.25) * spread;
            const double r = 18 + t * 340 + rnd.range(-1, 1) * spread * 28;
            const double lx = r * std::cos(a), ly = r * std::sin(a) * flat;
            x = cx + lx * std::cos(tilt) - ly * std::sin(tilt);
            y = cy + lx * std::sin(tilt) + ly * std::cos(tilt);
        };
        // Haze along the arms and around the bulge.
        art::blurredLayer(cr, W, H, 22, [&](cairo_t* g) {
            for (int i = 0; i < 500; ++i) {
                double x, y;
                // An exponent below 1 pushes points outward: a draw of 0.5 becomes 0.57. This
                // partly makes up for the greater length of arm to be covered away from the
                // centre.
                const double tt = std::pow(rnd.uniform(), 0.8);
                armPoint(i % 2, tt, 1.0, x, y);
                // Haze is warm for the inner 0.3 of an arm and blue beyond. The blue thins
                // outward, from alpha 0.081 at 0.3 to 0.018 at the rim, so the arms fade out
                // without a hard end.
                const Rgba col =
                    tt < 0.3 ? Rgba{1.0, 0.85, 0.6, 0.10} : Rgba{0.45, 0.55, 1.0, 0.09 * (1.2 - tt)};
                draw::glow(g, x, y, 30 + 20 * rnd.uniform(), col);
            }
            draw::glow(g, cx, cy, 150, {1.0, 0.80, 0.55, 0.45});
        });
        // Dust lanes on the inner edge of the arms.
        art::blurredLayer(cr, W, H, 6, [&](cairo_t* g) {
            for (int i = 0; i < 700; ++i) {
                double x, y;
                // After the 0.035 is taken off below, t runs from 0.045 to 0.645, that is from
                // radius 33 to 237, so it stays positive and the outer arms get no dust. The
                // spread of 0.25 keeps the lane within 7 units of the arm's centre line.
                const double tt = 0.08 + 0.6 * rnd.uniform();
                armPoint(i % 2, tt - 0.035, 0.25, x, y);
                // Black dabs darken the haze already on the canvas. The arm stars are painted
                // afterwards and so keep their full brightness over the dust.
                draw::glow(g, x, y, 7, {0.0, 0.0, 0.0, 0.35});
            }
        });
        // The stars of the arms, and knots of pink gas.
        for (int i = 0; i < 5000; ++i) {
            double x, y;
            const double tt = std::pow(rnd.uniform(), 0.9);
            // The spread doubles from 0.6 at the centre to 1.2 at the rim, so the arms are tight
            // inside and loosen outward.
            armPoint(i % 2, tt, 0.6 + 0.6 * tt, x, y);
            // warm falls from 1 at the centre to 0 at about t = 0.45. At t = 0.2 it is 0.56, which
            // gives a colour near (0.87, 0.83, 0.80); from 0.45 outward the stars are the plain
            // blue-white.
            const double warm = std::clamp(1.0 - tt * 2.2, 0.0, 1.0);
            Rgba col{0.70 + 0.30 * warm, 0.80 + 0.05 * warm, 1.0 - 0.35 * warm, rnd.range(0.3, 0.9)};
            // The random test stands first so that its number is used up for every star. With the
            // two conditions swapped, stars near the centre would skip it and the whole later
            // sequence would shift.
            if (rnd.uniform() < 0.03 && tt > 0.25)
                col = {1.0, 0.55, 0.75, 0.9};
            star(cr, x, y, rnd.range(0.4, tt < 0.2 ? 1.0 : 1.3), col);
        }
        // The bulge.
        draw::glow(cr, cx, cy, 90, {1.0, 0.90, 0.70, 0.7});
        draw::glow(cr, cx, cy, 34, {1.0, 1.0, 0.92, 0.95});
    };
    return t;
}

// The track drawn behind the ship on the galaxy map: 0 gives its width (16); the
// track's pattern is rows 0..15 of the whole image, repeating every 64 units along
// the route: two rails and a rung every 16. 1 the track's head, pointing along +x.
TextureSpec ladder() {
    TextureSpec t = art::texture({"ladder"}, "gfx/gui/game/dashedline.tga", 2, 64, 64);
    t.frames = {{0, 0, 16, 16}, {0, 32, 32, 32}};
    const Rgba rail{0.55, 0.95, 1.0};
    // rail is captured by value because the callback can run after this function has returned. The
    // pattern is drawn straight onto the canvas, not through eachFrame, since it is 64 wide while
    // frame 0 covers just its first 16 pixels.
    t.draw = [rail](Canvas& c, const TextureSpec& spec) {
        cairo_t* cr = c.cr();
        // The pattern, clear in row 15 and row 0 so that filtering across the band's
        // edges finds nothing.
        cairo_save(cr);
        // The clip leaves rows 1 to 14. The shapes stay inside it as well: the rails cover y 2 to
        // 5 and 11 to 14, and the rungs 3 to 13. A taller rail or rung would be cut here instead
        // of reaching the band's edges.
        cairo_rectangle(cr, 0, 1, 64, 14);
        cairo_clip(cr);
        // Rungs stand at 8, 24, 40 and 56. The half step at either end keeps the spacing at 16
        // across the repeat, as the rung after 56 is the next copy's 8, at 72. They come before
        // the rails, which cover their ends.
        for (int x = 8; x < 64; x += 16) {
            cairo_rectangle(cr, x - 2, 3, 4, 10);
            cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 0.8);
            cairo_fill(cr);
            cairo_rectangle(cr, x - 1, 3, 2, 10);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        }
        // Each rail is an ink band 3 high with a bright line of 1.5 in its middle, leaving 0.75 of
        // ink on both sides. It runs the full 64 units without change, so the repeat has no
        // visible joint.
        for (double y : {2.0, 11.0}) {
            cairo_rectangle(cr, 0, y, 64, 3);
            cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 0.85);
            cairo_fill(cr);
            cairo_rectangle(cr, 0, y + 0.75, 64, 1.5);
            cairo_set_source_rgba(cr, rail.r, rail.g, rail.b, 1);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        // Just the head's frame is passed on, and its drawing uses coordinates from that frame's
        // own corner: (16, 16) is the middle of the 32 pixel square.
        c.eachFrame({spec.frames[1]}, [rail](cairo_t* fc, int, const Frame&) {
            draw::glow(fc, 16, 16, 14, art::withAlpha(rail, 0.45));
            // The tip is at x = 28 and the barbs at x = 8. The back edge is notched in to x = 12,
            // which gives a swept arrowhead.
            cairo_move_to(fc, 28, 16);
            cairo_line_to(fc, 8, 5);
            cairo_line_to(fc, 12, 16);
            cairo_line_to(fc, 8, 27);
            cairo_close_path(fc);
            art::verticalGradient(fc, 5, 27, palette::white, rail);
            art::fillWithInk(fc, 2);
        });
    };
    return t;
}

// A star system on the galaxy map, tinted yellow by the code: white ring and core.
TextureSpec mapMarker() {
    TextureSpec t = art::texture({"mapMarker"}, "gfx/gui/game/mapMarker.tga", 0, 16, 16);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        draw::glow(cr, 8, 8, 8, {1, 1, 1, 0.6});
        // A dark grey ring 2.5 wide goes under the white one of 1.2 and shows by 0.65 on both
        // sides. Being grey rather than coloured, it takes the tint too and becomes a darker shade
        // of it.
        cairo_arc(cr, 8, 8, 5.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.25, 0.25, 0.25, 0.9);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_arc(cr, 8, 8, 5.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // The core is filled with the white still set from the ring above, so a change of source
        // in between would recolour it.
        cairo_arc(cr, 8, 8, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
    };
    return t;
}

// The disc has radius 96 in a 256 square, which leaves 32 pixels for the glow to die away before
// the texture's edge. The order is glow, disc, surface detail, rim, each over the last.
TextureSpec sun() {
    TextureSpec t = art::texture({"sun"}, "gfx/sun.tga", 0, 256, 256);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 128, r = 96;
        draw::glow(cr, cx, cy, 128, {1.0, 0.75, 0.30, 0.55});
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        // The inner circle of the gradient sits 18 pixels up and left of the centre, so the
        // brightest spot is off centre and the disc reads as a ball.
        art::gradientSource(cr, cairo_pattern_create_radial(cx - 18, cy - 18, 4, cx, cy, r),
                            {{0.0, {1.0, 1.0, 0.92}},
                             {0.55, {1.0, 0.88, 0.40}},
                             {0.9, {1.0, 0.62, 0.15}},
                             {1.0, {0.95, 0.42, 0.08}}});
        cairo_fill(cr);
        // Granulation and a few darker spots, kept inside the disc.
        cairo_save(cr);
        cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
        cairo_clip(cr);
        draw::Random rnd(0x5a1c0de5u);
        for (int i = 0; i < 260; ++i) {
            // The square root spreads the grains evenly over the area. A draw of 0.25 gives half
            // the radius, and the circle of half the radius holds a quarter of the area; without
            // the root the grains would crowd at the centre.
            const double a = rnd.range(0, 2 * M_PI), d = r * std::sqrt(rnd.uniform());
            draw::glow(cr, cx + d * std::cos(a), cy + d * std::sin(a), rnd.range(4, 10),
                       rnd.uniform() < 0.5 ? Rgba{1, 1, 0.85, 0.20} : Rgba{0.9, 0.45, 0.05, 0.18});
        }
        for (int i = 0; i < 3; ++i) {
            // No square root here: the spots gather toward the middle. They lie within 0.6 of the
            // radius, about 58 pixels, so even with their own size of up to 8 they stay well clear
            // of the limb.
            const double a = rnd.range(0, 2 * M_PI), d = r * 0.6 * rnd.uniform();
            draw::glow(cr, cx + d * std::cos(a), cy + d * std::sin(a), rnd.range(5, 8),
                       {0.55, 0.20, 0.0, 0.5});
        }
        cairo_restore(cr);
        // A bright rim.
        cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
        // The rim spans radius 94 to 96 and so covers the edge of the clip at 95, where the
        // surface detail stops.
        cairo_set_source_rgba(cr, 1.0, 0.95, 0.7, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    return t;
}

// Rays drawn behind the sun at one and a half times its size, turning slowly; their
// uneven lengths make the turning visible.
TextureSpec sunCorona() {
    TextureSpec t = art::texture({"sunCorona"}, "gfx/sun-corona.tga", 0, 256, 256);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 128;
        draw::Random rnd(0xc02a7a11u);
        art::blurredLayer(cr, 256, 256, 3, [&](cairo_t* g) {
            const int rays = 28;
            for (int k = 0; k < rays; ++k) {
                // The rays stand 0.224 radians apart, and a jitter of at most 0.05 makes the
                // spacing uneven without letting neighbours change places.
                const double a = k * 2 * M_PI / rays + rnd.range(-0.05, 0.05);
                // Tips end at 126 at most, inside the texture's half width of 128. With the corona
                // at one and a half times the sun's size, the sun's edge falls at radius 64 here,
                // so the rays' bases at 50 are hidden behind the disc and even the shortest tip at
                // 86 shows.
                const double len = rnd.range(86, 126), half = rnd.range(0.06, 0.12);
                // The gradient is made anew for each ray and ends at that ray's own length, so
                // long and short rays alike fade to clear exactly at the tip.
                art::gradientSource(g, cairo_pattern_create_radial(cx, cy, 50, cx, cy, len),
                                    {{0, {1.0, 0.90, 0.50, 0.85}}, {1, {1.0, 0.45, 0.10, 0.0}}});
                cairo_move_to(g, cx + 50 * std::cos(a - half * 2), cy + 50 * std::sin(a - half * 2));
                cairo_line_to(g, cx + len * std::cos(a), cy + len * std::sin(a));
                cairo_line_to(g, cx + 50 * std::cos(a + half * 2), cy + 50 * std::sin(a + half * 2));
                cairo_close_path(g);
                cairo_fill(g);
            }
            draw::glow(g, cx, cy, 100, {1.0, 0.75, 0.30, 0.7});
        });
    };
    return t;
}

// A black hole that turns and grows: a black core, a thin bright ring and an
// accretion swirl whose arms show the turning.
TextureSpec blackHole() {
    TextureSpec t = art::texture({"blackHole"}, "gfx/blackhole.tga", 0, 256, 256);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 128;
        draw::Random rnd(0xb1ac401eu);
        art::blurredLayer(cr, 256, 256, 4, [&](cairo_t* g) {
            draw::glow(g, cx, cy, 124, {0.45, 0.15, 0.60, 0.55});
            // The dabs are dealt to the three arms in turn, so the arms get equal shares to within
            // one dab, and each dab takes a random place along its arm.
            for (int i = 0; i < 1400; ++i) {
                const int arm = i % 3;
                const double tt = rnd.uniform();
                const double r = 44 + tt * 78;
                // Arms a third of a turn apart, each winding half a turn inward.
                const double a = arm * 2 * M_PI / 3 + tt * 1.0 * M_PI + rnd.range(-0.12, 0.12) * (1 + tt);
                // Heat runs from 1 at the inner end to 0 at the outer. The colour goes with it
                // from a near white (1, 0.95, 0.8) at alpha 0.4 to a dull orange (1, 0.45, 0.2) at
                // alpha 0.08.
                const double hot = 1.0 - tt;
                const Rgba col{1.0, 0.45 + 0.5 * hot, 0.2 + 0.6 * hot * hot, 0.4 * (1.0 - tt * 0.8)};
                draw::glow(g, cx + r * std::cos(a), cy + r * std::sin(a), 3 + 6 * tt, col);
            }
        });
        // This glow reaches radius 56 and the black disc then covers it out to 40, leaving a halo
        // 16 pixels wide. The disc must come after the swirl as well, because blur and dab size
        // carry light inward of the swirl's start at 44.
        draw::glow(cr, cx, cy, 56, {1.0, 0.85, 0.6, 0.8});
        cairo_arc(cr, cx, cy, 40, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, 41, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1.0, 0.95, 0.85, 0.95);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    return t;
}

// The Earth seen from space, centred on Europe and Africa: the world map projected
// onto a lit sphere, with clouds and a blue rim of air.
TextureSpec earth() {
    // Draws the flat map on a canvas of its own, reads it back as bytes and computes a lit globe
    // from it pixel by pixel on a second canvas. The target then gets the rim of air, the globe,
    // clouds, shade and outline in that order, so each covers the inner edge of what came before.
    TextureSpec t = art::texture({"earth"}, "gfx/earth.tga", 0, 256, 256);
    t.draw = [](Canvas& c, const TextureSpec&) {
        const int mapW = 1024, mapH = 512;
        Canvas map(mapW, mapH);
        art::drawWorldMap(map.cr(), mapW, mapH, false);
        const std::vector<uint8_t> mapPixels = map.toRgba();

        Canvas globe(256, 256);
        const double cx = 128, cy = 128, R = 120;
        const double lon0 = 15 * M_PI / 180, lat0 = 22 * M_PI / 180;
        // The light is given in screen directions, with y down, while the sphere's y points up.
        // That is why the product below subtracts y * ly. Dividing by ll makes the vector a unit
        // one, so the result is the cosine of the angle to the light.
        const double lx = -0.55, ly = -0.45, lz = 0.70; // light from the upper left, in front
        const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
        cairo_surface_t* s = globe.surface();
        // Pixels are written directly, so pending drawing has to be flushed first and the surface
        // marked dirty afterwards. Without the second step cairo could go on using what it knew of
        // the surface before.
        cairo_surface_flush(s);
        uint8_t* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int py = 0; py < 256; ++py) {
            for (int px = 0; px < 256; ++px) {
                // Four samples a pixel smooth the limb.
                double r = 0, g = 0, b = 0, a = 0;
                for (int sub = 0; sub < 4; ++sub) {
                    // The four samples form a 2 × 2 grid at offsets 0.25 and 0.75 in the pixel.
                    // sub % 2 picks the column and sub / 2, a whole-number division, the row.
                    // Coordinates are in sphere radii, so the surface is where x, y and z have
                    // length 1.
                    const double x = (px + 0.25 + 0.5 * (sub % 2) - cx) / R;
                    const double y = -(py + 0.25 + 0.5 * (sub / 2) - cy) / R;
                    const double rho2 = x * x + y * y;
                    if (rho2 > 1)
                        continue;
                    const double z = std::sqrt(1 - rho2);
                    // Inverse orthographic projection about (lon0, lat0).
                    const double lat = std::asin(z * std::sin(lat0) + y * std::cos(lat0));
                    const double lon = lon0 + std::atan2(x, z * std::cos(lat0) - y * std::sin(lat0));
                    // Longitude 15 degrees gives u = 0.5417, map column 554. Points seen beyond
                    // the north pole can pass 180 degrees: 195 gives 1.0417, and taking off the
                    // whole part wraps it to 0.0417 on the map's left side.
                    double u = (lon / M_PI + 1) / 2;
                    u -= std::floor(u);
                    const double v = (0.5 - lat / M_PI);
                    const int mx = std::clamp(int(u * mapW), 0, mapW - 1),
                              my = std::clamp(int(v * mapH), 0, mapH - 1);
                    const uint8_t* m = &mapPixels[(size_t(my) * mapW + size_t(mx)) * 4];
                    const double lit = std::clamp((x * lx - y * ly + z * lz) / ll, 0.0, 1.0);
                    // Ground turned from the light keeps 0.22 of its colour. Full light gives
                    // 1.17, more than the map's own brightness, so the sums below cap each channel
                    // at 1.
                    const double k = 0.22 + 0.95 * lit;
                    r += std::min(1.0, m[0] / 255.0 * k);
                    g += std::min(1.0, m[1] / 255.0 * k);
                    b += std::min(1.0, m[2] / 255.0 * k);
                    a += 1;
                }
                if (a == 0)
                    continue;
                // The colour sums are divided by 4 and not by the number of hits, which leaves
                // them premultiplied as ARGB32 needs. With two of four samples hitting at red 0.8,
                // red is 0.4 and cover 0.5, the same as 0.8 × 0.5. No channel can exceed the
                // alpha.
                const double cover = a / 4;
                // Premultiplied ARGB words.
                const uint32_t word =
                    (uint32_t(std::lround(cover * 255)) << 24) | (uint32_t(std::lround(r / 4 * 255)) << 16) |
                    (uint32_t(std::lround(g / 4 * 255)) << 8) | uint32_t(std::lround(b / 4 * 255));
                // The row offset uses the surface's stride, since rows may be longer than their
                // pixels. Copying the word avoids treating the byte buffer as an array of
                // integers.
                std::memcpy(data + size_t(py) * size_t(stride) + size_t(px) * 4, &word, 4);
            }
        }
        cairo_surface_mark_dirty(s);

        cairo_t* cr = c.cr();
        // The air glows around the limb.
        draw::glow(cr, cx, cy, 128, {0.35, 0.65, 1.0, 0.0});
        cairo_arc(cr, cx, cy, 127, 0, 2 * M_PI);
        // The air starts 2 pixels inside the globe's radius of 120 and fades out at 127. The
        // overlap puts air behind the half-covered pixels of the limb, where a gap would otherwise
        // show.
        art::gradientSource(cr, cairo_pattern_create_radial(cx, cy, R - 2, cx, cy, 127),
                            {{0, {0.45, 0.75, 1.0, 0.9}}, {1, {0.45, 0.75, 1.0, 0.0}}});
        cairo_fill(cr);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        // Clouds, soft and lit like the ground.
        cairo_save(cr);
        // The clip holds clouds and shade to the globe's disc. It is lifted before the outline,
        // whose outer half lies beyond the disc.
        cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
        cairo_clip(cr);
        draw::Random rnd(0xea7c10d5u);
        art::blurredLayer(
            cr, 256, 256, 3,
            [&](cairo_t* g) {
                // Bands of cloud along the latitudes, flattened toward the limb.
                for (int i = 0; i < 28; ++i) {
                    const double a = rnd.range(0, 2 * M_PI), d = R * std::sqrt(rnd.uniform()) * 0.95;
                    const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
                    const double edge = d / R;
                    // A patch seen at a slant looks shorter toward the limb: the factor is 0.87 at
                    // half the radius. The floor of 0.1 takes effect near the limb, so the
                    // flattening stops at 0.32 and a puff never becomes a sliver.
                    const double squash = std::sqrt(std::max(0.1, 1 - edge * edge));
                    cairo_save(g);
                    cairo_translate(g, x, y);
                    // The extra quarter turn lays the local x axis along the limb and y along the
                    // radius, so the scaling that follows flattens the puff in the direction of
                    // the centre.
                    cairo_rotate(g, a + M_PI / 2);
                    cairo_scale(g, 1, squash);
                    for (int k = 0; k < 5; ++k) {
                        cairo_arc(g, rnd.range(-9, 9), rnd.range(-4, 4), rnd.range(3, 7), 0, 2 * M_PI);
                        cairo_set_source_rgba(g, 1, 1, 1, 0.5);
                        cairo_fill(g);
                    }
                    cairo_restore(g);
                }
            },
            0.75);
        // Night on the far side.
        art::gradientSource(
            cr, cairo_pattern_create_radial(cx - 40, cy - 35, R * 0.6, cx - 10, cy - 10, R * 1.25),
            {{0, {0, 0, 0.05, 0}}, {1, {0, 0, 0.05, 0.55}}});
        // The shade is painted after the clouds so that it darkens them with the ground. Its
        // circles are shifted up and left, which agrees with the light and leaves the lower right
        // darkest.
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    return t;
}

// A ringed planet: the rings' far half behind the banded ball, the near half over it.
TextureSpec saturn() {
    TextureSpec t = art::texture({"saturn"}, "gfx/saturn.tga", 0, 256, 128);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 64, R = 40, tilt = -0.22;
        // With y down, angles 0 to half a turn are the lower half of the ellipse, which passes in
        // front of the ball, and the rest is the upper half behind it. The caller must draw false,
        // then the ball, then true.
        auto rings = [&](bool nearHalf) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, tilt);
            cairo_scale(cr, 1, 0.26);
            const double from = nearHalf ? 0 : M_PI, to = nearHalf ? M_PI : 2 * M_PI;
            const struct {
                double r, width, red, green, blue, alpha;
            } bands[] = {{118, 6, 0.80, 0.72, 0.58, 0.7},
                         {108, 10, 0.93, 0.86, 0.70, 0.9},
                         {96, 8, 0.85, 0.76, 0.60, 0.85},
                         {85, 9, 0.70, 0.62, 0.50, 0.6},
                         {74, 7, 0.55, 0.50, 0.45, 0.35}};
            for (const auto& b : bands) {
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, b.r, from, to);
                cairo_set_source_rgba(cr, b.red, b.green, b.blue, b.alpha);
                // The path is already fixed in device space, so resetting the matrix alters just
                // the pen. Under the 0.26 scale a stroke would be about a quarter as thick at the
                // front and back as at the sides. The three calls after the stroke rebuild the
                // transform for the next band. This relies on the context having no transform of
                // its own.
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, b.width * 0.6);
                cairo_stroke(cr);
                cairo_translate(cr, cx, cy);
                cairo_rotate(cr, tilt);
                cairo_scale(cr, 1, 0.26);
            }
            // Ink edges of the whole ring.
            for (double r : {121.0, 70.0}) {
                // The ink lines use the same method as the bands: path under the flattening,
                // stroke without it. Radii 121 and 70 enclose all five bands.
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, r, from, to);
                cairo_identity_matrix(cr);
                cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 0.8);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
                cairo_translate(cr, cx, cy);
                cairo_rotate(cr, tilt);
                cairo_scale(cr, 1, 0.26);
            }
            cairo_restore(cr);
        };
        rings(false);
        // The ball, banded along the ring plane.
        cairo_save(cr);
        // The clip is a circle set before the turn, and later transforms do not move it. The belts
        // can therefore be plain rectangles wider than the ball.
        cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, tilt);
        const struct {
            double y, red, green, blue;
        } belts[] = {{-40, 0.80, 0.70, 0.50}, {-24, 0.92, 0.84, 0.64}, {-12, 0.86, 0.70, 0.46},
                     {-4, 0.96, 0.90, 0.72},  {8, 0.84, 0.66, 0.42},   {18, 0.93, 0.85, 0.66},
                     {30, 0.78, 0.64, 0.45}};
        for (size_t k = 0; k < std::size(belts); ++k) {
            // A belt ends where the next begins, and the last at 42, just past the radius of 40.
            // The extra 0.5 in the height lets neighbours overlap, as two softened edges meeting
            // at a slant would let the background through.
            const double top = belts[k].y, bottom = k + 1 < std::size(belts) ? belts[k + 1].y : 42;
            cairo_rectangle(cr, -R - 2, top, 2 * R + 4, bottom - top + 0.5);
            cairo_set_source_rgb(cr, belts[k].red, belts[k].green, belts[k].blue);
            cairo_fill(cr);
        }
        // Back to canvas coordinates, so that the shading is lit from the upper left whatever the
        // tilt of the belts.
        cairo_identity_matrix(cr);
        art::gradientSource(cr, cairo_pattern_create_radial(cx - 14, cy - 14, 6, cx, cy, R),
                            {{0, {1, 1, 1, 0.25}}, {0.7, {0, 0, 0, 0.0}}, {1, {0, 0, 0, 0.55}}});
        cairo_paint(cr);
        cairo_restore(cr);
        // The outline hides the clip's edge, and the near half of the rings is drawn last so that
        // it crosses both the ball and this line.
        cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        rings(true);
    };
    return t;
}

// ---- The title logo ----

// The title's letters as strokes on a grid one unit high (y down), each with its
// width; the wordmark strokes them thick with round ends.
struct Glyph {
    // In letter heights, measured between the centre lines of the strokes: the thickness of the
    // pen is not included.
    double width;
    // Adds strokes to the current path and neither strokes nor clears it. The letter's width is
    // passed in as w.
    std::function<void(cairo_t*, double w)> path;
};

// A character without a case, a space for instance, gets a width of 0.4 and an empty path. A new
// title with other letters would show gaps in their place and no error, so add the letters here
// first.
Glyph glyph(char ch) {
    switch (ch) {
    case 'V':
        return {0.62, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 0);
                    cairo_line_to(cr, w / 2, 1);
                    cairo_line_to(cr, w, 0);
                }};
    case 'A':
        return {0.62, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 1);
                    cairo_line_to(cr, w / 2, 0);
                    cairo_line_to(cr, w, 1);
                    // The bar starts slightly inside the leg's centre line, which is at 0.18 w at
                    // this height. The thick pen closes the difference.
                    cairo_move_to(cr, 0.22 * w, 0.64);
                    cairo_line_to(cr, 0.78 * w, 0.64);
                }};
    case 'N':
        return {0.58, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 1);
                    cairo_line_to(cr, 0, 0);
                    cairo_line_to(cr, w, 1);
                    cairo_line_to(cr, w, 0);
                }};
    case 'T':
        return {0.60, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 0);
                    cairo_line_to(cr, w, 0);
                    cairo_move_to(cr, w / 2, 0);
                    cairo_line_to(cr, w / 2, 1);
                }};
    case 'O':
        return {0.66, [](cairo_t* cr, double w) { // an egg: narrower at the top
                    cairo_move_to(cr, w / 2, 0);
                    cairo_curve_to(cr, 0.88 * w, 0, w, 0.34, w, 0.6);
                    cairo_curve_to(cr, w, 0.84, 0.8 * w, 1, w / 2, 1);
                    cairo_curve_to(cr, 0.2 * w, 1, 0, 0.84, 0, 0.6);
                    cairo_curve_to(cr, 0, 0.34, 0.12 * w, 0, w / 2, 0);
                    cairo_close_path(cr);
                }};
    case 'R':
        return {0.60, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 1);
                    cairo_line_to(cr, 0, 0);
                    cairo_line_to(cr, w - 0.27, 0);
                    // The bowl is a half circle of radius 0.27 from the top line down to 0.54. The
                    // line to x = 0 at that height closes it, and the leg then starts as a
                    // separate stroke.
                    cairo_arc(cr, w - 0.27, 0.27, 0.27, -M_PI / 2, M_PI / 2);
                    cairo_line_to(cr, 0, 0.54);
                    cairo_move_to(cr, w - 0.3, 0.54);
                    cairo_line_to(cr, w, 1);
                }};
    case 'E':
        return {0.48, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, w, 0);
                    cairo_line_to(cr, 0, 0);
                    cairo_line_to(cr, 0, 1);
                    cairo_line_to(cr, w, 1);
                    cairo_move_to(cr, 0, 0.5);
                    cairo_line_to(cr, 0.8 * w, 0.5);
                }};
    case 'L':
        return {0.46, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 0);
                    cairo_line_to(cr, 0, 1);
                    cairo_line_to(cr, w, 1);
                }};
    case 'D':
        return {0.58, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 0);
                    cairo_line_to(cr, w - 0.5, 0);
                    cairo_arc(cr, w - 0.5, 0.5, 0.5, -M_PI / 2, M_PI / 2);
                    cairo_line_to(cr, 0, 1);
                    cairo_close_path(cr);
                }};
    case 'U':
        return {0.58, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 0);
                    cairo_line_to(cr, 0, 1 - w / 2);
                    // The negative direction is needed: with y down, going from half a turn back
                    // to 0 passes through the bottom. A plain cairo_arc would go over the top.
                    cairo_arc_negative(cr, w / 2, 1 - w / 2, w / 2, M_PI, 0);
                    cairo_line_to(cr, w, 0);
                }};
    case 'M':
        return {0.76, [](cairo_t* cr, double w) {
                    cairo_move_to(cr, 0, 1);
                    cairo_line_to(cr, 0, 0);
                    cairo_line_to(cr, w / 2, 0.62);
                    cairo_line_to(cr, w, 0);
                    cairo_line_to(cr, w, 1);
                }};
    default:
        return {0.4, [](cairo_t*, double) {}};
    }
}

// As letter widths leave out the pen, the clear space between two upright stems is kGap less
// kStroke, 0.14 of the height: 8.4 pixels at height 60 and 7.3 at 52. The title's outline takes up
// 7 of these, so a smaller gap or a wider outline makes neighbours run together.
constexpr double kGap = 0.36;    // between letters, in letter heights
constexpr double kStroke = 0.22; // stroke width, in letter heights
constexpr double kShear = -0.14; // the letters lean forward

// One line of the wordmark, centred on x, its capitals from `top` down `height`,
// raised in the middle by `arch`. `stroke` strokes the letter's path (already in
// device space) with whatever the caller wants; it is called once per letter.
void wordLine(cairo_t* cr, const std::string& text, double x, double top, double height, double arch,
              const std::function<void(char)>& stroke) {
    // Starting at minus one gap cancels the gap the loop adds after the last letter. VANTOREL has
    // widths of 4.62 and seven gaps of 0.36, together 7.14, or 428 pixels at height 60.
    double total = -kGap;
    for (char ch : text)
        total += glyph(ch).width + kGap;
    double at = -total / 2;
    for (char ch : text) {
        const Glyph g = glyph(ch);
        // The first V of VANTOREL has mid = -0.91 and is raised 1.3 of the arch's 8 pixels, while
        // letters near the middle get almost all of it. With arch 0 both the lift and the rotation
        // below vanish.
        const double mid = (at + g.width / 2) / (total / 2); // -1..1 along the line
        cairo_save(cr);
        cairo_translate(cr, x + at * height, top - arch * (1 - mid * mid));
        cairo_rotate(cr, -mid * arch / height * 0.5);
        cairo_matrix_t shear;
        // Points are scaled first and sheared after, so the shear works in pixels. A foot at y =
        // 60 moves 8.4 pixels left while the top stays within a fraction of a pixel.
        cairo_matrix_init(&shear, 1, 0, kShear, 1, -kShear, 0);
        cairo_transform(cr, &shear);
        cairo_scale(cr, height, height);
        cairo_new_path(cr);
        g.path(cr, g.width);
        // Restoring the matrix does not touch the path. The callback thus strokes with a pen in
        // pixels that is neither sheared nor scaled, and sets its width from the height itself.
        cairo_restore(cr);
        stroke(ch);
        at += g.width + kGap;
    }
}

struct TitleLine {
    const char* text;
    double top, height, arch;
};
// The first line is tight at the top: the arch lifts it by up to 8 pixels and half the outlined
// stroke adds 10.1, which brings y = 18 to about 0, the frame's edge. The frame is 192 high and
// 512 wide, hence the centre at 256.
const TitleLine kTitle[] = {{"VANTOREL", 18, 60, 8}, {"DUNMERE", 102, 52, 0}};
const char* const kSubtitle = "THE RETURN OF THE HEN";

// Gives the callback the line's height so that stroke widths can keep their proportion to it. The
// callback must use the path each time, since the next letter starts a new one.
void titleLetters(cairo_t* cr, const std::function<void(double height)>& stroke) {
    for (const TitleLine& line : kTitle)
        wordLine(cr, line.text, 256, line.top, line.height, line.arch, [&](char) { stroke(line.height); });
}

// Chunky gold capitals with an ink outline, a dark extrusion below and a bevel
// highlight on their upper left edges.
void drawTitle(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Extrusion, then outline.
    for (int d = 6; d >= 0; --d) {
        cairo_save(cr);
        cairo_translate(cr, 0, d);
        // The lowest copy is painted first and the ink copy at d = 0 last, on top. The pen is 7
        // pixels wider than the gold face, which leaves 3.5 pixels of ink around it.
        titleLetters(cr, [&](double h) {
            cairo_set_line_width(cr, h * kStroke + 7);
            if (d == 0)
                cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
            else
                cairo_set_source_rgba(cr, 0.30 + 0.02 * d, 0.08, 0.04, 1);
            cairo_stroke(cr);
        });
        cairo_restore(cr);
    }
    // The O is an egg: its middle is shell.
    for (const TitleLine& line : kTitle)
        wordLine(cr, line.text, 256, line.top, line.height, line.arch, [&](char ch) {
            // wordLine visits all letters, so the others are passed over by dropping their path.
            // The shell is filled before the gold goes on, and the O's stroke then covers the edge
            // of the fill.
            if (ch != 'O') {
                cairo_new_path(cr);
                return;
            }
            art::verticalGradient(cr, line.top, line.top + line.height, palette::white,
                                  palette::chickenShade);
            cairo_fill(cr);
        });
    // Gold faces.
    for (const TitleLine& line : kTitle) {
        // One gradient spans the whole line in canvas coordinates, from 10 to 78 for the first, so
        // raised letters share the same sheen. The pattern is set for letter after letter and
        // therefore released after the line, not through gradientSource.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, line.top - line.arch, 0, line.top + line.height);
        cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 0.98, 0.70);
        cairo_pattern_add_color_stop_rgb(p, 0.45, 1.0, 0.80, 0.22);
        cairo_pattern_add_color_stop_rgb(p, 1.0, 0.92, 0.38, 0.06);
        wordLine(cr, line.text, 256, line.top, line.height, line.arch, [&](char) {
            cairo_set_source(cr, p);
            cairo_set_line_width(cr, line.height * kStroke);
            cairo_stroke(cr);
        });
        cairo_pattern_destroy(p);
    }
    // Bevel: the face minus itself moved down-right leaves its upper-left edges.
    cairo_push_group(cr);
    titleLetters(cr, [&](double h) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, h * kStroke);
        cairo_stroke(cr);
    });
    // From here strokes remove what is in the group, and their alpha alone counts. The second set
    // of letters is shifted 1.5 right and 2.5 down, so a thin edge at the upper left of each
    // stroke is what survives.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_translate(cr, 1.5, 2.5);
    titleLetters(cr, [&](double h) {
        cairo_set_line_width(cr, h * kStroke);
        cairo_stroke(cr);
    });
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.75);
}

// The subtitle's letters spaced out, centred at (x, baseline).
void subtitlePath(cairo_t* cr, double x, double baseline, double size, double spacing) {
    // Starts at minus one spacing for the same reason as wordLine: the loop adds a spacing after
    // the last letter too.
    double total = -spacing;
    for (char ch : std::string(kSubtitle))
        total += art::textWidth(art::Face::SansBold, size, std::string(1, ch)) + spacing;
    double at = x - total / 2;
    for (char ch : std::string(kSubtitle)) {
        const std::string one(1, ch);
        // textPath returns the letter's advance, which moves the pen on. Widths are measured with
        // the same face and size as above, or the line would be off centre. All letters join one
        // path, so the caller strokes or fills the subtitle in one go.
        at += art::textPath(cr, art::Face::SansBold, size, at, baseline, one) + spacing;
    }
}

// Four layers over each other: 0 the title's glow, 1 the title, 2 the subtitle's
// glow, 3 the subtitle (each glow the size of its layer, so they stay registered).
TextureSpec logo() {
    TextureSpec t = art::texture({"logo"}, "gfx/logo.tga", 0, 512, 512);
    // The four frames are stacked and fill the 512 rows exactly. Their order is the layer number
    // that the switch below tests, so the two must be changed together.
    t.frames = {{0, 0, 512, 192}, {0, 192, 512, 192}, {0, 384, 512, 64}, {0, 448, 512, 64}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            switch (i) {
            case 0:
                art::blurredLayer(
                    cr, f.width, f.height, 26,
                    [](cairo_t* g) {
                        cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
                        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
                        // The letters use the same coordinates as in drawTitle, which puts the
                        // glow exactly behind them. The pen is 8 pixels wider than the face,
                        // giving the blur enough body to show past the outline.
                        titleLetters(g, [&](double h) {
                            cairo_set_line_width(g, h * kStroke + 8);
                            cairo_set_source_rgba(g, 1.0, 0.55, 0.15, 1.0);
                            cairo_stroke(g);
                        });
                    },
                    0.9);
                break;
            case 1:
                drawTitle(cr);
                break;
            case 2:
                art::blurredLayer(cr, f.width, f.height, 16, [](cairo_t* g) {
                    // Position, size and spacing must equal those of the subtitle itself in the
                    // last case, or the glow would slip out from behind the letters.
                    subtitlePath(g, 256, 43, 26, 3);
                    cairo_set_line_width(g, 5);
                    cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
                    cairo_set_source_rgba(g, 0.30, 0.75, 1.0, 1);
                    cairo_stroke_preserve(g);
                    cairo_fill(g);
                });
                break;
            default:
                subtitlePath(cr, 256, 43, 26, 3);
                // inkStroke keeps the path, so the fill that follows covers the inner half of the
                // line and leaves 2.25 pixels of ink outside the letters.
                art::inkStroke(cr, 4.5);
                art::verticalGradient(cr, 22, 44, palette::white, {0.55, 0.85, 1.0});
                cairo_fill(cr);
                break;
            }
        });
    };
    return t;
}

} // namespace

// Calling these functions builds the descriptions; a picture is painted when its draw callback is
// called. A new texture needs a function of this kind and a line here. Its callback must hold what
// it uses by value, as the function's locals are gone by then.
void addBackgroundTextures(Manifest& m) {
    m.add(logo());
    m.add(starfield());
    m.add(starfieldHyperspace());
    m.add(galaxy());
    m.add(ladder());
    m.add(mapMarker());
    m.add(blackHole());
    m.add(sun());
    m.add(sunCorona());
    m.add(earth());
    m.add(saturn());
}

} // namespace datagen
