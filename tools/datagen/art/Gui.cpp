// Textures: front-end frames, HUD and bars.
//
// The frames are nine-slice panels: their corners keep their size and only the
// middle row and column stretch, so every middle column (and, for the panels with a
// top and bottom border, every middle row) is drawn the same all along.
#include <cmath>
#include <string>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"

namespace datagen {

namespace {

const Rgba kAltPanel{0.05, 0.20, 0.25, 0.88}; // the alternate panels: deep teal
const Rgba kAltEdge{0.45, 0.95, 0.85};
const Rgba kHighlightFill{0.60, 0.80, 1.0, 0.22};

// The hover highlight laid over a panel of the same shape: a warm glow inside and a
// gold rim, mostly clear so the caption stays readable.
void highlightPanel(cairo_t* cr, double x, double y, double w, double h, double radius) {
    draw::roundedRect(cr, x, y, w, h, radius);
    cairo_set_source_rgba(cr, kHighlightFill.r, kHighlightFill.g, kHighlightFill.b, kHighlightFill.a);
    cairo_fill(cr);
    draw::roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, radius - 1.5);
    cairo_set_source_rgba(cr, palette::uiHighlight.r, palette::uiHighlight.g, palette::uiHighlight.b, 1);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    draw::roundedRect(cr, x + 4, y + 4, w - 8, h - 8, radius - 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The text fields and value boxes (drawn at their own height, stretched in width):
// 0 the field, 1 its highlight.
TextureSpec editbox() {
    TextureSpec t = art::texture({"gui-game-editbox"}, "gfx/gui/game/editbox.tga", 2, 64, 64);
    t.frames = {{0, 0, 64, 32}, {0, 32, 64, 32}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const double x = 2, y = 3, w = f.width - 4, h = f.height - 6, r = 12;
            if (i == 1) {
                highlightPanel(cr, x, y, w, h, r);
                return;
            }
            art::glassPanel(cr, x, y, w, h, r, {0.04, 0.07, 0.16, 0.90}, palette::uiEdge);
            // A sunken look: a shadow under the upper edge.
            cairo_save(cr);
            draw::roundedRect(cr, x + 3, y + 3, w - 6, h - 6, r - 3);
            cairo_clip(cr);
            cairo_rectangle(cr, 0, y + 3, f.width, 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            cairo_fill(cr);
            cairo_restore(cr);
        });
    };
    return t;
}

// Buttons and panels: 0 the button and panel frame, 1 the button highlight, 2 the
// alternate panel frame. The shapes stand 4 pixels clear of the top and bottom so
// buttons 50 units apart do not touch; panels stretch rows 20..27.
TextureSpec button() {
    TextureSpec t = art::texture({"gui-game-button"}, "gfx/gui/game/button.tga", 2, 256, 64);
    t.frames = {{0, 0, 64, 48}, {64, 0, 64, 48}, {128, 0, 64, 48}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const double x = 3, y = 4, w = f.width - 6, h = f.height - 8, r = 12;
            if (i == 1) {
                highlightPanel(cr, x, y, w, h, r);
                return;
            }
            art::glassPanel(cr, x, y, w, h, r, i == 0 ? palette::uiPanel : kAltPanel,
                            i == 0 ? palette::uiEdge : kAltEdge);
        });
    };
    return t;
}

