// Blasts, impacts and breakage: noise through closing filters with a sub-bass
// rumble for explosions, grains of noise for rocks and cracks, ringing partials
// for metal.
#include <algorithm>
#include <cmath>
#include <utility>

#include "SoundRecipes.h"

namespace datagen::sfx {

using namespace synth;

namespace {

// shapeOf() fills this struct by position, so moving or inserting a field shifts every number
// after it without a compile error. blast() reads the timing, filter and pitch fields; explosion()
// uses the debris count, the secondaries and the seed.
struct BlastShape {
    double seconds;
    double cutoffStart, cutoffEnd; // the noise low-pass closes over the blast
    double decay;                  // of the crack
    double rumbleDecay;            // of the low rumble under it
    double subFreq;                // the thump's pitch as it settles
    int debris;                    // crackles scattered over the tail
    int secondaries;               // later, smaller blasts
    uint32_t seed;
};

// Renders a single blast as three layers: filtered noise, low rumble and a sine thump. The
// generator belongs to the caller, so successive blasts draw different noise from one sequence.
Buffer blast(const BlastShape& s, double level, int rate, Random& random) {
    Biquad crack;
    OnePole rumbleFilter = OnePole::lowpass(160.0, rate);
    Oscillator sub(Wave::Sine);
    return generate(s.seconds, rate, [&](double t) {
        const double u = t / s.seconds;
        // Retuning the filter every 16 samples, about 0.7 ms at 22050 Hz, spares the work of doing
        // it per sample. The test also holds at t = 0, which sets up the default-constructed
        // filter before its first use. The square root makes the closing quick at first: a quarter
        // of the way in, half the glide is done.
        if (size_t(t * rate) % 16 == 0)
            crack.set(Biquad::Kind::Lowpass, expLerp(s.cutoffStart, s.cutoffEnd, std::sqrt(u)), 0.8, rate);
        const float n = random.bipolar();
        const double body = crack.process(n) * percussive(t, 0.002, s.decay);
        // The same noise sample feeds crack and rumble. The 3.5 makes up for the level lost when
        // the 160 Hz low-pass removes most of the noise.
        const double rumble = rumbleFilter.process(n) * 3.5 * percussive(t, 0.01, s.rumbleDecay);
        // The thump starts at three times subFreq and settles quickly. For a missile, 38 Hz starts
        // at 114 Hz and is down to about 66 Hz after 0.06 s.
        const double thump = sub.next(s.subFreq * (1.0 + 2.0 * std::exp(-t / 0.06)), rate) *
                             percussive(t, 0.002, s.decay * 1.3);
        return level * (body + rumble + 0.7 * thump);
    });
}

// Bigger blasts last longer and thump lower: 3 s at 34 Hz for the boss against 0.6 s at 75 Hz for
// the small one. Values follow the field order of BlastShape.
BlastShape shapeOf(Blast kind) {
    switch (kind) {
    case Blast::Missile:
        return {2.5, 6000, 180, 0.45, 1.0, 38, 30, 2, 101};
    case Blast::Player:
        return {2.0, 5500, 220, 0.35, 0.75, 45, 22, 1, 102};
    case Blast::Boss:
        return {3.0, 6500, 150, 0.55, 1.2, 34, 40, 4, 103};
    case Blast::Medium:
        return {1.2, 5000, 300, 0.22, 0.4, 55, 12, 0, 104};
    case Blast::Small:
        return {0.6, 6000, 500, 0.09, 0.16, 75, 6, 0, 105};
    }
    // Reached only by a value outside the enumerators. It gives a plain blast with no debris or
    // secondaries.
    return {1.0, 5000, 300, 0.2, 0.4, 50, 0, 0, 100};
}

// Short bright noise grains: debris, cracks, rock chips.
void scatterGrains(Buffer& out, int count, double from, double to, double grainDecay, double cutoff,
                   double level, int rate, Random& random) {
    // A count of zero leaves the buffer untouched and draws no random numbers.
    for (int k = 0; k < count; ++k) {
        // The power crowds the grains towards `from`. With a range of 0.05 to 2.0 s, a draw of 0.5
        // becomes about 0.33 and lands near 0.69 s rather than halfway.
        const double at = from + (to - from) * std::pow(random.uniform(), 1.6);
        // `cutoff` is the centre of a band-pass, spread per grain: 2500 gives centres from 1500 to
        // 4000 Hz.
        Biquad tone(Biquad::Kind::Bandpass, cutoff * random.range(0.6, 1.6), 1.5, rate);
        // Later grains are quieter, down to 0.3 of their drawn level at `to`. The 1e-6 avoids
        // dividing by zero when the range is empty.
        const double g =
            level * random.range(0.4, 1.0) * (1.0 - 0.7 * (at - from) / std::max(1e-6, to - from));
        Buffer grain = generate(grainDecay * 6.0, rate, [&](double t) {
            return tone.process(random.bipolar()) * percussive(t, 0.0008, grainDecay);
        });
        // A grain placed close to `to` rings on past it, so callers needing an exact length resize
        // afterwards.
        mixInto(out, grain, frames(at, rate), float(g));
    }
}

// Partials that ring like struck metal or glass.
Buffer ring(const double* ratios, int count, double base, double decay, double seconds, int rate) {
    // Each partial needs its own oscillator to keep its own phase. `ratios` must hold at least
    // `count` values.
    std::vector<Oscillator> osc(static_cast<size_t>(count), Oscillator(Wave::Sine));
    return generate(seconds, rate, [&](double t) {
        double s = 0.0;
        // Higher partials are weaker and die sooner: the third (k = 2) has a third of the level
        // and half the decay time of the first.
        for (int k = 0; k < count; ++k)
            s += osc[size_t(k)].next(base * ratios[k], rate) * percussive(t, 0.001, decay / (1.0 + 0.5 * k)) /
                 (1.0 + k);
        return s;
    });
}

// A snap: a burst of band-passed noise over a sine that glides from `fromHz` to
// `toHz` in `glide` seconds.
struct Snap {
    // Also filled by position. The two levels matter only relative to each other, since finished()
    // sets the final peak.
    double seconds;
    uint32_t seed;
    double bandHz, q, noiseDecay, noiseLevel;
    double fromHz, toHz, glide, toneDecay, toneLevel;
};

Buffer snap(const Snap& s, int rate, float level = 0.89f) {
    Random random(s.seed);
    Biquad band(Biquad::Kind::Bandpass, s.bandHz, s.q, rate);
    Oscillator tone(Wave::Sine);
    return finished(generate(s.seconds, rate,
                             [&](double t) {
                                 return band.process(random.bipolar()) * percussive(t, 0.0004, s.noiseDecay) *
                                            s.noiseLevel +
                                        tone.next(expLerp(s.fromHz, s.toHz, t / s.glide), rate) *
                                            percussive(t, 0.002, s.toneDecay) * s.toneLevel;
                             }),
                    rate, level);
}

} // namespace

// The order matters. An offset left in would distort the peak measurement and the fades, and
// normalising last measures the samples as they will be delivered.
Buffer finished(Buffer b, int rate, float level) {
    removeDc(b, rate);
    fadeEdges(b, 0.001, 0.012, rate);
    normalize(b, level);
    return b;
}

Buffer explosion(int rate, Blast kind) {
    const BlastShape s = shapeOf(kind);
    // Every random choice below comes from this one generator, so a kind renders identically each
    // time. Adding or moving a draw changes everything rendered after it.
    Random random(s.seed);
    Buffer out = blast(s, 1.0, rate, random);
    for (int k = 0; k < s.secondaries; ++k) {
        BlastShape later = s;
        later.seconds = s.seconds * 0.6;
        later.decay *= 0.7;
        later.rumbleDecay *= 0.6;
        later.subFreq *= random.range(0.9, 1.3);
        // Each secondary gets its own slice of time, so they cannot all bunch together. For the
        // boss (3 s, four of them) the first starts between 0.36 and 0.585 s and the last between
        // 1.035 and 1.26 s.
        const double at = s.seconds * (0.12 + 0.3 * (k + random.uniform()) / s.secondaries);
        // Each one is weaker than the one before: 0.55, 0.47, 0.39, 0.31.
        Buffer b = blast(later, 0.55 - 0.08 * k, rate, random);
        mixInto(out, b, frames(at, rate));
    }
    scatterGrains(out, s.debris, 0.05, s.seconds * 0.8, 0.004, 2500.0, 0.6, rate, random);
    // A secondary can start as late as 0.42 of the length and lasts 0.6 of it, slightly past the
    // end. Cutting here, before finished(), lets the closing fade act on the real last samples.
    out.resize(frames(s.seconds, rate));
    softClip(out, 1.6f);
    return finished(std::move(out), rate);
}

Buffer rock(int rate, int variant) {
    // A crash and a run of chips; each variant breaks differently.
    Random random(111 + uint32_t(variant));
    // The variant raises length, thud cutoff, chip count and chip pitch together: variant 0 has 18
    // chips in 0.5 s, variant 3 has 33 in 0.8 s.
    const double seconds = 0.5 + 0.1 * variant;
    OnePole thudFilter = OnePole::lowpass(400.0 + 80.0 * variant, rate);
    Buffer out = generate(seconds, rate, [&](double t) {
        return thudFilter.process(random.bipolar()) * 3.0 * percussive(t, 0.002, 0.07);
    });
    scatterGrains(out, 18 + 5 * variant, 0.0, seconds * 0.7, 0.006, 1400.0 + 300.0 * variant, 0.9, rate,
                  random);
    out.resize(frames(seconds, rate));
    return finished(std::move(out), rate);
}

Buffer ricochet(int rate, int variant) {
    // The bullet whines off metal: a falling pitch over a ring.
    static const double kRatios[3] = {1.0, 2.76, 5.4};
    const double starts[3] = {3400.0, 2900.0, 3900.0};
    Oscillator whine(Wave::Sine);
    Random random(121 + uint32_t(variant));
    Biquad hit(Biquad::Kind::Highpass, 3000.0, 0.7, rate);
    Buffer out = generate(0.3, rate, [&](double t) {
        // The whine falls to 45% of its start over the whole sound, for example from 3400 to 1530
        // Hz.
        const double f = expLerp(starts[variant % 3], starts[variant % 3] * 0.45, t / 0.3);
        return whine.next(f, rate) * percussive(t, 0.004, 0.12) * 0.7 +
               hit.process(random.bipolar()) * percussive(t, 0.0005, 0.004);
    });
    // The ring's base is not wrapped as the start pitch is. Variant 2 puts the top partial at 1760
    // * 5.4 = 9504 Hz, under the 11025 Hz limit of a 22050 Hz rate; much higher variants would
    // cross it.
    mixInto(out, ring(kRatios, 3, 1300.0 + 230.0 * variant, 0.08, 0.3, rate), 0, 0.5f);
    return finished(std::move(out), rate);
}

Buffer yolkCrack(int rate, int variant) {
    // A few tiny ticks with a hard shell resonance.
    Random random(131 + uint32_t(variant));
    Buffer out = silence(0.2, rate);
    // Variants 0 to 3 give 2, 3, 4 and 2 ticks.
    const int ticks = 2 + variant % 3;
    for (int k = 0; k < ticks; ++k) {
        Biquad shell(Biquad::Kind::Bandpass, random.range(2800.0, 5200.0), 4.0, rate);
        Buffer tick = generate(0.04, rate, [&](double t) {
            return shell.process(random.bipolar()) * percussive(t, 0.0003, 0.005);
        });
        // The first tick falls at zero and at full level. The latest possible one starts at 3 *
        // 0.04 = 0.12 s and ends by 0.16 s, inside the 0.2 s buffer.
        mixInto(out, tick, frames(k * random.range(0.015, 0.04), rate), k ? 0.6f : 1.0f);
    }
    out.resize(frames(0.2, rate));
    return finished(std::move(out), rate);
}

Buffer eggShellCrack(int rate) {
    // A splitting shell: cracks that come thicker and louder, then a crunch.
    Random random(141);
    Buffer out = silence(1.0, rate);
    scatterGrains(out, 30, 0.0, 0.75, 0.004, 3200.0, 0.7, rate, random);
    Biquad crunch(Biquad::Kind::Bandpass, 1800.0, 0.9, rate);
    Buffer c = generate(0.3, rate, [&](double t) {
        return crunch.process(random.bipolar()) * percussive(t, 0.003, 0.06) * 2.5;
    });
    // The crunch runs from 0.62 to 0.92 s, overlapping the last of the cracks, which start no
    // later than 0.75 s.
    mixInto(out, c, frames(0.62, rate));
    out.resize(frames(1.0, rate));
    return finished(std::move(out), rate);
}

Buffer balloonPop(int rate) {
    return snap({0.2, 151, 1600.0, 0.8, 0.018, 2.0, 220.0, 90.0, 0.05, 0.025, 1.0}, rate);
}

Buffer mouseClick(int rate) {
    // Equal start and end frequencies hold the tone at 2100 Hz, so the glide time has no effect.
    // The peak is kept at 0.6, below the usual 0.89.
    return snap({0.05, 161, 3200.0, 2.0, 0.003, 2.0, 2100.0, 2100.0, 1.0, 0.006, 0.5}, rate, 0.6f);
}

Buffer gatling(int rate) {
    return snap({0.1, 171, 2400.0, 0.9, 0.014, 2.0, 300.0, 110.0, 0.04, 0.02, 1.0}, rate);
}

Buffer tubePop(int rate) {
    // "Thoop": a rising tone in a resonating tube.
    return snap({0.2, 181, 700.0, 6.0, 0.03, 2.0, 160.0, 520.0, 0.06, 0.045, 1.0}, rate);
}

Buffer pop(int rate) {
    // A bubble bursting: a fast rising sine.
    Oscillator s(Wave::Sine);
    Buffer b = generate(0.1, rate, [&](double t) {
        return s.next(expLerp(420.0, 1500.0, t / 0.05), rate) * percussive(t, 0.002, 0.022);
    });
    return finished(std::move(b), rate, 0.8f);
}

Buffer bonk(int rate) {
    // A hollow comic knock: a drooping triangle with a woody overtone.
    Oscillator body(Wave::Triangle), over(Wave::Sine);
    return finished(generate(0.3, rate,
                             [&](double t) {
                                 // Both oscillators follow this one pitch, so the overtone stays
                                 // at 2.7 times the body, falling from 1674 to 702 Hz.
                                 const double f = expLerp(620.0, 260.0, t / 0.12);
                                 return body.next(f, rate) * percussive(t, 0.001, 0.07) +
                                        0.4 * over.next(f * 2.7, rate) * percussive(t, 0.001, 0.02);
                             }),
                    rate);
}

Buffer loseClothing(int rate) {
    // Cloth tearing: dense tiny snaps through a bright band, then a soft whoosh.
    Random random(191);
    Biquad band(Biquad::Kind::Bandpass, 2600.0, 1.2, rate);
    Biquad whoosh;
    return finished(
        generate(0.5, rate,
                 [&](double t) {
                     if (size_t(t * rate) % 16 == 0)
                         whoosh.set(Biquad::Kind::Bandpass, expLerp(600.0, 2200.0, t / 0.5), 1.5, rate);
                     // About one sample in four is a spike and the rest are zero, which gives a
                     // crackle instead of steady hiss.
                     const double snaps = random.uniform() < 0.25 ? random.bipolar() : 0.0;
                     const double tear =
                         band.process(float(snaps)) *
                         (t < 0.28 ? std::min(1.0, t / 0.02) : percussive(t - 0.28, 0.0, 0.04)) * 3.0;
                     // The half sine is zero at both ends and highest at 0.25 s, so the air swells
                     // and fades without a step.
                     const double air =
                         whoosh.process(random.bipolar()) * std::sin(kPi * std::min(1.0, t / 0.5)) * 0.8;
                     return tear + air;
                 }),
        rate);
}

Buffer needleScratch(int rate) {
    // The record dragged back and forth: a noise band that sweeps up and down twice.
    Random random(201);
    Biquad band;
    return finished(generate(0.5, rate,
                             [&](double t) {
                                 // Each 0.25 s is one stroke, rising from 0 to 1 and back. It
                                 // drives both the band's centre, which peaks at 3500 Hz and then
                                 // 2600 Hz, and the loudness, so the turn between strokes is
                                 // silent.
                                 const double stroke = std::sin(kPi * std::fmod(t, 0.25) / 0.25);
                                 if (size_t(t * rate) % 16 == 0)
                                     band.set(Biquad::Kind::Bandpass,
                                              500.0 + 3000.0 * stroke * (t < 0.25 ? 1.0 : 0.7), 3.0, rate);
                                 return band.process(random.bipolar()) * stroke * 3.0;
                             }),
                    rate);
}

Buffer skid(int rate) {
    // Rubber squeal with a rough, jittering pitch over road noise.
    Random random(211);
    Oscillator squeal(Wave::Saw);
    Biquad band(Biquad::Kind::Bandpass, 1300.0, 4.0, rate);
    Biquad road(Biquad::Kind::Lowpass, 900.0, 0.7, rate);
    double jitter = 0.0;
    return finished(generate(1.0, rate,
                             [&](double t) {
                                 // Smoothed noise: each sample keeps 99.5% of the old value, so
                                 // the pitch wanders instead of jumping. The two factors add up to
                                 // 1, which keeps the jitter within 80 Hz. They apply per sample,
                                 // so the wander speeds up at a higher rate.
                                 jitter = 0.995 * jitter + 0.005 * random.bipolar() * 80.0;
                                 const double f =
                                     1150.0 - 120.0 * t + jitter + 40.0 * std::sin(kTwoPi * 17.0 * t);
                                 // A 30 ms rise, a slow droop to half, and a fade over the last
                                 // 0.2 s, multiplied together. At t = 0.9 that is 1 * 0.55 * 0.5 =
                                 // 0.275.
                                 const double env = std::min(1.0, t / 0.03) * (1.0 - 0.5 * t) *
                                                    std::min(1.0, (1.0 - t) / 0.2);
                                 return (band.process(squeal.next(f, rate)) * 1.5 +
                                         road.process(random.bipolar()) * 0.3) *
                                        env;
                             }),
                    rate);
}

} // namespace datagen::sfx
