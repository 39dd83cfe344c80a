// The null backend's CPU rasteriser. It is built for tests: small back
// buffers, exact pixel rules, the same stage combiner and blending as the GL
// renderer, not speed.
#include "d3d8_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::d3d {
namespace {

// Channels run from 0 to 1 when read from a pixel. The default is opaque white, which fragment
// relies on: a textured stage with no texture bound samples Color{}, so modulating by it leaves
// the other argument as it is.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

// Unpacks 0xAARRGGBB by dividing each byte by 255, so 0x80FF0000 gives r 1, g 0, b 0 and a of
// about 0.502. quantise turns such a value back into the same byte.
Color colorOf(DWORD argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

DWORD quantise(float v) {
    return DWORD(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A vertex after transformation: clip position, then the attributes.
struct RVertex {
    // For pretransformed vertices x and y hold screen pixels instead, and w holds the reciprocal
    // of the fourth stored float; toScreen tells the two cases apart by the layout.
    float x, y, z, w;
    Color diffuse;
    float u, v;
};

// A vertex on the screen; attributes are divided by w for perspective-correct
// interpolation.
struct SVertex {
    float x, y, invW;
    Color diffuse; // over w
    float u, v;    // over w
};

// Mixes before the division by w, where attributes still vary linearly with position, so a corner
// made by clipping gets the right colour and texture coordinates.
RVertex lerp(const RVertex& a, const RVertex& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    RVertex r;
    r.x = mix(a.x, b.x), r.y = mix(a.y, b.y), r.z = mix(a.z, b.z), r.w = mix(a.w, b.w);
    r.diffuse = {mix(a.diffuse.r, b.diffuse.r), mix(a.diffuse.g, b.diffuse.g), mix(a.diffuse.b, b.diffuse.b),
                 mix(a.diffuse.a, b.diffuse.a)};
    r.u = mix(a.u, b.u), r.v = mix(a.v, b.v);
    return r;
}

class Rasterizer {
public:
    // The target and the call are held by reference and the state arrays by pointer, so all of
    // them must outlive the object. setup_ has to be filled before texture_ is chosen, because
    // that choice reads setup_.textured.
    Rasterizer(const RasterTarget& target, const DrawCall& call, const RasterStates& states)
        : target_(target), call_(call), rs_(states.render), ss_(states.stage0) {
        stageSetupOf(ss_, &setup_);
        // Positions are row vectors multiplied from the left, so the matrices are joined in the
        // order they apply: world, then view, then projection.
        D3DMATRIX wv = multiply(*states.world, *states.view);
        matrix_ = multiply(wv, *states.projection);
        factor_ = colorOf(rs_[D3DRS_TEXTUREFACTOR]);
        texture_ = setup_.textured ? call.texture : nullptr;
        // The low 16 bits pick the coordinate set; Direct3D keeps its coordinate generation flags
        // in the upper ones. A negative offset means the vertex has no such set, and fetch then
        // leaves u and v at 0.
        texCoords_ = call.layout.texCoords(ss_[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    }

    // Transforms each vertex once, then assembles primitives from the results, so strips and fans
    // share the work. vertexCount must cover what the type reads for n primitives: n points, 2n
    // for a line list, n + 1 for a line strip, 3n for a triangle list, n + 2 for a triangle strip
    // or fan.
    void run() {
        std::vector<RVertex> v(call_.vertexCount);
        for (UINT i = 0; i < call_.vertexCount; ++i)
            v[i] = fetch(call_.startVertex + i);
        const UINT n = call_.primitiveCount;
        switch (call_.type) {
        case D3DPT_POINTLIST:
            for (UINT i = 0; i < n; ++i)
                point(v[i]);
            break;
        case D3DPT_LINELIST:
            for (UINT i = 0; i < n; ++i)
                line(v[2 * i], v[2 * i + 1]);
            break;
        case D3DPT_LINESTRIP:
            for (UINT i = 0; i < n; ++i)
                line(v[i], v[i + 1]);
            break;
        case D3DPT_TRIANGLELIST:
            for (UINT i = 0; i < n; ++i)
                triangle(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
            break;
        case D3DPT_TRIANGLESTRIP:
            // Odd triangles turn the other way; the rotation keeps the first vertex
            // (flat shading's colour) and the winding.
            for (UINT i = 0; i < n; ++i) {
                if (i % 2 == 0)
                    triangle(v[i], v[i + 1], v[i + 2]);
                else
                    triangle(v[i], v[i + 2], v[i + 1]);
            }
            break;
        case D3DPT_TRIANGLEFAN:
            // The hub v[0] goes last because triangle takes the flat colour from its first
            // argument; here that is v[i + 1]. Rotating the three corners does not change the
            // winding.
            for (UINT i = 0; i < n; ++i)
                triangle(v[i + 1], v[i + 2], v[0]);
            break;
        }
    }

private:
    static D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
        D3DMATRIX r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                            a.m[i][3] * b.m[3][j];
        return r;
    }

    RVertex fetch(UINT index) const {
        // Vertices are read with memcpy from byte offsets, so neither the stride nor the attribute
        // offsets need to be aligned for float access.
        const BYTE* p = call_.buffer->data() + size_t(index) * call_.stride;
        float pos[4] = {0, 0, 0, 1};
        std::memcpy(pos, p, call_.layout.pretransformed ? 16 : 12);
        RVertex r;
        if (call_.layout.pretransformed) {
            // Screen pixels already: kept as such, flagged by the transform step.
            const float w = pos[3] != 0.0f ? 1.0f / pos[3] : 1.0f;
            r.x = pos[0], r.y = pos[1], r.z = pos[2], r.w = w;
        } else {
            const D3DMATRIX& m = matrix_;
            // Row vector times matrix with a fourth component of 1, which is why the last matrix
            // row is added without a factor.
            r.x = pos[0] * m._11 + pos[1] * m._21 + pos[2] * m._31 + m._41;
            r.y = pos[0] * m._12 + pos[1] * m._22 + pos[2] * m._32 + m._42;
            r.z = pos[0] * m._13 + pos[1] * m._23 + pos[2] * m._33 + m._43;
            r.w = pos[0] * m._14 + pos[1] * m._24 + pos[2] * m._34 + m._44;
        }
        // A layout without a diffuse colour draws in opaque white.
        DWORD diffuse = 0xFFFFFFFF;
        if (call_.layout.diffuse >= 0)
            std::memcpy(&diffuse, p + call_.layout.diffuse, 4);
        r.diffuse = colorOf(diffuse);
        r.u = r.v = 0.0f;
        if (texCoords_ >= 0) {
            std::memcpy(&r.u, p + texCoords_, 4);
            std::memcpy(&r.v, p + texCoords_ + 4, 4);
        }
        return r;
    }

    // Clip space to the screen (pretransformed vertices are there already).
    SVertex toScreen(const RVertex& v) const {
        SVertex s;
        // The divisor must not be zero. Callers clip or test transformed vertices against the w
        // plane first, and fetch replaces a stored fourth value of 0 with a w of 1.
        s.invW = 1.0f / v.w;
        if (call_.layout.pretransformed) {
            s.x = v.x, s.y = v.y;
        } else {
            // Maps -1..1 to the target's size and turns y over, since clip space points up and
            // rows count down. With a width of 640, x/w of -1, 0 and 1 lands on 0, 320 and 640. z
            // is dropped here: it serves the clip tests, and no depth test follows.
            s.x = (v.x * s.invW + 1.0f) * float(target_.width) * 0.5f;
            s.y = (1.0f - v.y * s.invW) * float(target_.height) * 0.5f;
        }
        s.diffuse = {v.diffuse.r * s.invW, v.diffuse.g * s.invW, v.diffuse.b * s.invW, v.diffuse.a * s.invW};
        s.u = v.u * s.invW, s.v = v.v * s.invW;
        return s;
    }

    // Near (z >= 0), far (z <= w) and w > 0: what lies behind the eye never reaches
    // the screen.
    static float distance(const RVertex& v, int plane) {
        switch (plane) {
        case 0:
            return v.z;
        case 1:
            return v.w - v.z;
        default:
            // The small margin keeps w away from zero, which toScreen divides by.
            return v.w - 1e-6f;
        }
    }

    // Cuts the polygon by one plane after another, each pass reading the last one's output. The
    // corners stay in order, so the winding survives. A triangle may come back with more than
    // three corners, or with none when it lies wholly outside. Pretransformed vertices are not
    // clipped here; fillTriangle's bounds and fragment's test keep them inside the target.
    std::vector<RVertex> clipPolygon(std::vector<RVertex> poly) const {
        if (call_.layout.pretransformed)
            return poly;
        for (int plane = 0; plane < 3 && !poly.empty(); ++plane) {
            std::vector<RVertex> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const RVertex& a = poly[i];
                const RVertex& b = poly[(i + 1) % poly.size()];
                const float da = distance(a, plane), db = distance(b, plane);
                if (da >= 0)
                    out.push_back(a);
                // The edge crosses the plane, so the crossing point becomes a corner. With
                // distances of -1 at a and 3 at b, t is -1 / -4 = 0.25, a quarter of the way from
                // a.
                if ((da >= 0) != (db >= 0))
                    out.push_back(lerp(a, b, da / (da - db)));
            }
            poly.swap(out);
        }
        return poly;
    }

    void point(const RVertex& v) {
        // A point cannot be cut, so it is dropped as soon as one plane rejects it.
        if (!call_.layout.pretransformed && (distance(v, 0) < 0 || distance(v, 1) < 0 || distance(v, 2) < 0))
            return;
        const SVertex s = toScreen(v);
        // Pixel centres lie on integers, so adding a half and flooring picks the nearest one: 10.4
        // goes to 10 and 10.5 to 11.
        const int px = int(std::floor(s.x + 0.5f)), py = int(std::floor(s.y + 0.5f));
        fragment(px, py, s, 0.0f);
    }

    // The ends are taken by value because clipping moves them. Each plane works on the ends the
    // plane before it left, and the line is gone once both lie outside the same plane.
    void line(RVertex a, RVertex b) {
        if (!call_.layout.pretransformed) {
            for (int plane = 0; plane < 3; ++plane) {
                const float da = distance(a, plane), db = distance(b, plane);
                if (da < 0 && db < 0)
                    return;
                if (da < 0)
                    a = lerp(a, b, da / (da - db));
                else if (db < 0)
                    b = lerp(a, b, da / (da - db));
            }
        }
        const SVertex s0 = toScreen(a), s1 = toScreen(b);
        const float dx = s1.x - s0.x, dy = s1.y - s0.y;
        // One step per pixel along the longer axis, so the line has no gaps. From x = 0 to x = 4
        // there are 4 steps: pixels 0 to 4 with LASTPIXEL set, 0 to 3 without. A line of no length
        // has 0 steps and draws one pixel or none.
        const int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        const int last = rs_[D3DRS_LASTPIXEL] ? steps : steps - 1;
        for (int i = 0; i <= last; ++i) {
            // Avoids 0 / 0 for a line of no length.
            const float t = steps ? float(i) / float(steps) : 0.0f;
            SVertex s = mix(s0, s1, t);
            fragment(int(std::floor(s.x + 0.5f)), int(std::floor(s.y + 0.5f)), s, 0.0f);
        }
    }

    // Mixes on the screen, where the attributes over w and 1/w itself are linear. fragment divides
    // them again, which gives the perspective-correct value.
    static SVertex mix(const SVertex& a, const SVertex& b, float t) {
        auto m = [t](float p, float q) { return p + (q - p) * t; };
        SVertex s;
        s.x = m(a.x, b.x), s.y = m(a.y, b.y), s.invW = m(a.invW, b.invW);
        s.diffuse = {m(a.diffuse.r, b.diffuse.r), m(a.diffuse.g, b.diffuse.g), m(a.diffuse.b, b.diffuse.b),
                     m(a.diffuse.a, b.diffuse.a)};
        s.u = m(a.u, b.u), s.v = m(a.v, b.v);
        return s;
    }

    void triangle(const RVertex& a, const RVertex& b, const RVertex& c) {
        // Taken before clipping, which may remove this corner; fragment reads it for filled
        // triangles in flat shade mode.
        flat_ = a.diffuse;
        std::vector<RVertex> poly = clipPolygon({a, b, c});
        if (poly.size() < 3)
            return;
        std::vector<SVertex> s;
        for (const RVertex& v : poly)
            s.push_back(toScreen(v));
        // Culling looks at the whole triangle as drawn, before the fan of the clipped
        // polygon is split.
        const float area = signedArea(s[0], s[1], s[2]);
        const DWORD cull = rs_[D3DRS_CULLMODE];
        // A positive area means clockwise on the screen, so D3DCULL_CW drops positive areas and
        // D3DCULL_CCW negative ones. Any other mode keeps both, and fillTriangle then accepts
        // either winding.
        if ((cull == D3DCULL_CW && area > 0) || (cull == D3DCULL_CCW && area < 0))
            return;
        const DWORD fill = rs_[D3DRS_FILLMODE];
        if (fill == D3DFILL_POINT || fill == D3DFILL_WIREFRAME) {
            for (size_t i = 0; i < poly.size(); ++i) {
                if (fill == D3DFILL_POINT)
                    point(poly[i]);
                else
                    line(poly[i], poly[(i + 1) % poly.size()]);
            }
            return;
        }
        // The clipped polygon is convex, so a fan from its first corner covers it: 5 corners give
        // 3 triangles.
        for (size_t i = 1; i + 1 < s.size(); ++i)
            fillTriangle(s[0], s[i], s[i + 1]);
    }

    // Positive for a triangle that turns clockwise on the screen (y down).
    static float signedArea(const SVertex& a, const SVertex& b, const SVertex& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }

    // Twice the signed area of a, b and the pixel: zero on the line through a and b, positive on
    // the inner side of a clockwise triangle.
    static float edge(const SVertex& a, const SVertex& b, float px, float py) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    }

    // The top-left rule for a clockwise triangle: a top edge runs right, a left edge up.
    static bool topLeft(const SVertex& a, const SVertex& b) {
        return (a.y == b.y && b.x > a.x) || b.y < a.y;
    }

    // Texels per pixel along the screen axes, for the choice of filter and level.
    float texelsPerPixel(const SVertex& a, const SVertex& b, const SVertex& c) const {
        if (!texture_)
            return 0.0f;
        const D3DSURFACE_DESC& d = texture_->level(0).desc();
        const float area = signedArea(a, b, c);
        if (area == 0.0f)
            return 0.0f;
        // Solves for the constant change of a value per pixel in x and y, given its values at the
        // three corners. The callers pass texel positions, with the division by w undone, so one
        // figure stands for the whole triangle.
        auto plane = [&](float qa, float qb, float qc, float* ddx, float* ddy) {
            *ddx = ((qb - qa) * (c.y - a.y) - (qc - qa) * (b.y - a.y)) / area;
            *ddy = ((qc - qa) * (b.x - a.x) - (qb - qa) * (c.x - a.x)) / area;
        };
        float dudx, dudy, dvdx, dvdy;
        plane(a.u / a.invW * float(d.Width), b.u / b.invW * float(d.Width), c.u / c.invW * float(d.Width), &dudx,
              &dudy);
        plane(a.v / a.invW * float(d.Height), b.v / b.invW * float(d.Height), c.v / c.invW * float(d.Height),
              &dvdx, &dvdy);
        // The faster changing screen axis decides. A texture 64 texels wide laid over 32 pixels
        // gives 2 along x.
        return std::max(std::sqrt(dudx * dudx + dvdx * dvdx), std::sqrt(dudy * dudy + dvdy * dvdy));
    }

    void fillTriangle(SVertex a, SVertex b, SVertex c) {
        float area = signedArea(a, b, c);
        if (area == 0.0f)
            return;
        // edge and topLeft expect a clockwise triangle. Swapping two corners turns a
        // counter-clockwise one round, and the attributes move with their corners.
        if (area < 0) {
            std::swap(b, c);
            area = -area;
        }
        const float rho = texelsPerPixel(a, b, c);
        // The first and last pixel centres inside the bounding box, limited to the target: a left
        // side at 1.2 starts at pixel 2, a right side at 5.8 ends at 5.
        const int x0 = std::max(0, int(std::ceil(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(target_.width - 1, int(std::floor(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::ceil(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(target_.height - 1, int(std::floor(std::max({a.y, b.y, c.y}))));
        const bool tl0 = topLeft(b, c), tl1 = topLeft(c, a), tl2 = topLeft(a, b);
        for (int py = y0; py <= y1; ++py) {
            for (int px = x0; px <= x1; ++px) {
                const float fx = float(px), fy = float(py);
                // Each weight belongs to the corner opposite its edge, and the three add up to
                // area. For a (0,0), b (4,0), c (0,4) and pixel (1,1) they are 8, 4 and 4 out of
                // 16, so the pixel takes half of a and a quarter each of b and c.
                const float w0 = edge(b, c, fx, fy), w1 = edge(c, a, fx, fy), w2 = edge(a, b, fx, fy);
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                // A centre exactly on an edge counts only if that edge is a top or left one, so
                // two triangles sharing an edge do not both draw it. In the triangle (0,0), (4,0),
                // (0,4) the slanted edge is left out, and row 0 covers pixels 0 to 3.
                if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2))
                    continue;
                const float l0 = w0 / area, l1 = w1 / area, l2 = w2 / area;
                SVertex s;
                s.x = fx, s.y = fy;
                s.invW = l0 * a.invW + l1 * b.invW + l2 * c.invW;
                auto at = [&](float qa, float qb, float qc) { return l0 * qa + l1 * qb + l2 * qc; };
                s.diffuse = {at(a.diffuse.r, b.diffuse.r, c.diffuse.r), at(a.diffuse.g, b.diffuse.g, c.diffuse.g),
                             at(a.diffuse.b, b.diffuse.b, c.diffuse.b), at(a.diffuse.a, b.diffuse.a, c.diffuse.a)};
                s.u = at(a.u, b.u, c.u), s.v = at(a.v, b.v, c.v);
                fragment(px, py, s, rho, true);
            }
        }
    }

    // Maps a texel index of any sign into 0..n-1. With n = 4, mirroring sends 4 to 3 and -1 to 0,
    // while wrapping, the default, sends 4 to 0 and -1 to 3. The corrections for m < 0 are needed
    // because % keeps the sign of i in C++.
    static int address(int i, int n, DWORD mode, bool* border) {
        switch (mode) {
        case D3DTADDRESS_MIRROR: {
            int m = i % (2 * n);
            if (m < 0)
                m += 2 * n;
            return m < n ? m : 2 * n - 1 - m;
        }
        case D3DTADDRESS_CLAMP:
            return std::clamp(i, 0, n - 1);
        // The index is clamped even when the border applies; texel looks at the flag after both
        // axes and returns the border colour without reading the level.
        case D3DTADDRESS_BORDER:
            if (i < 0 || i >= n)
                *border = true;
            return std::clamp(i, 0, n - 1);
        case D3DTADDRESS_MIRRORONCE:
            return std::clamp(i < 0 ? -i - 1 : i, 0, n - 1);
        default: {
            int m = i % n;
            return m < 0 ? m + n : m;
        }
        }
    }

    Color texel(const Surface& level, int x, int y) const {
        const D3DSURFACE_DESC& d = level.desc();
        bool border = false;
        x = address(x, int(d.Width), ss_[D3DTSS_ADDRESSU], &border);
        y = address(y, int(d.Height), ss_[D3DTSS_ADDRESSV], &border);
        if (border)
            return colorOf(ss_[D3DTSS_BORDERCOLOR]);
        return colorOf(decodePixel(d.Format, level.bits() + size_t(y) * level.pitch() +
                                                 size_t(x) * formatBytes(d.Format)));
    }

    static float wrapCoord(float c) {
        // Keeps huge coordinates from overflowing the texel index.
        return std::clamp(c, -1.0e6f, 1.0e6f);
    }

    // A rho over 1 means several texels fall on a pixel, so the minifying filter applies and a
    // smaller level may be used: rho 4 gives log2 of 2 and level 2, capped at the last level.
    // Points and lines pass 0 and so use the magnifying filter on level 0.
    Color sample(float u, float v, float rho) const {
        UINT levelIndex = 0;
        DWORD filter = ss_[D3DTSS_MAGFILTER];
        if (rho > 1.0f) {
            filter = ss_[D3DTSS_MINFILTER];
            // The nearest level for either mip filter.
            if (ss_[D3DTSS_MIPFILTER] != D3DTEXF_NONE && texture_->levelCount() > 1)
                levelIndex = std::min(texture_->levelCount() - 1, UINT(std::lround(std::log2(rho))));
        }
        const Surface& level = texture_->level(levelIndex);
        const float tu = wrapCoord(u) * float(level.desc().Width), tv = wrapCoord(v) * float(level.desc().Height);
        if (filter == D3DTEXF_POINT || filter == D3DTEXF_NONE)
            return texel(level, int(std::floor(tu)), int(std::floor(tv)));
        // Texel centres lie at halves, hence the shift. At tu = 2.0, fx is 1.5, so texels 1 and 2
        // are mixed half and half. Neighbours outside the level are resolved by texel through the
        // address modes.
        const float fx = tu - 0.5f, fy = tv - 0.5f;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const float tx = fx - float(ix), ty = fy - float(iy);
        const Color c00 = texel(level, ix, iy), c10 = texel(level, ix + 1, iy);
        const Color c01 = texel(level, ix, iy + 1), c11 = texel(level, ix + 1, iy + 1);
        auto bi = [&](float p00, float p10, float p01, float p11) {
            return (p00 * (1 - tx) + p10 * tx) * (1 - ty) + (p01 * (1 - tx) + p11 * tx) * ty;
        };
        return {bi(c00.r, c10.r, c01.r, c11.r), bi(c00.g, c10.g, c01.g, c11.g), bi(c00.b, c10.b, c01.b, c11.b),
                bi(c00.a, c10.a, c01.a, c11.a)};
    }

    Color sourceColor(Source source, const Color& diffuse, const Color& tex) const {
        switch (source) {
        case Source::Texture:
            return tex;
        case Source::Factor:
            return factor_;
        default:
            return diffuse;
        }
    }

    float argument(const Arg& arg, int channel, const Color& diffuse, const Color& tex) const {
        const Color c = sourceColor(arg.source, diffuse, tex);
        float v = channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a;
        // The alpha channel has no colour component to read, so channel 3 takes alpha whether or
        // not the argument asks for replication. The complement is applied afterwards.
        if (arg.alphaReplicate || channel == 3)
            v = c.a;
        return arg.complement ? 1.0f - v : v;
    }

    float combine(const Channel& ch, int channel, const Color& diffuse, const Color& tex) const {
        const float a0 = argument(ch.args[0], channel, diffuse, tex);
        const float a1 = argument(ch.args[1], channel, diffuse, tex);
        float r = a0;
        switch (ch.op) {
        case Combine::Replace:
            break;
        case Combine::Modulate:
            r = a0 * a1;
            break;
        case Combine::Add:
            r = a0 + a1;
            break;
        case Combine::AddSigned:
            r = a0 + a1 - 0.5f;
            break;
        case Combine::Subtract:
            r = a0 - a1;
            break;
        // The third argument supplies only its source, whose alpha weighs the first against the
        // second: a0 = 1, a1 = 0 and an alpha of 0.25 give 0.25.
        case Combine::Interpolate: {
            const float s = sourceColor(ch.args[2].source, diffuse, tex).a;
            r = a0 * s + a1 * (1.0f - s);
            break;
        }
        }
        // The scale comes before the clamp, so 0.4 scaled by 2 gives 0.8, and 0.7 scaled by 2
        // saturates at 1.
        return std::clamp(r * ch.scale, 0.0f, 1.0f);
    }

    static bool compare(DWORD func, float a, float b) {
        switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return a < b;
        case D3DCMP_EQUAL:
            return a == b;
        case D3DCMP_LESSEQUAL:
            return a <= b;
        case D3DCMP_GREATER:
            return a > b;
        case D3DCMP_NOTEQUAL:
            return a != b;
        case D3DCMP_GREATEREQUAL:
            return a >= b;
        default:
            return true;
        }
    }

    static Color factorOf(DWORD blend, const Color& src, const Color& dst) {
        switch (blend) {
        case D3DBLEND_ZERO:
            return {0, 0, 0, 0};
        case D3DBLEND_SRCCOLOR:
            return src;
        case D3DBLEND_INVSRCCOLOR:
            return {1 - src.r, 1 - src.g, 1 - src.b, 1 - src.a};
        case D3DBLEND_SRCALPHA:
            return {src.a, src.a, src.a, src.a};
        case D3DBLEND_INVSRCALPHA:
            return {1 - src.a, 1 - src.a, 1 - src.a, 1 - src.a};
        case D3DBLEND_DESTALPHA:
            return {dst.a, dst.a, dst.a, dst.a};
        case D3DBLEND_INVDESTALPHA:
            return {1 - dst.a, 1 - dst.a, 1 - dst.a, 1 - dst.a};
        case D3DBLEND_DESTCOLOR:
            return dst;
        case D3DBLEND_INVDESTCOLOR:
            return {1 - dst.r, 1 - dst.g, 1 - dst.b, 1 - dst.a};
        case D3DBLEND_SRCALPHASAT: {
            // With a source alpha of 0.8 and a destination alpha of 0.5 the colour factor is 0.5.
            // On a target without alpha the destination reads 1, so the factor is 0.
            const float f = std::min(src.a, 1 - dst.a);
            return {f, f, f, 1};
        }
        default:
            return {1, 1, 1, 1};
        }
    }

    static float blendOp(DWORD op, float s, float d, float sf, float df) {
        switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return s * sf - d * df;
        case D3DBLENDOP_REVSUBTRACT:
            return d * df - s * sf;
        // Minimum and maximum compare the plain colours; the blend factors play no part.
        case D3DBLENDOP_MIN:
            return std::min(s, d);
        case D3DBLENDOP_MAX:
            return std::max(s, d);
        default:
            return s * sf + d * df;
        }
    }

    // Carries one pixel through shading, alpha test, blending and the write mask. Points, lines
    // and triangles all end here, and the bounds test is what lets points and lines pass positions
    // off the target.
    void fragment(int px, int py, const SVertex& s, float rho, bool useFlat = false) {
        if (px < 0 || py < 0 || px >= target_.width || py >= target_.height)
            return;
        // Undoes the division by w made in toScreen, after interpolation.
        const float w = 1.0f / s.invW;
        Color diffuse = {s.diffuse.r * w, s.diffuse.g * w, s.diffuse.b * w, s.diffuse.a * w};
        if (useFlat && rs_[D3DRS_SHADEMODE] == D3DSHADE_FLAT)
            diffuse = flat_;
        Color out = diffuse;
        if (setup_.textured) {
            const Color tex = texture_ ? sample(s.u * w, s.v * w, rho) : Color{};
            out.r = combine(setup_.color, 0, diffuse, tex);
            out.g = combine(setup_.color, 1, diffuse, tex);
            out.b = combine(setup_.color, 2, diffuse, tex);
            out.a = combine(setup_.alpha, 3, diffuse, tex);
        }
        // A rejected pixel returns before the target is touched. The reference value is scaled by
        // 255 like the colours, so both sides of the comparison share one range.
        if (rs_[D3DRS_ALPHATESTENABLE] &&
            !compare(rs_[D3DRS_ALPHAFUNC], out.a, float(rs_[D3DRS_ALPHAREF] & 0xFF) / 255.0f))
            return;
        DWORD& pixel = target_.pixels[size_t(py) * size_t(target_.width) + size_t(px)];
        Color dst = colorOf(pixel);
        if (!target_.hasAlpha)
            dst.a = 1.0f;
        Color result = out;
        if (rs_[D3DRS_ALPHABLENDENABLE]) {
            // The two BOTH modes set both factors and override the destination state. They must be
            // replaced here, since factorOf would treat them as its default, a factor of one.
            DWORD src = rs_[D3DRS_SRCBLEND], dest = rs_[D3DRS_DESTBLEND];
            if (src == D3DBLEND_BOTHSRCALPHA)
                src = D3DBLEND_SRCALPHA, dest = D3DBLEND_INVSRCALPHA;
            else if (src == D3DBLEND_BOTHINVSRCALPHA)
                src = D3DBLEND_INVSRCALPHA, dest = D3DBLEND_SRCALPHA;
            const Color sf = factorOf(src, out, dst), df = factorOf(dest, out, dst);
            const DWORD op = rs_[D3DRS_BLENDOP];
            result = {blendOp(op, out.r, dst.r, sf.r, df.r), blendOp(op, out.g, dst.g, sf.g, df.g),
                      blendOp(op, out.b, dst.b, sf.b, df.b), blendOp(op, out.a, dst.a, sf.a, df.a)};
        }
        const DWORD mask = rs_[D3DRS_COLORWRITEENABLE];
        // Channels start from the stored bytes, so those the mask leaves out keep their exact
        // value.
        DWORD r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF, a = pixel >> 24;
        if (mask & D3DCOLORWRITEENABLE_RED)
            r = quantise(result.r);
        if (mask & D3DCOLORWRITEENABLE_GREEN)
            g = quantise(result.g);
        if (mask & D3DCOLORWRITEENABLE_BLUE)
            b = quantise(result.b);
        if (mask & D3DCOLORWRITEENABLE_ALPHA)
            a = quantise(result.a);
        pixel = (a << 24) | (r << 16) | (g << 8) | b;
    }

    const RasterTarget& target_;
    const DrawCall& call_;
    const DWORD* rs_;
    const DWORD* ss_;
    StageSetup setup_;
    D3DMATRIX matrix_;
    Color factor_;
    Color flat_;
    const Texture* texture_;
    int texCoords_;
};

} // namespace

void rasterize(const RasterTarget& target, const DrawCall& call, const RasterStates& states) {
    // The object lives for this one draw, so its references to the arguments stay valid.
    Rasterizer(target, call, states).run();
}

} // namespace plat::d3d
