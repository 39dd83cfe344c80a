// The synthesis kit: see Synth.h.
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace datagen::synth {

namespace {

// The polyBLEP correction of a unit step at phase 0, for a phase step of dt.
double blep(double t, double dt) {
    // Just after the jump the curve rises from -1 at t = 0 to 0 at t = dt; just before it, below,
    // from 0 to 1. Added to a wave that jumps from -1 to 1, both sides meet at 0. With dt = 0
    // neither branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float Oscillator::next(double frequency, int sampleRate) {
    // The cap below 0.5 keeps the two correction windows of blep from overlapping and lets a
    // single subtraction wrap the phase. A negative frequency holds the phase still.
    const double dt = std::clamp(frequency / sampleRate, 0.0, 0.45);
    const double t = phase_;
    double v = 0.0;
    switch (wave_) {
    case Wave::Sine:
        v = std::sin(kTwoPi * t);
        break;
    case Wave::Saw:
        // The saw falls by 2 where the phase wraps, so the correction for a rising step is
        // subtracted.
        v = 2.0 * t - 1.0 - blep(t, dt);
        break;
    case Wave::Square: {
        v = t < width_ ? 1.0 : -1.0;
        v += blep(t, dt);
        // The falling edge lies at width_, so the phase is shifted to put that edge at 0 for blep:
        // with a width of 0.25, t = 0.25 gives u = 0.
        double u = t + 1.0 - width_;
        if (u >= 1.0)
            u -= 1.0;
        v -= blep(u, dt);
        break;
    }
    case Wave::Triangle: {
        // The quarter shift starts the triangle at 0 and rising, like the sine: t = 0 gives 0, t =
        // 0.25 gives 1 and t = 0.75 gives -1.
        double u = t + 0.25;
        if (u >= 1.0)
            u -= 1.0;
        v = 1.0 - 4.0 * std::fabs(u - 0.5);
        break;
    }
    }
    phase_ += dt;
    if (phase_ >= 1.0)
        phase_ -= 1.0;
    return float(v);
}

double lerp(double from, double to, double t01) {
    return from + (to - from) * std::clamp(t01, 0.0, 1.0);
}

double expLerp(double from, double to, double t01) {
    // Equal steps of t01 multiply by equal ratios, so a pitch sweep sounds even: from 100 to 400,
    // the halfway value is 200, not 250.
    return from * std::pow(to / from, std::clamp(t01, 0.0, 1.0));
}

double midiToHz(double midi) {
    // Twelve semitones double the frequency: note 81 gives 440 * 2 = 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

float Adsr::at(double t, double held) const {
    auto level = [this](double u) {
        // A zero attack or decay makes its test fail for u >= 0, so the division by it is never
        // reached.
        if (u < attack)
            return u / attack;
        if (u < attack + decay)
            return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < 0.0)
        return 0.0f;
    if (t < held)
        return float(level(t));
    // The release scales the level reached at `held`, so a note let go during its attack does not
    // jump. With attack 0.1, held 0.05 and release 0.1, the level is 0.5 at release and 0.25 at t
    // = 0.1.
    const double r = release > 0.0 ? 1.0 - (t - held) / release : 0.0;
    return float(level(held) * std::max(0.0, r));
}

float percussive(double t, double attack, double decay) {
    if (t < 0.0)
        return 0.0f;
    if (t < attack)
        return float(t / attack);
    // The decay counts from the end of the attack, where exp(0) = 1 meets the top of the ramp.
    return float(std::exp(-(t - attack) / decay));
}

OnePole OnePole::lowpass(double cutoff, int sampleRate) {
    OnePole f;
    f.setCutoff(cutoff, sampleRate);
    return f;
}

OnePole OnePole::highpass(double cutoff, int sampleRate) {
    OnePole f = lowpass(cutoff, sampleRate);
    f.high_ = true;
    return f;
}

void OnePole::setCutoff(double cutoff, int sampleRate) {
    // The floor of 1 Hz keeps a_ below 1; at 1 the filter would ignore its input. y_ is left
    // alone, so the cutoff can move between samples.
    a_ = std::exp(-kTwoPi * std::max(cutoff, 1.0) / sampleRate);
}

float OnePole::process(float x) {
    y_ = (1.0 - a_) * x + a_ * y_;
    // The high-pass is whatever the low-pass state leaves of the input.
    return high_ ? float(x - y_) : float(y_);
}

void Biquad::set(Kind kind, double frequency, double q, int sampleRate, double gainDb) {
    // The limits keep w strictly between 0 and pi, and the floor on q below keeps alpha finite.
    const double f = std::clamp(frequency, 10.0, 0.45 * sampleRate);
    const double w = kTwoPi * f / sampleRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (kind) {
    case Kind::Lowpass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Kind::Highpass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Kind::Bandpass: // 0 dB peak gain
        b0 = alpha, b1 = 0, b2 = -alpha;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Kind::Peak: {
        // The gain at the centre is A squared, hence 40 instead of 20: for 20 dB, A is about 3.16
        // and the peak gain is 10.
        const double A = std::pow(10.0, gainDb / 40.0);
        b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
        break;
    }
    }
    // Dividing by a0 here spares process() a division on each sample.
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

float Biquad::process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value has to move first, or x2_ and y2_ would receive the newest sample.
    x2_ = x1_, x1_ = x;
    y2_ = y1_, y1_ = y;
    return float(y);
}

void Formant::setMix(double mix) {
    // The resonance frequencies are blended, not the outputs of two filters, so the peaks glide
    // from one vowel to the other. The bands keep their state, so the mix can change while sound
    // runs through.
    const double f[3] = {lerp(a_.f1, b_.f1, mix), lerp(a_.f2, b_.f2, mix), lerp(a_.f3, b_.f3, mix)};
    const double q[3] = {6.0, 9.0, 12.0};
    for (int i = 0; i < 3; ++i)
        band_[i].set(Biquad::Kind::Bandpass, f[i], q[i], rate_);
}

float Formant::process(float x) {
    return band_[0].process(x) + 0.6f * band_[1].process(x) + 0.3f * band_[2].process(x);
}

size_t frames(double seconds, int sampleRate) {
    // The test also keeps a negative length from turning into a huge unsigned count.
    return seconds > 0.0 ? size_t(std::llround(seconds * sampleRate)) : 0;
}

Buffer silence(double seconds, int sampleRate, int channels) {
    return Buffer(frames(seconds, sampleRate) * size_t(channels), 0.0f);
}

void mixInto(Buffer& dst, const Buffer& src, size_t offset, float gain) {
    // Growing first fills any gap between the old end and `offset` with silence.
    if (dst.size() < offset + src.size())
        dst.resize(offset + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[offset + i] += src[i] * gain;
}

float peak(const Buffer& b) {
    float p = 0.0f;
    for (float v : b)
        p = std::max(p, std::fabs(v));
    return p;
}

void normalize(Buffer& b, float target) {
    const float p = peak(b);
    if (p <= 0.0f)
        return;
    const float g = target / p;
    for (float& v : b)
        v *= g;
}

void fadeEdges(Buffer& b, double fadeIn, double fadeOut, int sampleRate, int channels) {
    const size_t n = b.size() / size_t(channels);
    // Each fade is limited to the buffer; where the two overlap, both gains apply. A fade of 4
    // frames has gains 0, 0.25, 0.5 and 0.75, so the outermost frame is silent.
    const size_t in = std::min(n, frames(fadeIn, sampleRate));
    const size_t out = std::min(n, frames(fadeOut, sampleRate));
    for (size_t i = 0; i < in; ++i)
        for (int c = 0; c < channels; ++c)
            b[i * size_t(channels) + size_t(c)] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i)
        for (int c = 0; c < channels; ++c)
            b[(n - 1 - i) * size_t(channels) + size_t(c)] *= float(i) / float(out);
}

void echo(Buffer& b, double delay, float feedback, float wet, int sampleRate) {
    // A delay of at least one sample makes line[i] depend only on values already computed.
    const size_t d = std::max<size_t>(1, frames(delay, sampleRate));
    Buffer line(b.size(), 0.0f);
    // The repeats build up in their own buffer, so b stays dry until the final mix. A single 1
    // with feedback 0.5 gives 1, 0.5 and 0.25 at d, 2d and 3d. The buffer does not grow, so
    // repeats past its end are lost.
    for (size_t i = d; i < b.size(); ++i)
        line[i] = b[i - d] + feedback * line[i - d];
    for (size_t i = 0; i < b.size(); ++i)
        b[i] += wet * line[i];
}

void softClip(Buffer& b, float drive) {
    // This scale maps an input of 1 back to 1 whatever the drive, which must not be 0.
    const float norm = 1.0f / std::tanh(drive);
    for (float& v : b)
        v = std::tanh(v * drive) * norm;
}

Buffer pan(const Buffer& mono, float position) {
    // The pan maps to an angle from 0 to pi/2, where the squares of cosine and sine add up to 1.
    // The centre gives both sides about 0.707.
    const double angle = (std::clamp(double(position), -1.0, 1.0) + 1.0) * kPi / 4.0;
    const float l = float(std::cos(angle)), r = float(std::sin(angle));
    Buffer out(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        out[2 * i] = mono[i] * l;
        out[2 * i + 1] = mono[i] * r;
    }
    return out;
}

void removeDc(Buffer& b, int sampleRate, int channels) {
    for (int c = 0; c < channels; ++c) {
        // Each channel gets a fresh filter, so no state leaks between interleaved channels.
        OnePole hp = OnePole::highpass(20.0, sampleRate);
        for (size_t i = size_t(c); i < b.size(); i += size_t(channels))
            b[i] = hp.process(b[i]);
    }
}

void wrapTail(Buffer& b, size_t loopFrames, int channels) {
    const size_t loop = loopFrames * size_t(channels);
    // A short buffer is padded with silence to the loop length; a zero loop empties it and never
    // reaches the modulo below.
    if (loop == 0 || b.size() <= loop) {
        b.resize(loop, 0.0f);
        return;
    }
    // The modulo folds a tail longer than the loop over it repeatedly: with a loop of 4, elements
    // 4 and 8 both land on 0.
    for (size_t i = loop; i < b.size(); ++i)
        b[i % loop] += b[i];
    b.resize(loop);
}

void crossfadeLoop(Buffer& b, size_t loopFrames, size_t fadeFrames) {
    // With the fade no longer than the loop, the samples read past loopFrames are never ones
    // already overwritten.
    fadeFrames = std::min(fadeFrames, loopFrames);
    if (b.size() < loopFrames + fadeFrames)
        b.resize(loopFrames + fadeFrames, 0.0f);
    for (size_t i = 0; i < fadeFrames; ++i) {
        // At i = 0 the weight is 0, so the first sample becomes b[loopFrames], the natural
        // successor of the loop's last one.
        const float w = float(i) / float(fadeFrames);
        b[i] = b[i] * w + b[loopFrames + i] * (1.0f - w);
    }
    b.resize(loopFrames);
}

void rotateToQuietPoint(Buffer& b) {
    const size_t n = b.size();
    if (n < 2)
        return;
    // Candidate 0 is the existing wrap from the last sample to the first; a later pair wins only
    // if strictly quieter. After the rotation, the winning pair is the new last and first sample.
    size_t best = 0;
    float bestScore = std::fabs(b[n - 1]) + std::fabs(b[0]);
    for (size_t i = 1; i < n; ++i) {
        const float score = std::fabs(b[i - 1]) + std::fabs(b[i]);
        if (score < bestScore)
            bestScore = score, best = i;
    }
    std::rotate(b.begin(), b.begin() + std::ptrdiff_t(best), b.end());
}

} // namespace datagen::synth