// Speech bubbles, anchored at their bottom-left corner: 0 a bubble whose tail points
// down-left to the speaker (the tail lies in the bottom-left border cell), 1 a
// caption label without a tail.
TextureSpec speechBubble() {
    TextureSpec t = art::texture({"gui-game-speechBubble"}, "gfx/gui/game/speechbubble.tga", 0, 128, 64);
    t.frames = {{0, 0, 64, 48}, {64, 0, 64, 48}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const double fillTop = 0.20, fillBottom = 0.10;
            if (i == 0) {
                // Body rows 1..39 (bottom corners inside the 15-pixel bottom border);
                // the tail runs from the body's bottom edge to the corner.
                const double x = 1, y = 1, w = f.width - 2, bottom = 39, r = 7;
                cairo_new_path(cr);
                cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
                cairo_arc(cr, x + w - r, bottom - r, r, 0, M_PI / 2);
                cairo_line_to(cr, 14, bottom);
                cairo_line_to(cr, 1.5, f.height - 1.5);
                cairo_line_to(cr, 7, bottom);
                cairo_arc(cr, x + r, bottom - r, r, M_PI / 2, M_PI);
                cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
                art::gradientSource(cr, cairo_pattern_create_linear(0, 0, 0, f.height),
                                    {{0, {fillTop, fillTop * 1.4, fillTop * 2.6, 0.92}},
                                     {1, {fillBottom, fillBottom * 1.4, fillBottom * 2.6, 0.92}}});
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0.85, 0.93, 1.0, 1);
                cairo_set_line_width(cr, 2);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
                cairo_move_to(cr, x + r + 2, y + 3.5);
                cairo_line_to(cr, x + w - r - 2, y + 3.5);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                return;
            }
            // The caption label: a plate with a gold rim and notched corners.
            const double x = 2, y = 4, w = f.width - 4, h = f.height - 8, n = 6;
            cairo_new_path(cr);
            cairo_move_to(cr, x + n, y);
            cairo_line_to(cr, x + w - n, y);
            cairo_line_to(cr, x + w, y + n);
            cairo_line_to(cr, x + w, y + h - n);
            cairo_line_to(cr, x + w - n, y + h);
            cairo_line_to(cr, x + n, y + h);
            cairo_line_to(cr, x, y + h - n);
            cairo_line_to(cr, x, y + n);
            cairo_close_path(cr);
            art::verticalGradient(cr, y, y + h, {0.10, 0.12, 0.26, 0.92}, {0.04, 0.05, 0.12, 0.92});
            cairo_fill_preserve(cr);
            art::inkOutline(cr, 3);
            cairo_move_to(cr, x + n, y + 2);
            cairo_line_to(cr, x + w - n, y + 2);
            cairo_line_to(cr, x + w - 2, y + n);
            cairo_line_to(cr, x + w - 2, y + h - n);
            cairo_line_to(cr, x + w - n, y + h - 2);
            cairo_line_to(cr, x + n, y + h - 2);
            cairo_line_to(cr, x + 2, y + h - n);
            cairo_line_to(cr, x + 2, y + n);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, palette::gold.r, palette::gold.g, palette::gold.b, 1);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        });
    };
    return t;
}

// Registered but shown nowhere: a small score plate.
TextureSpec scoreboard() {
    TextureSpec t = art::texture({"gui-game-scoreboard"}, "gfx/gui/game/scoreboard.tga", 0, 64, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        art::glassPanel(c.cr(), 1, 1, 62, 30, 8, palette::uiPanel, palette::uiEdge);
    };
    return t;
}

// ---- Small emblems shared by the HUD icons and the medals, centred on (0, 0) and
// about 2 × size across. ----

void emblemShip(cairo_t* cr, double s) {
    cairo_move_to(cr, 0, -s);
    cairo_curve_to(cr, 0.35 * s, -0.6 * s, 0.35 * s, 0.1 * s, 0.4 * s, 0.3 * s);
    cairo_line_to(cr, s, 0.7 * s);
    cairo_line_to(cr, s * 0.9, s);
    cairo_line_to(cr, 0.25 * s, 0.75 * s);
    cairo_line_to(cr, -0.25 * s, 0.75 * s);
    cairo_line_to(cr, -s * 0.9, s);
    cairo_line_to(cr, -s, 0.7 * s);
    cairo_line_to(cr, -0.4 * s, 0.3 * s);
    cairo_curve_to(cr, -0.35 * s, 0.1 * s, -0.35 * s, -0.6 * s, 0, -s);
    cairo_close_path(cr);
    art::verticalGradient(cr, -s, s, palette::white, palette::hullDark);
    art::fillWithInk(cr, std::max(1.0, s / 8));
    draw::ellipse(cr, 0, -0.25 * s, 0.16 * s, 0.32 * s);
    draw::fillAndOutline(cr, palette::cockpit, std::max(0.8, s / 12));
}

