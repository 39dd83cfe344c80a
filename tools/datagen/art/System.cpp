// Textures: start-up, system and debug.
#include <cmath>

#include "../Canvas.h"
#include "../Manifest.h"
#include "ArtKit.h"

namespace datagen {

namespace {

using art::Face;

// The loading bar: 0 the trough, 1 the full bar, which the bar cuts from its left
// and lays from the trough's inner left end (both frames are centred on one point).
TextureSpec progressBar() {
    TextureSpec t = art::texture({"gui-game-progressBar"}, "gfx/gui/game/progressbar.tga", 2, 256, 64);
    t.frames = {{0, 0, 256, 32}, {8, 40, 240, 16}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            if (i == 0)
                art::barTrough(cr, f.width, f.height, 240, 16, palette::uiPanel, palette::uiEdge);
            else
                art::barFill(cr, f.width, f.height, {0.70, 0.92, 1.0}, {0.10, 0.45, 0.95});
        });
    };
    return t;
}

// The arrow, its tip one texel right of and below the hotspot. Frames 0..3 run
// from released to pressed: the arrow tips forward a little and turns gold. The
// pointer moves in fractions of a pixel, so its filtered quad reads one texel beyond
// its frame: every frame keeps a clear border of one texel (the hotspot lies on the
// border's inner corner), or a neighbour's edge would follow the arrow as a line.
TextureSpec mousePointer() {
    TextureSpec t = art::texture({"mousePointer"}, "gfx/gui/game/mousepointer.tga", 0, 128, 32);
    t.frames = gridFrames(4, 32, 32, 4, 15, 15);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double press = i / 3.0;
            auto arrow = [&](double dx, double dy) {
                cairo_new_path(cr);
                cairo_save(cr);
                cairo_translate(cr, 2 + dx, 2 + dy);
                const double s = 1.0 - 0.12 * press; // shrinks toward the tip
                cairo_scale(cr, s, s);
                cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, 0, 22);
                cairo_line_to(cr, 6, 17);
                cairo_line_to(cr, 10, 26);
                cairo_line_to(cr, 14, 24);
                cairo_line_to(cr, 10, 16);
                cairo_line_to(cr, 18, 16);
                cairo_close_path(cr);
                cairo_restore(cr);
            };
            // Soft shadow down-right, lifting less when pressed.
            arrow(2.0 - press, 2.0 - press);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            cairo_fill(cr);
            arrow(0, 0);
            const Rgba top{1.0, 1.0 - 0.1 * press, 1.0 - 0.55 * press};
            const Rgba bottom{0.72 + 0.28 * press, 0.80 + 0.05 * press, 0.95 - 0.75 * press};
            art::verticalGradient(cr, 0, 26, top, bottom);
            art::fillWithInk(cr, 1.5);
        });
    };
    return t;
}

// The maker's mark: a round badge with a folded "M" and the studio's name.
TextureSpec makerLogo() {
    TextureSpec t = art::texture({"morvasse"}, "gfx/system/morvasse.tga", 0, 256, 128);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 46, r = 36;
        art::blurredLayer(cr, 256, 128, 10, [&](cairo_t* g) {
            cairo_arc(g, cx, cy, r + 4, 0, 2 * M_PI);
            cairo_set_source_rgba(g, palette::uiEdge.r, palette::uiEdge.g, palette::uiEdge.b, 0.8);
            cairo_fill(g);
        });
        // Badge.
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        art::gradientSource(cr, cairo_pattern_create_radial(cx - 10, cy - 14, 4, cx, cy, r),
                            {{0, {0.25, 0.36, 0.62}}, {1, {0.06, 0.09, 0.22}}});
        art::fillWithInk(cr, 3);
        cairo_arc(cr, cx, cy, r - 4, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, palette::gold.r, palette::gold.g, palette::gold.b, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The folded M: two peaks like a paper ribbon, the right fold darker.
        const double s = 1.0;
        auto peak = [&](double x0, double x1, double x2, const Rgba& col) {
            cairo_move_to(cr, cx + x0 * s, cy + 16);
            cairo_line_to(cr, cx + x1 * s, cy - 18);
            cairo_line_to(cr, cx + x2 * s, cy + 16);
            cairo_line_to(cr, cx + (x2 - 7) * s, cy + 16);
            cairo_line_to(cr, cx + x1 * s, cy - 4);
            cairo_line_to(cr, cx + (x0 + 7) * s, cy + 16);
            cairo_close_path(cr);
            draw::fillAndOutline(cr, col, 1.5);
        };
        peak(-24, -10, 6, palette::gold);
        peak(-6, 10, 24, art::shade(palette::gold, 0.78));
        // Name.
        art::textPath(cr, Face::SansBold, 30, cx, 112, "MORVASSE", 0.5);
        art::inkStroke(cr, 4);
        art::verticalGradient(cr, 88, 112, palette::white, palette::hullLight);
        cairo_fill(cr);
        art::textPath(cr, Face::Sans, 12, cx, 126, "s t u d i o s", 0.5);
        cairo_set_source_rgba(cr, palette::uiEdge.r, palette::uiEdge.g, palette::uiEdge.b, 1);
        cairo_fill(cr);
    };
    return t;
}

