// The 15-bit generator gives the sequences of the game's original C library.
#include <gtest/gtest.h>

#include "engine/core/CRandom.h"

namespace {

TEST(CRandom, KnownSequencesAndRange) {
    struct Case {
        uint32_t seed;
        int first[3];
    } cases[] = {
        {1, {41, 18467, 6334}},
        {0, {38, 7719, 21238}},
        {12345, {7584, 19164, 25795}},
    };
    for (const Case& c : cases) {
        qelSrand(c.seed);
        for (int expected : c.first) EXPECT_EQ(qelRand(), expected) << c.seed;
    }
    qelSrand(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        int value = qelRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, QEL_RAND_MAX);
    }
}

} // namespace
