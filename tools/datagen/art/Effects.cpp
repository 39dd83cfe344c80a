// Textures: effects. Particles, flares, streaks, rings, splashes and debris. Most of
// them are tinted by the code, so they are drawn in white and greys; the fire, the
// exhaust puff, the coloured spark, the player rings and the egg splashes carry their
// own colours.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "../Canvas.h"
#include "../Manifest.h"
#include "FxKit.h"

namespace datagen {

namespace {

using namespace fx;

// A smooth closed outline through points at angle 2πk/n and distance radii[k] from
// (cx, cy) (Catmull-Rom segments as Béziers).
void blobPath(cairo_t* cr, double cx, double cy, const std::vector<double>& radii) {
    const int n = int(radii.size());
    auto pt = [&](int k) {
        const int j = ((k % n) + n) % n;
        const double a = j * TAU / n;
        return std::pair{cx + radii[size_t(j)] * std::cos(a), cy + radii[size_t(j)] * std::sin(a)};
    };
    cairo_new_sub_path(cr);
    const auto [x0, y0] = pt(0);
    cairo_move_to(cr, x0, y0);
    for (int k = 0; k < n; ++k) {
        const auto [ax, ay] = pt(k - 1);
        const auto [bx, by] = pt(k);
        const auto [qx, qy] = pt(k + 1);
        const auto [dx, dy] = pt(k + 2);
        cairo_curve_to(cr, bx + (qx - ax) / 6, by + (qy - ay) / 6, qx - (dx - bx) / 6, qy - (dy - by) / 6, qx, qy);
    }
    cairo_close_path(cr);
}

// A soft white circle whose brightness falls off smoothly to its rim.
void softDisc(cairo_t* cr, double x, double y, double r, double alpha = 1.0) {
    radialFill(cr, x, y, r,
               {{0.0, grey(1, alpha)}, {0.35, grey(1, 0.75 * alpha)}, {0.7, grey(1, 0.25 * alpha)}, {1.0, grey(1, 0)}});
}

// A thin tapered ray from the centre (x, y) out to length along angle a, widest
// (half width w) near the centre.
void ray(cairo_t* cr, double x, double y, double a, double length, double w, const Rgba& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    art::gradientSource(cr, cairo_pattern_create_linear(0, 0, length, 0), {{0, c}, {1, withAlpha(c, 0)}});
    cairo_move_to(cr, 0, -w);
    cairo_line_to(cr, length, 0);
    cairo_line_to(cr, 0, w);
    cairo_line_to(cr, -w, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A streak along x from x0 (faint tail) to x1 (bright rounded head) at height y,
// tapering from half height h at the head to nothing at the tail.
void streak(cairo_t* cr, double x0, double x1, double y, double h, const Rgba& tail, const Rgba& head) {
    cairo_save(cr);
    art::gradientSource(cr, cairo_pattern_create_linear(x0, 0, x1, 0),
                        {{0, withAlpha(tail, 0)}, {0.6, withAlpha(tail, tail.a * 0.7)}, {1, head}});
    cairo_move_to(cr, x0, y);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.6, y - h * 0.5, x1 - h * 1.5, y - h, x1 - h, y - h);
    cairo_arc(cr, x1 - h, y, h, -M_PI / 2, M_PI / 2);
    cairo_curve_to(cr, x1 - h * 1.5, y + h, x0 + (x1 - x0) * 0.6, y + h * 0.5, x0, y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- Soft glows ----

// Soft white circles for glows and puffs. Sizes are what their users need rather than
// a tidy series: 1 is the glow behind a power-up meant for one player (about twice
// the atom), 4 the puffs of the ship's exhaust; 0, 2 and 3 are spares of other sizes.
TextureSpec circleBlur() {
    TextureSpec t = texture({"circleBlur"}, "gfx/circleblur.tga", 0, 256, 64);
    t.frames = {{0, 0, 16, 16}, {16, 0, 64, 64}, {80, 0, 32, 32}, {112, 0, 48, 48}, {160, 0, 24, 24}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
            softDisc(cr, f.width / 2.0, f.height / 2.0, f.width / 2.0);
        });
    };
    return t;
}

TextureSpec particle1() {
    TextureSpec t = texture({"particle1"}, "gfx/particle-1.tga", 0, 32, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        // A droplet: soft halo, a round body shaded from its upper left and a glint.
        softDisc(cr, 16, 16, 16, 0.6);
        radialFill(cr, 14, 13, 10, {{0.0, grey(1)}, {0.6, grey(0.85, 0.95)}, {1.0, grey(0.6, 0.0)}});
        highlight(cr, 12.5, 11.5, 2.5, 1.8, 0.9);
    };
    return t;
}

TextureSpec exhaust() {
    TextureSpec t = texture({"exhaust"}, "gfx/exhaust.tga", 0, 16, 16);
    t.draw = [](Canvas& c, const TextureSpec&) {
        radialFill(c.cr(), 8, 8, 8,
                   {{0.0, {1.0, 0.97, 0.80, 1.0}},
                    {0.3, {1.0, 0.80, 0.30, 0.9}},
                    {0.65, withAlpha(palette::flame, 0.45)},
                    {1.0, withAlpha(palette::lava, 0.0)}});
    };
    return t;
}

// ---- Flares and sparks ----

TextureSpec glint() {
    TextureSpec t = texture({"glint"}, "gfx/glint.tga", 0, 32, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        softDisc(cr, 16, 16, 9, 0.7);
        for (int k = 0; k < 4; ++k) ray(cr, 16, 16, k * M_PI / 2, 15.5, 1.8, grey(1));
        for (int k = 0; k < 4; ++k) ray(cr, 16, 16, M_PI / 4 + k * M_PI / 2, 7, 1.0, grey(1, 0.8));
        softDisc(cr, 16, 16, 3.5);
    };
    return t;
}

TextureSpec flareBig() {
    TextureSpec t = texture({"flareBig"}, "gfx/flarebig.tga", 0, 64, 64);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        // Turned by the code in two layers, so the rays are uneven to show the spin.
        radialFill(cr, 32, 32, 32, {{0.0, grey(1, 0.9)}, {0.25, grey(1, 0.45)}, {0.6, grey(1, 0.12)}, {1.0, grey(1, 0)}});
        draw::Random rnd(71);
        for (int k = 0; k < 10; ++k) {
            const double a = k * TAU / 10 + rnd.range(-0.12, 0.12);
            ray(cr, 32, 32, a, rnd.range(18, 31), rnd.range(1.2, 2.4), grey(1, 0.85));
        }
        softDisc(cr, 32, 32, 12);
        softDisc(cr, 32, 32, 6);
    };
    return t;
}

// 0 a round muzzle or impact flash, 1 a crackling electric flare, 2 a slim
// four-pointed twinkle, 3 a warning ring flash.
TextureSpec flareSmall() {
    TextureSpec t = texture({"flareSmall"}, "gfx/flareSmall.tga", 0, 128, 32);
    t.frames = gridFrames(4, 32, 32, 4);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            switch (i) {
            case 0:
                softDisc(cr, 16, 16, 16, 0.8);
                for (int k = 0; k < 8; ++k) ray(cr, 16, 16, k * TAU / 8 + 0.2, k % 2 ? 10 : 15, 2.0, grey(1, 0.9));
                softDisc(cr, 16, 16, 7);
                break;
            case 1: {
                // Short forked sparks straight out from the centre, jittered.
                softDisc(cr, 16, 16, 13, 0.7);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
                cairo_set_line_width(cr, 1.2);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                draw::Random rnd(13);
                for (int k = 0; k < 7; ++k) {
                    const double a = k * TAU / 7 + rnd.range(-0.2, 0.2);
                    double r = 3, b = a;
                    cairo_move_to(cr, 16 + r * std::cos(b), 16 + r * std::sin(b));
                    for (int s = 0; s < 3; ++s) {
                        r += rnd.range(2.5, 3.5);
                        b = a + rnd.range(-0.3, 0.3);
                        cairo_line_to(cr, 16 + r * std::cos(b), 16 + r * std::sin(b));
                    }
                    cairo_stroke(cr);
                }
                softDisc(cr, 16, 16, 6);
                break;
            }
            case 2:
                softDisc(cr, 16, 16, 8, 0.8);
                ray(cr, 16, 16, 0, 16, 1.6, grey(1));
                ray(cr, 16, 16, M_PI, 16, 1.6, grey(1));
                ray(cr, 16, 16, M_PI / 2, 16, 1.6, grey(1));
                ray(cr, 16, 16, -M_PI / 2, 16, 1.6, grey(1));
                softDisc(cr, 16, 16, 4);
                break;
            default:
                softDisc(cr, 16, 16, 16, 0.5);
                cairo_new_path(cr);
                cairo_arc(cr, 16, 16, 11, 0, TAU);
                cairo_set_line_width(cr, 2.5);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
                cairo_stroke(cr);
                softDisc(cr, 16, 16, 7);
                break;
            }
        });
    };
    return t;
}

