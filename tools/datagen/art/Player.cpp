// Textures: the hero's ship, its flame, the weapons' shots and beams, the super
// missile, the frying pan and the pickups. The ship's bank poses and turning views
// are one small faceted model, projected and shaded per frame, so every pose is the
// same ship. Shots face +x; beam strips tile along x; tinted pickups are grey.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "../Canvas.h"
#include "../Manifest.h"
#include "FxKit.h"
#include "ShipModel.h"

namespace datagen {

namespace {

using namespace fx;

// A vertical gradient across a horizontal strip, for beams: `stops` from the top row
// (0) to the bottom row (1).
void bandFill(cairo_t* cr, double y0, double y1, double x0, double x1,
              std::initializer_list<art::Stop> stops) {
    art::gradientSource(cr, cairo_pattern_create_linear(0, y0, 0, y1), stops);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(cr);
}

// ---- The ship model ----

struct Vec3 {
    double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalised(Vec3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1 / l) : a;
}

// A flat polygon of the model (ship coordinates: x right, y toward the nose, z up),
// with a centre inside its part, used to point its normal outwards.
struct Face {
    std::vector<Vec3> points;
    Vec3 inside;
    Rgba colour;
    bool smooth; // part of a rounded surface: no panel line along its edges
};

// The fuselage: elliptical sections along y, joined into smooth panels.
void addFuselage(std::vector<Face>& faces) {
    struct Section {
        double y, w, top, bottom;
    };
    const Section sections[] = {{28, 0.6, 1.4, -0.6}, {22, 3.2, 3.4, -1.8}, {14, 5.4, 5.2, -3.0},
                                {4, 7.0, 6.2, -3.8},  {-6, 7.2, 5.6, -3.6}, {-12, 6.0, 4.2, -3.0},
                                {-15, 4.6, 3.2, -2.4}};
    constexpr int AROUND = 12;
    auto ring = [&](const Section& s) {
        std::vector<Vec3> pts;
        for (int k = 0; k < AROUND; ++k) {
            const double a = TAU * k / AROUND;
            const double c = std::cos(a), sn = std::sin(a);
            pts.push_back({s.w * c, s.y, sn > 0 ? s.top * sn : -s.bottom * sn});
        }
        return pts;
    };
    for (size_t i = 0; i + 1 < std::size(sections); ++i) {
        const std::vector<Vec3> a = ring(sections[i]), b = ring(sections[i + 1]);
        const Vec3 inside{0, (sections[i].y + sections[i + 1].y) / 2, 0.5};
        for (int k = 0; k < AROUND; ++k) {
            const int n = (k + 1) % AROUND;
            const double up = (a[size_t(k)].z + a[size_t(n)].z) / 2;
            Rgba col = up > 1.5 ? palette::hullLight : (up > -1.0 ? mix(palette::hullLight, palette::hullDark, 0.45)
                                                                  : palette::hullDark);
            if (i == 0 && up > 0) col = palette::laserRed; // a red nose
            faces.push_back({{a[size_t(k)], a[size_t(n)], b[size_t(n)], b[size_t(k)]}, inside, col, true});
        }
    }
    // The engine nozzle's rim at the tail.
    const std::vector<Vec3> tail = ring(sections[std::size(sections) - 1]);
    faces.push_back({tail, {0, -12, 0.5}, palette::metalDark, false});
}

// A slab between two outlines of the same number of points, at heights zTop and zBottom.
void addSlab(std::vector<Face>& faces, const std::vector<Vec3>& outline, double thickness, const Rgba& top,
             const Rgba& edge, const Rgba& bottom) {
    std::vector<Vec3> upper, lower;
    Vec3 centre{0, 0, 0};
    for (const Vec3& p : outline) {
        upper.push_back(p + Vec3{0, 0, thickness / 2});
        lower.push_back(p - Vec3{0, 0, thickness / 2});
        centre = centre + p * (1.0 / outline.size());
    }
    faces.push_back({upper, centre, top, false});
    faces.push_back({lower, centre, bottom, false});
    for (size_t k = 0; k < outline.size(); ++k) {
        const size_t n = (k + 1) % outline.size();
        faces.push_back({{upper[k], upper[n], lower[n], lower[k]}, centre, edge, false});
    }
}

// A box from corner a to corner b.
void addBox(std::vector<Face>& faces, Vec3 a, Vec3 b, const Rgba& col) {
    const Vec3 c = (a + b) * 0.5;
    const double x[2] = {a.x, b.x}, y[2] = {a.y, b.y}, z[2] = {a.z, b.z};
    auto P = [&](int i, int j, int k) { return Vec3{x[i], y[j], z[k]}; };
    faces.push_back({{P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1)}, c, col, false});
    faces.push_back({{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, c, col, false});
    faces.push_back({{P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1)}, c, col, false});
    faces.push_back({{P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1)}, c, col, false});
    faces.push_back({{P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1)}, c, col, false});
    faces.push_back({{P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1)}, c, col, false});
}

// The canopy: a glass half-ellipsoid on the fuselage's back.
void addCanopy(std::vector<Face>& faces) {
    constexpr int AROUND = 10, UP = 4;
    const Vec3 centre{0, 8, 5.0};
    const double rx = 3.4, ry = 8.0, rz = 3.6;
    auto P = [&](int k, int j) {
        const double a = TAU * k / AROUND, b = (M_PI / 2) * j / UP;
        return Vec3{centre.x + rx * std::cos(a) * std::cos(b), centre.y + ry * std::sin(a) * std::cos(b),
                    centre.z + rz * std::sin(b)};
    };
    for (int j = 0; j < UP; ++j)
        for (int k = 0; k < AROUND; ++k) {
            const int n = (k + 1) % AROUND;
            faces.push_back({{P(k, j), P(n, j), P(n, j + 1), P(k, j + 1)}, centre, palette::cockpit, true});
        }
}

std::vector<Face> shipModel() {
    std::vector<Face> faces;
    addFuselage(faces);
    addCanopy(faces);
    const Rgba wingTop = mix(palette::hullLight, palette::white, 0.2);
    for (int side = -1; side <= 1; side += 2) {
        const double s = side;
        // Swept wings with the tips a little behind the engine.
        addSlab(faces, {{5 * s, 8, 0.3}, {25 * s, -12, 0.9}, {25 * s, -19, 0.9}, {5 * s, -12, 0.3}}, 1.8, wingTop,
                palette::hullDark, palette::metalDark);
        // A red stripe along each wing, just proud of its surface.
        addSlab(faces, {{15 * s, -1.5, 1.75}, {19 * s, -5.5, 1.9}, {19 * s, -9.5, 1.9}, {15 * s, -7.5, 1.75}}, 0.2,
                palette::laserRed, palette::laserRed, palette::laserRed);
        // Wing-tip cannons and small tail fins.
        addBox(faces, {23.5 * s, -20, -0.8}, {27 * s, -4, 2.2}, palette::metal);
        addBox(faces, {24.5 * s, -4, 0.0}, {26 * s, 1, 1.4}, palette::metalDark);
        addSlab(faces, {{4.5 * s, -4, 3.5}, {7.5 * s, -13, 8.5}, {7.5 * s, -16, 8.5}, {4.5 * s, -14, 3.5}}, 1.2,
                palette::hullLight, palette::hullDark, palette::hullDark);
    }
    return faces;
}

