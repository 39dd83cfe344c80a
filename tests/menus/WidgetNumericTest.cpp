// The shared numeric helpers and the colour scaling, with their clamping and the
// ranges that run backwards.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/UColor.h"
#include "game/menus/NumericHelpers.h"

namespace {

// Checks pure functions against tables of hand-worked results, with a name or the input colour
// printed on failure. The output range comes before the input range in remapClamped: 75 lies a
// quarter of the way from 50 to 150 and gives 25. Backwards, 2.5 from 10 to 0 is (2.5 - 10) / (0 -
// 10) = 0.75. An empty input range divides by nothing: values above it give the second output, the
// rest the first.
TEST(WidgetNumeric, ClampedInterpolations) {
    const struct {
        const char* name;
        float result, expected;
    } cases[] = {
        {"lerp inside", lerpClamped(10, 20, 0.25f), 12.5f},
        {"lerp above", lerpClamped(10, 20, 2), 20},
        {"lerp below", lerpClamped(10, 20, -1), 10},
        {"remap inside", remapClamped(0, 100, 50, 150, 75), 25},
        {"remap above", remapClamped(0, 100, 50, 150, 200), 100},
        {"remap backwards", remapClamped(0, 1, 10, 0, 2.5f), 0.75f},
        {"remap empty range, above", remapClamped(3, 7, 5, 5, 6), 7},
        {"remap empty range, below", remapClamped(3, 7, 5, 5, 4), 3},
        {"remap empty range, on it", remapClamped(3, 7, 5, 5, 5), 3},
        {"inverse inside", inverseLerpClamped(2, 4, 3), 0.5f},
        {"inverse backwards", inverseLerpClamped(4, 2, 3), 0.5f},
        {"inverse above", inverseLerpClamped(2, 4, 5), 1},
        {"inverse empty range", inverseLerpClamped(2, 2, 2), 0},
        {"quadratic", lerpQuadratic(0, 10, 0.5f), 2.5f},
        {"quadratic unclamped", lerpQuadratic(0, 10, 2), 40},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.result, c.expected) << c.name;
    // Kept out of the table because NaN compares equal to nothing, itself included.
    EXPECT_TRUE(std::isnan(lerpClamped(0, 1, NAN))); // a NaN fraction passes through
}

// Halving 0xFF gives 127.5, which must become 0x7F and not 0x80; the alpha byte stays even at
// factor 0.
TEST(WidgetNumeric, ScaleColourKeepsAlphaAndTruncates) {
    const struct {
        uint32_t colour;
        float factor;
        uint32_t expected;
    } cases[] = {
        {0xFF80C0FF, 0.5f, 0xFF40607F},
        {0xFF80C0FF, 0.0f, 0xFF000000},
        {0xFF80C0FF, 1.0f, 0xFF80C0FF},
        {0x40FFFFFF, 0.7f, 0x40B2B2B2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(UColor(c.colour).scaleColourRGB(c.factor)), c.expected) << std::hex << c.colour;
}

} // namespace
