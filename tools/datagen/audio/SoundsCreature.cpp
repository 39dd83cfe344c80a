// Creature and food sounds: clucks and squawks from a rough, pitch-swept pulse
// through vowel formants; munching, splats and bubbles from shaped noise and sines.
#include <cmath>
#include <utility>

#include "SoundRecipes.h"

namespace datagen::sfx {

using namespace synth;

namespace {

// Vowel resonances, scaled up for a small bird's throat.
constexpr Vowel kAh{850, 1300, 2900};
constexpr Vowel kOh{550, 950, 2600};
constexpr Vowel kEh{650, 1850, 2800};
constexpr Vowel kEe{400, 2300, 3100};
constexpr Vowel kAe{750, 1700, 2600};

Vowel scaled(Vowel v, double k) {
    return {v.f1 * k, v.f2 * k, v.f3 * k};
}

// One call of a bird: `syllables` bursts over `seconds`, the pitch following
// start → peak (at peakAt of the call) → end, the vowel moving from `a` to `b`
// within each burst, with random pitch roughness and breath. The throat factors
// scale the resonances of the two vowels (above 1: a smaller bird).
struct Call {
    double seconds;
    int syllables;
    double start, peak, end, peakAt;
    Vowel a, b;
    double roughness; // semitones of jitter
    double breath;    // noise level
    double gap;       // part of each syllable that is silent at its end
    uint32_t seed;
};

Buffer birdCall(const Call& c, int rate, double throatA = 1.0, double throatB = 1.0) {
    Random random(c.seed);
    Oscillator source(Wave::Saw);
    Oscillator buzz(Wave::Sine);
    Formant formant(scaled(c.a, throatA), scaled(c.b, throatB), rate);
    Biquad lowCut(Biquad::Kind::Highpass, 250.0, 0.7, rate);
    double jitter = 0.0;
    const double syllable = c.seconds / c.syllables;
    return generate(c.seconds, rate, [&](double t) {
        const double u = t / c.seconds;
        const double f = u < c.peakAt ? expLerp(c.start, c.peak, u / c.peakAt)
                                      : expLerp(c.peak, c.end, (u - c.peakAt) / (1.0 - c.peakAt));
        jitter = 0.97 * jitter + 0.03 * random.bipolar() * c.roughness * 6.0;
        const double k = std::fmod(t, syllable) / syllable; // place within the syllable
        if (size_t(t * rate) % 32 == 0)
            formant.setMix(k);
        const double voiced = k < 1.0 - c.gap ? percussive(k * syllable, 0.006, syllable * 0.35) : 0.0;
        const double tail = k < 1.0 - c.gap ? 1.0 - k / (1.0 - c.gap) : 0.0;
        const double env = voiced * (0.4 + 0.6 * tail);
        const double pitch = f * std::pow(2.0, jitter / 12.0);
        // A slight growl: the pulse amplitude wobbles at a fraction of the pitch.
        const double growl = 1.0 + 0.35 * c.roughness * buzz.next(pitch * 0.5, rate);
        const double s = source.next(pitch, rate) * growl + c.breath * random.bipolar();
        return lowCut.process(formant.process(float(s))) * env;
    });
}

} // namespace

Buffer chickPluck(int rate, int variant) {
    // Startled "bok"s: short bursts, pitch jumping up and falling back.
    static const Call kCalls[6] = {
        {0.22, 2, 520, 780, 600, 0.3, kAh, kOh, 0.5, 0.15, 0.25, 11},
        {0.26, 3, 560, 820, 640, 0.4, kAe, kOh, 0.6, 0.12, 0.3, 12},
        {0.30, 2, 480, 900, 560, 0.25, kEh, kAh, 0.7, 0.2, 0.2, 13},
        {0.20, 1, 620, 1000, 700, 0.2, kAh, kOh, 0.5, 0.15, 0.1, 14},
        {0.34, 3, 500, 760, 520, 0.5, kOh, kAh, 0.8, 0.18, 0.3, 15},
        {0.28, 2, 700, 1100, 760, 0.3, kEe, kAh, 0.6, 0.1, 0.2, 16},
    };
    return finished(birdCall(kCalls[variant % 6], rate, 1.25, 1.25), rate);
}

Buffer chickDie(int rate, int variant) {
    // A squawk that rises, cracks and falls away.
    static const Call kCalls[6] = {
        {0.55, 1, 700, 1250, 380, 0.25, kAe, kAh, 1.0, 0.25, 0.0, 21},
        {0.45, 2, 800, 1300, 500, 0.3, kEe, kAh, 1.1, 0.2, 0.08, 22},
        {0.70, 1, 650, 1150, 300, 0.2, kAh, kOh, 1.2, 0.3, 0.0, 23},
        {0.60, 2, 900, 1400, 420, 0.35, kEh, kOh, 0.9, 0.22, 0.05, 24},
        {0.50, 1, 750, 1350, 350, 0.3, kAe, kOh, 1.3, 0.28, 0.0, 25},
        {0.78, 3, 680, 1200, 320, 0.2, kAh, kEh, 1.0, 0.25, 0.06, 26},
    };
    return finished(birdCall(kCalls[variant % 6], rate, 1.3, 1.15), rate);
}

Buffer chickBossCry(int rate) {
    // A giant bird: low, slow, hoarse, echoing round the arena.
    Buffer b = birdCall({2.0, 1, 190, 360, 230, 0.35, kAh, kOh, 1.4, 0.3, 0.05, 31}, rate);
    Buffer second = birdCall({0.9, 1, 260, 330, 180, 0.3, kOh, kAh, 1.5, 0.3, 0.0, 32}, rate);
    mixInto(b, second, frames(1.05, rate), 0.5f);
    b.resize(b.size() + frames(0.6, rate), 0.0f);
    echo(b, 0.18, 0.35f, 0.35f, rate);
    return finished(std::move(b), rate);
}

Buffer chickBossDie(int rate) {
    Buffer b = birdCall({2.2, 1, 330, 420, 90, 0.15, kAe, kOh, 1.6, 0.35, 0.0, 41}, rate);
    b.resize(b.size() + frames(0.4, rate), 0.0f);
    echo(b, 0.21, 0.3f, 0.3f, rate);
    return finished(std::move(b), rate);
}

Buffer eating(int rate, int variant) {
    // Chomps: closed-mouth thuds with a crunchy edge; big food takes more bites.
    const bool big = variant >= 3;
    const int bites = big ? 3 : 2;
    const double bite = big ? 0.18 : 0.14;
    Random random(51 + uint32_t(variant));
    Buffer out = silence(bites * bite + 0.1, rate);
    for (int k = 0; k < bites; ++k) {
        Biquad body(Biquad::Kind::Bandpass, 380.0 + 90.0 * ((variant + k) % 3), 1.4, rate);
        Biquad crunch(Biquad::Kind::Highpass, 2500.0, 0.7, rate);
        Oscillator thud(Wave::Sine);
        const double grit = 0.25 + 0.1 * (variant % 2);
        Buffer b = generate(bite + 0.06, rate, [&](double t) {
            const double env = percussive(t, 0.01, 0.045);
            const double n = random.bipolar();
            const double crackle = random.uniform() < 0.08 ? random.bipolar() : 0.0;
            return 3.0 * body.process(float(n)) * env + grit * crunch.process(float(crackle)) * env * 2.0 +
                   0.5 * thud.next(expLerp(180.0, 90.0, t / 0.08), rate) * percussive(t, 0.004, 0.03);
        });
        mixInto(out, b, frames(k * bite * random.range(0.9, 1.1), rate), k == 1 ? 0.8f : 1.0f);
    }
    return finished(std::move(out), rate);
}

Buffer eggSplat(int rate) {
    // Wet impact whose pitch drops as it flies past.
    Random random(61);
    Biquad wet;
    Oscillator thud(Wave::Sine);
    return finished(
        generate(0.5, rate,
                 [&](double t) {
                     if (size_t(t * rate) % 16 == 0)
                         wet.set(Biquad::Kind::Lowpass, expLerp(3800.0, 350.0, t / 0.35), 2.5, rate);
                     const double drops =
                         random.uniform() < 0.015 * std::exp(-t / 0.15) ? random.bipolar() * 4.0 : 0.0;
                     const double noise =
                         wet.process(float(random.bipolar() + drops)) * percussive(t, 0.004, 0.12);
                     const double body =
                         thud.next(expLerp(260.0, 70.0, t / 0.3), rate) * percussive(t, 0.003, 0.08);
                     return noise + 0.8 * body;
                 }),
        rate);
}

Buffer glassSqueak(int rate) {
    // Stick-slip on glass: a pulse train whose rate wanders, rubbing in bursts.
    Random random(71);
    Oscillator tone(Wave::Saw);
    Biquad res1(Biquad::Kind::Bandpass, 1900.0, 6.0, rate);
    Biquad res2(Biquad::Kind::Bandpass, 3400.0, 8.0, rate);
    double drift = 0.0;
    return finished(generate(1.5, rate,
                             [&](double t) {
                                 drift = 0.999 * drift + 0.001 * random.bipolar() * 40.0;
                                 const double f = 950.0 + 280.0 * std::sin(kTwoPi * 0.9 * t) +
                                                  120.0 * std::sin(kTwoPi * 2.3 * t) + drift * 10.0;
                                 const double rub = 0.55 + 0.45 * std::sin(kTwoPi * 7.0 * t +
                                                                           2.0 * std::sin(kTwoPi * 1.3 * t));
                                 const double env = std::min(1.0, t / 0.08) * std::min(1.0, (1.5 - t) / 0.25);
                                 const float s = tone.next(f, rate);
                                 return (res1.process(s) + 0.6f * res2.process(s)) * rub * env;
                             }),
                    rate, 0.75f);
}

Buffer yolkBubble(int rate) {
    // Two gloops: a rising sine bubble, lowpassed and wobbling.
    Buffer out = silence(0.4, rate);
    const double starts[2] = {0.0, 0.17};
    const double pitch[2] = {180.0, 240.0};
    for (int k = 0; k < 2; ++k) {
        Oscillator s(Wave::Sine);
        OnePole soft = OnePole::lowpass(1500.0, rate);
        Buffer b = generate(0.22, rate, [&](double t) {
            const double f = pitch[k] * std::exp(t * 9.0) * (1.0 + 0.08 * std::sin(kTwoPi * 28.0 * t));
            return soft.process(s.next(f, rate)) * percussive(t, 0.01, 0.07);
        });
        mixInto(out, b, frames(starts[k], rate), k ? 0.7f : 1.0f);
    }
    return finished(std::move(out), rate);
}

Buffer eggDrop(int rate) {
    // "Plop": a falling sine with a soft low bump.
    Oscillator s(Wave::Sine), low(Wave::Sine);
    return finished(generate(0.2, rate,
                             [&](double t) {
                                 return s.next(expLerp(720.0, 230.0, t / 0.09), rate) *
                                            percussive(t, 0.002, 0.05) +
                                        0.5 * low.next(120.0, rate) * percussive(t, 0.002, 0.03);
                             }),
                    rate);
}

Buffer eggBreak(int rate) {
    // Small splat: a crack click then a short wet burst.
    Random random(81);
    Biquad wet;
    Biquad crack(Biquad::Kind::Highpass, 3000.0, 0.7, rate);
    return finished(generate(0.3, rate,
                             [&](double t) {
                                 if (size_t(t * rate) % 16 == 0)
                                     wet.set(Biquad::Kind::Lowpass, expLerp(2600.0, 500.0, t / 0.2), 1.8,
                                             rate);
                                 const float n = random.bipolar();
                                 return crack.process(n) * percussive(t, 0.0005, 0.006) * 1.5 +
                                        wet.process(n) * percussive(t - 0.01, 0.004, 0.06) * 1.4;
                             }),
                    rate);
}

Buffer balloonDeflate(int rate) {
    // The rubber neck squeals, wobbling down in pitch as the air runs out.
    Random random(91);
    Oscillator reed(Wave::Square, 0.0, 0.3);
    Biquad body(Biquad::Kind::Bandpass, 1400.0, 2.0, rate);
    double jitter = 0.0;
    return finished(generate(1.0, rate,
                             [&](double t) {
                                 jitter = 0.99 * jitter + 0.01 * random.bipolar() * 60.0;
                                 const double f =
                                     expLerp(900.0, 260.0, t) * (1.0 + 0.06 * std::sin(kTwoPi * 11.0 * t)) +
                                     jitter;
                                 const double env = std::min(1.0, t / 0.02) * (1.0 - 0.6 * t) *
                                                    std::min(1.0, (1.0 - t) / 0.15);
                                 return body.process(reed.next(f, rate)) * env;
                             }),
                    rate);
}

} // namespace datagen::sfx
