// Textures: enemies. Chickens are upright front views in 50 × 50 cells whose wings
// and shut eyes are separate sprites drawn with the body's transform; projectiles
// and ships that turn to their heading face +x.
#include <cmath>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"
#include "CreatureKit.h"

namespace datagen {

namespace {

using art::shade;
using art::withAlpha;
using namespace art::kit;

constexpr int CELL = 50; // chicken cell: body, wings and blink share it

// The 25 body looks. The star systems use every third one (0, 3, …, 24); 24 is the
// rare golden chicken.
ChickenLook chickenLook(int i) {
    const Rgba white = palette::chickenWhite;
    const Rgba brown{0.74, 0.48, 0.28};
    const Rgba grey{0.66, 0.68, 0.74};
    const Rgba black{0.30, 0.28, 0.34};
    const Rgba yellow{1.0, 0.86, 0.36};
    const Rgba blue{0.60, 0.80, 0.98};
    const Rgba rooster{0.82, 0.36, 0.20};
    const Rgba armour{0.50, 0.54, 0.62};
    const Rgba cream{1.0, 0.97, 0.88};
    ChickenLook l;
    switch (i / 3) {
    case 0: l.plumage = white; l.belly = cream; break;
    case 1: l.plumage = brown; l.belly = {0.95, 0.80, 0.60}; break;
    case 2: l.plumage = grey; l.belly = {0.88, 0.90, 0.94}; break;
    case 3: l.plumage = black; l.belly = {0.52, 0.50, 0.56}; break;
    case 4: l.plumage = yellow; l.belly = {1.0, 0.95, 0.70}; break;
    case 5: l.plumage = blue; l.belly = {0.86, 0.94, 1.0}; break;
    case 6: l.plumage = rooster; l.belly = {0.98, 0.72, 0.42}; break;
    case 7: l.plumage = armour; l.belly = {0.80, 0.82, 0.86}; l.chestPlate = true; break;
    default: l.plumage = palette::gold; l.belly = {1.0, 0.94, 0.62}; break;
    }
    struct Extra {
        Hat hat;
        Rgba colour;
        bool speckles;
        bool brows;
    };
    static const Extra extras[25] = {
        {Hat::None, palette::comb, false, false},          {Hat::None, palette::comb, true, false},
        {Hat::Bandana, {0.85, 0.15, 0.2}, false, false},   {Hat::None, palette::comb, false, false},
        {Hat::Bow, {0.95, 0.4, 0.7}, true, false},         {Hat::Goggles, palette::cockpit, false, false},
        {Hat::None, palette::comb, false, false},          {Hat::Headset, {0.3, 0.3, 0.36}, false, false},
        {Hat::Antenna, palette::laserRed, false, false},   {Hat::Mohawk, {0.55, 0.2, 0.85}, false, true},
        {Hat::Headband, palette::comb, false, true},       {Hat::Bandana, {0.2, 0.2, 0.25}, false, true},
        {Hat::None, palette::comb, true, false},           {Hat::Cap, {0.2, 0.45, 0.9}, false, false},
        {Hat::Propeller, {0.2, 0.75, 0.4}, false, false},  {Hat::Antenna, palette::plasmaGreen, false, false},
        {Hat::Goggles, {1.0, 0.5, 0.2}, false, false},     {Hat::Helmet, {0.92, 0.92, 0.95}, false, false},
        {Hat::Mohawk, palette::comb, false, true},         {Hat::Headband, {0.2, 0.3, 0.8}, false, true},
        {Hat::Helmet, {0.36, 0.5, 0.3}, false, true},      {Hat::Helmet, {0.55, 0.58, 0.66}, false, true},
        {Hat::SpikeHelmet, {0.45, 0.48, 0.56}, false, true}, {Hat::SpikeHelmet, {0.3, 0.3, 0.36}, false, true},
        {Hat::Crown, palette::gold, false, false},
    };
    const Extra& e = extras[i];
    l.hat = e.hat;
    l.hatColour = e.colour;
    l.speckles = e.speckles;
    l.angryBrows = e.brows;
    l.sparkle = i == 24;
    return l;
}

void inCell(cairo_t* cr, double size = CELL) { cairo_translate(cr, size / 2, size / 2); }

TextureSpec chickenBody() {
    return texture({"chickenBody"}, "gfx/chickenBody.tga", 0, 256, 256, gridFrames(25, CELL, CELL, 5),
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           inCell(cr);
                           chicken(cr, chickenLook(i));
                       });
                   });
}

