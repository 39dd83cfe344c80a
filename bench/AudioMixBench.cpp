// Mixing 32 channels into 44.1 kHz stereo, the work the audio callback does for
// the real output, run here on the null device: half of the channels mono at
// 22050 Hz and half stereo at 44100 Hz, at frequencies that need resampling,
// spread in pan and volume, a quarter of them sliding. "core_pct" is the share
// of one core the mix takes per second of output (goal: under 2; the counter
// prints with an "s" for its inverted-rate form). Also: how long the mixer waits
// while another thread opens a music stream.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "qelplat/backend.h"
#include "qelplat/bass.h"
#include "qelplat/media_backend.h"
#include "support/AudioFiles.h"

namespace {

constexpr DWORD kOutputRate = 44100;
constexpr int kChannels = 32;
constexpr int kPerSample = 8;
constexpr DWORD kUpdateMs = 10;
constexpr DWORD kStreamProbe = 0x30000001; // a stream handle: the call takes the mixer's lock

void BM_Mix32Channels(benchmark::State& state) {
    plat::selectBackend(plat::Backend::Null);
    plat::null::resetAudio();
    if (!BASS_Init(0, kOutputRate, BASS_DEVICE_3D, nullptr, nullptr)) {
        state.SkipWithError("BASS_Init failed");
        return;
    }
    std::vector<std::vector<uint8_t>> files;
    for (int s = 0; s < kChannels / kPerSample; ++s) {
        const bool stereo = s % 2 == 1;
        const int rate = stereo ? 44100 : 22050;
        std::vector<int16_t> samples = test::sineSamples(rate * (stereo ? 2 : 1), 220.0 * (s + 1), rate, 0.3);
        files.push_back(test::wavFile(samples, rate, stereo ? 2 : 1));
    }
    int made = 0;
    for (const std::vector<uint8_t>& file : files) {
        const HSAMPLE sample = BASS_SampleLoad(TRUE, file.data(), 0, DWORD(file.size()), kPerSample,
                                               BASS_SAMPLE_LOOP | BASS_SAMPLE_OVER_POS);
        BASS_SAMPLE info{};
        BASS_SampleGetInfo(sample, &info);
        for (int c = 0; c < kPerSample; ++c, ++made) {
            const HCHANNEL channel = BASS_SampleGetChannel(sample, TRUE);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, float(info.freq) * (0.8f + 0.05f * float(c)));
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN,
                                     -1.0f + 2.0f * float(made) / float(kChannels - 1));
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 0.2f + 0.1f * float(c % 8));
            if (made % 4 == 0)
                BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0.1f, 3600000);
            BASS_ChannelPlay(channel, FALSE);
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BASS_Update(kUpdateMs));
    const double outputSeconds = double(state.iterations()) * kUpdateMs / 1000.0;
    // Time spent / output time, in percent.
    state.counters["core_pct"] =
        benchmark::Counter(outputSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    BASS_Free();
    plat::null::resetAudio();
}
BENCHMARK(BM_Mix32Channels);

#ifdef QEL_HAVE_VORBISENC
// Opening a music stream on another thread while this one calls into the mixer, as
// the output's callback does: "wait_us" is the longest one call waited for the mixer
// during an open, on average (goal: far below the open's own time, "open_us").
void BM_MixerWaitWhileAStreamOpens(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    plat::selectBackend(plat::Backend::Null);
    plat::null::resetAudio();
    if (!BASS_Init(0, kOutputRate, 0, nullptr, nullptr)) {
        state.SkipWithError("BASS_Init failed");
        return;
    }
    const std::vector<uint8_t> music = test::oggTone(22050, 22050 * 20);
    double waits = 0.0, opens = 0.0;
    for (auto _ : state) {
        std::atomic<bool> opened{false};
        double open = 0.0, longest = 0.0;
        std::thread opener([&] {
            const Clock::time_point start = Clock::now();
            const HSTREAM stream = BASS_StreamCreateFile(TRUE, music.data(), 0, music.size(), 0);
            open = micros(Clock::now() - start);
            BASS_StreamFree(stream);
            opened = true;
        });
        while (!opened) {
            const Clock::time_point before = Clock::now();
            benchmark::DoNotOptimize(BASS_ChannelIsActive(kStreamProbe));
            longest = std::max(longest, micros(Clock::now() - before));
        }
        opener.join();
        waits += longest;
        opens += open;
    }
    state.counters["wait_us"] = benchmark::Counter(waits, benchmark::Counter::kAvgIterations);
    state.counters["open_us"] = benchmark::Counter(opens, benchmark::Counter::kAvgIterations);
    BASS_Free();
    plat::null::resetAudio();
}
BENCHMARK(BM_MixerWaitWhileAStreamOpens)->Unit(benchmark::kMillisecond);
#endif

} // namespace
