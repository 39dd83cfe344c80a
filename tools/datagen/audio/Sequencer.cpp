// The note sequencer and its instruments: see Sequencer.h.
#include "Sequencer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace datagen::synth {

namespace {

using Kind = Biquad::Kind;

// Filter coefficients are refreshed every few samples while a sweep runs.
constexpr size_t kControlStep = 16;

// The whole text has to parse as a number above zero. "0.5" gives 0.5, while "", "0", "-1" and
// "1x" all give the fallback.
double parseBeats(std::string_view text, double fallback) {
    if (text.empty())
        return fallback;
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && v > 0.0 ? v : fallback;
}

// A tone of detuned oscillators through a low-pass whose cutoff follows a curve.
struct SubtractiveVoice {
    // The instruments in renderNote fill this struct by position, so moving a field silently
    // changes their sound. Fields left off the end keep their defaults, as in Pad and Pluck, which
    // stop at the resonance.
    Wave wave;
    int voices; // oscillators, spread over `detuneCents`
    double detuneCents;
    double subLevel; // a sine under the tone (an octave down unless subRatio says)
    Adsr amp;
    double cutoffBase, cutoffEnv, filterAttack, filterDecay, resonance;
    double vibratoDepth = 0.0; // semitones, fading in after vibratoDelay
    double vibratoDelay = 0.2;
    double vibratoRate = 5.5;
    double noiseLevel = 0.0;
    double subRatio = 0.5;
};

// Runs per sample: the detuned oscillators are summed, the sub sine and noise are added, then the
// sum goes through the low-pass and the amplitude envelope. The buffer is as long as the envelope
// needs for this held time, so a release can outlast the note.
Buffer subtractive(const SubtractiveVoice& v, double frequency, double held, float velocity, int rate,
                   Random& random) {
    const double length = v.amp.length(held);
    Buffer out(frames(length, rate), 0.0f);
    std::vector<Oscillator> osc;
    std::vector<double> ratio;
    for (int i = 0; i < v.voices; ++i) {
        // Spreads the oscillators evenly from -1 to 1: three voices get -1, 0 and 1, and a single
        // voice stays at 0, which also avoids dividing by zero. With 14 cents the outer ratio is
        // 2^(14/1200), about 1.008.
        const double spread = v.voices > 1 ? (double(i) / (v.voices - 1) - 0.5) * 2.0 : 0.0;
        // Each oscillator takes its own random start, so their beating differs from note to note.
        // This also uses up one draw of the shared generator per voice.
        osc.emplace_back(v.wave, random.uniform());
        ratio.push_back(std::pow(2.0, spread * v.detuneCents / 1200.0));
    }
    Oscillator sub(Wave::Sine);
    Biquad filter;
    OnePole breath = OnePole::lowpass(3000.0, rate);
    // Detuned voices add up roughly like unrelated signals, so dividing by the square root of
    // their number keeps the loudness about level as voices are added.
    const double gain = 1.0 / std::sqrt(double(v.voices));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // Sample 0 passes this test, so the filter has its coefficients before the first sample
        // goes through it.
        if (i % kControlStep == 0) {
            const double env =
                t < v.filterAttack ? t / v.filterAttack : std::exp(-(t - v.filterAttack) / v.filterDecay);
            // Velocity opens the filter as well as raising the level. At the peak of the sweep,
            // Lead reaches 900 + 3200 = 4100 Hz at velocity 1, but 900 + 3200 * 0.75 = 3300 Hz at
            // velocity 0.5.
            filter.set(Kind::Lowpass, v.cutoffBase + v.cutoffEnv * env * (0.5 + 0.5 * velocity), v.resonance,
                       rate);
        }
        double f = frequency;
        if (v.vibratoDepth > 0.0 && t > v.vibratoDelay) {
            // The depth grows from zero over 0.3 s after the delay, so the pitch doesn't jump when
            // the vibrato sets in.
            const double depth = v.vibratoDepth * std::min(1.0, (t - v.vibratoDelay) / 0.3);
            f *= std::pow(2.0, depth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);
        }
        double s = 0.0;
        for (size_t k = 0; k < osc.size(); ++k)
            s += osc[k].next(f * ratio[k], rate);
        s = s * gain + v.subLevel * sub.next(f * v.subRatio, rate);
        if (v.noiseLevel > 0.0)
            s += v.noiseLevel * breath.process(random.bipolar());
        out[i] = filter.process(float(s)) * v.amp.at(t, held) * velocity;
    }
    return out;
}