// Frame 0 a white streak for tinting, frame 1 a ready-coloured orange one; both have
// their head at the right edge, which is where the streak maths put the origin.
TextureSpec spark() {
    TextureSpec t = texture({"spark"}, "gfx/spark.tga", 0, 32, 16);
    t.frames = {{0, 0, 32, 8}, {0, 8, 32, 8, -16, 0}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            if (i == 0) {
                streak(cr, 0, 32, 4, 3, grey(1, 0.8), grey(1));
            } else {
                streak(cr, 0, 32, 4, 3, palette::lava, palette::gold);
                streak(cr, 12, 31, 4, 1.5, palette::gold, {1.0, 1.0, 0.9});
            }
        });
    };
    return t;
}

// A streak falling into the centre: the bright head at the right edge.
TextureSpec energyPull() {
    TextureSpec t = texture({"energyPull"}, "gfx/energypull.tga", 0, 64, 8);
    t.draw = [](Canvas& c, const TextureSpec&) { streak(c.cr(), 0, 64, 4, 3, grey(1, 0.7), grey(1)); };
    return t;
}

// ---- Rings ----

// The invincibility ring of each player, in the player's colour. Each frame is a
// band that tiles along x (the ring repeats it six times around); its top row is the
// outer edge: a bright rim fading inwards, crossed by soft energy ribs.
TextureSpec ring() {
    TextureSpec t = texture({"ring"}, "gfx/ring.tga", 0, 64, 64);
    t.frames = gridFrames(4, 64, 16, 1);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const Rgba col = PLAYER_COLOURS[size_t(i)];
            const Rgba light = mix(col, palette::white, 0.6);
            art::gradientSource(cr, cairo_pattern_create_linear(0, 0, 0, f.height),
                                {{0.0, withAlpha(light, 1.0)},
                                 {0.15, withAlpha(col, 0.95)},
                                 {0.5, withAlpha(col, 0.35)},
                                 {1.0, withAlpha(col, 0.0)}});
            cairo_paint(cr);
            // Ribs: two per tile, so they line up across the seam.
            for (int k = 0; k < 2; ++k) {
                const double x = 16 + 32 * k;
                art::gradientSource(
                    cr, cairo_pattern_create_linear(x - 6, 0, x + 6, 0),
                    {{0, withAlpha(light, 0)}, {0.5, withAlpha(light, 0.45)}, {1, withAlpha(light, 0)}});
                cairo_move_to(cr, x - 6, 0);
                cairo_line_to(cr, x + 6, 0);
                cairo_line_to(cr, x + 2, f.height);
                cairo_line_to(cr, x - 2, f.height);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            cairo_rectangle(cr, 0, 0, f.width, 1.5);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        });
    };
    return t;
}