// Five poses from hanging to raised; the game plays them forth and back.
TextureSpec chickenWingFrames() {
    return texture({"chickenWings"}, "gfx/chickenWings.tga", 0, 256, 64, gridFrames(5, CELL, CELL, 5),
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           inCell(cr);
                           chickenWings(cr, i / 4.0);
                       });
                   });
}

TextureSpec chickenBlink() {
    return texture({"chickenBlink"}, "gfx/chickenBlink.tga", 0, 64, 64, {{0, 0, CELL, CELL}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame&) {
                           inCell(cr);
                           chickenEyes(cr, true);
                       });
                   });
}

// Frame s: the chicken under 5 − s balloons; frame 5: alone, falling. The chicken
// sits where the hit area is, 30 units below the centre.
TextureSpec chickenBalloon() {
    return texture({"chickenBalloon"}, "gfx/chickenBalloon.tga", 0, 512, 128, gridFrames(6, 64, 128, 6),
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int stage, const Frame&) {
                           struct Balloon {
                               double x, y;
                               Rgba colour;
                           };
                           static const Balloon balloons[5] = {
                               {32, 22, {0.95, 0.22, 0.25}}, {17, 31, {0.25, 0.55, 1.0}},
                               {47, 31, {1.0, 0.85, 0.2}},  {23, 12, {0.35, 0.85, 0.4}},
                               {42, 11, {0.95, 0.45, 0.85}},
                           };
                           const int count = 5 - stage;
                           const double holdX = 32, holdY = 66;
                           // Strings first, then balloons from the back.
                           for (int k = count - 1; k >= 0; --k) {
                               const Balloon& b = balloons[k];
                               cairo_move_to(cr, holdX, holdY);
                               cairo_curve_to(cr, holdX + (b.x - holdX) * 0.2, holdY - 14, b.x, b.y + 22, b.x,
                                              b.y + 11);
                               source(cr, withAlpha(palette::ink, 0.8));
                               cairo_set_line_width(cr, 0.8);
                               cairo_stroke(cr);
                           }
                           for (int k = count - 1; k >= 0; --k) {
                               const Balloon& b = balloons[k];
                               cairo_move_to(cr, b.x, b.y + 10.5);
                               cairo_line_to(cr, b.x - 2, b.y + 13);
                               cairo_line_to(cr, b.x + 2, b.y + 13);
                               cairo_close_path(cr);
                               softShape(cr, shade(b.colour, 0.85), 1.0);
                               draw::ellipse(cr, b.x, b.y, 9, 11);
                               softFill(cr, b.colour, 0.55, 0.6);
                               inkStroke(cr, 1.3);
                               cairo_new_path(cr);
                               highlight(cr, b.x - 3.5, b.y - 4.5, 2.2, 3.2, 0.7);
                           }
                           cairo_save(cr);
                           cairo_translate(cr, 32, 86);
                           chickenWings(cr, stage == 5 ? 1.0 : 0.85);
                           ChickenLook look;
                           look.hat = Hat::Bow;
                           look.hatColour = {0.95, 0.45, 0.85};
                           chicken(cr, look);
                           if (stage == 5) {
                               // Sweat drops of the falling chicken.
                               for (double s : {-1.0, 1.0}) {
                                   cairo_move_to(cr, s * 12, -22);
                                   cairo_curve_to(cr, s * 14, -18, s * 15, -16, s * 13.5, -15);
                                   cairo_curve_to(cr, s * 11.5, -15, s * 11.2, -18, s * 12, -22);
                                   cairo_close_path(cr);
                                   softShape(cr, {0.6, 0.85, 1.0}, 0.8);
                               }
                           } else {
                               // The bunch of strings in its beak-side grip.
                               draw::ellipse(cr, 0, -20, 1.4, 1.4);
                               source(cr, palette::ink);
                               cairo_fill(cr);
                           }
                           cairo_restore(cr);
                       });
                   });
}