// The distribution channel's mark: a ringed planet with a parcel arrow, "NOVAPORT".
TextureSpec channelLogo() {
    TextureSpec t = art::texture({"channelLogo"}, "channel.tga", 0, 256, 128);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double cx = 128, cy = 46;
        // Back half of the ring.
        auto ring = [&](double from, double to) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, -0.3);
            cairo_scale(cr, 1, 0.32);
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 52, from, to);
            cairo_restore(cr);
            art::inkedLine(cr, {1.0, 0.55, 0.25}, 5, 9);
        };
        ring(M_PI, 2 * M_PI);
        cairo_arc(cr, cx, cy, 30, 0, 2 * M_PI);
        art::gradientSource(cr, cairo_pattern_create_radial(cx - 10, cy - 12, 3, cx, cy, 30),
                            {{0, {0.60, 1.0, 0.80}}, {1, {0.05, 0.45, 0.45}}});
        art::fillWithInk(cr, 2.5);
        // An arrow dropping into the planet: delivery.
        cairo_move_to(cr, cx - 6, cy - 18);
        cairo_line_to(cr, cx + 6, cy - 18);
        cairo_line_to(cr, cx + 6, cy - 2);
        cairo_line_to(cr, cx + 14, cy - 2);
        cairo_line_to(cr, cx, cy + 14);
        cairo_line_to(cr, cx - 14, cy - 2);
        cairo_line_to(cr, cx - 6, cy - 2);
        cairo_close_path(cr);
        draw::fillAndOutline(cr, palette::white, 2);
        ring(0, M_PI);
        art::textPath(cr, Face::SansBold, 32, cx, 114, "NOVAPORT", 0.5);
        art::inkStroke(cr, 4);
        art::verticalGradient(cr, 90, 114, {1.0, 0.85, 0.55}, {1.0, 0.50, 0.20});
        cairo_fill(cr);
    };
    return t;
}

