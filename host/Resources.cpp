// The program's resources: the title strings and the window icon, a small ship
// drawn here rather than shipped as an image.
#include <cmath>
#include <cstdint>
#include <vector>

#include "qelplat/afxwin.h"
#include "resource.h"

namespace {

const char kTitle[] = "Vantorel Dunmere";

struct Point {
    double x, y;
};

// Counts the edges to the right of the point; an odd number means inside. At size 32, the point
// (16, 28) in the flame has edges at x = 13.6 and 18.4: only the second lies to its right, so it
// is inside.
bool insidePolygon(const std::vector<Point>& poly, double x, double y) {
    bool inside = false;
    // j trails i and starts at the last corner, so the closing edge is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // Comparing both ends with the same strict test counts a corner shared by two edges
        // consistently, and skips level edges, which would divide by zero below.
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside;
}

// Paints `colour` over the image where the shape is, 4 x 4 samples per pixel.
template <typename Inside>
void paint(std::vector<uint32_t>& image, int size, uint32_t colour, Inside inside) {
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int hits = 0;
            // Samples sit at the centres of a 4 x 4 grid: s = 5 is column 1, row 1, at offset
            // (0.375, 0.375).
            for (int s = 0; s < 16; ++s)
                if (inside(px + (s % 4 + 0.5) / 4.0, py + (s / 4 + 0.5) / 4.0)) ++hits;
            // Past this point the coverage is at least 1/16, so oa is above zero and can be
            // divided by.
            if (hits == 0) continue;
            double a = hits / 16.0;
            uint32_t& dst = image[static_cast<size_t>(py) * size + px];
            double da = (dst >> 24) / 255.0;
            double oa = a + da * (1 - a);
            // Blends by coverage; the top byte of `colour` is not used. Dividing by oa keeps edge
            // colours undimmed: 8 hits over an empty pixel give alpha 128 and the full source
            // colour.
            auto channel = [&](int shift) {
                double src = (colour >> shift) & 0xFF;
                double old = (dst >> shift) & 0xFF;
                return static_cast<uint32_t>(std::lround((src * a + old * da * (1 - a)) / oa));
            };
            dst = (static_cast<uint32_t>(std::lround(oa * 255)) << 24) | (channel(16) << 16) |
                  (channel(8) << 8) | channel(0);
        }
    }
}

// Shapes are given on a 32-unit grid with y pointing down and scaled to the size asked for: at 64,
// the nose (16, 0.5) lands on (32, 1). The image starts fully transparent, and later shapes cover
// earlier ones.
std::vector<uint32_t> drawShip(int size) {
    std::vector<uint32_t> image(static_cast<size_t>(size) * size, 0);
    double k = size / 32.0;
    auto scaled = [k](std::vector<Point> poly) {
        for (Point& p : poly) p = {p.x * k, p.y * k};
        return poly;
    };
    // Starts at y = 27, above the hull's lower edge at 28.5, so the hull painted next hides the
    // joint.
    const std::vector<Point> flame = scaled({{13, 27}, {19, 27}, {16, 32}});
    const std::vector<Point> hull = scaled({{16, 0.5},
                                            {19, 10},
                                            {20, 17},
                                            {30, 24},
                                            {30, 28},
                                            {20, 25.5},
                                            {18.5, 28.5},
                                            {13.5, 28.5},
                                            {12, 25.5},
                                            {2, 28},
                                            {2, 24},
                                            {12, 17},
                                            {13, 10}});
    const std::vector<Point> stripe = scaled({{15.3, 17}, {16.7, 17}, {16.7, 27}, {15.3, 27}});
    paint(image, size, 0xFFFF9A2Eu, [&](double x, double y) { return insidePolygon(flame, x, y); });
    paint(image, size, 0xFFC4D2E6u, [&](double x, double y) { return insidePolygon(hull, x, y); });
    paint(image, size, 0xFF5A6E8Cu, [&](double x, double y) { return insidePolygon(stripe, x, y); });
    // An ellipse from y = 7 to 15 on the grid, clear of the stripe, which begins at 17.
    paint(image, size, 0xFF3CD2FFu, [&](double x, double y) {
        double dx = (x - 16 * k) / (2.0 * k), dy = (y - 11 * k) / (4.0 * k);
        return dx * dx + dy * dy <= 1.0;
    });
    return image;
}

constexpr int kIconSize = 32;

const AfxStringResource appTitle(AFX_IDS_APP_TITLE, kTitle);
const AfxStringResource frameTitle(IDR_MAINFRAME, kTitle);
// Drawn while the program's static objects are constructed. Width and height must match the size
// given to drawShip, which returns size * size pixels.
const AfxIconResource frameIcon(IDR_MAINFRAME, kIconSize, kIconSize, drawShip(kIconSize));

} // namespace
