// The engine's 32-bit colour, 0xAARRGGBB: in memory the bytes blue, green, red, alpha.
#pragma once

#include <cstdint>

struct UColor {
    uint32_t argb; // left uninitialised by default, so arrays of pixels cost no fill

    UColor() = default;
    constexpr UColor(uint32_t value) : argb(value) {}
    constexpr operator uint32_t() const { return argb; }

    constexpr uint8_t blue() const { return uint8_t(argb); }
    constexpr uint8_t green() const { return uint8_t(argb >> 8); }
    constexpr uint8_t red() const { return uint8_t(argb >> 16); }
    constexpr uint8_t alpha() const { return uint8_t(argb >> 24); }

    // Red, green and blue each times the factor, truncated (low eight bits kept);
    // alpha unchanged. Callers pass factors from 0 to 1.
    UColor scaleColourRGB(float factor) const {
        const auto scaled = [factor](uint8_t channel) -> uint32_t {
            const float product = float(channel) * factor;
            // Outside the int range (or NaN) the conversion has no defined result.
            if (!(product > -2147483648.0f && product < 2147483648.0f))
                return 0;
            return uint32_t(int32_t(product)) & 0xFF;
        };
        return UColor((argb & 0xFF000000) | (scaled(red()) << 16) | (scaled(green()) << 8) | scaled(blue()));
    }

    static constexpr UColor fromChannels(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
        return UColor((uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue);
    }
};

static_assert(sizeof(UColor) == 4, "UColor is one 32-bit value");