// k = (big end first ? 0 : 1) + (big ? 2 : 0); the egg flies towards +x.
TextureSpec eggs() {
    return texture({"egg"}, "gfx/egg.tga", 0, 64, 64, {{0, 0, 24, 16}, {32, 0, 24, 16}, {0, 16, 32, 24}, {32, 16, 32, 24}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int k, const Frame& f) {
                           const bool big = k >= 2;
                           const bool bigEndFirst = (k % 2) == 0;
                           egg(cr, f.width / 2.0, f.height / 2.0, f.width - 3, f.height - 3, bigEndFirst,
                               palette::eggShell, big ? 1.4 : 1.2);
                       });
                   });
}

// A gift box and its ribbon in white and greys: the game tints both.
TextureSpec present() {
    return texture({"present"}, "gfx/present.tga", 0, 256, 128, {{0, 0, 96, 96}, {96, 0, 96, 96}},
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           const Rgba face{0.96, 0.96, 0.96}, side{0.72, 0.72, 0.72};
                           const double x0 = 18, x1 = 78, top = 30, bottom = 84, lid = 40;
                           if (i == 0) {
                               // Box below the lid, with a darker right side.
                               cairo_rectangle(cr, x0 + 2, lid, x1 - x0 - 4, bottom - lid);
                               softShape(cr, face, 2);
                               cairo_rectangle(cr, x1 - 14, lid + 1, 12, bottom - lid - 2);
                               source(cr, withAlpha(side, 0.6));
                               cairo_fill(cr);
                               draw::roundedRect(cr, x0 - 2, top, x1 - x0 + 4, lid - top + 2, 3);
                               softShape(cr, palette::white, 2);
                               cairo_rectangle(cr, x0 + 2, lid + 2, x1 - x0 - 4, 4);
                               source(cr, withAlpha(palette::ink, 0.25));
                               cairo_fill(cr);
                               return;
                           }
                           // Ribbon: a vertical and a horizontal band and a bow on the lid.
                           const double cx = 48;
                           cairo_rectangle(cr, cx - 6, top, 12, bottom - top);
                           softShape(cr, palette::white, 1.6);
                           cairo_rectangle(cr, x0 + 2, 58, x1 - x0 - 4, 10);
                           softShape(cr, palette::white, 1.6);
                           for (double s : {-1.0, 1.0}) {
                               cairo_move_to(cr, cx, top + 2);
                               cairo_curve_to(cr, cx + s * 10, top - 20, cx + s * 26, top - 12, cx + s * 20, top - 2);
                               cairo_curve_to(cr, cx + s * 16, top + 4, cx + s * 6, top + 4, cx, top + 2);
                               cairo_close_path(cr);
                               softShape(cr, {0.92, 0.92, 0.92}, 1.6);
                               cairo_move_to(cr, cx, top + 2);
                               cairo_line_to(cr, cx + s * 8, top + 16);
                               cairo_line_to(cr, cx + s * 13, top + 13);
                               cairo_close_path(cr);
                               softShape(cr, {0.85, 0.85, 0.85}, 1.4);
                           }
                           draw::ellipse(cr, cx, top + 1, 5, 4);
                           softShape(cr, palette::white, 1.6);
                       });
                   });
}