// How a frame looks at the model: where its axes point in the view (x right, y up,
// z toward the viewer), an oblique lift of near points, a sideways shift, the light.
struct View {
    Vec3 right, forward, top;
    double lift = 0;
    double shiftX = 0;
    Vec3 light = normalised({0, 0.45, 0.9});
};

// Draws the model centred at (cx, cy) of the image (y down).
void drawShip(cairo_t* cr, double cx, double cy, const View& v, double scale) {
    struct Drawn {
        std::vector<std::pair<double, double>> pts;
        double depth;
        Rgba colour;
        bool smooth;
    };
    std::vector<Drawn> drawn;
    const Vec3 half = normalised(v.light + Vec3{0, 0, 1});
    for (const Face& f : shipModel()) {
        std::vector<Vec3> p;
        for (const Vec3& m : f.points) p.push_back(v.right * m.x + v.forward * m.y + v.top * m.z);
        const Vec3 in = v.right * f.inside.x + v.forward * f.inside.y + v.top * f.inside.z;
        Vec3 centre{0, 0, 0};
        for (const Vec3& q : p) centre = centre + q * (1.0 / p.size());
        Vec3 n = normalised(cross(p[1] - p[0], p[2] - p[0]));
        if (dot(n, centre - in) < 0) n = n * -1;
        if (n.z <= 1e-6) continue; // faces away
        const double diffuse = std::max(0.0, dot(n, v.light));
        const double spec = std::pow(std::max(0.0, dot(n, half)), 24);
        Rgba col = shade(f.colour, 0.42 + 0.7 * diffuse);
        col = mix(col, palette::white, 0.55 * spec);
        Drawn d{{}, centre.z, col, f.smooth};
        for (const Vec3& q : p)
            d.pts.push_back({cx + scale * (q.x + v.shiftX), cy - scale * (q.y + v.lift * q.z)});
        drawn.push_back(std::move(d));
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });
    auto path = [&](const Drawn& d) {
        cairo_new_path(cr);
        for (size_t k = 0; k < d.pts.size(); ++k)
            (k ? cairo_line_to : cairo_move_to)(cr, d.pts[k].first, d.pts[k].second);
        cairo_close_path(cr);
    };
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The ink outline: every face stroked wide first, so only the silhouette remains.
    source(cr, palette::ink);
    cairo_set_line_width(cr, 2.6);
    for (const Drawn& d : drawn) {
        path(d);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    }
    for (const Drawn& d : drawn) {
        path(d);
        source(cr, d.colour);
        cairo_fill_preserve(cr);
        // Smooth panels hide their seams; flat ones keep a fine panel line.
        source(cr, d.smooth ? d.colour : shade(d.colour, 0.7));
        cairo_set_line_width(cr, d.smooth ? 0.6 : 0.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// The view of bank pose `bank` (0 level … 1 full bank to the right, the right wing
// dipping): the ship rolls about its length and slides a little to the right, and a
// camera slightly behind lifts the raised wing.
View bankView(double bank) {
    const double roll = bank * 0.65;
    View v;
    v.forward = {0, 1, 0};
    v.right = {std::cos(roll), 0, -std::sin(roll)};
    v.top = {std::sin(roll), 0, std::cos(roll)};
    v.lift = 0.35;
    v.shiftX = 4.0 * bank;
    return v;
}

// The turning view with the nose at `heading` (y up): a three-quarter view from the
// side, the back turned toward the viewer and lit from above, so the mirrored half of
// the turn matches.
View turnView(double heading) {
    const double tilt = 1.0; // about 57° between a top view and a side view
    const Vec3 f{std::cos(heading), std::sin(heading), 0};
    const Vec3 l{-std::sin(heading), std::cos(heading), 0};
    const Vec3 z{0, 0, 1};
    View v;
    v.forward = f;
    v.top = l * std::sin(tilt) + z * std::cos(tilt);
    v.right = l * -std::cos(tilt) + z * std::sin(tilt);
    v.light = normalised({0.0, 0.7, 0.7});
    return v;
}

// Nine bank poses of 64 × 64, level first; the game mirrors them for the left.
TextureSpec spaceship() {
    TextureSpec t = texture({"spaceship"}, "gfx/spaceship.tga", 0, 256, 256);
    t.frames = gridFrames(9, 64, 64, 4);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) { drawShipBanked(cr, 32, 32, i / 8.0); });
    };
    return t;
}

// Seventeen turning views for the cutscenes, over half a turn: nose down, through
// facing right, to nose up (the game mirrors them for the other half). The same
// size as the bank poses, so the flame sits where it does in play.
TextureSpec spaceship360() {
    TextureSpec t = texture({"spaceship360"}, "gfx/spaceship360.tga", 0, 512, 256);
    t.frames = gridFrames(17, 64, 64, 8);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            drawShipTurned(cr, 32, 32, -M_PI / 2 + M_PI * i / 16.0);
        });
    };
    return t;
}

// The engine flame, one frame per player colour: a horizontal flame pointing to −x
// whose attached end is the origin at the right edge. Also the wing-tip trails.
TextureSpec exhaustSpaceship() {
    TextureSpec t = texture({"exhaustSpaceship"}, "gfx/exhaust2.tga", 0, 32, 64);
    t.frames = gridFrames(4, 32, 16, 1, -16, 0);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const Rgba col = PLAYER_COLOURS[size_t(i)];
            auto flame = [&](double h, double len, const Rgba& inner, const Rgba& outer) {
                cairo_move_to(cr, 32 - len, 8);
                cairo_curve_to(cr, 32 - len * 0.55, 8 - h * 0.35, 32 - len * 0.2, 8 - h, 32, 8 - h);
                cairo_line_to(cr, 32, 8 + h);
                cairo_curve_to(cr, 32 - len * 0.2, 8 + h, 32 - len * 0.55, 8 + h * 0.35, 32 - len, 8);
                cairo_close_path(cr);
                art::gradientSource(
                    cr, cairo_pattern_create_linear(32 - len, 0, 32, 0),
                    {{0, withAlpha(outer, 0)}, {0.5, withAlpha(outer, 0.75 * outer.a)}, {1, inner}});
                cairo_fill(cr);
            };
            flame(7.5, 32, mix(col, palette::white, 0.4), col);
            flame(4.0, 22, palette::white, mix(col, palette::white, 0.5));
        });
    };
    return t;
}

// ---- Shots ----