// A rocket pointing up-right.
void emblemMissile(cairo_t* cr, double s) {
    cairo_save(cr);
    cairo_rotate(cr, M_PI / 4);
    cairo_move_to(cr, 0, -s);
    cairo_curve_to(cr, 0.3 * s, -0.7 * s, 0.28 * s, -0.3 * s, 0.25 * s, 0.55 * s);
    cairo_line_to(cr, -0.25 * s, 0.55 * s);
    cairo_curve_to(cr, -0.28 * s, -0.3 * s, -0.3 * s, -0.7 * s, 0, -s);
    cairo_close_path(cr);
    art::verticalGradient(cr, -s, s, palette::white, palette::metal);
    art::fillWithInk(cr, std::max(1.0, s / 8));
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 0.22 * s, 0.1 * s);
        cairo_line_to(cr, side * 0.55 * s, 0.7 * s);
        cairo_line_to(cr, side * 0.22 * s, 0.55 * s);
        cairo_close_path(cr);
        draw::fillAndOutline(cr, palette::laserRed, std::max(0.8, s / 10));
    }
    cairo_move_to(cr, -0.15 * s, 0.6 * s);
    cairo_line_to(cr, 0, s);
    cairo_line_to(cr, 0.15 * s, 0.6 * s);
    cairo_close_path(cr);
    draw::fillAndOutline(cr, palette::flame, std::max(0.8, s / 10));
    cairo_restore(cr);
}

void emblemBolt(cairo_t* cr, double s) {
    cairo_move_to(cr, 0.25 * s, -s);
    cairo_line_to(cr, -0.55 * s, 0.1 * s);
    cairo_line_to(cr, -0.05 * s, 0.1 * s);
    cairo_line_to(cr, -0.3 * s, s);
    cairo_line_to(cr, 0.6 * s, -0.2 * s);
    cairo_line_to(cr, 0.1 * s, -0.2 * s);
    cairo_line_to(cr, 0.45 * s, -s);
    cairo_close_path(cr);
    art::verticalGradient(cr, -s, s, {1.0, 1.0, 0.7}, palette::flame);
    art::fillWithInk(cr, std::max(1.0, s / 8));
}

// A roast drumstick, bone up-right.
void emblemDrumstick(cairo_t* cr, double s) {
    cairo_save(cr);
    cairo_rotate(cr, -M_PI / 4);
    // The bone.
    cairo_rectangle(cr, -0.12 * s, -0.95 * s, 0.24 * s, 0.6 * s);
    draw::fillAndOutline(cr, palette::eggShell, std::max(0.8, s / 10));
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, side * 0.15 * s, -0.95 * s, 0.16 * s, 0, 2 * M_PI);
        draw::fillAndOutline(cr, palette::eggShell, std::max(0.8, s / 10));
    }
    // The meat.
    cairo_move_to(cr, -0.14 * s, -0.4 * s);
    cairo_curve_to(cr, -0.75 * s, -0.1 * s, -0.7 * s, 0.95 * s, 0, 0.95 * s);
    cairo_curve_to(cr, 0.7 * s, 0.95 * s, 0.75 * s, -0.1 * s, 0.14 * s, -0.4 * s);
    cairo_close_path(cr);
    art::verticalGradient(cr, -0.4 * s, s, {0.92, 0.58, 0.25}, {0.55, 0.28, 0.10});
    art::fillWithInk(cr, std::max(1.0, s / 8));
    art::highlight(cr, -0.2 * s, 0.2 * s, 0.12 * s, 0.25 * s, 0.45);
    cairo_restore(cr);
}

void emblemStar(cairo_t* cr, double x, double y, double s, const Rgba& fill) {
    cairo_new_path(cr);
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5, r = (k % 2 ? 0.45 : 1.0) * s;
        cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    }
    cairo_close_path(cr);
    draw::fillAndOutline(cr, fill, std::max(1.0, s / 6));
}

void emblemHeart(cairo_t* cr, double s) {
    cairo_move_to(cr, 0, 0.9 * s);
    cairo_curve_to(cr, -1.1 * s, 0.1 * s, -0.9 * s, -0.95 * s, 0, -0.45 * s);
    cairo_curve_to(cr, 0.9 * s, -0.95 * s, 1.1 * s, 0.1 * s, 0, 0.9 * s);
    cairo_close_path(cr);
    art::verticalGradient(cr, -s, s, {1.0, 0.45, 0.5}, {0.7, 0.05, 0.12});
    art::fillWithInk(cr, std::max(1.0, s / 8));
    art::highlight(cr, -0.4 * s, -0.35 * s, 0.15 * s, 0.1 * s, 0.7);
}

// A red "none of these" slash over an emblem.
void emblemForbidden(cairo_t* cr, double s) {
    cairo_arc(cr, 0, 0, s, 0, 2 * M_PI);
    cairo_move_to(cr, -0.7 * s, -0.7 * s);
    cairo_line_to(cr, 0.7 * s, 0.7 * s);
    art::inkedLine(cr, {0.95, 0.15, 0.15}, s / 3.2, s / 3.2 + 2);
}

// ---- The head-up display ----