// A rock turning once over the frames; the light stays at the upper left.
void rock(cairo_t* cr, double turn, bool lava, uint32_t seed) {
    const double cx = 32, cy = 32, r = 26;
    const Rgba body = lava ? Rgba{0.34, 0.24, 0.22} : palette::rock;
    if (lava) draw::glow(cr, cx, cy, 31, {1.0, 0.45, 0.1, 0.45});
    cairo_new_path(cr);
    lumpPath(cr, cx, cy, r, 11, 0.14, seed, turn);
    softFill(cr, body, 0.35, 0.55);
    inkStroke(cr, 1.6);
    cairo_new_path(cr);
    cairo_save(cr);
    lumpPath(cr, cx, cy, r, 11, 0.14, seed, turn);
    cairo_clip(cr);
    draw::Random random(seed * 31 + 5);
    for (int k = 0; k < 6; ++k) {
        const double a = random.range(0, 2 * M_PI) + turn, d = random.range(4, 18), cr0 = random.range(2.5, 5.5);
        const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
        if (lava) {
            // Glowing cracks instead of craters.
            const double b = random.range(0, 2 * M_PI) + turn;
            cairo_move_to(cr, x - cr0 * 1.6 * std::cos(b), y - cr0 * 1.6 * std::sin(b));
            cairo_line_to(cr, x + cr0 * 0.4 * std::sin(b), y - cr0 * 0.4 * std::cos(b));
            cairo_line_to(cr, x + cr0 * 1.6 * std::cos(b), y + cr0 * 1.6 * std::sin(b));
            source(cr, {1.0, 0.55, 0.1, 0.9});
            cairo_set_line_width(cr, 2.6);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
            source(cr, {1.0, 0.92, 0.45});
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        } else {
            draw::ellipse(cr, x, y, cr0, cr0 * 0.85);
            source(cr, withAlpha(shade(body, 0.6), 0.9));
            cairo_fill(cr);
            draw::ellipse(cr, x + cr0 * 0.25, y + cr0 * 0.25, cr0 * 0.7, cr0 * 0.6);
            source(cr, withAlpha(shade(body, 1.25), 0.7));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// 48 frames: 47 steps of a turn and frame 0 again (the last frame is never shown).
TextureSpec asteroid(const char* name, const char* path, bool lava) {
    return texture({name}, path, 0, 512, 512, gridFrames(48, 64, 64, 8), [lava](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [lava](cairo_t* cr, int i, const Frame&) {
            rock(cr, 2 * M_PI * (i % 47) / 47.0, lava, lava ? 23 : 11);
        });
        repeatFirstFrame(c, spec);
    });
}

TextureSpec comet() {
    return texture({"comet"}, "gfx/comet.tga", 0, 256, 256, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        draw::glow(cr, 128, 128, 127, {0.55, 0.85, 1.0, 0.8});
        draw::glow(cr, 128, 128, 96, {0.85, 0.95, 1.0, 0.8});
        cairo_new_path(cr);
        lumpPath(cr, 128, 128, 72, 13, 0.12, 41);
        softFill(cr, {0.72, 0.86, 0.96}, 0.6, 0.55);
        inkStroke(cr, 3);
        cairo_new_path(cr);
        cairo_save(cr);
        lumpPath(cr, 128, 128, 72, 13, 0.12, 41);
        cairo_clip(cr);
        draw::Random random(77);
        for (int k = 0; k < 9; ++k) {
            const double x = random.range(80, 176), y = random.range(80, 176), r = random.range(6, 14);
            draw::ellipse(cr, x, y, r, r * 0.8);
            source(cr, {0.45, 0.62, 0.78, 0.7});
            cairo_fill(cr);
            draw::ellipse(cr, x + r * 0.2, y + r * 0.2, r * 0.7, r * 0.55);
            source(cr, {0.9, 0.97, 1.0, 0.6});
            cairo_fill(cr);
        }
        highlight(cr, 104, 100, 22, 12, 0.55);
        cairo_restore(cr);
    });
}

// The tail trails to −x from just behind the comet's centre: its origin lies 80
// pixels beyond its right end, where the comet is drawn 60 units ahead of it.
TextureSpec cometTail() {
    TextureSpec t = texture({"cometTail"}, "gfx/cometTail.tga", 0, 256, 64, {{0, 0, 256, 64, -208, 0}},
                            [](Canvas& c, const TextureSpec&) {
                                cairo_t* cr = c.cr();
                                auto tail = [](cairo_t* k, double half, double len) {
                                    cairo_move_to(k, 256, 32 - half);
                                    cairo_curve_to(k, 256 - len * 0.4, 32 - half, 256 - len * 0.7, 32 - half * 0.3,
                                                   256 - len, 32);
                                    cairo_curve_to(k, 256 - len * 0.7, 32 + half * 0.3, 256 - len * 0.4, 32 + half,
                                                   256, 32 + half);
                                    cairo_close_path(k);
                                };
                                const struct {
                                    double half, len;
                                    Rgba c;
                                } layers[] = {{30, 256, {0.45, 0.75, 1.0, 0.35}},
                                              {20, 220, {0.7, 0.9, 1.0, 0.5}},
                                              {9, 170, {1.0, 1.0, 1.0, 0.7}}};
                                for (const auto& l : layers) {
                                    tail(cr, l.half, l.len);
                                    art::gradientSource(cr,
                                                        cairo_pattern_create_linear(256, 0, 256 - l.len, 0),
                                                        {{0, {l.c.r, l.c.g, l.c.b, 0}},
                                                         {0.12, {l.c.r, l.c.g, l.c.b, l.c.a}},
                                                         {1, {l.c.r, l.c.g, l.c.b, 0}}});
                                    cairo_fill(cr);
                                }
                                // A few streaks of dust.
                                draw::Random random(5);
                                for (int k = 0; k < 7; ++k) {
                                    const double y = 32 + random.range(-18, 18), x0 = random.range(150, 230);
                                    cairo_move_to(cr, x0, y);
                                    cairo_line_to(cr, x0 - random.range(60, 120), 32 + (y - 32) * 0.6);
                                    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
                                    cairo_set_line_width(cr, 1.5);
                                    cairo_stroke(cr);
                                }
                            });
    return t;
}

// The egg drone: an egg pod (the hit area, at (−15, −12) of the centre) blowing a
// brass bugle whose bell opens at (48, −15), where the zap starts. Faces right.
TextureSpec bugle() {
    return texture({"bugle"}, "gfx/bugle.tga", 0, 128, 96, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double px = 49, py = 60; // pod
        const Rgba brass{0.95, 0.72, 0.25};
        // Rotor on top of the pod.
        cairo_move_to(cr, px, py - 27);
        cairo_line_to(cr, px, py - 34);
        inkStroke(cr, 2);
        cairo_new_path(cr);
        draw::ellipse(cr, px, py - 35, 20, 3);
        softShape(cr, palette::metal, 1.4);
        // Tube from the pod to the bell.
        cairo_move_to(cr, px + 12, py + 2);
        cairo_curve_to(cr, px + 30, py + 8, px + 40, py + 2, px + 50, py + 3);
        inkedLine(cr, brass, 5, 8);
        // The bell.
        cairo_move_to(cr, px + 46, py);
        cairo_curve_to(cr, px + 54, py - 1, px + 60, py - 10, px + 64, py - 14);
        cairo_line_to(cr, px + 64, py + 20);
        cairo_curve_to(cr, px + 60, py + 16, px + 54, py + 7, px + 46, py + 6);
        cairo_close_path(cr);
        softShape(cr, brass, 1.6);
        draw::ellipse(cr, px + 64, py + 3, 3.5, 17);
        softShape(cr, shade(brass, 0.7), 1.6);
        // The pod with its eye.
        egg(cr, px, py, 52, 42, false, {0.93, 0.93, 0.9}, 2);
        draw::roundedRect(cr, px - 14, py - 12, 24, 12, 6);
        softShape(cr, palette::metalDark, 1.4);
        draw::ellipse(cr, px + 2, py - 6, 4, 4);
        source(cr, palette::laserRed);
        cairo_fill(cr);
        highlight(cr, px + 1, py - 7.5, 1.4, 1, 0.9);
        // Red cheeks of a bugler.
        draw::ellipse(cr, px + 9, py + 6, 4, 3);
        source(cr, {0.95, 0.4, 0.4, 0.6});
        cairo_fill(cr);
    });
}