// A glowing energy bolt along x, centred in a w × h cell: a soft halo, a coloured
// body and a white-hot core toward its head.
void bolt(cairo_t* cr, double w, double h, const Rgba& col) {
    const double cx = w / 2, cy = h / 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, w / h, 1);
    radialFill(cr, 0, 0, h / 2, {{0, mix(col, palette::white, 0.3)}, {0.5, withAlpha(col, 0.45)}, {1, withAlpha(col, 0)}});
    cairo_restore(cr);
    draw::ellipse(cr, cx, cy, w * 0.36, h * 0.26);
    draw::fillAndOutline(cr, col, 1.0);
    draw::ellipse(cr, cx + w * 0.08, cy - h * 0.03, w * 0.22, h * 0.13);
    source(cr, mix(col, palette::white, 0.8));
    cairo_fill(cr);
}

// Ion shots: 0 the normal bolt, 1 the large one.
TextureSpec bulletDefault() {
    TextureSpec t = texture({"bulletDefault"}, "gfx/bulletDefault.tga", 0, 64, 64);
    t.frames = {{0, 0, 32, 16}, {0, 16, 48, 32}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
            bolt(cr, f.width, f.height, {1.0, 0.30, 0.12});
        });
    };
    return t;
}

// Neutron shots of levels 1 to 3: green orbs with a spinning ring, growing.
TextureSpec bulletNeutron() {
    TextureSpec t = texture({"bulletNeutron"}, "gfx/bulletNeutron.tga", 0, 64, 64);
    t.frames = {{0, 0, 16, 16}, {16, 0, 24, 24}, {0, 32, 32, 32}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const double r = f.width / 2.0;
            const Rgba g = palette::plasmaGreen;
            radialFill(cr, r, r, r, {{0, mix(g, palette::white, 0.5)}, {0.45, withAlpha(g, 0.6)}, {1, withAlpha(g, 0)}});
            draw::ellipse(cr, r, r, r * 0.42, r * 0.42);
            draw::fillAndOutline(cr, mix(g, palette::white, 0.2), 1.0);
            if (i > 0) {
                cairo_save(cr);
                cairo_translate(cr, r, r);
                cairo_rotate(cr, 0.5);
                draw::ellipse(cr, 0, 0, r * 0.8, r * 0.28);
                cairo_restore(cr);
                source(cr, mix(g, palette::white, 0.6));
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
            }
            draw::ellipse(cr, r - r * 0.12, r - r * 0.14, r * 0.15, r * 0.12);
            source(cr, palette::white);
            cairo_fill(cr);
        });
    };
    return t;
}

// The utensil gun's shots: a fork flying tines first (+x), 1 the large one.
TextureSpec bulletFork() {
    TextureSpec t = texture({"bulletFork"}, "gfx/bulletFork.tga", 0, 64, 64);
    t.frames = {{0, 0, 32, 16}, {0, 16, 48, 24}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
            const double w = f.width, h = f.height, cy = h / 2;
            const double s = h / 16.0;
            // Motion trail.
            art::gradientSource(cr, cairo_pattern_create_linear(0, 0, w * 0.5, 0),
                                {{0, {1, 1, 1, 0}}, {1, {1, 1, 1, 0.5}}});
            cairo_rectangle(cr, 0, cy - 1.2 * s, w * 0.5, 2.4 * s);
            cairo_fill(cr);
            // Handle, neck and tines in one outline.
            const double x0 = w * 0.12, neck = w * 0.55, head = w * 0.68, tip = w - 1.5;
            cairo_move_to(cr, x0, cy - 1.6 * s);
            cairo_curve_to(cr, neck * 0.7, cy - 1.9 * s, neck - 2 * s, cy - 0.8 * s, neck, cy - 0.9 * s);
            cairo_curve_to(cr, head - 1 * s, cy - 4.2 * s, head, cy - 4.8 * s, head + 1 * s, cy - 4.8 * s);
            for (int k = 0; k < 4; ++k) {
                const double y0 = cy - 4.8 * s + k * 2.6 * s;
                cairo_line_to(cr, tip, y0 + 0.2 * s);
                cairo_line_to(cr, tip, y0 + 1.4 * s);
                cairo_line_to(cr, head + 1 * s, y0 + 1.6 * s);
                if (k < 3) cairo_line_to(cr, head + 1 * s, y0 + 2.6 * s);
            }
            cairo_line_to(cr, head + 1 * s, cy + 4.8 * s);
            cairo_curve_to(cr, head, cy + 4.8 * s, head - 1 * s, cy + 4.2 * s, neck, cy + 0.9 * s);
            cairo_curve_to(cr, neck - 2 * s, cy + 0.8 * s, neck * 0.7, cy + 1.9 * s, x0, cy + 1.6 * s);
            cairo_arc(cr, x0, cy, 1.6 * s, M_PI / 2, 3 * M_PI / 2);
            cairo_close_path(cr);
            art::gradientSource(cr, cairo_pattern_create_linear(0, cy - 5 * s, 0, cy + 5 * s),
                                {{0, {0.95, 0.96, 1.0, 1}},
                                 {0.5, withAlpha(palette::metal, 1)},
                                 {1, withAlpha(palette::metalDark, 1)}});
            cairo_fill_preserve(cr);
            source(cr, palette::ink);
            cairo_set_line_width(cr, 1.0);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        });
    };
    return t;
}

// Tracer streaks, head at the right edge: the frame width is the streak length.
// Frame 0 is a spare (the game draws frame 1).
TextureSpec bulletGatling() {
    TextureSpec t = texture({"bulletGatling"}, "gfx/bulletGatling.tga", 2, 64, 16);
    t.frames = gridFrames(2, 64, 8, 1);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const Rgba col = i == 0 ? palette::gold : Rgba{0.55, 0.80, 1.0};
            art::gradientSource(cr, cairo_pattern_create_linear(0, 0, 64, 0),
                                {{0, withAlpha(col, 0)}, {0.7, withAlpha(col, 0.8)}, {1, {1, 1, 1, 1}}});
            cairo_move_to(cr, 0, 4);
            cairo_line_to(cr, 58, 1);
            cairo_arc(cr, 60, 4, 3, -M_PI / 2, M_PI / 2);
            cairo_line_to(cr, 58, 7);
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_rectangle(cr, 30, 3.3, 30, 1.4);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        });
    };
    return t;
}

// The enemy's thick green laser bolt, head at the right.
TextureSpec thickLaser() {
    TextureSpec t = texture({"thickLaser"}, "gfx/thicklaser.tga", 2, 64, 16);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const Rgba g = palette::plasmaGreen;
        for (const auto& [h, col, a] : {std::tuple{7.0, g, 0.45}, std::tuple{4.5, g, 0.9},
                                        std::tuple{2.0, mix(g, palette::white, 0.8), 1.0}}) {
            art::gradientSource(cr, cairo_pattern_create_linear(0, 0, 64, 0),
                                {{0, withAlpha(col, 0)}, {0.35, withAlpha(col, a)}, {1, withAlpha(col, a)}});
            cairo_move_to(cr, 2, 8);
            cairo_line_to(cr, 22, 8 - h);
            cairo_line_to(cr, 63 - h, 8 - h);
            cairo_arc(cr, 63 - h, 8, h, -M_PI / 2, M_PI / 2);
            cairo_line_to(cr, 22, 8 + h);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    };
    return t;
}