// 0 the score panel (top-left corner of the screen: score box, heat gauge slot),
// 1 the lower panel (bottom-left, its left 66 pixels off screen: lives, missiles,
// power, food), 2 a spare corner piece, 3 the heat gauge, 4 the bonus panel (tinted).
TextureSpec hud() {
    TextureSpec t = art::texture({"hud"}, "gfx/gui/game/hud.tga", 0, 256, 128);
    t.frames = {{0, 0, 256, 32}, {0, 32, 256, 32}, {192, 96, 32, 32}, {0, 96, 128, 8}, {0, 64, 256, 24}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            switch (i) {
            case 0: {
                // Flush with the screen's top and left edges, slanted at the right.
                cairo_move_to(cr, -4, -4);
                cairo_line_to(cr, 252, -4);
                cairo_line_to(cr, 244, 26);
                cairo_line_to(cr, -4, 26);
                cairo_close_path(cr);
                art::verticalGradient(cr, 0, 26, {0.16, 0.24, 0.48, 0.88}, {0.06, 0.10, 0.24, 0.88});
                art::fillWithInk(cr, 2);
                cairo_move_to(cr, 0, 23.5);
                cairo_line_to(cr, 244.5, 23.5);
                cairo_set_source_rgba(cr, palette::uiEdge.r, palette::uiEdge.g, palette::uiEdge.b, 0.9);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                // Score box behind the right-aligned number (x 4..100).
                draw::roundedRect(cr, 4, 3, 96, 18, 4);
                cairo_set_source_rgba(cr, 0.01, 0.02, 0.06, 0.85);
                cairo_fill(cr);
                // Heat gauge slot around x 108..236, y 10..18.
                draw::roundedRect(cr, 105, 7, 134, 14, 4);
                cairo_set_source_rgba(cr, 0.01, 0.02, 0.06, 0.9);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, palette::uiEdge.r, palette::uiEdge.g, palette::uiEdge.b, 0.5);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                for (int k = 1; k < 4; ++k) {
                    cairo_move_to(cr, 108 + 32 * k + 0.5, 19);
                    cairo_line_to(cr, 108 + 32 * k + 0.5, 21);
                }
                cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
                cairo_stroke(cr);
                break;
            }
            case 1: {
                // Flush with the bottom edge; the visible part starts at x 66.
                cairo_move_to(cr, -4, 36);
                cairo_line_to(cr, -4, 6);
                cairo_line_to(cr, 244, 6);
                cairo_line_to(cr, 252, 36);
                cairo_close_path(cr);
                art::verticalGradient(cr, 6, 32, {0.16, 0.24, 0.48, 0.88}, {0.06, 0.10, 0.24, 0.88});
                art::fillWithInk(cr, 2);
                cairo_move_to(cr, 0, 8.5);
                cairo_line_to(cr, 244.6, 8.5);
                cairo_set_source_rgba(cr, palette::uiEdge.r, palette::uiEdge.g, palette::uiEdge.b, 0.9);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                // An icon just left of each number (numbers start at 96, 136, 176, 216).
                const double cy = 19.5;
                for (int k = 0; k < 4; ++k) {
                    cairo_save(cr);
                    cairo_translate(cr, 85 + 40 * k, cy);
                    switch (k) {
                    case 0:
                        emblemShip(cr, 8.5);
                        break;
                    case 1:
                        emblemMissile(cr, 9.5);
                        break;
                    case 2:
                        emblemBolt(cr, 9);
                        break;
                    default:
                        emblemDrumstick(cr, 9);
                        break;
                    }
                    cairo_restore(cr);
                }
                break;
            }
            case 2: {
                // A corner bracket for the bottom-right of the screen.
                cairo_move_to(cr, 30, 4);
                cairo_line_to(cr, 30, 30);
                cairo_line_to(cr, 4, 30);
                art::inkedLine(cr, palette::uiEdge, 2.5, 5);
                break;
            }
            case 3: {
                // Heat: green when cool, through yellow to red; cut from the left.
                art::gradientSource(
                    cr, cairo_pattern_create_linear(0, 0, f.width, 0),
                    {{0.0, {0.25, 0.95, 0.35}}, {0.55, {1.0, 0.85, 0.15}}, {1.0, {1.0, 0.20, 0.10}}});
                cairo_paint(cr);
                cairo_rectangle(cr, 0, 1, f.width, 2);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
                cairo_fill(cr);
                cairo_rectangle(cr, 0, f.height - 2, f.width, 2);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
                cairo_fill(cr);
                break;
            }
            default: {
                // Light grey so the bonus colour tints it; a slanted tab, clear right end.
                cairo_move_to(cr, -4, 2);
                cairo_line_to(cr, 236, 2);
                cairo_line_to(cr, 252, 12);
                cairo_line_to(cr, 236, 22);
                cairo_line_to(cr, -4, 22);
                cairo_close_path(cr);
                art::verticalGradient(cr, 2, 22, {1.0, 1.0, 1.0, 0.95}, {0.62, 0.62, 0.62, 0.95});
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0.15, 0.15, 0.15, 1);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                cairo_move_to(cr, 0, 4.5);
                cairo_line_to(cr, 236, 4.5);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                break;
            }
            }
        });
    };
    return t;
}