// The egg ship lies along +x: an egg-shaped hull with a cockpit, fins at the back
// and the launch hatch there, 30 units behind the centre.
TextureSpec eggShip() {
    return texture({"eggShip"}, "gfx/eggship.tga", 0, 128, 96, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 64, cy = 48;
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, cx - 16, cy + s * 14);
            cairo_line_to(cr, cx - 40, cy + s * 40);
            cairo_line_to(cr, cx - 48, cy + s * 38);
            cairo_line_to(cr, cx - 36, cy + s * 10);
            cairo_close_path(cr);
            softShape(cr, palette::comb, 1.8);
        }
        draw::roundedRect(cr, cx - 44, cy - 9, 12, 18, 4);
        softShape(cr, palette::metalDark, 1.6);
        egg(cr, cx + 2, cy, 84, 56, true, palette::eggShell, 2.2);
        // Stripe and cockpit.
        cairo_save(cr);
        eggPath(cr, cx + 2, cy, 84, 56, true);
        cairo_clip(cr);
        cairo_rectangle(cr, cx - 12, cy - 30, 8, 60);
        source(cr, withAlpha(palette::comb, 0.85));
        cairo_fill(cr);
        cairo_restore(cr);
        glass(cr, [=](cairo_t* k) { draw::ellipse(k, cx + 22, cy, 12, 14); }, 1.8);
        cairo_save(cr);
        cairo_translate(cr, cx + 22, cy + 2);
        cairo_scale(cr, 0.5, 0.5);
        ChickenLook look;
        look.hat = Hat::Goggles;
        look.hatColour = palette::gold;
        chicken(cr, look, 2.6);
        cairo_restore(cr);
        glass(cr, [=](cairo_t* k) { draw::ellipse(k, cx + 22, cy, 12, 14); }, 1.8, {0.6, 0.85, 1.0, 0.25});
        rivet(cr, cx - 22, cy - 16, 1.5);
        rivet(cr, cx - 22, cy + 16, 1.5);
    });
}

