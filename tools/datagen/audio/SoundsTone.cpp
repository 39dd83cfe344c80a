// Weapons, zaps, beeps, chimes and the two jingles: tones with fast pitch sweeps,
// band-limited pulses and FM bells.
#include <cmath>
#include <utility>

#include "Sequencer.h"
#include "SoundRecipes.h"

namespace datagen::sfx {

using namespace synth;

namespace {

// A tone of `wave` gliding from `from` to `to` Hz (exponentially over `glide`
// seconds), with a percussive envelope.
Buffer sweep(Wave wave, double from, double to, double glide, double seconds, double decay, int rate) {
    // The glide may be shorter than the sound. defaultWeapon() uses 0.16 s of a 0.2 s tone, so the
    // target pitch is reached before the end.
    Oscillator osc(wave);
    return generate(seconds, rate, [&](double t) {
        return osc.next(expLerp(from, to, t / glide), rate) * percussive(t, 0.002, decay);
    });
}

// Plain tones one after the other: (Hz, seconds) pairs; 0 Hz is a rest.
struct Step {
    double hz, seconds;
};
// `overlap` lengthens the notes without moving their starts: with 0.07 s steps and 0.05 s overlap,
// a note sounds for 0.12 s while the next begins at 0.07 s. An empty list gives an empty buffer,
// and a rest at the end adds no samples.
Buffer steps(Wave wave, std::initializer_list<Step> list, double decay, int rate, double overlap = 0.0) {
    Buffer out;
    double at = 0.0;
    for (const Step& s : list) {
        if (s.hz <= 0.0) { // a rest
            at += s.seconds;
            continue;
        }
        // A new oscillator and filter per note keep the tail of one note out of the next, even
        // when they overlap.
        Oscillator osc(wave, 0.0, 0.35);
        OnePole soft = OnePole::lowpass(4500.0, rate);
        Buffer b = generate(s.seconds + overlap, rate, [&](double t) {
            // Falls from 1 to 0 over the last 10 ms, because a slow decay would otherwise be cut
            // off at an audible level and click.
            const double release = std::min(1.0, (s.seconds + overlap - t) / 0.01);
            return soft.process(osc.next(s.hz, rate)) * percussive(t, 0.003, decay) * release;
        });
        // The start is kept in seconds and converted here, so rounding to whole frames does not
        // add up along the list.
        mixInto(out, b, frames(at, rate));
        at += s.seconds;
    }
    return out;
}

// An FM bell struck at `hz`.
Buffer bellTone(double hz, double seconds, double decay, double brightness, int rate) {
    // The modulator runs at 1.4 times the carrier, and this non-integer ratio gives the inharmonic
    // overtones of struck metal. Its depth dies 2.5 times as fast as `decay`, so the bell starts
    // bright and ends close to a pure sine.
    Oscillator mod(Wave::Sine);
    double phase = 0.0;
    return generate(seconds, rate, [&](double t) {
        const double index = brightness * std::exp(-t / (decay * 0.4));
        // The carrier phase is kept by hand because the modulation is added to the phase itself,
        // while next() takes a frequency. Wrapping it to 0..1 keeps the sine argument small.
        phase += hz / rate;
        phase -= std::floor(phase);
        return std::sin(kTwoPi * phase + index * mod.next(hz * 1.4, rate)) * percussive(t, 0.001, decay);
    });
}

// Electric crackle: a buzzing saw whose pitch is shaken by noise.
Buffer zapTone(double from, double to, double seconds, double buzz, uint32_t seed, int rate) {
    Random random(seed);
    Oscillator osc(Wave::Saw), ring(Wave::Square);
    Biquad high(Biquad::Kind::Highpass, 600.0, 0.7, rate);
    return generate(seconds, rate, [&](double t) {
        // Noise shifts the pitch anew on each sample: a buzz of 0.25 means up to 25% either way.
        // Keep it below 1 so the frequency stays positive.
        const double f = expLerp(from, to, t / seconds) * (1.0 + buzz * random.bipolar());
        // The square follows the same shaken pitch at 0.37 of it. Multiplying the two gives sum
        // and difference tones off the harmonic series, hence the harsh electric sound.
        const double s = osc.next(f, rate) * ring.next(f * 0.37, rate);
        return high.process(float(s)) * percussive(t, 0.002, seconds * 0.4);
    });
}

} // namespace

Buffer defaultWeapon(int rate) {
    Buffer b = sweep(Wave::Square, 1900.0, 320.0, 0.16, 0.2, 0.08, rate);
    OnePole soft = OnePole::lowpass(5000.0, rate);
    // Softens the pulse in place, in sample order, since the filter carries state from one sample
    // to the next.
    for (float& v : b)
        v = soft.process(v);
    return finished(std::move(b), rate, 0.7f);
}

Buffer greenWeapon(int rate) {
    // A round plasma blip: wobbling sine with an FM edge.
    Oscillator carrier(Wave::Sine), mod(Wave::Sine);
    return finished(generate(0.25, rate,
                             [&](double t) {
                                 // The pitch hops up and sinks: 520 Hz at the start, about 870 at
                                 // 0.06 s, 460 at 0.12 s and 395 at the end. The min() holds the
                                 // sine at zero after the hop; without it the pitch would swing
                                 // below the line.
                                 const double f =
                                     520.0 + 380.0 * std::sin(kPi * std::min(1.0, t / 0.12)) - 500.0 * t;
                                 // Modulation peaks at 1.5 × 0.3 = 0.45 of the pitch, so the
                                 // frequency stays positive, and it fades within the first tenths
                                 // of a second.
                                 const double m = mod.next(f * 2.0, rate) * 1.5 * std::exp(-t / 0.06);
                                 return carrier.next(f * (1.0 + 0.3 * m), rate) * percussive(t, 0.003, 0.08);
                             }),
                    rate, 0.75f);
}

Buffer laserWeapon(int rate) {
    Oscillator saw(Wave::Saw), ringMod(Wave::Sine);
    return finished(generate(0.3, rate,
                             [&](double t) {
                                 const double f = expLerp(3200.0, 180.0, t / 0.25);
                                 // The modulator runs at half the falling pitch, adding tones
                                 // below the saw that track the sweep. The gain stays between 0.2
                                 // and 1.0.
                                 return saw.next(f, rate) * (0.6 + 0.4 * ringMod.next(f * 0.5, rate)) *
                                        percussive(t, 0.002, 0.1);
                             }),
                    rate, 0.7f);
}

Buffer forkWeapon(int rate) {
    // A blade swish with a steely ring at its end.
    static const double kRatios[4] = {1.0, 1.58, 2.24, 3.1};
    Random random(221);
    Biquad band;
    Buffer b = generate(0.25, rate, [&](double t) {
        if (size_t(t * rate) % 16 == 0)
            band.set(Biquad::Kind::Bandpass, expLerp(900.0, 5200.0, t / 0.15), 2.0, rate);
        // The swish peaks at 0.09 s and is silent from 0.18 s on; the min() stops the sine from
        // going negative after that.
        return band.process(random.bipolar()) * std::sin(kPi * std::min(1.0, t / 0.18)) * 2.0;
    });
    // Four separate oscillators, because the partials need their own phases.
    std::vector<Oscillator> partial(4, Oscillator(Wave::Sine));
    Buffer ring = generate(0.15, rate, [&](double t) {
        double s = 0.0;
        for (int k = 0; k < 4; ++k)
            s += partial[size_t(k)].next(2100.0 * kRatios[k], rate) * percussive(t, 0.001, 0.05) / (1 + k);
        return s;
    });
    // The ring enters as the swish peaks and ends at 0.24 s, inside the 0.25 s that the resize
    // then fixes.
    mixInto(b, ring, frames(0.09, rate), 0.4f);
    b.resize(frames(0.25, rate));
    return finished(std::move(b), rate);
}

Buffer switchWeapon(int rate) {
    // A little robot talking: pulse syllables at stepped pitches, ring-modulated.
    static const double kPitch[6] = {620.0, 880.0, 540.0, 1040.0, 760.0, 1180.0};
    Oscillator voice(Wave::Square, 0.0, 0.3), carrier(Wave::Sine);
    Formant formant(Vowel{700, 1400, 2600}, Vowel{400, 2200, 3000}, rate);
    return finished(generate(0.6, rate,
                             [&](double t) {
                                 // Six syllables of 0.1 s. The min() keeps the index inside kPitch
                                 // should the division round up to 6 on the last samples.
                                 const int k = std::min(5, int(t / 0.1));
                                 const double in = std::fmod(t, 0.1);
                                 // Odd syllables run the vowel mix backwards. Syllable 0 ends at 1
                                 // and syllable 1 starts at 1, so the mouth shape never jumps at a
                                 // boundary.
                                 if (size_t(t * rate) % 32 == 0)
                                     formant.setMix(k % 2 ? 1.0 - in / 0.1 : in / 0.1);
                                 // The level touches zero at the syllable edges, which hides the
                                 // pitch jump there.
                                 const double env =
                                     std::min(1.0, in / 0.005) * std::min(1.0, (0.1 - in) / 0.015);
                                 const double s =
                                     voice.next(kPitch[k], rate) * (0.5 + 0.5 * carrier.next(60.0, rate));
                                 return formant.process(float(s)) * env;
                             }),
                    rate);
}

Buffer powerupWeapon(int rate) {
    // A rising arpeggio (C major over two octaves) with a short echo.
    Buffer b = steps(Wave::Square,
                     {{midiToHz(72), 0.07},
                      {midiToHz(76), 0.07},
                      {midiToHz(79), 0.07},
                      {midiToHz(84), 0.07},
                      {midiToHz(88), 0.07},
                      {midiToHz(91), 0.15}},
                     0.08, rate, 0.05);
    // The notes end at 5 × 0.07 + 0.15 + 0.05 = 0.55 s, so this adds 0.05 s of silence before the
    // echo is applied.
    b.resize(frames(0.6, rate), 0.0f);
    echo(b, 0.09, 0.3f, 0.35f, rate);
    return finished(std::move(b), rate, 0.7f);
}

Buffer coin(int rate) {
    // Two quick dings a major third apart.
    Buffer b = steps(Wave::Square, {{midiToHz(88), 0.06}, {midiToHz(92), 0.14}}, 0.07, rate, 0.0);
    // The bell is an octave above the second ding, starts with it at 0.06 s and ends with it at
    // 0.2 s.
    Buffer shimmer = bellTone(midiToHz(92) * 2.0, 0.14, 0.05, 1.0, rate);
    mixInto(b, shimmer, frames(0.06, rate), 0.25f);
    return finished(std::move(b), rate, 0.7f);
}

Buffer zap(int rate, double pitch) {
    // The seed follows the pitch, so variants crackle differently: 1.0 gives 241 and 1.5 gives
    // 246. The sum is truncated, so pitches very close together can share a seed.
    Buffer b = zapTone(1300.0 * pitch, 220.0 * pitch, 0.3, 0.25, uint32_t(231 + pitch * 10), rate);
    return finished(std::move(b), rate, 0.75f);
}

Buffer bugleZap(int rate) {
    // A long level buzz that crackles across the screen.
    Random random(241);
    Oscillator buzz(Wave::Saw), buzz2(Wave::Saw);
    Biquad band(Biquad::Kind::Bandpass, 1800.0, 1.0, rate);
    return finished(generate(0.5, rate,
                             [&](double t) {
                                 const double f = 150.0 * (1.0 + 0.15 * random.bipolar());
                                 // About one sample in twenty becomes an impulse of up to ±3; the
                                 // band-pass turns these clicks into short rings near 1800 Hz.
                                 const double crackle =
                                     random.uniform() < 0.05 ? random.bipolar() * 3.0 : 0.0;
                                 const double env = std::min(1.0, t / 0.01) * std::min(1.0, (0.5 - t) / 0.15);
                                 // The second saw is slightly above the octave, so it beats
                                 // against the first one's second harmonic at about 3 Hz (303
                                 // against 300).
                                 return (0.6 * buzz.next(f, rate) + 0.4 * buzz2.next(f * 2.02, rate) +
                                         band.process(float(crackle))) *
                                        env;
                             }),
                    rate, 0.75f);
}

Buffer zigzagZap(int rate) {
    // A warble flipping between two falling pitches.
    Oscillator osc(Wave::Square, 0.0, 0.4);
    OnePole soft = OnePole::lowpass(4000.0, rate);
    return finished(generate(0.2, rate,
                             [&](double t) {
                                 // One warble lasts 1/32 s, with its first half high. Both pitches
                                 // fall by the same factor, to 770 and 467.5 Hz, so the interval
                                 // between them holds.
                                 const bool high = std::fmod(t, 1.0 / 32.0) < 1.0 / 64.0;
                                 const double f = (high ? 1400.0 : 850.0) * expLerp(1.0, 0.55, t / 0.2);
                                 return soft.process(osc.next(f, rate)) * percussive(t, 0.002, 0.08);
                             }),
                    rate, 0.7f);
}

Buffer messageBeep(int rate) {
    // The second, higher tone starts as the first one ends, at 0.12 s, for 0.3 s in all.
    Buffer b = steps(Wave::Sine, {{988.0, 0.12}, {1319.0, 0.18}}, 0.12, rate);
    return finished(std::move(b), rate, 0.7f);
}

Buffer bonusBeep(int rate) {
    Oscillator osc(Wave::Square, 0.0, 0.25);
    OnePole soft = OnePole::lowpass(3500.0, rate);
    return finished(generate(0.2, rate,
                             [&](double t) {
                                 // The pitch slides up about a major third in the first 50 ms,
                                 // then the tone rings out on the upper note.
                                 return soft.process(osc.next(expLerp(1047.0, 1319.0, t / 0.05), rate)) *
                                        percussive(t, 0.003, 0.08);
                             }),
                    rate, 0.65f);
}

Buffer speechBeep(int rate) {
    // A radio blip: a narrow band around a square tone, with a breath of static.
    Random random(251);
    Oscillator osc(Wave::Square);
    Biquad radio(Biquad::Kind::Bandpass, 1500.0, 1.5, rate);
    return finished(generate(0.2, rate,
                             [&](double t) {
                                 // The level halves at 0.12 s and fades out over the last 50 ms;
                                 // at 0.16 s it is 0.8 × 0.5 = 0.4. The last fade's 0.2 must match
                                 // the duration.
                                 const double env = std::min(1.0, t / 0.004) *
                                                    std::min(1.0, (0.2 - t) / 0.05) * (t < 0.12 ? 1.0 : 0.5);
                                 return radio.process(float(osc.next(t < 0.06 ? 1250.0 : 1500.0, rate) +
                                                            0.2 * random.bipolar())) *
                                        env;
                             }),
                    rate, 0.65f);
}

Buffer overheatBeep(int rate) {
    // The 0 Hz step is a rest that separates two equal beeps, the second starting at 0.16 s.
    Buffer b = steps(Wave::Square, {{440.0, 0.12}, {0.0, 0.04}, {440.0, 0.14}}, 0.1, rate);
    return finished(std::move(b), rate, 0.65f);
}

Buffer bugleBeep(int rate) {
    // Alarm: two pitches alternating quickly.
    Oscillator osc(Wave::Saw);
    OnePole soft = OnePole::lowpass(3000.0, rate);
    return finished(generate(0.5, rate,
                             [&](double t) {
                                 // A full alternation takes 0.125 s, so the alarm makes four and
                                 // ends on the high pitch. One oscillator plays both, which keeps
                                 // its phase running across the switches.
                                 const double f = std::fmod(t, 0.125) < 0.0625 ? 740.0 : 988.0;
                                 return soft.process(osc.next(f, rate)) * std::min(1.0, (0.5 - t) / 0.05);
                             }),
                    rate, 0.65f);
}

Buffer extraLife(int rate) {
    // A bright fanfare blip: G major arpeggio up to a held, shimmering top note.
    Buffer b = steps(Wave::Square, {{midiToHz(79), 0.08}, {midiToHz(83), 0.08}, {midiToHz(86), 0.08}}, 0.1,
                     rate, 0.04);
    Oscillator top(Wave::Square, 0.0, 0.3), top2(Wave::Saw);
    OnePole soft = OnePole::lowpass(5000.0, rate);
    // Starts at 0.24 s, after three steps of 0.08 s, and ends at 1 s. The 0.04 s overlap lets the
    // last arpeggio note ring into it.
    Buffer hold = generate(0.76, rate, [&](double t) {
        const double f = midiToHz(91) * (1.0 + 0.006 * std::sin(kTwoPi * 6.0 * t));
        return soft.process(float(0.6 * top.next(f, rate) + 0.3 * top2.next(f * 1.003, rate))) *
               percussive(t, 0.004, 0.35);
    });
    mixInto(b, hold, frames(0.24, rate));
    return finished(std::move(b), rate, 0.7f);
}

Buffer extraMissile(int rate) {
    // A power chime: two bells a fifth apart over a quick rising swell.
    Buffer b = bellTone(midiToHz(74), 1.0, 0.35, 2.0, rate);
    // The second bell runs from 0.18 to 0.98 s, so the trim to 1 s below cuts nothing from it.
    mixInto(b, bellTone(midiToHz(81), 0.8, 0.3, 2.0, rate), frames(0.18, rate), 0.8f);
    Oscillator swell(Wave::Triangle);
    Buffer rise = generate(0.25, rate, [&](double t) {
        return swell.next(expLerp(300.0, 1200.0, t / 0.25), rate) * std::sin(kPi * t / 0.25);
    });
    mixInto(b, rise, 0, 0.35f);
    b.resize(frames(1.0, rate));
    return finished(std::move(b), rate, 0.7f);
}

Buffer doorBell(int rate) {
    // Ding-dong: a high struck bar, then one a major third lower.
    Buffer b = bellTone(midiToHz(76), 1.5, 0.6, 1.2, rate);
    mixInto(b, bellTone(midiToHz(72), 1.05, 0.6, 1.2, rate), frames(0.45, rate));
    // The lower bell ends at 0.45 + 1.05 = 1.5 s; the resize fixes the exact length in case the
    // frame counts round differently.
    b.resize(frames(1.5, rate));
    return finished(std::move(b), rate, 0.75f);
}

Buffer sleighBells(int rate) {
    // A handful of little bells shaken in a loose rhythm.
    static const double kRatios[3] = {1.0, 1.47, 2.09};
    Random random(261);
    Buffer out = silence(1.0, rate);
    for (int k = 0; k < 14; ++k) {
        // The jitter of up to 0.02 s is smaller than the 0.06 s spacing, so hits stay in order.
        // The last can start at 0.8 s and run to 1.05 s, so the resize below trims its faint tail.
        const double at = k * 0.06 + random.range(0.0, 0.02);
        const double base = random.range(2600.0, 3600.0);
        std::vector<Oscillator> partial(3, Oscillator(Wave::Sine));
        Buffer hit = generate(0.25, rate, [&](double t) {
            double s = 0.0;
            for (int p = 0; p < 3; ++p)
                s += partial[size_t(p)].next(base * kRatios[p], rate) / (1 + p);
            return s * percussive(t, 0.001, 0.05);
        });
        // Hits 0, 4, 8 and 12 are accented and the others scaled by 0.6, which gives the shake a
        // pulse beneath its random levels.
        mixInto(out, hit, frames(at, rate), float(random.range(0.5, 1.0) * (k % 4 == 0 ? 1.0 : 0.6)));
    }
    out.resize(frames(1.0, rate));
    return finished(std::move(out), rate, 0.7f);
}

Buffer minorWinJingle(int rate) {
    // A short brass flourish ending on a bright chord (F major), ~3 s.
    Song song(140.0, 6.0);
    Track brass(Instrument::Brass, 0.55f, -0.2f);
    // The first five notes fill 2 beats, so the held chord lands on beat 2. The last drum hit
    // (eight steps of 0.25) and the crash fall there too; move them together.
    brass.notes(0.0, "C5:0.33 F5:0.33 A5:0.34 C6:0.5 A5:0.5 C6+F6:3", 0.85f);
    Track bell(Instrument::Bell, 0.25f, 0.4f);
    bell.notes(1.5, "F6:0.5 A6:0.5 C7:2");
    Track pad(Instrument::Pad, 0.3f, 0.0f);
    pad.notes(1.0, "F3+A3+C4+F4:4");
    Track bass(Instrument::Bass, 0.5f, 0.0f);
    bass.notes(0.0, "F2:1 C2:0.5 F2:3.5");
    Track drums(Instrument::Snare, 0.35f, 0.1f);
    drums.pattern(0.0, 0.25, "x.xxx...X");
    Track crash(Instrument::Crash, 0.25f, -0.1f);
    crash.pattern(2.0, 1.0, "x");
    // The list holds pointers so that looping over the tracks does not copy them.
    for (Track* t : {&brass, &bell, &pad, &bass, &drums, &crash})
        song.add(*t);
    return song.render(rate, 271, false, 0.5);
}

Buffer gameOverJingle(int rate) {
    // A slow falling line in D minor over sinking chords, ~6 s.
    Song song(72.0, 6.0);
    Track lead(Instrument::SoftLead, 0.5f, -0.15f);
    // The melody, pad and bass lines each add up to 6 beats, matching the song length. The bell
    // enters at beat 4 with the final D; a changed duration in one line shifts it against the
    // others.
    lead.notes(0.0, "A4:0.75 G4:0.25 F4:0.75 E4:0.25 D4:1 C#4:1 D4:2", 0.8f);
    // Set before the track is added to the song below.
    lead.echo = 0.3f;
    Track pad(Instrument::Pad, 0.35f, 0.1f);
    pad.notes(0.0, "D3+F3+A3:2 Bb2+D3+F3:1 A2+C#3+E3:1 D3+F3+A3:2");
    Track bass(Instrument::Bass, 0.45f, 0.0f);
    bass.notes(0.0, "D2:2 Bb1:1 A1:1 D2:2");
    Track bell(Instrument::Bell, 0.2f, 0.3f);
    bell.notes(4.0, "D5:2");
    for (Track* t : {&lead, &pad, &bass, &bell})
        song.add(*t);
    return song.render(rate, 281, false, 1.0);
}

} // namespace datagen::sfx