// A horizontally tiling beam strip in `col` between rows y0 and y1: a soft glow,
// a brighter body and a white core, with hot spots every `period` texels.
void beamStrip(cairo_t* cr, double y0, double y1, double width, const Rgba& col, double period) {
    const Rgba light = mix(col, palette::white, 0.55);
    bandFill(cr, y0, y1, 0, width,
             {{0.0, {col.r, col.g, col.b, 0.0}}, {0.22, {col.r, col.g, col.b, 0.55}}, {0.38, light},
              {0.5, palette::white}, {0.62, light}, {0.78, {col.r, col.g, col.b, 0.55}}, {1.0, {col.r, col.g, col.b, 0.0}}});
    const double h = y1 - y0, cy = (y0 + y1) / 2;
    for (double x = period / 2; x < width; x += period) {
        cairo_save(cr);
        cairo_translate(cr, x, cy);
        cairo_scale(cr, period * 0.45, h * 0.22);
        draw::glow(cr, 0, 0, 1, {1, 1, 1, 0.7});
        cairo_restore(cr);
    }
}

// The red laser beams of levels 0 to 3, stacked, each the whole width so they tile.
TextureSpec laser() {
    TextureSpec t = texture({"laser"}, "gfx/laser.tga", 2, 64, 64);
    t.frames = {{0, 0, 64, 8}, {0, 8, 64, 12}, {0, 20, 64, 16}, {0, 36, 64, 24}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int, const Frame& f) {
            beamStrip(cr, 0, f.height, f.width, palette::laserRed, 32);
        });
    };
    return t;
}

TextureSpec laserGreen() {
    TextureSpec t = texture({"laserGreen"}, "gfx/laserGreen.tga", 2, 64, 16);
    t.draw = [](Canvas& c, const TextureSpec&) { beamStrip(c.cr(), 0, 16, 64, palette::plasmaGreen, 32); };
    return t;
}

// The electric arc: a few jagged bolts that cross the strip and meet themselves at
// the seam, over a pale blue glow.
TextureSpec lightning() {
    TextureSpec t = texture({"lightning"}, "gfx/lightning-redone.tga", 2, 128, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const Rgba blue{0.55, 0.85, 1.0};
        bandFill(cr, 0, 32, 0, 128, {{0, {blue.r, blue.g, blue.b, 0}}, {0.5, {blue.r, blue.g, blue.b, 0.45}}, {1, {blue.r, blue.g, blue.b, 0}}});
        draw::Random rnd(41);
        for (int bolt = 0; bolt < 2; ++bolt) {
            // Points at fixed x steps; the first and last sit on the centre line.
            std::vector<std::pair<double, double>> pts;
            const int steps = 16;
            for (int k = 0; k <= steps; ++k) {
                const double x = 128.0 * k / steps;
                const double y = (k == 0 || k == steps) ? 16 : 16 + rnd.range(-11, 11) * (bolt == 0 ? 0.6 : 1.0);
                pts.push_back({x, y});
            }
            for (const auto& [w, col] : {std::pair{4.0, Rgba{blue.r, blue.g, blue.b, 0.5}},
                                         std::pair{1.6, Rgba{0.9, 0.97, 1.0, bolt == 0 ? 1.0 : 0.8}}}) {
                cairo_new_path(cr);
                for (double dx : art::seamShifts(128)) // strokes run on across the seam
                    for (size_t k = 0; k < pts.size(); ++k)
                        (k ? cairo_line_to : cairo_move_to)(cr, pts[k].first + dx, pts[k].second);
                source(cr, col);
                cairo_set_line_width(cr, bolt == 0 ? w : w * 0.7);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                cairo_stroke(cr);
            }
        }
    };
    return t;
}

// The plasma stream while it misses: smooth pink bands that ripple along x.
TextureSpec plasmaSmooth() {
    TextureSpec t = texture({"plasmaSmooth"}, "gfx/plasmaSmooth.tga", 2, 128, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const Rgba pink{1.0, 0.35, 0.85};
        beamStrip(cr, 0, 32, 128, pink, 64);
        for (int k = 0; k < 2; ++k) {
            cairo_new_path(cr);
            for (int x = 0; x <= 128; x += 2) {
                const double y = 16 + 6 * std::sin(TAU * x / 64.0 + k * M_PI);
                (x ? cairo_line_to : cairo_move_to)(cr, x, y);
            }
            cairo_set_source_rgba(cr, 1, 0.85, 0.97, 0.7);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    };
    return t;
}

// The plasma stream while it hits: the same colours broken into boiling blobs.
TextureSpec plasmaNoise() {
    TextureSpec t = texture({"plasmaNoise"}, "gfx/plasmaNoise.tga", 2, 128, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        const Rgba pink{1.0, 0.35, 0.85};
        beamStrip(cr, 0, 32, 128, pink, 32);
        draw::Random rnd(77);
        for (int k = 0; k < 28; ++k) {
            const double x = rnd.range(0, 128), y = 16 + rnd.range(-9, 9), r = rnd.range(2, 5.5);
            const Rgba col = k % 3 ? Rgba{1, 0.85, 0.97, 0.75} : Rgba{0.75, 0.15, 0.75, 0.6};
            for (double dx : art::seamShifts(128))
                draw::glow(cr, x + dx, y, r, col);
        }
    };
    return t;
}

// The super missile, nose +x, its nozzle 13 units behind its centre: a red and white
// body whose stripes turn and whose tip light blinks (loop; the last frame repeats
// the first).
TextureSpec superMissile() {
    TextureSpec t = texture({"superMissile"}, "gfx/supermissile.tga", 0, 64, 128);
    t.frames = gridFrames(5, 48, 16, 1);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const int k = i % 4;
            const double tail = 11, nose = 46, cy = 8;
            // Fins, the far pair darker.
            for (int side = -1; side <= 1; side += 2) {
                const double spread = (k % 2 ? 6.5 : 7.5) * side;
                cairo_move_to(cr, tail + 1, cy);
                cairo_line_to(cr, tail - 2, cy + spread);
                cairo_line_to(cr, tail + 7, cy + spread * 0.55);
                cairo_line_to(cr, tail + 10, cy);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, palette::laserRed, 1.0);
            }
            // Body.
            cairo_move_to(cr, tail, cy - 3.5);
            cairo_line_to(cr, nose - 10, cy - 3.5);
            cairo_curve_to(cr, nose - 4, cy - 3.5, nose, cy - 1, nose, cy);
            cairo_curve_to(cr, nose, cy + 1, nose - 4, cy + 3.5, nose - 10, cy + 3.5);
            cairo_line_to(cr, tail, cy + 3.5);
            cairo_close_path(cr);
            art::gradientSource(cr, cairo_pattern_create_linear(0, cy - 3.5, 0, cy + 3.5),
                                {{0, {1, 1, 1, 1}},
                                 {0.6, withAlpha(palette::hullLight, 1)},
                                 {1, withAlpha(palette::hullDark, 1)}});
            cairo_fill_preserve(cr);
            cairo_save(cr);
            cairo_clip_preserve(cr);
            // Diagonal stripes that march along as the body spins.
            for (double x = tail - 8 + k * 2.0; x < nose; x += 8) {
                cairo_move_to(cr, x, cy + 4);
                cairo_line_to(cr, x + 3, cy + 4);
                cairo_line_to(cr, x + 6, cy - 4);
                cairo_line_to(cr, x + 3, cy - 4);
                cairo_close_path(cr);
            }
            source(cr, {palette::laserRed.r, palette::laserRed.g, palette::laserRed.b, 0.85});
            cairo_fill(cr);
            cairo_restore(cr);
            source(cr, palette::ink);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
            // Nozzle and the blinking tip light.
            cairo_rectangle(cr, tail - 2, cy - 2.5, 2.5, 5);
            draw::fillAndOutline(cr, palette::metalDark, 0.8);
            if (k < 2) draw::glow(cr, nose - 3, cy, 3.5, {1, 1, 0.6, 0.9});
        });
    };
    return t;
}