// A saucer with a chicken under its dome; the rim lights run round once over the
// frames, and frame 4 repeats frame 0.
TextureSpec flyingSaucer() {
    return texture({"flyingSaucer"}, "gfx/flyingSaucer.tga", 0, 128, 128, gridFrames(5, 64, 32, 2),
                   [](Canvas& c, const TextureSpec& spec) {
                       c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
                           const double phase = (i % 4) / 4.0;
                           glass(cr, [](cairo_t* k) { draw::ellipse(k, 32, 13, 12, 10); }, 1.2,
                                 {0.55, 0.85, 1.0, 0.9});
                           cairo_save(cr);
                           cairo_translate(cr, 32, 14);
                           cairo_scale(cr, 0.34, 0.34);
                           chicken(cr, ChickenLook{}, 3);
                           cairo_restore(cr);
                           draw::ellipse(cr, 32, 20, 30, 8);
                           softShape(cr, palette::metal, 1.4);
                           draw::ellipse(cr, 32, 22.5, 18, 3.5);
                           source(cr, withAlpha(palette::metalDark, 0.8));
                           cairo_fill(cr);
                           for (int k = 0; k < 8; ++k) {
                               const double a = 2 * M_PI * (k / 8.0 + phase / 8.0 * 2);
                               const double x = 32 + 25 * std::cos(a), y = 20 + 5 * std::sin(a);
                               if (std::sin(a) < -0.3) continue; // behind the rim
                               const bool lit = (k % 2) == (i % 2);
                               draw::ellipse(cr, x, y, 2.2, 1.6);
                               source(cr, lit ? Rgba{1.0, 0.95, 0.4} : Rgba{0.6, 0.3, 0.2});
                               cairo_fill(cr);
                           }
                       });
                       repeatFirstFrame(c, spec);
                   });
}

TextureSpec rocket() {
    return texture({"rocket"}, "gfx/rocket.tga", 0, 64, 32, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        for (double s : {-1.0, 1.0}) {
            cairo_move_to(cr, 18, 16 + s * 4);
            cairo_line_to(cr, 8, 16 + s * 13);
            cairo_line_to(cr, 4, 16 + s * 12);
            cairo_line_to(cr, 8, 16 + s * 4);
            cairo_close_path(cr);
            softShape(cr, palette::comb, 1.2);
        }
        draw::roundedRect(cr, 3, 12, 6, 8, 2);
        softShape(cr, palette::metalDark, 1.2);
        cairo_move_to(cr, 8, 10);
        cairo_line_to(cr, 44, 10);
        cairo_curve_to(cr, 54, 10, 60, 14, 62, 16);
        cairo_curve_to(cr, 60, 18, 54, 22, 44, 22);
        cairo_line_to(cr, 8, 22);
        cairo_close_path(cr);
        softShape(cr, {0.94, 0.94, 0.96}, 1.4);
        cairo_move_to(cr, 46, 10.2);
        cairo_curve_to(cr, 54, 10.5, 60, 14, 62, 16);
        cairo_curve_to(cr, 60, 18, 54, 21.5, 46, 21.8);
        cairo_close_path(cr);
        softShape(cr, palette::comb, 1.2);
        glass(cr, [](cairo_t* k) { draw::ellipse(k, 34, 16, 3.5, 3.5); }, 1.0);
    });
}

