// Test scaffolding for bitmap fonts: font textures made in the test (glyphs of chosen
// sizes laid out in a row, written as a TGA with its skin file into an archive), and
// the world positions and sizes of the quads the null device was asked to draw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "media/TextureFixture.h"

namespace test {

struct GlyphSize {
    int width;
    int height;
};

// The colour of pixel (x, y) of glyph number `glyph` (x, y inside the glyph).
using GlyphColour = std::function<UColor(int glyph, int x, int y)>;

// Every texel of every glyph told apart: glyph number, x and y.
inline UColor glyphTexel(int glyph, int x, int y) {
    return UColor(0xFF000000u | (uint32_t(glyph + 1) << 16) | (uint32_t(x) << 8) | uint32_t(y));
}

// A drawn quad as the world sees it: its first vertex (top-left) and its size.
struct DrawnQuad {
    float left, top, width, height;
    DWORD colour;
    const IDirect3DBaseTexture8* texture;
};

inline DrawnQuad drawnQuad(const plat::null::DrawRecord& record) {
    const auto world = [&](const plat::null::DrawnVertex& v, float* x, float* y) {
        const D3DMATRIX& m = record.world;
        *x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
        *y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    };
    DrawnQuad q{};
    if (record.vertices.size() < 4)
        return q;
    float x0, y0, x3, y3;
    world(record.vertices[0], &x0, &y0);
    world(record.vertices[3], &x3, &y3);
    q.left = x0;
    q.top = y0;
    q.width = x3 - x0;
    q.height = y0 - y3;
    q.colour = record.vertices[0].diffuse;
    q.texture = record.texture;
    return q;
}

inline std::vector<DrawnQuad> drawnQuads() {
    std::vector<DrawnQuad> out;
    for (const plat::null::DrawRecord& record : plat::null::drawRecords())
        out.push_back(drawnQuad(record));
    return out;
}

class FontFixture : public TextureFixture {
protected:
    // Glyphs left to right with a one-pixel gap, tops on the image's first row; the
    // texture's skins are the glyphs in this order. Pixels outside the glyphs are clear.
    // All the textures go into one archive.
    std::vector<Texture*> glyphTextures(const std::vector<std::vector<GlyphSize>>& sets,
                                        const GlyphColour& colour = glyphTexel) {
        std::vector<WadFile> files;
        std::vector<std::string> names;
        for (const std::vector<GlyphSize>& glyphs : sets) {
            int width = 0, height = 1;
            std::vector<int> lefts;
            for (const GlyphSize& g : glyphs) {
                lefts.push_back(width);
                width += g.width + 1;
                height = std::max(height, g.height);
            }
            width = std::max(width, 1);
            std::string ini;
            for (size_t i = 0; i < glyphs.size(); ++i)
                ini += format("[Skin %d]\nleft=%d\ntop=0\nwidth=%d\nheight=%d\n", int(i), lefts[i],
                              glyphs[i].width, glyphs[i].height);
            const auto pixel = [&](int x, int y) -> UColor {
                for (size_t i = 0; i < glyphs.size(); ++i)
                    if (x >= lefts[i] && x < lefts[i] + glyphs[i].width && y < glyphs[i].height)
                        return colour(int(i), x - lefts[i], y);
                return UColor(0);
            };
            names.push_back(format("gfx/font/test-%d.tga", ++fontTextures));
            files.push_back({names.back(), tgaFile(width, height, pixel)});
            files.push_back({names.back() + ".ini", textFile(ini)});
        }
        mount(files);
        std::vector<Texture*> out;
        for (const std::string& name : names)
            out.push_back(load(name));
        return out;
    }
    Texture* glyphTexture(const std::vector<GlyphSize>& glyphs, const GlyphColour& colour = glyphTexel) {
        return glyphTextures({glyphs}, colour)[0];
    }

    int fontTextures = 0;
};

} // namespace test