// Phase modulation with a modulator at 3.5 times the note, a ratio that gives the inharmonic
// partials of struck metal. The length is fixed at 1.6 s, whatever the note's written length.
Buffer bell(double frequency, float velocity, int rate) {
    const double length = 1.6;
    Buffer out(frames(length, rate));
    Oscillator modulator(Wave::Sine);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The modulation fades faster than the tone rings, from 2.5 to about 0.92 after 0.25 s, so
        // the sound starts bright and ends close to a plain sine.
        const double index = 2.5 * std::exp(-t / 0.25);
        const double m = modulator.next(frequency * 3.5, rate);
        phase += frequency / rate;
        if (phase >= 1.0)
            phase -= 1.0;
        out[i] = float(std::sin(kTwoPi * phase + index * m)) * percussive(t, 0.002, 0.45) * velocity;
    }
    return out;
}

// Only Tom uses the frequency; the other drums have fixed pitches and filters. An instrument
// without a case here returns an empty buffer.
Buffer drum(Instrument instrument, double frequency, float velocity, int rate, Random& random) {
    Buffer out;
    // Calls the sample function once per frame in time order, which the phases, filters and random
    // draws kept by the lambdas depend on.
    auto fill = [&](double seconds, auto&& sample) {
        out.assign(frames(seconds, rate), 0.0f);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = float(sample(double(i) / rate)) * velocity;
    };
    switch (instrument) {
    case Instrument::Kick: {
        double phase = 0.0;
        OnePole click = OnePole::lowpass(4000.0, rate);
        fill(0.45, [&](double t) {
            // The pitch drops from 168 Hz at the start to about 92 Hz after 35 ms and settles
            // towards 48 Hz. Because it moves, the phase is accumulated step by step; multiplying
            // the current frequency by the time would give the wrong pitch.
            const double f = 48.0 + 120.0 * std::exp(-t / 0.035);
            phase += f / rate;
            const double body = std::sin(kTwoPi * phase) * percussive(t, 0.001, 0.16);
            const double tick = click.process(random.bipolar()) * percussive(t, 0.0005, 0.004);
            return 1.1 * body + 0.5 * tick;
        });
        break;
    }
    case Instrument::Snare: {
        Biquad band(Kind::Bandpass, 2200.0, 0.7, rate);
        Oscillator tone(Wave::Triangle);
        fill(0.3, [&](double t) {
            const double noise = band.process(random.bipolar()) * percussive(t, 0.001, 0.09);
            const double body = tone.next(190.0 - 30.0 * t, rate) * percussive(t, 0.001, 0.05);
            return 1.3 * noise + 0.6 * body;
        });
        break;
    }
    case Instrument::Clap: {
        Biquad band(Kind::Bandpass, 1300.0, 1.2, rate);
        fill(0.3, [&](double t) {
            // Three bursts make the clap: two short ones at 0 and 10 ms and a longer one at 20 ms.
            // Taking the largest envelope, not the sum, keeps overlaps from getting louder.
            double env = percussive(t - 0.02, 0.001, 0.08);
            for (int k = 0; k < 2; ++k)
                env = std::max(env, double(percussive(t - 0.01 * k, 0.001, 0.006)));
            return 1.6 * band.process(random.bipolar()) * env;
        });
        break;
    }
    case Instrument::Hat:
    case Instrument::OpenHat:
    case Instrument::Crash: {
        const bool crash = instrument == Instrument::Crash;
        const double decay = crash ? 0.7 : (instrument == Instrument::OpenHat ? 0.15 : 0.025);
        Biquad high(Kind::Highpass, crash ? 3500.0 : 6500.0, 0.7, rate);
        // The length follows the decay: 0.135 s for Hat, 0.76 s for OpenHat and 3.51 s for Crash.
        fill(decay * 5.0 + 0.01,
             [&](double t) { return 0.8 * high.process(random.bipolar()) * percussive(t, 0.0008, decay); });
        break;
    }
    case Instrument::Tom: {
        double phase = 0.0;
        fill(0.5, [&](double t) {
            phase += frequency * (1.0 + 0.5 * std::exp(-t / 0.03)) / rate;
            return std::sin(kTwoPi * phase) * percussive(t, 0.001, 0.15);
        });
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

// Reads a letter in either case, an optional # or b, and a one-digit octave that may be negative.
// C4 gives (4 + 1) * 12 + 0 = 60 and Bb3 gives 4 * 12 + 10 = 58. Anything else gives -1, which
// Track::notes skips.
int noteNumber(std::string_view name) {
    if (name.size() < 2)
        return -1;
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G')
        return -1;
    int semitone = kSteps[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    if (i >= name.size())
        return -1;
    bool negative = false;
    if (name[i] == '-')
        negative = true, ++i;
    // Exactly one digit must remain, so "C10" and "C4x" are refused.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return -1;
    const int octave = (name[i] - '0') * (negative ? -1 : 1);
    return (octave + 1) * 12 + semitone;
}

// Tokens are separated by white space, and each one is a pitch, a chord joined with + or the rest
// "r". From beat 0, "C4:0.5 E4+G4 r:1 A4!" puts C4 at 0, E4 and G4 at 0.5 and an accented A4 at 2.
// It returns 3, the beat where a following phrase can start.
double Track::notes(double startBeat, std::string_view text, float velocity) {
    double beat = startBeat;
    double length = 1.0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        std::string_view token = text.substr(pos, end - pos);
        pos = end;
        if (token.empty())
            continue;
        float v = velocity;
        // The accent mark is removed before the length is read, since "0.5!" would not parse. It
        // raises this token only, and not above 1.
        if (token.back() == '!') {
            v = std::min(1.0f, velocity * 1.25f);
            token.remove_suffix(1);
        }
        const size_t colon = token.find(':');
        // The length carries over to later tokens until another is given, and an unreadable one
        // leaves the previous length in force.
        if (colon != std::string_view::npos)
            length = parseBeats(token.substr(colon + 1), length);
        const std::string_view pitches = token.substr(0, colon);
        if (pitches != "r") {
            size_t p = 0;
            while (p <= pitches.size()) {
                size_t plus = pitches.find('+', p);
                if (plus == std::string_view::npos)
                    plus = pitches.size();
                const int midi = noteNumber(pitches.substr(p, plus - p));
                // An unreadable pitch is dropped, but the beat below still advances, so the notes
                // after it stay in time.
                if (midi >= 0)
                    noteList.push_back({beat, length, midi, v});
                p = plus + 1;
            }
        }
        beat += length;
    }
    return beat;
}

// One character is one step: X is loud, x medium, o soft. Spaces and bars take no time, and any
// other character is a silent step. With steps of 0.25, "x..x|X" hits at 0, 0.75 and 1 and returns
// 1.25.
double Track::pattern(double startBeat, double stepBeats, std::string_view steps, int midi) {
    double beat = startBeat;
    for (char c : steps) {
        if (c == 'x' || c == 'X' || c == 'o')
            noteList.push_back({beat, stepBeats, midi, c == 'X' ? 1.0f : (c == 'o' ? 0.45f : 0.75f)});
        if (c != ' ' && c != '|')
            beat += stepBeats;
    }
    return beat;
}

// Pitched instruments are presets for subtractive, Bell has its own synthesis, and everything else
// falls through to drum. The held time matters only to the subtractive presets.
Buffer renderNote(Instrument instrument, double frequency, double held, float velocity, int rate,
                  Random& random) {
    switch (instrument) {
    case Instrument::Lead:
        return subtractive({Wave::Saw,
                            2,
                            14.0,
                            0.25,
                            {0.008, 0.2, 0.75, 0.12},
                            900.0,
                            3200.0,
                            0.01,
                            0.35,
                            1.1,
                            0.22,
                            0.25,
                            5.5,
                            0.0},
                           frequency, held, velocity, rate, random);
    case Instrument::SoftLead:
        return subtractive({Wave::Triangle,
                            2,
                            8.0,
                            0.2,
                            {0.04, 0.2, 0.8, 0.2},
                            1800.0,
                            1500.0,
                            0.05,
                            0.4,
                            0.7,
                            0.3,
                            0.3,
                            5.0,
                            0.05},
                           frequency, held, velocity, rate, random);
    case Instrument::Brass:
        return subtractive({Wave::Saw,
                            3,
                            12.0,
                            0.0,
                            {0.04, 0.3, 0.8, 0.15},
                            500.0,
                            2600.0,
                            0.08,
                            0.5,
                            0.9,
                            0.12,
                            0.35,
                            5.0,
                            0.0},
                           frequency, held, velocity, rate, random);
    case Instrument::Bass:
        // The sine sits on the fundamental: an octave below a bass note is too low to hear.
        return subtractive({Wave::Saw,
                            1,
                            0.0,
                            0.6,
                            {0.004, 0.25, 0.6, 0.05},
                            250.0,
                            1400.0,
                            0.003,
                            0.12,
                            1.2,
                            0.0,
                            0.2,
                            5.5,
                            0.0,
                            1.0},
                           frequency, held, velocity, rate, random);
    case Instrument::Pad:
        return subtractive({Wave::Saw, 3, 18.0, 0.0, {0.45, 0.6, 0.8, 0.7}, 900.0, 700.0, 0.8, 1.5, 0.6},
                           frequency, held, velocity, rate, random);
    case Instrument::Pluck: {
        SubtractiveVoice v{Wave::Square, 1,      0.0,   0.0,  {0.002, 0.18, 0.0, 0.05},
                           600.0,        3500.0, 0.002, 0.09, 1.0};
        // The held time is capped at 0.2 s, so long written notes still sound plucked.
        return subtractive(v, frequency, std::min(held, 0.2), velocity, rate, random);
    }
    case Instrument::Bell:
        return bell(frequency, velocity, rate);
    default:
        return drum(instrument, frequency, velocity, rate, random);
    }
}

// Each track is rendered to mono, then panned into the interleaved stereo mix, with cleanup and
// levelling at the end. One generator serves all notes in order, so a seed repeats exactly, but
// adding or moving a note can change the noise and oscillator starts of those after it.
Buffer Song::render(int sampleRate, uint32_t seed, bool loop, double tailSeconds) const {
    const double secondsPerBeat = 60.0 / bpm;
    const size_t loopFrames = frames(seconds(), sampleRate);
    // A loop has to be exactly as long as the song to repeat in time, so tailSeconds counts only
    // for a one-shot render.
    const size_t lengthFrames = loop ? loopFrames : loopFrames + frames(tailSeconds, sampleRate);
    Buffer mix(lengthFrames * 2, 0.0f);
    Random random(seed);
    for (const Track& track : tracks) {
        Buffer mono(lengthFrames, 0.0f);
        for (const Note& note : track.noteList) {
            // The gate changes how long a note is held, not when the next one starts. At 120 bpm,
            // one beat with a gate of 0.9 is held for 0.45 s.
            const double held = note.beats * secondsPerBeat * track.gate;
            const double f = midiToHz(note.midi + track.transpose);
            const Buffer sound = renderNote(track.instrument, f, held, note.velocity, sampleRate, random);
            mixInto(mono, sound, frames(note.beat * secondsPerBeat, sampleRate), 1.0f);
        }
        if (track.echo > 0.0f) {
            // The echo sits on the other side, for width.
            Buffer wet(mono.size() + frames(3.0, sampleRate), 0.0f);
            // Only the delayed copy goes into the wet buffer, 0.375 s late at 120 bpm; the dry
            // track is mixed separately below. The 3 s of extra room let repeats ring on after the
            // last note.
            mixInto(wet, mono, frames(0.75 * secondsPerBeat, sampleRate), track.echo);
            echo(wet, 0.75 * secondsPerBeat, 0.35f, 1.0f, sampleRate);
            // A centred track has no opposite side, so its echo goes to 0.5 instead.
            mixInto(mix, pan(wet, track.pan != 0.0f ? -track.pan : 0.5f), 0, track.gain);
        }
        mixInto(mix, pan(mono, track.pan), 0, track.gain);
    }
    removeDc(mix, sampleRate, 2);
    if (loop) {
        wrapTail(mix, loopFrames, 2);
    } else {
        // Brings the mix to exactly the song plus its tail before the fade, so that the fade lies
        // at the real end.
        mix.resize(lengthFrames * 2);
        // The fade takes the whole tail up to 0.5 s: a tail of 0.2 s fades for 0.2 s, one of 2 s
        // only for its last 0.5 s.
        fadeEdges(mix, 0.0, std::min(tailSeconds, 0.5), sampleRate, 2);
    }
    softClip(mix, 1.2f);
    // Normalising follows the soft clip because clipping changes the level; the other way round,
    // the final level would vary with the material.
    normalize(mix, 0.89f);
    return mix;
}

} // namespace datagen::synth
