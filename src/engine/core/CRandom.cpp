#include "engine/core/CRandom.h"

namespace {

// The generator's state before the first qelSrand, as after srand(1).
uint32_t g_state = 1;

} // namespace

void qelSrand(uint32_t seed) { g_state = seed; }

int qelRand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

uint32_t qelRandBits32() {
    uint32_t bits = 0;
    for (int i = 0; i < 32; ++i) bits = (bits << 1) | uint32_t(qelRand() % 2);
    return bits;
}