// A glowing streak along +x: a soft outer glow, a coloured body and a white core.
void boltStreak(cairo_t* cr, double w, double h, const Rgba& colour) {
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2, h / 2);
    art::gradientSource(cr, cairo_pattern_create_radial(0.35, 0, 0, 0.2, 0, 1),
                        {{0, {1, 1, 1, 1}},
                         {0.3, withAlpha(colour, 1)},
                         {0.65, withAlpha(colour, 0.5)},
                         {1, withAlpha(colour, 0)}});
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

TextureSpec purpleBolt() {
    return texture({"bulletPurpleBolt"}, "gfx/bulletPurpleBolt.tga", 0, 32, 16, {}, [](Canvas& c, const TextureSpec&) {
        boltStreak(c.cr(), 32, 16, {0.75, 0.3, 1.0});
    });
}

TextureSpec zigZag() {
    return texture({"bulletZigZag"}, "gfx/bulletZigZag.tga", 0, 32, 16, {}, [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        boltStreak(cr, 32, 16, {0.55, 1.0, 0.3, 0.6});
        cairo_move_to(cr, 2, 8);
        const double pts[][2] = {{8, 3}, {13, 12}, {19, 3}, {24, 12}, {30, 8}};
        for (const auto& p : pts) cairo_line_to(cr, p[0], p[1]);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_source_rgba(cr, 0.6, 1.0, 0.2, 0.9);
        cairo_set_line_width(cr, 3.2);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 1);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    });
}

// A beam strip that tiles along x (every feature repeats with the 256 texel width):
// transparent edges, a coloured body and a white core, with soft pulses.
TextureSpec taperBeam(const char* name, const char* path, const Rgba& colour, uint32_t seed) {
    return texture({name}, path, 2, 256, 32, {}, [colour, seed](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 32);
        const double stops[][2] = {{0, 0}, {0.2, 0.35}, {0.38, 0.9}, {0.5, 1}, {0.62, 0.9}, {0.8, 0.35}, {1, 0}};
        for (const auto& s : stops) {
            const Rgba k = s[1] > 0.95 ? Rgba{1, 1, 1} : mix(colour, {1, 1, 1, 1}, std::max(0.0, s[1] - 0.6));
            cairo_pattern_add_color_stop_rgba(p, s[0], k.r, k.g, k.b, s[1]);
        }
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        draw::Random random(seed);
        for (int k = 0; k < 10; ++k) {
            const double x = random.range(0, 256), y = random.range(9, 23), len = random.range(20, 60);
            for (double shift : art::seamShifts(256)) {
                highlight(cr, x + shift, y, len / 2, 2.2, 0.35);
            }
        }
    });
}

} // namespace

void addEnemyTextures(Manifest& m) {
    m.add(chickenBody());
    m.add(chickenWingFrames());
    m.add(chickenBlink());
    m.add(chickenBalloon());
    m.add(eggs());
    m.add(present());
    m.add(asteroid("asteroid", "gfx/asteroid.tga", false));
    m.add(asteroid("asteroidLava", "gfx/asteroid-lava.tga", true));
    m.add(comet());
    m.add(cometTail());
    m.add(bugle());
    m.add(eggShip());
    m.add(flyingSaucer());
    m.add(rocket());
    m.add(purpleBolt());
    m.add(zigZag());
    m.add(taperBeam("taperBeamRed", "gfx/taperBeamRed.tga", palette::laserRed, 3));
    m.add(taperBeam("taperBeamGreen", "gfx/taperBeamGreen.tga", palette::plasmaGreen, 4));
    m.add(taperBeam("taperBeamYolk", "gfx/taperBeamYolk.tga", palette::yolk, 5));
}

} // namespace datagen
