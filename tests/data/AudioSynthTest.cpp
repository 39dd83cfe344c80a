// The data tool's audio: the OGG Vorbis encoder read back through libvorbisfile,
// the synthesis kit and sequencer, and every sound and music recipe checked for
// what a player would notice: silence, clipping, wrong lengths, clicks at the ends
// and seams in the loops.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include "Manifest.h"
#include "Pipeline.h"
#include "audio/OggEncode.h"
#include "audio/Sequencer.h"
#include "audio/Synth.h"

namespace {

using namespace datagen;
using synth::Buffer;

// ---- Decoding with libvorbisfile from memory ----

struct Decoded {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
};

// Borrows the encoded bytes, so the vector must outlive the decoding. `pos` is the offset of the
// next unread byte.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Works like `fread`: it returns whole items, not bytes. With 100 bytes left, a request for 4096
// one-byte items returns 100, and the next call returns 0, which the library takes as the end of
// the data. A zero `size` gives 0 instead of a division by zero.
size_t memRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(count, size ? (m->bytes->size() - m->pos) / size : 0);
    std::memcpy(out, m->bytes->data() + m->pos, n * size);
    m->pos += n * size;
    return n;
}

Decoded decode(const std::vector<uint8_t>& bytes) {
    Decoded d;
    Memory memory{&bytes};
    // The empty entries are seek, close and tell. Without seek the library treats the data as a
    // stream and reads it once from front to back, and there is nothing to close because the
    // caller owns the bytes.
    const ov_callbacks callbacks{memRead, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    // A failed open leaves nothing in `vf` to clear, so returning here with `ok` still false is
    // enough.
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
        return d;
    const vorbis_info* info = ov_info(&vf, -1);
    d.rate = int(info->rate);
    d.channels = info->channels;
    d.ok = true;
    // `ov_read_float` returns the number of frames per channel, up to 4096 but often fewer, so the
    // loop runs until it reports 0.
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0)
            break;
        // Negative means a gap or damaged data. The samples read so far stay in `d`, but `ok`
        // turns false, and leaving by `break` still reaches `ov_clear`.
        if (n < 0) {
            d.ok = false;
            break;
        }
        // The library hands out one array per channel. This weaves them into frames, so stereo
        // becomes left 0, right 0, left 1, right 1.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < d.channels; ++c)
                d.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return d;
}

// Starts at phase zero and peaks at `amplitude`, which may go beyond full scale, as the clipping
// test needs.
Buffer sine(double hz, double seconds, int rate, float amplitude = 0.5f) {
    return synth::generate(seconds, rate,
                           [&](double t) { return amplitude * std::sin(synth::kTwoPi * hz * t); });
}