// The frying pan, seen from above: its pan at (−14, 0) of the centre and the handle
// toward +x; it tilts about the handle and back (5 frames, there and back again).
TextureSpec fryingPan() {
    TextureSpec t = texture({"fryingPan"}, "gfx/fryingpan.tga", 0, 128, 256);
    t.frames = gridFrames(5, 96, 48, 1);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double squash = std::cos(i * 0.22); // tilt about the handle axis
            const double px = 34, py = 24, r = 21;
            // Handle.
            draw::roundedRect(cr, px + r - 3, py - 2.8 * squash - 0.4, 40, 5.6 * squash + 0.8, 2.5);
            draw::fillAndOutline(cr, {0.35, 0.20, 0.12}, 1.2);
            cairo_arc(cr, px + r + 33, py, 1.3, 0, TAU);
            source(cr, palette::ink);
            cairo_fill(cr);
            // Rim, then the dark cooking surface.
            draw::ellipse(cr, px, py, r, r * squash);
            art::gradientSource(cr, cairo_pattern_create_linear(0, py - r, 0, py + r),
                                {{0, {0.75, 0.76, 0.80, 1}}, {1, {0.30, 0.31, 0.36, 1}}});
            cairo_fill_preserve(cr);
            source(cr, palette::ink);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            draw::ellipse(cr, px, py, r - 3, (r - 3) * squash);
            source(cr, {0.26, 0.26, 0.31});
            cairo_fill(cr);
            // The sheen slides across as the pan tilts.
            cairo_save(cr);
            draw::ellipse(cr, px, py, r - 3, (r - 3) * squash);
            cairo_clip(cr);
            highlight(cr, px - 6 + 2.5 * i, py - 7 * squash, 7, 2.5 * squash, 0.25);
            cairo_restore(cr);
        });
    };
    return t;
}

// ---- Pickups ----

// A coin spinning about its vertical axis, grey to take its metal's tint (loop of 8
// with the first repeated).
TextureSpec coin() {
    TextureSpec t = texture({"coin"}, "gfx/coin.tga", 0, 128, 128);
    t.frames = gridFrames(9, 32, 32, 4);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double a = TAU * (i % 8) / 8.0;
            const double w = 13 * std::fabs(std::cos(a)) + 0.001, r = 13;
            const double edge = 3.0 * std::fabs(std::sin(a));
            const double dir = std::sin(a) >= 0 ? 1 : -1;
            // Rim thickness seen edge-on.
            if (edge > 0.1) {
                draw::ellipse(cr, 16 + dir * edge / 2, 16, std::max(w, 1.2), r);
                cairo_rectangle(cr, 16 - edge / 2, 3, edge, 26);
                source(cr, grey(0.45));
                cairo_fill(cr);
                draw::ellipse(cr, 16 + dir * edge / 2, 16, std::max(w, 1.2), r);
                source(cr, palette::ink);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
            }
            const double fx = 16 - dir * edge / 2;
            draw::ellipse(cr, fx, 16, std::max(w, 1.2), r);
            art::gradientSource(
                cr, cairo_pattern_create_linear(fx - w, 3, fx + w, 29),
                {{0, {1, 1, 1, 1}}, {0.55, {0.85, 0.85, 0.85, 1}}, {1, {0.62, 0.62, 0.62, 1}}});
            cairo_fill_preserve(cr);
            source(cr, palette::ink);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            if (w > 3) {
                // Inner ring and an embossed star, squeezed with the face.
                cairo_save(cr);
                cairo_translate(cr, fx, 16);
                cairo_scale(cr, w / r, 1);
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, 9.5, 0, TAU);
                source(cr, grey(0.55));
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
                cairo_new_path(cr);
                for (int k = 0; k < 10; ++k) {
                    const double b = -M_PI / 2 + k * M_PI / 5, rr = k % 2 ? 2.8 : 6.5;
                    (k ? cairo_line_to : cairo_move_to)(cr, rr * std::cos(b), rr * std::sin(b));
                }
                cairo_close_path(cr);
                source(cr, grey(0.97));
                cairo_fill_preserve(cr);
                source(cr, grey(0.5));
                cairo_set_line_width(cr, 0.8);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
        });
    };
    return t;
}

// The gift: a box that turns a quarter turn per loop (the first frame repeated at the
// end) and, in the same cells, the bow on its lid. Both grey: the game tints the box
// and the bow with the weapon's two colours.
constexpr int GIFT_CELL = 48;
constexpr double GIFT_HALF = 13, GIFT_HEIGHT = 20, GIFT_TILT = 0.42; // half width, box height, view from above

struct GiftPose {
    double angle; // the box's turn
    // Screen x of the four lid corners, their y offsets from the lid centre, depth.
    std::array<double, 4> x, y, z;
};
GiftPose giftPose(int i) {
    GiftPose p{};
    p.angle = (M_PI / 2) * (i % 8) / 8.0 + M_PI / 4;
    for (int k = 0; k < 4; ++k) {
        const double a = p.angle + k * M_PI / 2;
        p.x[size_t(k)] = 24 + GIFT_HALF * std::sqrt(2.0) * std::cos(a);
        p.z[size_t(k)] = GIFT_HALF * std::sqrt(2.0) * std::sin(a);
        p.y[size_t(k)] = p.z[size_t(k)] * GIFT_TILT;
    }
    return p;
}
constexpr double GIFT_LID_Y = 19; // lid centre in the cell

