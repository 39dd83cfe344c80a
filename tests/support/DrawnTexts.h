// Texts read back from the draws of a null device: a font gets one glyph per
// character code from 1 to 127 (not the space), each a 10 x 20 cell of one texture
// with its origin at the top-left corner as the loaded fonts have it, so that every
// glyph drawn tells its character by its texture coordinates and its place by its
// world position.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "qelplat/media_backend.h"

namespace test {

// A text as drawn: the characters, the top-left corner of its first glyph in world
// units (y up), and its colour.
struct DrawnText {
    std::string text;
    float left = 0, top = 0;
    DWORD colour = 0;

    float right() const { return left + float(text.size()) * 10.0f; }
};

class GlyphAtlas {
public:
    static constexpr int kCellWidth = 10;
    static constexpr int kCellHeight = 20;

    explicit GlyphAtlas(FontQuad& font) : font_(font), texture_(16 * kCellWidth, 8 * kCellHeight) {
        for (int c = 1; c < 128; ++c) {
            if (c == ' ')
                continue;
            const int column = c % 16, row = c / 16;
            auto quad = std::make_unique<Quad>();
            quad->pTexture = &texture_;
            quad->setPixelRect(PixelRect{column * kCellWidth, row * kCellHeight, (row + 1) * kCellHeight,
                                         (column + 1) * kCellWidth});
            quad->origin = D3DXVECTOR3(-quad->width / 2, quad->height / 2, 0);
            codes_[{quad->uLeft, quad->vTop}] = char(c);
            font.symbolData[c].pQuad = quad.get();
            quads_.push_back(std::move(quad));
        }
    }
    ~GlyphAtlas() {
        for (int c = 1; c < 128; ++c)
            font_.symbolData[c].pQuad = nullptr;
    }

    // The texts of the draws recorded so far, in drawing order. A text is a run of
    // glyph draws of one colour on one line, left to right; a gap of up to three
    // cells reads as spaces, a wider one starts another text.
    std::vector<DrawnText> texts() const {
        std::vector<DrawnText> out;
        bool open = false;
        for (const plat::null::DrawRecord& record : plat::null::drawRecords()) {
            const auto code = record.texture == texture_.dxTexture && !record.vertices.empty()
                                  ? codes_.find({record.vertices[0].u, record.vertices[0].v})
                                  : codes_.end();
            if (code == codes_.end()) {
                open = false;
                continue;
            }
            const plat::null::DrawnVertex& v = record.vertices[0];
            const D3DMATRIX& m = record.world;
            const float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
            const float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
            DrawnText* last = open ? &out.back() : nullptr;
            const float gap = last ? (x - last->right()) / float(kCellWidth) : 0;
            if (!last || last->colour != v.diffuse || last->top != y || gap < 0 || gap > 3) {
                out.push_back(DrawnText{std::string(1, code->second), x, y, v.diffuse});
                open = true;
                continue;
            }
            last->text += std::string(size_t(std::lround(gap)), ' ') + code->second;
        }
        return out;
    }
    const IDirect3DBaseTexture8* texture() const { return texture_.dxTexture; }
    // The first text drawn with those characters, or an empty one.
    DrawnText find(const std::string& text, DWORD colour) const {
        for (const DrawnText& t : texts())
            if (t.text == text && t.colour == colour)
                return t;
        return DrawnText{};
    }

private:
    FontQuad& font_;
    Texture texture_;
    std::vector<std::unique_ptr<Quad>> quads_;
    std::map<std::pair<float, float>, char> codes_;
};

} // namespace test