// The shock ring: a white band whose top row is the bright outer edge.
TextureSpec ring2() {
    TextureSpec t = texture({"ring2"}, "gfx/ring2.tga", 0, 64, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        art::gradientSource(cr, cairo_pattern_create_linear(0, 0, 0, 32),
                            {{0.0, {1, 1, 1, 1.0}},
                             {0.1, {1, 1, 1, 0.9}},
                             {0.35, {0.9, 0.9, 0.9, 0.45}},
                             {0.7, {0.8, 0.8, 0.8, 0.12}},
                             {1.0, {0.8, 0.8, 0.8, 0.0}}});
        cairo_paint(cr);
        // Faint wisps trailing inwards, periodic in the tile width.
        for (int k = 0; k < 4; ++k) {
            const double x = 8 + 16 * k;
            cairo_move_to(cr, x - 3, 2);
            cairo_curve_to(cr, x - 1, 12, x + 3, 16, x + 1, 26);
            cairo_curve_to(cr, x + 4, 16, x + 3, 10, x + 3, 2);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
            cairo_fill(cr);
        }
    };
    return t;
}

// Warning tape: diagonal white and dark stripes between two dark edges, tiling along
// x with a period that divides the width. Tinted orange or green by the zone.
TextureSpec warningStrip() {
    TextureSpec t = texture({"warningStrip"}, "gfx/warningstrip.tga", 2, 256, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 0, 2, 256, 28);
        cairo_set_source_rgba(cr, 0.18, 0.18, 0.18, 1);
        cairo_fill(cr);
        for (int x = -64; x < 320; x += 32) {
            cairo_move_to(cr, x, 30);
            cairo_line_to(cr, x + 16, 30);
            cairo_line_to(cr, x + 16 + 28, 2);
            cairo_line_to(cr, x + 28, 2);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);
        // Dark edges with a thin light lip, as printed tape.
        for (double y : {0.0, 29.0}) {
            cairo_rectangle(cr, 0, y, 256, 3);
            cairo_set_source_rgba(cr, 0.10, 0.10, 0.10, 1);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 0, 3, 256, 1);
        cairo_rectangle(cr, 0, 28, 256, 1);
        cairo_set_source_rgba(cr, 0.55, 0.55, 0.55, 0.8);
        cairo_fill(cr);
    };
    return t;
}

