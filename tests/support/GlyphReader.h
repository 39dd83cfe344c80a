// Reads back text that the debug font drew into a null device's back buffer (with
// its rasteriser on): every printable character is drawn once as a reference, and
// the cells of a line are matched against them.
#pragma once

#include <map>
#include <string>

#include "engine/media/FontGDI.h"
#include "qelplat/media_backend.h"

namespace test {

class GlyphReader {
public:
    static constexpr int kCellWidth = 6;
    // Lines drawn 10 pixels apart overlap by two rows; the face keeps its ink in
    // rows 2 to 10 of a cell, and only those are compared.
    static constexpr int kInkTop = 2;
    static constexpr int kInkRows = 9;
    static constexpr DWORD kInk = 0xFFFFFFFF;

    // Draws the reference characters at the top-left corner and clears the back
    // buffer to black again.
    GlyphReader(IDirect3DDevice8* device, FontGDI& font) : device_(device) {
        std::string all;
        for (char c = 0x21; c <= 0x7E; ++c)
            all += c;
        clear();
        font.drawText(0, 0, "%s", all.c_str());
        for (size_t i = 0; i < all.size(); ++i)
            glyphs_[cell(int(i) * kCellWidth, 0)] = all[i];
        clear();
        glyphs_[std::string(kCellWidth * kInkRows, '.')] = ' ';
    }

    void clear() const { device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); }

    // The text of `cells` cells from x, y, trailing blanks dropped; '?' for a cell
    // that is no character.
    std::string read(int x, int y, int cells = 133) const {
        std::string text;
        for (int i = 0; i < cells; ++i) {
            auto it = glyphs_.find(cell(x + i * kCellWidth, y));
            text += it == glyphs_.end() ? '?' : it->second;
        }
        return text.erase(text.find_last_not_of(' ') + 1);
    }

private:
    // The ink rows of a cell as '#' (ink) and '.', row by row; outside the buffer is blank.
    std::string cell(int x, int y) const {
        std::string bits;
        for (int row = kInkTop; row < kInkTop + kInkRows; ++row)
            for (int column = 0; column < kCellWidth; ++column) {
                DWORD argb = 0;
                const bool inside = plat::readBackBufferPixel(device_, x + column, y + row, &argb);
                bits += inside && argb == kInk ? '#' : '.';
            }
        return bits;
    }

    IDirect3DDevice8* device_;
    std::map<std::string, char> glyphs_;
};

} // namespace test