// Flags of the five offered languages (English, French, German, Italian, Spanish),
// each a gently waving cloth with an ink edge.
TextureSpec languageFlags() {
    TextureSpec t = art::texture({"languageFlags"}, "gfx/system/languageflags.tga", 0, 256, 256);
    t.frames = gridFrames(5, 96, 64, 2);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const double x = 4, y = 6, w = f.width - 8, h = f.height - 12;
            const Rgba red{0.85, 0.12, 0.16}, blue{0.10, 0.22, 0.60}, white{0.97, 0.97, 0.97};
            auto rect = [&](double rx, double ry, double rw, double rh, const Rgba& col) {
                cairo_rectangle(cr, x + rx * w, y + ry * h, rw * w, rh * h);
                cairo_set_source_rgb(cr, col.r, col.g, col.b);
                cairo_fill(cr);
            };
            cairo_save(cr);
            draw::roundedRect(cr, x, y, w, h, 4);
            cairo_clip(cr);
            switch (i) {
            case 0: { // crosses on blue
                rect(0, 0, 1, 1, blue);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
                for (int pass = 0; pass < 2; ++pass) {
                    const Rgba& col = pass ? red : white;
                    cairo_set_source_rgb(cr, col.r, col.g, col.b);
                    cairo_set_line_width(cr, pass ? 3 : 9);
                    cairo_move_to(cr, x, y);
                    cairo_line_to(cr, x + w, y + h);
                    cairo_move_to(cr, x + w, y);
                    cairo_line_to(cr, x, y + h);
                    cairo_stroke(cr);
                }
                rect(0, 0.36, 1, 0.28, white);
                rect(0.42, 0, 0.16, 1, white);
                rect(0, 0.41, 1, 0.18, red);
                rect(0.455, 0, 0.09, 1, red);
                break;
            }
            case 1:
                rect(0, 0, 1.0 / 3, 1, blue);
                rect(1.0 / 3, 0, 1.0 / 3, 1, white);
                rect(2.0 / 3, 0, 1.0 / 3 + 0.01, 1, red);
                break;
            case 2:
                rect(0, 0, 1, 1.0 / 3, {0.08, 0.08, 0.08});
                rect(0, 1.0 / 3, 1, 1.0 / 3, red);
                rect(0, 2.0 / 3, 1, 1.0 / 3 + 0.01, {1.0, 0.80, 0.0});
                break;
            case 3:
                rect(0, 0, 1.0 / 3, 1, {0.0, 0.55, 0.27});
                rect(1.0 / 3, 0, 1.0 / 3, 1, white);
                rect(2.0 / 3, 0, 1.0 / 3 + 0.01, 1, red);
                break;
            default:
                rect(0, 0, 1, 1, {0.78, 0.06, 0.12});
                rect(0, 0.25, 1, 0.5, {1.0, 0.77, 0.0});
                break;
            }
            // The wave: light and shade bands across the cloth.
            cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
            for (int k = 0; k <= 8; ++k) {
                const double s = std::sin(k / 8.0 * 2.5 * M_PI);
                cairo_pattern_add_color_stop_rgba(p, k / 8.0, s > 0 ? 1 : 0, s > 0 ? 1 : 0, s > 0 ? 1 : 0,
                                                  0.22 * std::fabs(s));
            }
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
            draw::roundedRect(cr, x, y, w, h, 4);
            cairo_set_source_rgba(cr, palette::ink.r, palette::ink.g, palette::ink.b, 1);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        });
    };
    return t;
}

// Probes of the graphics auto-configuration: 0 a 6 × 6 probe brightest at (3, 3),
// 1 an opaque white block, 2 unused, 3 blue texels with alpha 0: drawn over skin 1,
// a device that modulates texture and diffuse alpha leaves the white as it is, one
// that drops the texture alpha tints it blue.
TextureSpec autoConfigure() {
    TextureSpec t = art::texture({"autoConfigure"}, "gfx/system/autoconfigure.tga", 0, 64, 16);
    t.frames = {{0, 0, 6, 6}, {16, 0, 16, 16}, {32, 0, 16, 16}, {48, 0, 16, 16}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [&c](cairo_t* cr, int i, const Frame& f) {
            switch (i) {
            case 0:
                cairo_set_source_rgba(cr, 0.05, 0.05, 0.05, 1);
                cairo_paint(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_rectangle(cr, 3, 3, 1, 1);
                cairo_fill(cr);
                break;
            case 1:
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
                cairo_paint(cr);
                break;
            case 2:
                cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
                cairo_paint(cr);
                break;
            default:
                c.putClear(f.left, f.top, f.width, f.height, {0, 0, 1});
                break;
            }
        });
    };
    return t;
}

// Where the client expects its own ship: a ship-sized dashed ring with four ticks.
TextureSpec networkPredictor() {
    TextureSpec t = art::texture({"networkPredictor"}, "gfx/system/networkPredictor.tga", 0, 64, 64);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const double dash[] = {7.0, 4.0};
        const Rgba cyan{0.45, 1.0, 0.95, 0.95};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_arc(cr, 32, 32, 25, 0, 2 * M_PI);
        art::inkedLine(cr, cyan, 2.0, 4.5);
        cairo_set_dash(cr, nullptr, 0, 0);
        for (int k = 0; k < 4; ++k) {
            const double a = k * M_PI / 2;
            cairo_move_to(cr, 32 + 19 * std::cos(a), 32 + 19 * std::sin(a));
            cairo_line_to(cr, 32 + 30 * std::cos(a), 32 + 30 * std::sin(a));
        }
        art::inkedLine(cr, cyan, 2.0, 4.5);
        draw::glow(cr, 32, 32, 6, {0.45, 1.0, 0.95, 0.8});
    };
    return t;
}

