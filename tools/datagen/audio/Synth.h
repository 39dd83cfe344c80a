// A small synthesis kit for the sound effects and the music: oscillators with
// pitch sweeps, seeded noise, envelopes, filters, echo and buffer helpers. All of
// it is deterministic: the same calls give the same samples on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagen::synth {

using Buffer = std::vector<float>; // mono, or interleaved stereo where a name says so

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Noise and random choices from a seeded xorshift generator.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double uniform() { return double(next() >> 8) / double(1u << 24); } // [0, 1)
    float bipolar() { return float(uniform() * 2.0 - 1.0); }            // [-1, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle };

// A phase-accumulating oscillator; square and saw are band-limited at their edges
// (polyBLEP), so high notes do not alias into hiss.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double phase = 0.0, double pulseWidth = 0.5)
        : wave_(wave), phase_(phase), width_(pulseWidth) {}
    float next(double frequency, int sampleRate);
    void setPulseWidth(double width) { width_ = width; }

private:
    Wave wave_;
    double phase_;
    double width_;
};

// Value at t01 (0..1) between from and to: linear, exponential (both > 0).
double lerp(double from, double to, double t01);
double expLerp(double from, double to, double t01);
// MIDI note number (69 = A4 = 440 Hz; fractions detune) to Hz.
double midiToHz(double midi);

// Attack, decay, sustain level and release, in seconds. Held = how long the note
// is held before its release starts.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
    float at(double t, double held) const;
    double length(double held) const { return held + release; }
};

// Exponential decay from 1 with the given time to fall to 1/e, after a short
// linear attack (keeps a percussive onset free of clicks).
float percussive(double t, double attack, double decay);

// One-pole low-pass / high-pass.
class OnePole {
public:
    static OnePole lowpass(double cutoff, int sampleRate);
    static OnePole highpass(double cutoff, int sampleRate);
    void setCutoff(double cutoff, int sampleRate);
    float process(float x);

private:
    double a_ = 0.0;
    double y_ = 0.0;
    bool high_ = false;
};

// Biquad filters (direct form I) in the usual low/high/band-pass and peak shapes.
class Biquad {
public:
    enum class Kind { Lowpass, Highpass, Bandpass, Peak };
    Biquad() = default;
    Biquad(Kind kind, double frequency, double q, int sampleRate, double gainDb = 0.0) {
        set(kind, frequency, q, sampleRate, gainDb);
    }
    // Coefficients can change while the state is kept (sweeping filters).
    void set(Kind kind, double frequency, double q, int sampleRate, double gainDb = 0.0);
    float process(float x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Formant filter: parallel band-passes at vowel resonances, blended between two
// vowels with `mix` (0 = first, 1 = second).
struct Vowel {
    double f1, f2, f3;
};
class Formant {
public:
    Formant(Vowel a, Vowel b, int sampleRate) : a_(a), b_(b), rate_(sampleRate) { setMix(0.0); }
    void setMix(double mix);
    float process(float x);

private:
    Vowel a_, b_;
    int rate_;
    Biquad band_[3];
};

// Buffer helpers.
size_t frames(double seconds, int sampleRate);
// `seconds` of mono samples from sample(t) with t in seconds.
template <class F> Buffer generate(double seconds, int sampleRate, F&& sample) {
    Buffer out(frames(seconds, sampleRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(sample(double(i) / sampleRate));
    return out;
}
Buffer silence(double seconds, int sampleRate, int channels = 1);
// Adds src × gain into dst starting at frame `offset` (same channel count); dst grows.
void mixInto(Buffer& dst, const Buffer& src, size_t offset = 0, float gain = 1.0f);
float peak(const Buffer& b);
// Scales so the peak is `target` (a silent buffer is left alone).
void normalize(Buffer& b, float target = 0.89f);
// Linear fades at both ends, in seconds (mono or interleaved with `channels`).
void fadeEdges(Buffer& b, double fadeIn, double fadeOut, int sampleRate, int channels = 1);
// Feedback echo: each repeat `delay` seconds later at `feedback` of the last.
void echo(Buffer& b, double delay, float feedback, float wet, int sampleRate);
// Gentle saturation that keeps small signals linear.
void softClip(Buffer& b, float drive = 1.0f);
// Mono to interleaved stereo at a pan of -1 (left) .. 1 (right), constant power.
Buffer pan(const Buffer& mono, float pan);
// Removes any DC offset (a slow one-pole high-pass at 20 Hz).
void removeDc(Buffer& b, int sampleRate, int channels = 1);

// Makes b a seamless loop of `loopFrames`: what rang on past the loop end is
// added onto its start, as it would be on the next time round, and the buffer is
// cut to the loop.
void wrapTail(Buffer& b, size_t loopFrames, int channels = 1);
// Makes a mono buffer of loopFrames + fadeFrames a seamless loop of loopFrames:
// its first fadeFrames fade from what follows the loop end into the start.
void crossfadeLoop(Buffer& b, size_t loopFrames, size_t fadeFrames);
// Turns a mono loop so it starts at its quietest point between two neighbours
// (a zero crossing where there is one), so neither its start nor its wrap clicks.
void rotateToQuietPoint(Buffer& b);

} // namespace datagen::synth