// ---- Smoke and fire ----

// A cluster of puffs that spreads out and thins as t goes from 0 to 1. `colourOf`
// gives each puff its fill for its share k (0 core .. 1 rim) at time t.
template <typename ColourOf>
void puffCluster(cairo_t* cr, double cx, double cy, double t, uint32_t seed, double r0, double r1, double spread,
                 ColourOf colourOf) {
    draw::Random rnd(seed);
    constexpr int N = 9;
    for (int k = 0; k < N; ++k) {
        const double a = k * TAU / (N - 1) + rnd.range(-0.4, 0.4);
        const double d = (k == 0 ? 0.0 : rnd.range(0.55, 1.0)) * spread * (0.5 + 0.5 * t);
        const double r = (r0 + (r1 - r0) * t) * (k == 0 ? 0.75 : rnd.range(0.45, 0.7));
        const double x = cx + d * std::cos(a), y = cy + d * std::sin(a) - 2.0 * t;
        const Rgba fill = colourOf(double(k) / (N - 1), t);
        const Rgba lit = mix(fill, palette::white, 0.22);
        const Rgba dark = mix(fill, palette::black, 0.2);
        art::gradientSource(
            cr, cairo_pattern_create_radial(x - r * 0.3, y - r * 0.35, r * 0.1, x, y, r),
            {{0, withAlpha(lit, fill.a)}, {0.6, withAlpha(fill, fill.a * 0.9)}, {1, withAlpha(dark, 0)}});
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, TAU);
        cairo_fill(cr);
    }
}

// A grey puff that billows out and fades away (one shot, 8 frames).
TextureSpec smoke() {
    TextureSpec t = texture({"smoke"}, "gfx/smoke.tga", 0, 256, 32);
    t.frames = gridFrames(8, 32, 32, 8);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double t = i / 7.0;
            puffCluster(cr, 16, 17, t, 5, 12, 15, 7, [](double k, double t) {
                return grey(0.85 - 0.2 * k, (0.95 - 0.85 * t) * (1 - 0.3 * k));
            });
        });
    };
    return t;
}