// The pointer over the world map: a ring with four ticks and an open centre.
TextureSpec crosshair() {
    TextureSpec t = art::texture({"crosshair"}, "gfx/system/crosshair.tga", 0, 32, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_arc(cr, 16, 16, 9, 0, 2 * M_PI);
        for (int k = 0; k < 4; ++k) {
            const double a = k * M_PI / 2;
            cairo_move_to(cr, 16 + 4 * std::cos(a), 16 + 4 * std::sin(a));
            cairo_line_to(cr, 16 + 14 * std::cos(a), 16 + 14 * std::sin(a));
        }
        art::inkedLine(cr, {1.0, 0.95, 0.80}, 1.5, 3.5);
        cairo_arc(cr, 16, 16, 1.5, 0, 2 * M_PI);
        draw::fillAndOutline(cr, palette::laserRed, 1);
    };
    return t;
}

// An equirectangular map of the world for the country and network screens.
TextureSpec worldmap() {
    TextureSpec t = art::texture({"worldmap"}, "gfx/system/worldmap_TQZ.jpg", 0, 512, 256);
    t.format = ImageFormat::Jpeg;
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        art::drawWorldMap(c.cr(), spec.width, spec.height, true);
    };
    return t;
}

// Map pins, the needle's point on the marked place: 0 a red pin for the country
// screen, 1 a smaller blue one for the half-size map of the network screen.
TextureSpec pushpin() {
    TextureSpec t = art::texture({"pushpin"}, "gfx/system/pushpin.tga", 0, 64, 32);
    // The point is at (15.5, 31) in each frame: move the image up by 15.
    t.frames = {{0, 0, 32, 32, 0, -15}, {32, 0, 32, 32, 0, -15}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double s = i == 0 ? 1.0 : 0.72;
            const Rgba head = i == 0 ? palette::laserRed : palette::ionBlue;
            // Shadow of the head on the map.
            draw::ellipse(cr, 16 + 6 * s, 31 - 2, 5 * s, 2 * s);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, 16, 31);
            cairo_scale(cr, s, s);
            // Needle.
            cairo_move_to(cr, -0.5, 0);
            cairo_line_to(cr, -1.8, -14);
            cairo_line_to(cr, 1.8, -14);
            cairo_close_path(cr);
            draw::fillAndOutline(cr, palette::metal, 1);
            // Head: a ball on a collar.
            draw::ellipse(cr, 0, -15, 6, 2.5);
            draw::fillAndOutline(cr, art::shade(head, 0.7), 1.2);
            cairo_arc(cr, 0, -22, 8, 0, 2 * M_PI);
            const Rgba light = art::shade(head, 1.5), dark = art::shade(head, 0.6);
            art::gradientSource(cr, cairo_pattern_create_radial(-3, -25, 1, 0, -22, 8),
                                {{0, art::withAlpha(light, 1)}, {1, art::withAlpha(dark, 1)}});
            art::fillWithInk(cr, 1.5);
            art::highlight(cr, -3, -25, 2.2, 1.6, 0.85);
            cairo_restore(cr);
        });
    };
    return t;
}

// A hit-area circle: a white ring whose radius is half the image, tinted by the code.
TextureSpec debugCircle() {
    TextureSpec t = art::texture({"debugCircle"}, "gfx/system/debugcircle.tga", 0, 64, 64);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_arc(cr, 32, 32, 31, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_arc(cr, 32, 32, 30, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_fill(cr);
    };
    return t;
}

// The stand-in skin of every enemy in debug mode: a hatched box with a cross.
TextureSpec debugGroup() {
    TextureSpec t = art::texture({"debugGroup"}, "gfx/system/debuggroup.tga", 0, 32, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_rectangle(cr, 2, 2, 28, 28);
        cairo_set_source_rgba(cr, 1.0, 0.25, 0.85, 0.30);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1.0, 0.25, 0.85, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 6, 6);
        cairo_line_to(cr, 26, 26);
        cairo_move_to(cr, 26, 6);
        cairo_line_to(cr, 6, 26);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    return t;
}

} // namespace

void addSystemTextures(Manifest& m) {
    m.add(progressBar());
    m.add(mousePointer());
    m.add(makerLogo());
    m.add(channelLogo());
    m.add(languageFlags());
    m.add(autoConfigure());
    m.add(networkPredictor());
    m.add(crosshair());
    m.add(worldmap());
    m.add(pushpin());
    m.add(debugCircle());
    m.add(debugGroup());
}

} // namespace datagen