// The game set-up screen's and speed test's bar: 0 trough, 1 bar.
TextureSpec percentageBar() {
    TextureSpec t = art::texture({"percentageBar"}, "gfx/gui/game/percentageBar.tga", 2, 256, 64);
    t.frames = {{0, 0, 256, 24}, {8, 32, 240, 12}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            if (i == 0)
                art::barTrough(cr, f.width, f.height, 240, 12, palette::uiPanel, palette::uiEdge);
            else
                art::barFill(cr, f.width, f.height, {0.75, 1.0, 0.75}, {0.10, 0.65, 0.30});
        });
    };
    return t;
}

// The boss's damage bar at the top of the screen: 0 trough with an egg at each end,
// 1 the bar (red to orange), with the percentage written over it.
TextureSpec progressBoss() {
    TextureSpec t = art::texture({"progressBoss"}, "gfx/gui/game/progressBoss.tga", 2, 256, 64);
    t.frames = {{0, 0, 256, 28}, {16, 32, 224, 12}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            if (i == 1) {
                art::barFill(cr, f.width, f.height, {1.0, 0.75, 0.30}, {0.80, 0.10, 0.08});
                return;
            }
            art::barTrough(cr, f.width, f.height, 224, 12, {0.30, 0.06, 0.08, 0.88}, {1.0, 0.55, 0.35});
            for (int side = 0; side < 2; ++side) {
                const double ex = side ? f.width - 8.5 : 8.5;
                draw::ellipse(cr, ex, 14, 4.5, 6);
                art::verticalGradient(cr, 8, 20, palette::white, palette::eggShell);
                art::fillWithInk(cr, 1.2);
            }
        });
    };
    return t;
}