// A fire ball: a white-hot flash that swells through yellow and orange into red and
// ends as a dark, thinning cloud (one shot, 8 frames).
TextureSpec explosion() {
    TextureSpec t = texture({"explosion"}, "gfx/explosion.tga", 0, 256, 32);
    t.frames = gridFrames(8, 32, 32, 8);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double t = i / 7.0;
            if (i < 3) softDisc(cr, 16, 16, 15, 0.8 - 0.25 * i);
            puffCluster(cr, 16, 16, t, 9, 11, 15, 7, [](double k, double t) {
                static constexpr Rgba ramp[] = {{1.0, 1.0, 0.85, 1}, {1.0, 0.85, 0.25, 1}, {1.0, 0.50, 0.08, 1},
                                                {0.80, 0.18, 0.05, 1}, {0.30, 0.22, 0.20, 1}};
                const double heat = std::clamp(t * 3.2 + k * 0.9, 0.0, 3.999);
                const int lo = int(heat);
                Rgba col = mix(ramp[lo], ramp[lo + 1], heat - lo);
                col.a = std::clamp(1.15 - t * 1.05, 0.0, 1.0);
                return col;
            });
        });
    };
    return t;
}

// ---- Debris ----

// A white feather turning over as it falls (loop; the last frame repeats the first).
TextureSpec feather() {
    TextureSpec t = texture({"feather"}, "gfx/feather_anim.tga", 0, 128, 96);
    t.frames = gridFrames(9, 32, 32, 4);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double ph = TAU * (i % 8) / 8.0;
            const double tilt = 0.45 * std::sin(ph);           // swings side to side
            const double face = 0.35 + 0.65 * std::fabs(std::cos(ph * 0.5 + 0.3)); // turns about its quill
            const double bend = 3.0 * std::cos(ph);
            cairo_translate(cr, 16, 16);
            cairo_rotate(cr, -0.6 + tilt);
            // Vane: one curved blade either side of the quill, the far side shaded.
            for (int side = -1; side <= 1; side += 2) {
                const double w = 5.0 * face * side;
                cairo_move_to(cr, 0, -11);
                cairo_curve_to(cr, w * 1.2 + bend * 0.3, -7, w * 1.1 + bend * 0.6, 3, bend, 10);
                cairo_curve_to(cr, bend * 0.5, 4, 0, -4, 0, -11);
                cairo_close_path(cr);
                const Rgba fill = side < 0 ? palette::chickenWhite : palette::chickenShade;
                draw::fillAndOutline(cr, fill, 1.0);
            }
            // A notch in the vane and the quill.
            cairo_move_to(cr, 3.5 * face, -2);
            cairo_line_to(cr, 1.2 * face, 0);
            cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 0.6);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
            cairo_move_to(cr, 0, -12);
            cairo_curve_to(cr, 0, -3, bend * 0.5, 4, bend * 1.1, 13);
            cairo_set_source_rgba(cr, 0.55, 0.50, 0.45, 1);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        });
    };
    return t;
}

// The splash of egg white on the screen: an uneven blot with droplets, glossy and a
// little translucent so the game shows through.
TextureSpec splatWhite() {
    TextureSpec t = texture({"splatWhite"}, "gfx/splat_white.tga", 0, 128, 128);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        draw::Random rnd(23);
        std::vector<double> radius(18);
        for (size_t k = 0; k < radius.size(); ++k) radius[k] = k % 2 ? rnd.range(32, 40) : rnd.range(42, 54);
        cairo_new_path(cr);
        blobPath(cr, 64, 64, radius);
        for (int k = 0; k < 7; ++k) {
            const double a = rnd.range(0, TAU), d = rnd.range(50, 59), r = rnd.range(2.5, 5);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 64 + d * std::cos(a), 64 + d * std::sin(a), r, 0, TAU);
        }
        art::gradientSource(
            cr, cairo_pattern_create_radial(52, 50, 5, 64, 64, 62),
            {{0, {1, 1, 1, 0.92}}, {0.7, {0.93, 0.94, 0.90, 0.85}}, {1, {0.80, 0.82, 0.78, 0.85}}});
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.55, 0.57, 0.55, 0.8);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Gloss.
        highlight(cr, 46, 42, 12, 6, 0.7);
    };
    return t;
}

