// The C library's 15-bit random generator in the form the game's numbers were made
// with (x = x * 214013 + 2531011, result bits 16..30), the same on every system;
// the C library's own rand differs between systems and is never used.
#pragma once

#include <cstdint>

constexpr int QEL_RAND_MAX = 0x7FFF;

// srand: the next qelRand continues from this seed.
void qelSrand(uint32_t seed);
// rand: 0 to QEL_RAND_MAX. Main thread only.
int qelRand();
// 32 bits, one qelRand() % 2 per call, each shifted in from the right (the first
// draw ends up in the top bit): how ids and seeds are drawn.
uint32_t qelRandBits32();