// The thirteen medals of the career screen, each a disc on a ribbon.
TextureSpec medals() {
    TextureSpec t = art::texture({"medals"}, "gfx/medals.tga", 0, 256, 256);
    t.frames = gridFrames(13, 64, 64, 4);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const Rgba gold = palette::gold, silver{0.82, 0.86, 0.92}, bronze{0.86, 0.55, 0.30};
            struct Look {
                Rgba metal, ribbon, stripe;
            };
            const Look looks[13] = {
                {gold, {0.85, 0.15, 0.15}, palette::white},   {silver, palette::gold, {0.85, 0.15, 0.15}},
                {silver, {0.15, 0.35, 0.85}, palette::white}, {bronze, {0.20, 0.65, 0.25}, palette::gold},
                {silver, {0.55, 0.20, 0.70}, palette::white}, {silver, {0.85, 0.15, 0.35}, palette::white},
                {silver, {0.15, 0.55, 0.60}, palette::white}, {silver, {0.95, 0.55, 0.10}, palette::white},
                {gold, {0.15, 0.55, 0.60}, palette::gold},    {gold, {0.85, 0.15, 0.35}, palette::gold},
                {bronze, {0.15, 0.35, 0.85}, palette::white}, {silver, {0.15, 0.35, 0.85}, palette::white},
                {gold, {0.15, 0.35, 0.85}, palette::gold},
            };
            const Look& look = looks[i];
            // Ribbon: a V from the top edge to behind the disc.
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, 32 + side * 4, 2);
                cairo_line_to(cr, 32 + side * 20, 2);
                cairo_line_to(cr, 32 + side * 9, 30);
                cairo_line_to(cr, 32 - side * 5, 30);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, look.ribbon, 1.5);
                cairo_move_to(cr, 32 + side * 11, 2);
                cairo_line_to(cr, 32 + side * 14, 2);
                cairo_line_to(cr, 32 + side * 5, 26);
                cairo_line_to(cr, 32 + side * 2, 26);
                cairo_close_path(cr);
                cairo_set_source_rgba(cr, look.stripe.r, look.stripe.g, look.stripe.b, 0.9);
                cairo_fill(cr);
            }
            // Disc with a rim and shine.
            const double cx = 32, cy = 39, r = 22;
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            const Rgba light = art::shade(look.metal, 1.3), dark = art::shade(look.metal, 0.6);
            art::gradientSource(cr, cairo_pattern_create_radial(cx - 8, cy - 9, 2, cx, cy, r),
                                {{0, art::withAlpha(light, 1)}, {1, art::withAlpha(dark, 1)}});
            art::fillWithInk(cr, 2);
            cairo_arc(cr, cx, cy, r - 4, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, dark.r, dark.g, dark.b, 0.9);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            // The emblem.
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            switch (i) {
            case 0: { // thirty kills in a row: a burst
                cairo_new_path(cr);
                for (int k = 0; k < 16; ++k) {
                    const double a = k * M_PI / 8, rr = k % 2 ? 7 : 14;
                    cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
                }
                cairo_close_path(cr);
                draw::fillAndOutline(cr, {1.0, 0.55, 0.15}, 1.5);
                emblemStar(cr, 0, 0, 6, palette::white);
                break;
            }
            case 1: // coins
                for (int k = 2; k >= 0; --k) {
                    draw::ellipse(cr, 0, 6 - k * 5, 10, 4);
                    draw::fillAndOutline(cr, art::shade(palette::gold, 1.0 - 0.08 * k), 1.3);
                }
                break;
            case 2: // accuracy: a target
                for (int k = 0; k < 3; ++k) {
                    cairo_arc(cr, 0, 0, 13 - 4.5 * k, 0, 2 * M_PI);
                    draw::fillAndOutline(cr, k % 2 ? palette::white : palette::laserRed, 1.2);
                }
                break;
            case 3:
                emblemDrumstick(cr, 13);
                break;
            case 4: { // kill ratio: a chicken's head
                cairo_arc(cr, 0, 2, 10, 0, 2 * M_PI);
                draw::fillAndOutline(cr, palette::chickenWhite, 1.5);
                for (int k = -1; k <= 1; ++k) {
                    cairo_arc(cr, k * 4.5, -9 - (k == 0 ? 2 : 0), 3.5, 0, 2 * M_PI);
                    draw::fillAndOutline(cr, palette::comb, 1.2);
                }
                cairo_arc(cr, 0, 2, 10, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, palette::chickenWhite.r, palette::chickenWhite.g,
                                      palette::chickenWhite.b, 1);
                cairo_fill(cr);
                cairo_arc(cr, 0, 2, 10, M_PI * 1.05, M_PI * 1.95);
                art::inkOutline(cr, 1.5);
                cairo_arc(cr, 0, 2, 10, 0, M_PI);
                art::inkOutline(cr, 1.5);
                cairo_move_to(cr, 8, 0);
                cairo_line_to(cr, 15, 3);
                cairo_line_to(cr, 8, 6);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, palette::beak, 1.2);
                cairo_arc(cr, 3, -1, 1.8, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
                cairo_fill(cr);
                break;
            }
            case 5:
            case 9:
                emblemHeart(cr, 12);
                break;
            case 6:
            case 8:
                emblemMissile(cr, 11);
                emblemForbidden(cr, 14);
                break;
            case 7:
                emblemBolt(cr, 11);
                emblemForbidden(cr, 14);
                break;
            default: { // missions won: one, two or three stars
                const int stars = i - 9;
                for (int k = 0; k < stars; ++k) {
                    const double sx = (k - (stars - 1) / 2.0) * 11, sy = stars == 3 && k == 1 ? -4 : 1;
                    emblemStar(cr, sx, sy, stars == 1 ? 11 : 7, palette::white);
                }
                break;
            }
            }
            cairo_restore(cr);
            // A glint on the upper left of the rim.
            cairo_arc(cr, cx, cy, r - 1.5, M_PI * 1.1, M_PI * 1.4);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            cairo_set_line_width(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        });
    };
    return t;
}

} // namespace

void addGuiTextures(Manifest& m) {
    m.add(editbox());
    m.add(button());
    m.add(speechBubble());
    m.add(scoreboard());
    m.add(hud());
    m.add(percentageBar());
    m.add(progressBoss());
    m.add(medals());
}

} // namespace datagen