TextureSpec splatYolk() {
    TextureSpec t = texture({"splatYolk"}, "gfx/splat_yolk.tga", 0, 64, 64);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        draw::ellipse(cr, 32, 32, 22, 20);
        art::gradientSource(
            cr, cairo_pattern_create_radial(26, 25, 2, 32, 32, 24),
            {{0, {1.0, 0.93, 0.45, 1}}, {0.6, withAlpha(palette::yolk, 1)}, {1, {0.92, 0.52, 0.05, 1}}});
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        draw::ellipse(cr, 24, 22, 7, 4);
        cairo_set_source_rgba(cr, 1, 1, 0.95, 0.8);
        cairo_fill(cr);
    };
    return t;
}

// An egg that lands, cracks, spills and spreads into a puddle with bits of shell
// (one shot, 6 frames; the ground is the bottom of the frame).
TextureSpec eggBreak() {
    TextureSpec t = texture({"eggBreak"}, "gfx/eggbreak.tga", 0, 128, 64);
    t.frames = gridFrames(6, 32, 32, 4);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double ground = 28;
            auto puddle = [&](double w, double h, double yolkR) {
                draw::ellipse(cr, 16, ground - h, w, h);
                draw::fillAndOutline(cr, {0.96, 0.96, 0.92, 0.95}, 1.0);
                if (yolkR > 0) {
                    draw::ellipse(cr, 16, ground - h - 0.5, yolkR, yolkR * 0.7);
                    draw::fillAndOutline(cr, palette::yolk, 1.0);
                }
            };
            auto shell = [&](double x, double y, double a, double s) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, a);
                cairo_move_to(cr, -4 * s, 0);
                cairo_curve_to(cr, -4 * s, -5 * s, 4 * s, -5 * s, 4 * s, 0);
                cairo_line_to(cr, 2 * s, -1 * s);
                cairo_line_to(cr, 0, 1 * s);
                cairo_line_to(cr, -2 * s, -1 * s);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, palette::eggShell, 1.0);
                cairo_restore(cr);
            };
            switch (i) {
            case 0:
            case 1: {
                // Squashed on impact; then the first crack.
                const double sx = i == 0 ? 7.5 : 8.5, sy = i == 0 ? 10.0 : 9.0;
                draw::ellipse(cr, 16, ground - sy, sx, sy);
                draw::fillAndOutline(cr, palette::eggShell, 1.2);
                highlight(cr, 13.5, ground - sy * 1.35, 2, 3, 0.8);
                if (i == 1) {
                    cairo_move_to(cr, 8, ground - 10);
                    cairo_line_to(cr, 11, ground - 12);
                    cairo_line_to(cr, 14, ground - 9);
                    cairo_line_to(cr, 18, ground - 12);
                    cairo_line_to(cr, 21, ground - 9);
                    cairo_line_to(cr, 24, ground - 11);
                    cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
                    cairo_set_line_width(cr, 1.0);
                    cairo_stroke(cr);
                }
                break;
            }
            case 2:
                puddle(10, 3, 4.5);
                shell(10, ground - 6, -0.5, 1.1);
                shell(22, ground - 6, 0.6, 1.1);
                break;
            case 3:
                puddle(13, 3, 5);
                shell(5, ground - 3, -1.0, 0.9);
                shell(27, ground - 3, 1.1, 0.9);
                break;
            case 4:
                puddle(14.5, 2.5, 5.5);
                shell(3, ground - 1, -1.4, 0.75);
                shell(29, ground - 2, 1.3, 0.75);
                break;
            default:
                cairo_push_group(cr);
                puddle(15, 2, 5);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.55);
                break;
            }
        });
    };
    return t;
}

} // namespace

void addEffectTextures(Manifest& m) {
    m.add(circleBlur());
    m.add(smoke());
    m.add(explosion());
    m.add(ring());
    m.add(ring2());
    m.add(glint());
    m.add(warningStrip());
    m.add(feather());
    m.add(particle1());
    m.add(exhaust());
    m.add(energyPull());
    m.add(spark());
    m.add(flareBig());
    m.add(flareSmall());
    m.add(splatWhite());
    m.add(splatYolk());
    m.add(eggBreak());
}

} // namespace datagen