TextureSpec giftbox() {
    TextureSpec t = texture({"giftbox"}, "gfx/giftbox.tga", 0, 256, 128);
    t.frames = gridFrames(9, GIFT_CELL, GIFT_CELL, 5);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const GiftPose p = giftPose(i);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // The sides nearer the viewer (z > 0 at their middle), shaded by their turn.
            for (int k = 0; k < 4; ++k) {
                const size_t a = size_t(k), b = size_t((k + 1) % 4);
                if (p.z[a] + p.z[b] < 0) continue;
                const double ax = p.x[a], bx = p.x[b], ay = GIFT_LID_Y + p.y[a], by = GIFT_LID_Y + p.y[b];
                cairo_move_to(cr, ax, ay);
                cairo_line_to(cr, bx, by);
                cairo_line_to(cr, bx, by + GIFT_HEIGHT);
                cairo_line_to(cr, ax, ay + GIFT_HEIGHT);
                cairo_close_path(cr);
                const double light = 0.55 + 0.4 * std::clamp((ax - bx) / (GIFT_HALF * 2.9), -1.0, 1.0);
                draw::fillAndOutline(cr, grey(0.55 + 0.4 * light), 1.3);
                // The ribbon down the middle of the side.
                const double mx = (ax + bx) / 2, my = (ay + by) / 2, hw = std::fabs(bx - ax) * 0.09 + 0.3;
                cairo_rectangle(cr, mx - hw, my, 2 * hw, GIFT_HEIGHT);
                source(cr, grey(0.35 + 0.3 * light));
                cairo_fill(cr);
            }
            // The lid.
            cairo_new_path(cr);
            for (int k = 0; k < 4; ++k)
                (k ? cairo_line_to : cairo_move_to)(cr, p.x[size_t(k)], GIFT_LID_Y + p.y[size_t(k)]);
            cairo_close_path(cr);
            draw::fillAndOutline(cr, grey(1.0), 1.3);
            // Ribbons across the lid, corner-midpoint to corner-midpoint.
            for (int k = 0; k < 2; ++k) {
                const size_t a = size_t(k), b = size_t(k + 1), c2 = size_t((k + 2) % 4), d = size_t((k + 3) % 4);
                cairo_move_to(cr, (p.x[a] + p.x[b]) / 2, GIFT_LID_Y + (p.y[a] + p.y[b]) / 2);
                cairo_line_to(cr, (p.x[c2] + p.x[d]) / 2, GIFT_LID_Y + (p.y[c2] + p.y[d]) / 2);
            }
            source(cr, grey(0.6));
            cairo_set_line_width(cr, 3.0);
            cairo_stroke(cr);
        });
    };
    return t;
}

TextureSpec giftbow() {
    TextureSpec t = texture({"giftbow"}, "gfx/giftbow.tga", 0, 256, 128);
    t.frames = gridFrames(9, GIFT_CELL, GIFT_CELL, 5);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const GiftPose p = giftPose(i);
            const double cx = 24, cy = GIFT_LID_Y;
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // A bow seen from the front: two loops and two tails about the knot,
            // narrowing as the box turns its corner to the viewer (the bow has the
            // box's symmetry over the quarter turn, so the loop closes).
            const double sx = 0.55 + 0.45 * std::fabs(std::cos(2 * (p.angle - M_PI / 4)));
            cairo_save(cr);
            cairo_translate(cr, cx, cy - 2);
            cairo_scale(cr, sx, 1);
            for (int side = -1; side <= 1; side += 2) {
                const double d = side;
                cairo_move_to(cr, 0, 1);
                cairo_line_to(cr, 7 * d, 10);
                cairo_line_to(cr, 9 * d, 7.5);
                cairo_line_to(cr, 11 * d, 9.5);
                cairo_line_to(cr, 3 * d, 0);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, grey(0.78), 1.1);
            }
            for (int side = -1; side <= 1; side += 2) {
                const double d = side;
                cairo_move_to(cr, 0, 0);
                cairo_curve_to(cr, 3 * d, -10, 13 * d, -11, 12.5 * d, -3.5);
                cairo_curve_to(cr, 12 * d, 1.5, 5 * d, 1.5, 0, 0);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, grey(0.97), 1.2);
                // The loop's inner fold.
                cairo_move_to(cr, 2.5 * d, -1);
                cairo_curve_to(cr, 5 * d, -5, 8.5 * d, -6, 9.5 * d, -3.5);
                source(cr, grey(0.6));
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
            draw::ellipse(cr, cx, cy - 1.5, 3.2, 2.6);
            draw::fillAndOutline(cr, grey(1.0), 1.2);
        });
    };
    return t;
}

// The power-up atom: a glowing nucleus with three electrons circling on tilted
// orbits (loop of 8 with the first repeated). Not tinted.
TextureSpec atom() {
    TextureSpec t = texture({"atom"}, "gfx/atom.tga", 0, 256, 128);
    t.frames = gridFrames(9, 48, 48, 5);
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame&) {
            const double ph = TAU * (i % 8) / 8.0;
            const Rgba orbit{0.45, 0.85, 1.0};
            draw::glow(cr, 24, 24, 22, {0.4, 0.8, 1.0, 0.35});
            // Orbits: back halves, nucleus, front halves, electrons by depth.
            struct E {
                double x, y, z;
            };
            std::vector<E> electrons;
            for (int k = 0; k < 3; ++k) {
                const double tilt = k * M_PI / 3 + M_PI / 6;
                cairo_save(cr);
                cairo_translate(cr, 24, 24);
                cairo_rotate(cr, tilt);
                cairo_scale(cr, 1, 0.32);
                cairo_new_path(cr);
                cairo_arc(cr, 0, 0, 19, 0, TAU);
                cairo_restore(cr);
                source(cr, {orbit.r, orbit.g, orbit.b, 0.8});
                cairo_set_line_width(cr, 1.3);
                cairo_stroke(cr);
                // Each electron goes round once a loop, a third of a turn apart.
                const double e = ph + k * TAU / 3;
                const double ex = 19 * std::cos(e), ey = 19 * 0.32 * std::sin(e);
                electrons.push_back({24 + ex * std::cos(tilt) - ey * std::sin(tilt),
                                     24 + ex * std::sin(tilt) + ey * std::cos(tilt), std::sin(e)});
            }
            auto electron = [&](const E& e) {
                draw::glow(cr, e.x, e.y, 5, {0.7, 1.0, 1.0, 0.8});
                draw::ellipse(cr, e.x, e.y, 2.4, 2.4);
                draw::fillAndOutline(cr, {0.85, 1.0, 1.0}, 0.8);
            };
            for (const E& e : electrons)
                if (e.z < 0) electron(e);
            // Nucleus: a cluster of red and grey balls.
            static constexpr double nucleus[][2] = {{-3, -2}, {3, -2.5}, {0, 3}, {-3.5, 2.5}, {3.5, 2}, {0, -0.5}};
            for (size_t k = 0; k < std::size(nucleus); ++k) {
                const double x = 24 + nucleus[k][0], y = 24 + nucleus[k][1];
                draw::ellipse(cr, x, y, 3.6, 3.6);
                const Rgba col = k % 2 ? palette::comb : palette::metal;
                const Rgba lit = mix(col, palette::white, 0.6);
                art::gradientSource(cr, cairo_pattern_create_radial(x - 1.2, y - 1.4, 0.3, x, y, 3.6),
                                    {{0, withAlpha(lit, 1)}, {1, withAlpha(col, 1)}});
                cairo_fill_preserve(cr);
                source(cr, palette::ink);
                cairo_set_line_width(cr, 0.9);
                cairo_stroke(cr);
            }
            for (const E& e : electrons)
                if (e.z >= 0) electron(e);
        });
    };
    return t;
}

