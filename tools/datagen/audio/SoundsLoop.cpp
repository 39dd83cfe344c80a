// Engines, beams, hums and whooshes. The looped ones use tones that repeat a
// whole number of times per loop and a short crossfade for their noise, so they
// repeat without a seam.
#include <cmath>
#include <utility>

#include "SoundRecipes.h"

namespace datagen::sfx {

using namespace synth;

namespace {

// Crackle: random sparks, each a fast-decaying burst of bright noise.
class Crackle {
public:
    // The spark rate becomes a chance per sample, so next() has to run exactly once per output
    // sample. At 48000 Hz, 40 sparks a second gives 40 / 48000, about 0.00083. The fall factor
    // shrinks the envelope to 1/e in 4 ms, which is 192 samples at that rate.
    Crackle(double perSecond, double centre, uint32_t seed, int rate)
        : chance_(perSecond / rate), fall_(std::exp(-1.0 / (0.004 * rate))), random_(seed),
          band_(Biquad::Kind::Bandpass, centre, 1.2, rate) {}
    // Noise goes through the filter even while the envelope is zero, so the band is already
    // ringing when a spark arrives. Only the envelope decides what is heard.
    float next() {
        // Taking the larger value stops a weak spark from cutting a strong one short: with the
        // envelope at 0.9, a new spark of 0.5 changes nothing.
        if (random_.uniform() < chance_)
            env_ = std::max(env_, 0.4 + 0.6 * random_.uniform());
        env_ *= fall_;
        return band_.process(random_.bipolar()) * float(env_);
    }

private:
    // The envelope starts at zero, so the output is silent until the first spark is drawn.
    double chance_, fall_, env_ = 0.0;
    Random random_;
    Biquad band_;
};

} // namespace

// The hum, its sub-tone and the tremolo all use whole-number frequencies (120 or 100, 60 and 50
// Hz), so each completes whole cycles in the 1 s loop. Keep to whole hertz when retuning.
Buffer lightningLoop(int rate, bool hit) {
    // Oscillators, filters and sparks are built inside the callback, so a call starts from fresh
    // state. The length comes from the argument, not from a repeated 1.0, because makeLoop decides
    // how much it needs.
    return makeLoop(1.0, rate, 0.8f, [&](double seconds) {
        Oscillator hum(Wave::Saw), hum2(Wave::Square, 0.0, 0.3), am(Wave::Sine);
        OnePole soft = OnePole::lowpass(hit ? 2200.0 : 1200.0, rate);
        Crackle sparks(hit ? 90.0 : 35.0, hit ? 2600.0 : 3400.0, hit ? 301 : 302, rate);
        return generate(seconds, rate, [&](double) {
            const double buzz =
                hum.next(hit ? 120.0 : 100.0, rate) + (hit ? 0.6 * hum2.next(60.0, rate) : 0.0);
            const double body = soft.process(float(buzz)) * (0.7 + 0.3 * am.next(50.0, rate));
            return 0.45 * body + (hit ? 2.6 : 2.0) * sparks.next();
        });
    });
}

// The loop lasts 2 s because the chorus runs at 0.5 Hz and needs that long for one cycle. Its
// ±0.4% drift cancels over the cycle, so the 110 Hz tone still makes 220 cycles, and the 165 /
// chorus tone lands within 0.003 of 330.
Buffer plasmaLoop(int rate, bool hit) {
    return makeLoop(2.0, rate, hit ? 0.8f : 0.7f, [&](double seconds) {
        Oscillator a(Wave::Sine), b(Wave::Sine), c(Wave::Triangle), edge(Wave::Saw);
        Random random(hit ? 311 : 312);
        OnePole bed = OnePole::lowpass(700.0, rate);
        Biquad sizzle(Biquad::Kind::Highpass, 4000.0, 0.7, rate);
        double flicker = 0.0;
        return generate(seconds, rate, [&](double t) {
            const double chorus = 1.0 + 0.004 * std::sin(kTwoPi * 0.5 * t);
            double s = 0.5 * a.next(110.0 * chorus, rate) + 0.3 * b.next(165.0 / chorus, rate) +
                       0.2 * c.next(220.0, rate);
            s *= 0.85 + 0.15 * std::sin(kTwoPi * 3.0 * t);
            s += 0.3 * bed.process(random.bipolar());
            if (hit) {
                // A one-pole average of random values, starting at zero and hovering around 0.5.
                // The factor 2.0 in the next line brings the sizzle gain back to about 1. Both
                // noise sources draw from the same generator, so changing the order of draws
                // changes the sound.
                flicker = 0.9 * flicker + 0.1 * random.uniform();
                s += 0.12 * edge.next(440.0, rate) + 1.1 * sizzle.process(random.bipolar()) * flicker * 2.0;
            }
            return s;
        });
    });
}

// The 82.5 and 27.5 Hz tones set the 2 s length: they make 165 and 55 whole cycles in it, but
// would stop half-way through a cycle after 1 s. The 4 Hz throb makes 8 and swings the gain
// between 0.2 and 1.0.
Buffer ufoEngine(int rate) {
    return makeLoop(2.0, rate, 0.75f, [&](double seconds) {
        Oscillator low(Wave::Saw), fifth(Wave::Saw), sub(Wave::Sine);
        Biquad soft(Biquad::Kind::Lowpass, 520.0, 1.3, rate);
        return generate(seconds, rate, [&](double t) {
            const double throb = 0.6 + 0.4 * std::sin(kTwoPi * 4.0 * t);
            const double s = low.next(55.0, rate) + 0.6 * fifth.next(82.5, rate) + 0.8 * sub.next(27.5, rate);
            return soft.process(float(s)) * throb;
        });
    });
}

Buffer beamLoop(int rate, int colour) {
    // Colour 2 needs 2 s because its 67.5 Hz tone and 11.5 Hz bubbling make 135 and 23 whole
    // cycles there; the tones of 0 and 1 fit in 1 s. A new colour needs its own case and a length
    // that suits its frequencies.
    const double seconds = colour == 2 ? 2.0 : 1.0;
    return makeLoop(seconds, rate, 0.75f, [&](double length) {
        Oscillator a(colour == 1 ? Wave::Square : Wave::Saw), b(Wave::Saw), whine(Wave::Sine);
        Random random(321 + uint32_t(colour));
        Biquad body(Biquad::Kind::Bandpass, colour == 0 ? 900.0 : 1300.0, 1.0, rate);
        OnePole roar = OnePole::lowpass(450.0, rate);
        return generate(length, rate, [&](double t) {
            switch (colour) {
            case 0: { // red: a hard saw buzz, pulsing
                const double s = a.next(110.0, rate) + 0.7 * b.next(165.0, rate);
                // The whine is added after the filter and the 12 Hz pulse, so it stays steady
                // while the buzz swings between half and full level.
                return body.process(float(s)) * (0.75 + 0.25 * std::sin(kTwoPi * 12.0 * t)) * 1.6 +
                       0.08 * whine.next(1760.0, rate);
            }
            case 1: { // green: a hollow pulse whose width breathes, and a high whine
                // The width moves between 0.2 and 0.8, staying clear of 0 and 1, where a pulse
                // would flatten to a constant. It is set before next() so that it applies to the
                // current sample.
                a.setPulseWidth(0.5 + 0.3 * std::sin(kTwoPi * 3.0 * t));
                const double s = a.next(90.0, rate) + 0.3 * b.next(180.0, rate);
                // The vibrato moves the whine by ±22 Hz. Its 6 whole cycles per loop cancel out,
                // leaving 2200 cycles in the second and no jump at the seam.
                return body.process(float(s)) * 1.4 +
                       0.1 * whine.next(2200.0 * (1.0 + 0.01 * std::sin(kTwoPi * 6.0 * t)), rate);
            }
            default: { // yolk: a thick roar with bubbling
                // The two sines run at unrelated speeds, so the bubbling sounds irregular. The
                // gain stays between 0.4 and 1.0.
                const double bubble =
                    0.7 + 0.15 * std::sin(kTwoPi * 7.0 * t) + 0.15 * std::sin(kTwoPi * 11.5 * t);
                const double s = 0.5 * a.next(45.0, rate) + 0.35 * b.next(67.5, rate) +
                                 1.6 * roar.process(random.bipolar());
                return s * bubble;
            }
            }
        });
    });
}

// A one-shot, so it goes through finished() instead of makeLoop() and its frequencies need not fit
// the length. The half-sine envelope is 0 at both ends and 1 at 1 s; its divisor must match the 2
// s duration.
Buffer saucerEngine(int rate) {
    // The classic wobbling hum, fading in and out as it passes.
    Oscillator a(Wave::Triangle), b(Wave::Sine);
    return finished(
        generate(2.0, rate,
                 [&](double t) {
                     const double wobble = 1.0 + 0.12 * std::sin(kTwoPi * 7.0 * t);
                     const double env = std::sin(kPi * t / 2.0);
                     // Both tones share the wobble, so they stay a fifth apart (330 to 495) while
                     // the pitch swings by 12% either way.
                     return (0.7 * a.next(330.0 * wobble, rate) + 0.3 * b.next(495.0 * wobble, rate)) * env;
                 }),
        rate, 0.75f);
}

namespace {

// A rising charge: a saw sweeping up with a second sine at `partner` × its
// pitch, a low-pass opening and a tremolo that speeds up, growing from
// `startLevel`.
struct Charge {
    // The recipes below fill this struct by position, so reordering or inserting a field silently
    // changes their sound.
    double fromHz, toHz, cutoffFrom, cutoffTo, q;
    // The tremolo gain runs from 1 - 2 × depth up to 1: a depth of 0.35 gives 0.3 to 1.0. Above
    // 0.5 the gain would go negative and flip the signal.
    double tremoloFrom, tremoloTo, tremoloDepth;
    double partner, partnerLevel, startLevel;
};

// The sound lasts exactly 1 s, which lets t serve directly as the 0..1 position in each glide.
// Another length would need t divided by it.
Buffer chargeUp(const Charge& c, int rate) {
    Oscillator saw(Wave::Saw), sine(Wave::Sine);
    Biquad open;
    double tremPhase = 0.0;
    return finished(
        generate(1.0, rate,
                 [&](double t) {
                     // Filter coefficients are refreshed once in 16 samples to save work. Sample 0
                     // meets the condition, so the default-constructed filter is set up before its
                     // first use.
                     if (size_t(t * rate) % 16 == 0)
                         open.set(Biquad::Kind::Lowpass, expLerp(c.cutoffFrom, c.cutoffTo, t), c.q, rate);
                     const double f = expLerp(c.fromHz, c.toHz, t);
                     // The phase is summed step by step because the speed changes. Multiplying the
                     // current speed by t would overshoot: a 6 to 30 Hz rise would really end at
                     // 54 Hz.
                     tremPhase += lerp(c.tremoloFrom, c.tremoloTo, t) / rate;
                     const double trem = 1.0 - c.tremoloDepth + c.tremoloDepth * std::sin(kTwoPi * tremPhase);
                     const double s = saw.next(f, rate) + c.partnerLevel * sine.next(f * c.partner, rate);
                     return open.process(float(s)) * trem * std::min(1.0, t / 0.1) *
                            lerp(c.startLevel, 1.0, t);
                 }),
        rate, 0.8f);
}

} // namespace

// Here the sine sits an octave above the saw, and the level grows from 0.3 to full.
Buffer yolkBeamCharge(int rate) {
    return chargeUp({90.0, 1100.0, 400.0, 5000.0, 1.5, 6.0, 30.0, 0.35, 2.0, 0.66, 0.3}, rate);
}

// A partner of 0.5 puts the sine an octave below the saw, from 35 up to 140 Hz. The start level of
// 1.0 switches the growth off, leaving just the 0.1 s attack.
Buffer superMine(int rate) {
    return chargeUp({70.0, 280.0, 300.0, 2500.0, 2.0, 4.0, 20.0, 0.4, 0.5, 0.5, 1.0}, rate);
}

Buffer missileLaunch(int rate, bool small) {
    // Ignition thump, then a jet of noise that rises and recedes.
    const double seconds = small ? 1.0 : 1.5;
    Random random(small ? 331 : 332);
    Biquad jet;
    OnePole rumble = OnePole::lowpass(small ? 250.0 : 160.0, rate);
    Oscillator thump(Wave::Sine);
    return finished(
        generate(seconds, rate,
                 [&](double t) {
                     const double u = t / seconds;
                     // The factor on u makes the jet reach its top frequency before the end: at u
                     // = 0.625 for the small missile and about 0.71 for the large one.
                     if (size_t(t * rate) % 16 == 0)
                         jet.set(Biquad::Kind::Bandpass,
                                 small ? expLerp(900.0, 3600.0, u * 1.6) : expLerp(420.0, 2500.0, u * 1.4),
                                 1.1, rate);
                     // One noise sample feeds both filters, so jet and rumble sound like a single
                     // source.
                     const float n = random.bipolar();
                     // The swell rises in 60 ms and falls to zero at the end. u must not pass 1,
                     // since pow() of a negative base with exponent 1.5 is NaN.
                     const double swell = std::min(1.0, t / 0.06) * std::pow(1.0 - u, 1.5);
                     return jet.process(n) * swell * 2.5 + rumble.process(n) * swell * (small ? 1.5 : 3.0) +
                            thump.next(expLerp(140.0, 50.0, t / 0.1), rate) * percussive(t, 0.002, 0.05);
                 }),
        rate);
}

Buffer overheat(int rate) {
    // Steam venting: a hiss that bursts out and dies down, with spits.
    Random random(341);
    Biquad hiss(Biquad::Kind::Highpass, 3200.0, 0.7, rate);
    Crackle spits(40.0, 5000.0, 342, rate);
    return finished(generate(1.0, rate,
                             [&](double t) {
                                 // The envelope multiplies hiss and spits alike, so late spits are
                                 // quieter: by 0.45 s the level is down to about 0.37.
                                 const double env = std::min(1.0, t / 0.03) * std::exp(-t / 0.45);
                                 return (hiss.process(random.bipolar()) *
                                             (0.85 + 0.15 * std::sin(kTwoPi * 23.0 * t)) +
                                         1.2 * spits.next()) *
                                        env;
                             }),
                    rate, 0.75f);
}

namespace {

// A turbine whose pitch and brightness follow curves of u = 0..1 over `seconds`.
template <class Pitch, class Bright, class Level>
Buffer turbine(double seconds, uint32_t seed, int rate, Pitch pitch, Bright bright, Level level) {
    // Returns the raw buffer, and callers pass it to finished(). The pitch and level curves are
    // called per sample, but brightness just once in 16 samples and twice then, so the curves
    // should depend on u alone.
    Random random(seed);
    Oscillator a(Wave::Saw), b(Wave::Saw, 0.3), c(Wave::Square, 0.6, 0.4);
    Biquad tone, air;
    return generate(seconds, rate, [&](double t) {
        const double u = t / seconds;
        const double f = pitch(u);
        if (size_t(t * rate) % 16 == 0) {
            tone.set(Biquad::Kind::Lowpass, bright(u), 1.2, rate);
            air.set(Biquad::Kind::Bandpass, bright(u) * 0.8, 0.9, rate);
        }
        // The second saw is 0.7% sharp, which makes a slow beat that speeds up with the pitch:
        // about 1.1 Hz at 160 Hz. The square adds the octave.
        const double s = a.next(f, rate) + 0.7 * b.next(f * 1.007, rate) + 0.4 * c.next(f * 2.0, rate);
        return (tone.process(float(s)) * 0.6 + air.process(random.bipolar()) * 1.2) * level(u);
    });
}

} // namespace

Buffer hyperspaceEngine(int rate) {
    // Spools up over 7 s, holds, and fades over the last 1.5 s.
    const double seconds = 8.5;
    Buffer out = turbine(
        seconds, 351, rate, [&](double u) { return expLerp(35.0, 160.0, std::min(1.0, u * seconds / 7.0)); },
        [&](double u) { return expLerp(150.0, 2600.0, std::min(1.0, u * seconds / 7.0)); },
        [&](double u) {
            const double t = u * seconds;
            // Loudness starts at 0.25 and is full by 3.75 s, well before the pitch peaks. The fade
            // begins at 7 s, just as pitch and brightness stop rising.
            return std::min(1.0, 0.25 + t / 5.0) * std::min(1.0, (seconds - t) / 1.5);
        });
    return finished(std::move(out), rate, 0.8f);
}

// Starts near where hyperspaceEngine() tops out (160 Hz, cutoff 2600), so the stop can follow it.
// The level rises over 50 ms, then falls as a square: a quarter is left half-way through.
Buffer hyperspaceEngineStop(int rate) {
    Buffer out = turbine(
        2.5, 361, rate, [](double u) { return expLerp(150.0, 28.0, u); },
        [](double u) { return expLerp(2600.0, 120.0, u); },
        [](double u) { return std::min(1.0, u / 0.02) * (1.0 - u) * (1.0 - u); });
    return finished(std::move(out), rate, 0.8f);
}

Buffer cometWhoosh(int rate) {
    // Rushing air that brightens as the comet nears and darkens as it goes.
    Random random(371);
    Biquad band;
    return finished(generate(1.5, rate,
                             [&](double t) {
                                 const double u = t / 1.5;
                                 // Both branches give 1 at u = 0.45, so the curve has no jump at
                                 // its peak, 0.675 s in. Changing the peak means changing 0.45 and
                                 // 0.55 together so that they still add up to 1.
                                 const double near = u < 0.45 ? u / 0.45 : (1.0 - u) / 0.55;
                                 if (size_t(t * rate) % 16 == 0)
                                     band.set(Biquad::Kind::Bandpass, expLerp(300.0, 2600.0, near), 1.3,
                                              rate);
                                 // Squaring makes the pass more sudden: half-way to the peak the
                                 // level is a quarter.
                                 return band.process(random.bipolar()) * near * near * 2.0;
                             }),
                    rate, 0.8f);
}

} // namespace datagen::sfx
