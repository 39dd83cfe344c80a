#include "FontSymbols.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace datagen::fonts {

namespace {

constexpr double kPi = std::numbers::pi;

double strokeWidth(double height) { return std::max(1.0, height * 0.17); }

void roundStrokes(cairo_t* cr, double height) {
    cairo_set_line_width(cr, strokeWidth(height));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A right-pointing arrow with a filled head, turned by `turns` quarter turns
// clockwise about the box's centre.
void arrow(cairo_t* cr, double w, double h, int turns) {
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, turns * kPi / 2);
    const double s = std::min(w, h) / 2; // half the side of the arrow's square
    const double shaft = strokeWidth(h);
    cairo_rectangle(cr, -s, -shaft / 2, s, shaft);
    cairo_fill(cr);
    cairo_move_to(cr, s, 0);
    cairo_line_to(cr, -0.05 * s, -0.85 * s);
    cairo_line_to(cr, -0.05 * s, 0.85 * s);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A filled disc whose marks are cut out of it by `cut`.
template <class Cut> void disc(cairo_t* cr, double w, double h, Cut cut) {
    const double r = std::min(w, h) / 2;
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cut(w / 2, h / 2, r);
}

void triangle(cairo_t* cr, double tipX, double tipY, double baseX, double halfHeight) {
    cairo_move_to(cr, tipX, tipY);
    cairo_line_to(cr, baseX, tipY - halfHeight);
    cairo_line_to(cr, baseX, tipY + halfHeight);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void drawSymbol(int code, cairo_t* cr, double w, double h) {
    switch (code) {
    case 1: // check mark
        roundStrokes(cr, h);
        cairo_move_to(cr, 0.12 * w, 0.55 * h);
        cairo_line_to(cr, 0.40 * w, 0.85 * h);
        cairo_line_to(cr, 0.90 * w, 0.12 * h);
        cairo_stroke(cr);
        break;
    case 2: // cross on a disc
        disc(cr, w, h, [&](double cx, double cy, double r) {
            roundStrokes(cr, h);
            const double d = r * 0.45;
            cairo_move_to(cr, cx - d, cy - d);
            cairo_line_to(cr, cx + d, cy + d);
            cairo_move_to(cr, cx + d, cy - d);
            cairo_line_to(cr, cx - d, cy + d);
            cairo_stroke(cr);
        });
        break;
    case 3: arrow(cr, w, h, 2); break; // left
    case 4: arrow(cr, w, h, 0); break; // right
    case 5: arrow(cr, w, h, 3); break; // up
    case 6: arrow(cr, w, h, 1); break; // down
    case 7: triangle(cr, 0, h / 2, w, h * 0.45); break; // selector left
    case 8: triangle(cr, w, h / 2, 0, h * 0.45); break; // selector right
    case 9: // back: a disc with a left-pointing notch
        disc(cr, w, h, [&](double cx, double cy, double r) { triangle(cr, cx - 0.55 * r, cy, cx + 0.35 * r, 0.5 * r); });
        break;
    case 10: // next
        disc(cr, w, h, [&](double cx, double cy, double r) { triangle(cr, cx + 0.55 * r, cy, cx - 0.35 * r, 0.5 * r); });
        break;
    case 11: { // folded panel: a plus in a box
        const double lw = std::max(1.0, std::round(h * 0.12));
        cairo_set_line_width(cr, lw);
        cairo_rectangle(cr, lw / 2, lw / 2, w - lw, h - lw);
        cairo_stroke(cr);
        cairo_rectangle(cr, 0.25 * w, (h - lw) / 2, 0.5 * w, lw);
        cairo_rectangle(cr, (w - lw) / 2, 0.25 * h, lw, 0.5 * h);
        cairo_fill(cr);
        break;
    }
    case 12: // medal: a ribbon and a disc
        cairo_set_line_width(cr, strokeWidth(h) * 1.2);
        cairo_move_to(cr, 0.15 * w, 0);
        cairo_line_to(cr, 0.45 * w, 0.45 * h);
        cairo_move_to(cr, 0.85 * w, 0);
        cairo_line_to(cr, 0.55 * w, 0.45 * h);
        cairo_stroke(cr);
        cairo_arc(cr, 0.5 * w, 0.68 * h, 0.32 * h, 0, 2 * kPi);
        cairo_fill(cr);
        break;
    case 13: // help: a question mark cut out of a disc
        disc(cr, w, h, [&](double cx, double cy, double r) {
            cairo_set_line_width(cr, std::max(1.0, r * 0.3));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_arc(cr, cx, cy - 0.25 * r, 0.3 * r, kPi, 2.4 * kPi);
            cairo_line_to(cr, cx, cy + 0.2 * r);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy + 0.55 * r, 0.14 * r, 0, 2 * kPi);
            cairo_fill(cr);
        });
        break;
    default: break;
    }
}

// Box width of an icon, as a share of the capitals' height.
double symbolAspect(int code) {
    switch (code) {
    case 7:
    case 8: return 0.6;
    case 12: return 0.8;
    default: return 1.0;
    }
}

} // namespace

Cell symbolCell(int code, const CellMetrics& m) {
    const int width = std::max(3, int(std::lround(m.capHeight * symbolAspect(code))));
    return drawnCell(width, m, [code](cairo_t* cr, double w, double h) { drawSymbol(code, cr, w, h); });
}

Cell placeholderCell(const CellMetrics& m) {
    return drawnCell(std::max(3, m.capHeight / 2), m, [](cairo_t* cr, double w, double h) {
        cairo_set_line_width(cr, 1.0);
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    });
}

} // namespace datagen::fonts