// ---- Food ----

void drumstick(cairo_t* cr, double s) {
    cairo_save(cr);
    cairo_scale(cr, s, s);
    cairo_rotate(cr, -0.7);
    // Bone with its knob, then the meat.
    draw::roundedRect(cr, 2, -1.6, 10, 3.2, 1.6);
    draw::fillAndOutline(cr, palette::eggShell, 1.0);
    draw::ellipse(cr, 12, -2, 2.2, 2.2);
    draw::ellipse(cr, 12, 2, 2.2, 2.2);
    draw::fillAndOutline(cr, palette::eggShell, 1.0);
    cairo_move_to(cr, 4, -3);
    cairo_curve_to(cr, 0, -7.5, -11, -8, -11, 0);
    cairo_curve_to(cr, -11, 8, 0, 7.5, 4, 3);
    cairo_close_path(cr);
    art::gradientSource(cr, cairo_pattern_create_linear(0, -8, 0, 8),
                        {{0, {0.90, 0.55, 0.22, 1}}, {1, {0.55, 0.25, 0.08, 1}}});
    cairo_fill_preserve(cr);
    source(cr, palette::ink);
    cairo_set_line_width(cr, 1.2 / s);
    cairo_stroke(cr);
    draw::ellipse(cr, -5, -3.5, 3, 1.4);
    cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.7);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Food, smallest to biggest: 0 a drumstick, 1 a roast chicken (worth ten), 2 a fried
// egg, 3 a burger, 4 a slice of pizza, 5 a hot dog, 6 a cake, 7 a hamper of fruit and
// 8 the giant feast.
TextureSpec food() {
    TextureSpec t = texture({"food"}, "gfx/food.tga", 0, 256, 128);
    t.frames = {{0, 0, 32, 32},   {32, 0, 32, 32},  {64, 0, 32, 32},  {96, 0, 32, 32}, {128, 0, 32, 32},
                {160, 0, 48, 48}, {208, 0, 48, 48}, {0, 64, 48, 48}, {64, 48, 80, 80}};
    t.draw = [](Canvas& c, const TextureSpec& spec) {
        c.eachFrame(spec.frames, [](cairo_t* cr, int i, const Frame& f) {
            const double cx = f.width / 2.0, cy = f.height / 2.0;
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_translate(cr, cx, cy);
            const Rgba bun{0.88, 0.60, 0.25}, crust{0.80, 0.52, 0.22}, meat{0.50, 0.25, 0.12};
            switch (i) {
            case 0:
                drumstick(cr, 1.0);
                break;
            case 1: {
                // Roast chicken: body and two legs.
                for (int s = -1; s <= 1; s += 2) {
                    draw::ellipse(cr, s * 9, 6, 4.5, 6);
                    draw::fillAndOutline(cr, {0.78, 0.45, 0.16}, 1.2);
                    draw::ellipse(cr, s * 11, 12.5, 1.8, 1.8);
                    draw::fillAndOutline(cr, palette::eggShell, 1.0);
                }
                draw::ellipse(cr, 0, 0, 12.5, 10);
                art::gradientSource(cr, cairo_pattern_create_radial(-4, -5, 1, 0, 0, 13),
                                    {{0, {1.0, 0.78, 0.40, 1}}, {1, {0.70, 0.36, 0.10, 1}}});
                cairo_fill_preserve(cr);
                source(cr, palette::ink);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
                draw::ellipse(cr, -4, -4, 4, 2);
                cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.6);
                cairo_fill(cr);
                break;
            }
            case 2: {
                draw::ellipse(cr, 0, 0, 13, 11);
                draw::fillAndOutline(cr, palette::eggShell, 1.2);
                draw::ellipse(cr, 1, 0, 5.5, 5.5);
                draw::fillAndOutline(cr, palette::yolk, 1.2);
                highlight(cr, -0.5, -1.8, 2, 1.2, 0.8);
                break;
            }
            case 3: {
                // Burger from the side: bun, lettuce, patty, cheese, bun.
                draw::roundedRect(cr, -12, 3, 24, 6, 3);
                draw::fillAndOutline(cr, bun, 1.2);
                draw::roundedRect(cr, -13, -1, 26, 5, 2.5);
                draw::fillAndOutline(cr, meat, 1.2);
                cairo_move_to(cr, -13, -1.5);
                for (int k = 0; k <= 6; ++k) cairo_line_to(cr, -13 + k * 26 / 6.0, k % 2 ? 1.5 : -1.5);
                cairo_line_to(cr, 13, -3);
                cairo_line_to(cr, -13, -3);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, palette::plasmaGreen, 1.0);
                cairo_move_to(cr, -12, -3);
                cairo_curve_to(cr, -12, -13, 12, -13, 12, -3);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, bun, 1.2);
                for (int k = 0; k < 5; ++k) {
                    draw::ellipse(cr, -7 + k * 3.5, -8 + (k % 2) * 1.5, 0.9, 0.6);
                    source(cr, palette::eggShell);
                    cairo_fill(cr);
                }
                break;
            }
            case 4: {
                // Pizza slice, tip down.
                cairo_move_to(cr, 0, 13);
                cairo_line_to(cr, -12, -8);
                cairo_curve_to(cr, -6, -12, 6, -12, 12, -8);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, {1.0, 0.80, 0.30}, 1.2);
                cairo_move_to(cr, -12, -8);
                cairo_curve_to(cr, -6, -12, 6, -12, 12, -8);
                source(cr, crust);
                cairo_set_line_width(cr, 3.5);
                cairo_stroke(cr);
                for (const auto& [x, y] : {std::pair{-4.0, -4.0}, std::pair{4.0, -3.0}, std::pair{0.0, 3.0}}) {
                    draw::ellipse(cr, x, y, 2.3, 2.3);
                    draw::fillAndOutline(cr, palette::comb, 0.8);
                }
                break;
            }
            case 5: {
                // Hot dog.
                cairo_rotate(cr, -0.4);
                draw::roundedRect(cr, -16, -5, 32, 12, 6);
                draw::fillAndOutline(cr, bun, 1.3);
                draw::roundedRect(cr, -19, -3.5, 38, 7, 3.5);
                draw::fillAndOutline(cr, {0.75, 0.28, 0.15}, 1.3);
                cairo_move_to(cr, -13, 0);
                for (int k = 1; k <= 8; ++k) cairo_line_to(cr, -13 + k * 26 / 8.0, k % 2 ? -1.8 : 1.2);
                source(cr, palette::yolk);
                cairo_set_line_width(cr, 1.6);
                cairo_stroke(cr);
                break;
            }
            case 6: {
                // Cake with icing and a cherry.
                draw::roundedRect(cr, -16, -4, 32, 17, 3);
                draw::fillAndOutline(cr, {0.95, 0.80, 0.60}, 1.3);
                cairo_rectangle(cr, -16, 3, 32, 2.5);
                source(cr, {0.85, 0.30, 0.45});
                cairo_fill(cr);
                cairo_move_to(cr, -16, -3);
                for (int k = 0; k <= 8; ++k) cairo_line_to(cr, -16 + k * 4, k % 2 ? 1.5 : -1.0);
                cairo_line_to(cr, 16, -6);
                cairo_curve_to(cr, 10, -9, -10, -9, -16, -6);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, {1.0, 0.90, 0.95}, 1.2);
                draw::ellipse(cr, 0, -10, 3.5, 3.5);
                draw::fillAndOutline(cr, palette::comb, 1.2);
                break;
            }
            case 7: {
                // A basket of fruit.
                const std::tuple<double, double, double, Rgba> fruit[] = {
                    {-8, -5, 6, palette::comb}, {6, -6, 6, palette::plasmaGreen}, {-1, -9, 5.5, palette::beak},
                    {11, -1, 4.5, {0.55, 0.20, 0.60}}, {-12, 0, 4.5, palette::yolk}};
                for (const auto& [x, y, r, col] : fruit) {
                    draw::ellipse(cr, x, y, r, r);
                    draw::fillAndOutline(cr, col, 1.2);
                    highlight(cr, x - r * 0.35, y - r * 0.35, r * 0.3, r * 0.2, 0.6);
                }
                cairo_move_to(cr, -18, -1);
                cairo_line_to(cr, 18, -1);
                cairo_line_to(cr, 13, 15);
                cairo_line_to(cr, -13, 15);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, {0.72, 0.48, 0.22}, 1.3);
                for (int k = 0; k < 3; ++k) {
                    cairo_move_to(cr, -16 + k * 0.8, 4 + k * 4);
                    cairo_line_to(cr, 16 - k * 0.8, 4 + k * 4);
                }
                source(cr, {0.45, 0.28, 0.12});
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
                break;
            }
            default: {
                // The feast: a platter with a roast, drumsticks and a towering burger.
                draw::ellipse(cr, 0, 14, 36, 14);
                draw::fillAndOutline(cr, palette::metal, 1.5);
                draw::ellipse(cr, 0, 12, 31, 10.5);
                source(cr, {0.85, 0.86, 0.90});
                cairo_fill(cr);
                cairo_save(cr);
                cairo_translate(cr, -16, 6);
                drumstick(cr, 1.1);
                cairo_restore(cr);
                cairo_save(cr);
                cairo_translate(cr, 18, 8);
                cairo_scale(cr, -1, 1);
                drumstick(cr, 1.1);
                cairo_restore(cr);
                draw::ellipse(cr, 0, 4, 17, 13);
                art::gradientSource(cr, cairo_pattern_create_radial(-6, -4, 2, 0, 4, 18),
                                    {{0, {1.0, 0.80, 0.42, 1}}, {1, {0.68, 0.34, 0.10, 1}}});
                cairo_fill_preserve(cr);
                source(cr, palette::ink);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                // A flag on a pick on top.
                cairo_move_to(cr, 0, -8);
                cairo_line_to(cr, 0, -30);
                source(cr, palette::ink);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
                cairo_move_to(cr, 0, -30);
                cairo_line_to(cr, 12, -26);
                cairo_line_to(cr, 0, -22);
                cairo_close_path(cr);
                draw::fillAndOutline(cr, palette::comb, 1.0);
                draw::ellipse(cr, -6, -1, 6, 3);
                cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.55);
                cairo_fill(cr);
                break;
            }
            }
        });
    };
    return t;
}

