// The generator that every host of a game draws from in the same order: MT19937,
// one in each role. Only code that runs on the server and on every client alike
// (a remote-call body of flags 3) may draw from it, so all hosts stay equal.
#pragma once

#include <cstdint>

class NetRandom {
public:
    static constexpr int32_t N = 624;
    // `index` of a generator that must regenerate its state, and of one never seeded.
    static constexpr int32_t REGENERATE = 624;
    static constexpr int32_t UNSEEDED = 625;
    static constexpr uint32_t DEFAULTSEED = 5489;

    // MT19937 initialisation.
    void seed(uint32_t s);
    // The next MT19937 output; an unseeded generator seeds itself with 5489 first.
    uint32_t next();
    // next() % n; 0 without drawing for n 0. Only inside a body of flags 3.
    uint32_t getI(uint32_t n);
    // In [0, max) for a positive max, (max, 0] for a negative one; 0 without drawing
    // for max 0. Only inside a body of flags 3.
    float getF(float max);

    uint32_t mt[N] = {};
    int32_t index = UNSEEDED;

private:
    void regenerate();
};