// Root mean square of one channel.
double rms(const std::vector<float>& s, int channels = 1, int channel = 0) {
    double sum = 0.0;
    size_t n = 0;
    // Steps a frame at a time: channel 1 of a stereo buffer reads samples 1, 3, 5, while `n`
    // counts the frames.
    for (size_t i = size_t(channel); i < s.size(); i += size_t(channels), ++n)
        sum += double(s[i]) * s[i];
    // An empty buffer counts as silence instead of giving a NaN.
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// ---- The encoder ----

TEST(OggEncodeTest, MonoAndStereoComeBackWithTheirLengthRateAndSignal) {
    struct Case {
        int rate;
        int channels;
        double seconds;
    };
    // The last case has only about 220 frames, which checks that a very short sound is neither
    // padded nor cut.
    for (const Case& c : {Case{22050, 1, 1.0}, Case{44100, 2, 0.5}, Case{22050, 2, 0.01}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        // Left: a 440 Hz sine; right (stereo): silence, so a channel mix-up shows.
        const Buffer tone = sine(440.0, c.seconds, c.rate);
        Buffer in(tone.size() * size_t(c.channels), 0.0f);
        for (size_t i = 0; i < tone.size(); ++i)
            in[i * size_t(c.channels)] = tone[i];
        std::string problem;
        const std::vector<uint8_t> ogg = encodeOgg(in, c.rate, c.channels, 0.3f, 7, &problem);
        ASSERT_FALSE(ogg.empty()) << problem;
        const Decoded d = decode(ogg);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.samples.size(), in.size()); // Vorbis keeps the exact length
        // Stops the test before the loop below indexes `d.samples` with positions taken from `in`.
        ASSERT_EQ(d.samples.size(), in.size());
        // The decoded signal is the input up to coding noise.
        std::vector<float> error(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            error[i] = d.samples[i] - in[i];
        // The comparison is sample by sample, so a shift fails as well as noise: at 22050 Hz, a
        // 440 Hz tone that comes back one sample late already has an error of about 0.125 of its
        // level.
        EXPECT_LT(rms(error, c.channels, 0), 0.1 * rms(in, c.channels, 0));
        if (c.channels == 2) {
            EXPECT_LT(rms(d.samples, 2, 1), 0.02);
        }
    }
}

TEST(OggEncodeTest, TheSameInputGivesTheSameBytesAndTheSerialIsUsed) {
    const Buffer tone = sine(330.0, 0.7, 22050);
    const std::vector<uint8_t> a = encodeOgg(tone, 22050, 1, 0.3f, 1234);
    const std::vector<uint8_t> b = encodeOgg(tone, 22050, 1, 0.3f, 1234);
    const std::vector<uint8_t> other = encodeOgg(tone, 22050, 1, 0.3f, 1235);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    // The serial sits in every page header (bytes 14..17 of the first page).
    uint32_t serial = 0;
    // Ogg stores the serial with its lowest byte first, so the plain copy gives the number on a
    // little-endian machine.
    std::memcpy(&serial, a.data() + 14, 4);
    EXPECT_EQ(serial, 1234u);
}

TEST(OggEncodeTest, OutOfRangeSamplesAreClippedAndNaNsAreSilence) {
    // At six times full scale nearly all of each cycle is cut off, which leaves something close to
    // a square wave.
    Buffer loud = sine(200.0, 0.5, 22050, 6.0f);
    const Buffer nan(size_t(11025), std::nanf(""));
    loud.insert(loud.end(), nan.begin(), nan.end());
    const Decoded d = decode(encodeOgg(loud, 22050, 1, 0.3f, 3));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.samples.size(), loud.size());
    float peak = 0.0f;
    for (float v : d.samples) {
        // Has to come before the peak is updated: `std::max(peak, NaN)` keeps the old peak, so a
        // NaN would go unnoticed.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LT(peak, 1.3f); // a clipped square, plus some ringing
    EXPECT_GT(peak, 0.8f);
    // The silent part is 11025 samples long. Taking only the last 8000 skips about 0.14 s after
    // the loud part, where coding noise can still spread.
    const std::vector<float> tail(d.samples.end() - 8000, d.samples.end());
    EXPECT_LT(rms(tail), 1e-3);
}

TEST(OggEncodeTest, RefusesWhatItCannotEncodeWithAReason) {
    struct Case {
        const char* what;
        size_t samples;
        int rate;
        int channels;
    };
    // Each case breaks one argument and keeps the others plausible, so a refusal points to that
    // argument. The partial frame is 301 samples for two channels, which leaves one over.
    for (const Case& c : {Case{"no samples", 0, 22050, 1}, Case{"three channels", 300, 22050, 3},
                          Case{"no channels", 300, 22050, 0}, Case{"partial frame", 301, 22050, 2},
                          Case{"rate too low", 300, 100, 1}, Case{"rate too high", 300, 1000000, 1}}) {
        // Fresh for each case, so a reason left by an earlier refusal can't satisfy the check.
        std::string problem;
        EXPECT_TRUE(encodeOgg(Buffer(c.samples, 0.1f), c.rate, c.channels, 0.3f, 1, &problem).empty())
            << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

// ---- The synthesis kit ----

TEST(SynthTest, NoteNamesGiveMidiNumbers) {
    // The number is 12 * (octave + 1) plus the semitone, so F#3 is 48 + 6 = 54. B#3 is 59 + 1 =
    // 60, the same key as C4. Names that can't be read, or that lie above 127, give -1.
    const std::map<std::string, int> cases = {{"C4", 60},  {"A4", 69},  {"F#3", 54}, {"Bb2", 46}, {"B#3", 60},
                                              {"C-1", 0},  {"G9", 127}, {"H4", -1},  {"C", -1},   {"C#", -1},
                                              {"Cx4", -1}, {"C44", -1}, {"", -1}};
    for (const auto& [name, midi] : cases)
        EXPECT_EQ(synth::noteNumber(name), midi) << name;
    EXPECT_NEAR(synth::midiToHz(69), 440.0, 1e-9);
    EXPECT_NEAR(synth::midiToHz(57), 220.0, 1e-9);
}

TEST(SynthTest, NoteTextsHoldNotesChordsRestsLengthsAndAccents) {
    synth::Track t(synth::Instrument::Lead, 1.0f);
    // A note without a length takes the last one given: D4 lasts 0.5 beats and A4 lasts 2. A rest
    // moves the time on without adding a note, and a chord moves it on once for all its notes.
    const double end = t.notes(2.0, "C4:0.5 D4 r:1 E4+G4:2 A4!", 0.8f);
    EXPECT_DOUBLE_EQ(end, 2.0 + 0.5 + 0.5 + 1 + 2 + 2);
    struct Want {
        double beat, beats;
        int midi;
    };
    const std::vector<Want> want = {{2.0, 0.5, 60}, {2.5, 0.5, 62}, {4.0, 2, 64}, {4.0, 2, 67}, {6.0, 2, 69}};
    ASSERT_EQ(t.noteList.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(t.noteList[i].beat, want[i].beat) << i;
        EXPECT_DOUBLE_EQ(t.noteList[i].beats, want[i].beats) << i;
        EXPECT_EQ(t.noteList[i].midi, want[i].midi) << i;
    }
    EXPECT_GT(t.noteList.back().velocity, t.noteList.front().velocity);

    synth::Track drums(synth::Instrument::Kick, 1.0f);
    // The space doesn't count as a step: eight steps of 0.25 make 2 beats, and the third hit, on
    // step 4, falls on beat 1.0.
    EXPECT_DOUBLE_EQ(drums.pattern(0.0, 0.25, "x.X. o..."), 2.0);
    ASSERT_EQ(drums.noteList.size(), 3u);
    EXPECT_DOUBLE_EQ(drums.noteList[2].beat, 1.0);
}

TEST(SynthTest, OscillatorsRunAtTheirPitchWithinFullScale) {
    const int rate = 22050;
    for (synth::Wave w : {synth::Wave::Sine, synth::Wave::Square, synth::Wave::Saw, synth::Wave::Triangle}) {
        synth::Oscillator osc(w);
        Buffer b(static_cast<size_t>(rate), 0.0f);
        for (float& v : b)
            v = osc.next(441.0, rate);
        int crossings = 0;
        double mean = 0.0;
        for (size_t i = 1; i < b.size(); ++i) {
            // Zero counts as positive, so a wave that touches zero on its way through is counted
            // once. At 441 Hz, one second has 2 * 441 = 882 crossings, and the tolerance covers
            // the ends.
            crossings += (b[i - 1] < 0.0f) != (b[i] < 0.0f);
            mean += b[i];
        }
        EXPECT_NEAR(crossings, 882, 4) << int(w);
        EXPECT_NEAR(mean / double(b.size()), 0.0, 0.01) << int(w);
        EXPECT_LT(synth::peak(b), 1.2f) << int(w);
        EXPECT_GT(synth::peak(b), 0.9f) << int(w);
    }
}

TEST(SynthTest, LowpassKeepsLowNotesAndCutsHighOnes) {
    const int rate = 22050;
    auto through = [&](double hz) {
        // A new filter for each tone, so nothing of the previous one is left in its state.
        synth::Biquad lp(synth::Biquad::Kind::Lowpass, 500.0, 0.707, rate);
        Buffer b = sine(hz, 1.0, rate);
        for (float& v : b)
            v = lp.process(v);
        // Skips the first 2000 samples, about 0.09 s, while the filter settles. The ratio is then
        // its gain at `hz`; a second-order lowpass passes about (500 / 5000)² = 0.01 at 5000 Hz.
        return rms(std::vector<float>(b.begin() + 2000, b.end())) / rms(sine(hz, 1.0, rate));
    };
    EXPECT_NEAR(through(100.0), 1.0, 0.05);
    EXPECT_LT(through(5000.0), 0.02);
}

TEST(SynthTest, LoopHelpersMakeSeamlessLoops) {
    // What rings past the loop end lands on its start.
    Buffer b = {1, 2, 3, 4, 10, 20, 30, 40, 100};
    // The tail may be longer than the loop: the ninth sample wraps twice, so the first becomes 1 +
    // 10 + 100 = 111. The buffer is then cut to the loop's length.
    synth::wrapTail(b, 4);
    EXPECT_EQ(b, (Buffer{111, 22, 33, 44}));

    // A crossfaded noise loop continues from its last sample into its first as
    // smoothly as anywhere inside it, and turning it keeps that.
    const int rate = 22050;
    synth::Random random(5);
    synth::OnePole lp = synth::OnePole::lowpass(300.0, rate);
    // The extra 0.1 s is the material for the crossfade, `rate / 10` samples long, and is gone
    // from the result.
    Buffer noise = synth::generate(1.1, rate, [&](double) { return lp.process(random.bipolar()); });
    synth::crossfadeLoop(noise, size_t(rate), size_t(rate / 10));
    ASSERT_EQ(noise.size(), size_t(rate));
    float largestStep = 0.0f;
    for (size_t i = 1; i < noise.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(noise[i] - noise[i - 1]));
    EXPECT_LE(std::fabs(noise.front() - noise.back()), largestStep);
    synth::rotateToQuietPoint(noise);
    EXPECT_LT(std::fabs(noise.front()) + std::fabs(noise.back()), 0.01f);
}

TEST(SynthTest, SongLoopsFoldTheirLastNotesOntoTheStart) {
    synth::Song song(120.0, 4.0); // 2 s
    synth::Track pad(synth::Instrument::Pad, 1.0f);
    // The note ends exactly on beat 4, the loop's end, so only its release can reach the start.
    pad.notes(3.0, "A3:1"); // rings on past the end
    song.add(pad);
    const Buffer loop = song.render(22050, 1);
    ASSERT_EQ(loop.size(), size_t(2 * 22050 * 2));
    const Buffer head(loop.begin(), loop.begin() + 2 * 4410);
    EXPECT_GT(rms(head, 2, 0), 0.01); // the release, folded over
    // Without folding, the extra second is appended instead: 2 s + 1 s. The note starts at 1.5 s,
    // so the first 0.2 s must be silent here.
    const Buffer once = song.render(22050, 1, false, 1.0);
    EXPECT_EQ(once.size(), size_t(3 * 22050 * 2));
    const Buffer onceHead(once.begin(), once.begin() + 2 * 4410);
    EXPECT_LT(rms(onceHead, 2, 0), 1e-4);
}

// ---- Every recipe ----

struct Rendered {
    // Points into the manifest's `audio` list, so the manifest must outlive the result and its
    // list must not change meanwhile.
    const AudioSpec* spec;
    std::vector<float> samples;
};

// Every recipe of the manifest that `wanted` picks, rendered on four threads.
std::vector<Rendered> renderRecipes(const Manifest& m, bool (*wanted)(const AudioSpec&)) {
    std::vector<const AudioSpec*> specs;
    for (const AudioSpec& a : m.audio)
        if (wanted(a))
            specs.push_back(&a);
    // Sized before the threads start, so each one writes to its own slots without a lock and the
    // results keep the manifest's order.
    std::vector<Rendered> out(specs.size());
    std::vector<std::thread> pool;
    for (size_t w = 0; w < 4; ++w)
        pool.emplace_back([&, w] {
            // Thread 1 takes recipes 1, 5, 9 and so on. Recipes run at the same time, so a `synth`
            // function must not change state it shares with another.
            for (size_t i = w; i < specs.size(); i += 4)
                out[i] = {specs[i], specs[i]->synth(specs[i]->sampleRate)};
        });
    // The threads use this function's locals by reference, so they must finish before it returns.
    for (std::thread& t : pool)
        t.join();
    return out;
}

Manifest audioManifest() {
    Manifest m;
    addSounds(m);
    addMusic(m);
    return m;
}

// The biggest jump between neighbouring samples of one channel.
float largestStep(const std::vector<float>& s, int channels, int c) {
    float step = 0.0f;
    // Starts at the second frame, so there is always a sample one frame back: for channel 1 of
    // stereo, sample 3 is compared with sample 1. A single frame gives 0.
    for (size_t i = size_t(channels + c); i < s.size(); i += size_t(channels))
        step = std::max(step, std::fabs(s[i] - s[i - size_t(channels)]));
    return step;
}

TEST(AudioRecipeTest, SoundsAndStreamsAreAllThere) {
    const Manifest m = audioManifest();
    size_t sounds = 0, music = 0;
    for (const AudioSpec& a : m.audio)
        (a.kind == AudioKind::Sound ? sounds : music) += 1;
    // These totals are exact, so adding or removing a recipe means changing them too.
    EXPECT_EQ(sounds, 90u);
    EXPECT_EQ(music, 7u);
}

// One pass over every recipe, as rendering them all is the slow part.
TEST(AudioRecipeTest, EveryRecipeIsHeardNeverClipsHasItsLengthAndNoClickOrSeam) {
    const Manifest m = audioManifest();
    for (const Rendered& r : renderRecipes(m, [](const AudioSpec&) { return true; })) {
        const AudioSpec& a = *r.spec;
        SCOPED_TRACE(a.names.front());
        ASSERT_FALSE(r.samples.empty());
        // Whole frames are needed for the length and for finding each channel's last sample below.
        ASSERT_EQ(r.samples.size() % size_t(a.channels), 0u);
        const size_t frames = r.samples.size() / size_t(a.channels);
        const double seconds = double(frames) / a.sampleRate;
        if (a.kind == AudioKind::Music) {
            // The win theme also plays once under the long victory scene.
            EXPECT_GE(seconds, a.names.front() == "musicWin" ? 90.0 : 30.0);
            EXPECT_LE(seconds, 120.0);
        } else {
            EXPECT_GE(seconds, 0.04);
            EXPECT_LE(seconds, 10.0);
        }

        float top = 0.0f;
        size_t atTop = 0;
        for (float v : r.samples) {
            ASSERT_TRUE(std::isfinite(v));
            top = std::max(top, std::fabs(v));
            atTop += std::fabs(v) >= 0.999f;
        }
        // Leaves headroom, since Vorbis can decode to peaks slightly above those it was given.
        EXPECT_LE(top, 0.95f);
        EXPECT_GT(top, 0.3f);
        EXPECT_EQ(atTop, 0u);

        for (int c = 0; c < a.channels; ++c) {
            // Measured per channel, so a stereo recipe with one silent side fails even if the
            // other is loud.
            EXPECT_GT(rms(r.samples, a.channels, c), 0.02) << "channel " << c;
            const float first = r.samples[size_t(c)];
            const float last = r.samples[(frames - 1) * size_t(a.channels) + size_t(c)];
            if (a.kind == AudioKind::Sound) {
                // Sounds start from silence whether they loop or not, and a loop
                // wraps at a quiet point.
                EXPECT_LT(std::fabs(first), 0.02f) << "channel " << c;
                EXPECT_LT(std::fabs(last), 0.02f) << "channel " << c;
            }
            // Applies to music too, which needn't start or end near zero: a loop may wrap at any
            // level if the jump is no larger than its own steps.
            if (a.loop) { // the wrap is no bigger a jump than the loop makes anyway
                EXPECT_LE(std::fabs(last - first), largestStep(r.samples, a.channels, c)) << "channel " << c;
            }
        }
    }
}

TEST(AudioRecipeTest, EncodedSoundLoopsStayQuietAtTheWrap) {
    const Manifest m = audioManifest();
    const std::vector<Rendered> loops =
        renderRecipes(m, [](const AudioSpec& a) { return a.loop && a.kind == AudioKind::Sound; });
    EXPECT_EQ(loops.size(), 8u);
    for (const Rendered& r : loops) {
        const AudioSpec& a = *r.spec;
        SCOPED_TRACE(a.names.front());
        // Coding changes the samples at the ends a little, so the limits below are 0.05 rather
        // than the 0.02 asked of the raw recipes.
        const Decoded d = decode(encodeOgg(r.samples, a.sampleRate, a.channels, audioQuality(a.kind), 9));
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.samples.size(), r.samples.size());
        EXPECT_LT(std::fabs(d.samples.front()), 0.05f);
        EXPECT_LT(std::fabs(d.samples.back()), 0.05f);
    }
}

} // namespace
