// Integer rectangles and points in image pixels, counted from the top-left corner of
// the image with y downwards: the texture rectangles of skins and pixel copies.
#pragma once

#include <cstdint>

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
};

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};
