/*
 * Produces the Mersenne Twister sequence from 624 words of state and scales its draws to a range.
 * next() walks index through the state and renews it once the words are used up. getI and getF
 * first check that the running body executes on server and clients alike, because a draw on one
 * host alone would put its sequence out of step.
 */
#include "engine/net/NetRandom.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/net/NetRole.h"

namespace {

constexpr int32_t M = 397;
constexpr uint32_t MATRIX_A = 0x9908b0dfu;
constexpr uint32_t UPPER_MASK = 0x80000000u;
constexpr uint32_t LOWER_MASK = 0x7fffffffu;

// Draws are allowed only where every host runs the same code in the same order.
void checkSharedBody(const char* function, int line) {
    if (!(THEROLE && THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient))
        qelAssertFailed("THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient", function, __FILE__, line);
}

} // namespace

void NetRandom::seed(uint32_t s) {
    mt[0] = s;
    for (int32_t i = 1; i < N; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + uint32_t(i);
    index = REGENERATE;
}

void NetRandom::regenerate() {
    for (int32_t k = 0; k < N; ++k) {
        // The renewal works in place and in ascending order: from k = 227 on, (k + 397) % 624
        // reaches words already renewed in this pass.
        const uint32_t y = (mt[k] & UPPER_MASK) | (mt[(k + 1) % N] & LOWER_MASK);
        mt[k] = mt[(k + M) % N] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
    }
    index = 0;
}

uint32_t NetRandom::next() {
    if (index == UNSEEDED) seed(DEFAULTSEED);
    if (index >= REGENERATE) regenerate();
    uint32_t y = mt[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

uint32_t NetRandom::getI(uint32_t n) {
    checkSharedBody(QEL_FUNC, __LINE__);
    if (n == 0) return 0;
    return next() % n;
}

float NetRandom::getF(float max) {
    checkSharedBody(QEL_FUNC, __LINE__);
    if (max == 0) return 0;
    const double r = double(next());
    // With max 1 the draw 4294967295 gives exactly 1, which fmod turns into 0.
    const float f = float(std::fmod(r * double(max) / 4294967295.0, double(max)));
    // The top draws round to max itself in single precision; max is never returned.
    return f == max ? std::nextafter(max, 0.0f) : f;
}