// The red herring that replaces the smallest food when its unlockable is on.
TextureSpec redherring() {
    TextureSpec t = texture({"redherring"}, "gfx/redherring.tga", 0, 64, 32);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_t* cr = c.cr();
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        const Rgba red{0.90, 0.18, 0.15}, dark{0.60, 0.08, 0.08};
        // Tail, body, fins.
        cairo_move_to(cr, 12, 16);
        cairo_line_to(cr, 3, 7);
        cairo_curve_to(cr, 6, 13, 6, 19, 3, 25);
        cairo_close_path(cr);
        draw::fillAndOutline(cr, dark, 1.2);
        cairo_move_to(cr, 30, 8);
        cairo_line_to(cr, 36, 4);
        cairo_line_to(cr, 40, 9);
        cairo_close_path(cr);
        draw::fillAndOutline(cr, dark, 1.1);
        cairo_move_to(cr, 10, 16);
        cairo_curve_to(cr, 22, 5, 46, 5, 60, 15);
        cairo_curve_to(cr, 48, 25, 24, 26, 10, 16);
        cairo_close_path(cr);
        art::gradientSource(cr, cairo_pattern_create_linear(0, 7, 0, 25),
                            {{0, withAlpha(dark, 1)}, {0.5, withAlpha(red, 1)}, {1, {1.0, 0.65, 0.55, 1}}});
        cairo_fill_preserve(cr);
        source(cr, palette::ink);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
        // Gill, eye, a grin and a gleam along the back.
        cairo_move_to(cr, 47, 10);
        cairo_curve_to(cr, 44, 14, 44, 18, 47, 21);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        draw::ellipse(cr, 53, 13, 2.6, 2.6);
        draw::fillAndOutline(cr, palette::white, 0.9);
        draw::ellipse(cr, 53.6, 13.2, 1.2, 1.2);
        source(cr, palette::ink);
        cairo_fill(cr);
        cairo_move_to(cr, 55, 18.5);
        cairo_curve_to(cr, 57, 19.5, 58.5, 18.5, 59.5, 17);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
        cairo_move_to(cr, 20, 11.5);
        cairo_curve_to(cr, 28, 8.5, 38, 8.5, 44, 10);
        cairo_set_source_rgba(cr, 1, 0.85, 0.8, 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    return t;
}

} // namespace

void drawShipBanked(cairo_t* cr, double cx, double cy, double bank, double scale) {
    drawShip(cr, cx, cy, bankView(bank), scale);
}

void drawShipTurned(cairo_t* cr, double cx, double cy, double heading, double scale) {
    drawShip(cr, cx, cy, turnView(heading), scale);
}

void addPlayerTextures(Manifest& m) {
    m.add(spaceship());
    m.add(spaceship360());
    m.add(exhaustSpaceship());
    m.add(bulletDefault());
    m.add(bulletNeutron());
    m.add(bulletFork());
    m.add(bulletGatling());
    m.add(thickLaser());
    m.add(laser());
    m.add(laserGreen());
    m.add(lightning());
    m.add(plasmaSmooth());
    m.add(plasmaNoise());
    m.add(superMissile());
    m.add(fryingPan());
    m.add(coin());
    m.add(food());
    m.add(redherring());
    m.add(giftbox());
    m.add(giftbow());
    m.add(atom());
}

} // namespace datagen
