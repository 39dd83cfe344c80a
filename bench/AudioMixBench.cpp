// Mixing 32 channels into 44.1 kHz stereo, the work the audio callback does for
// the real output, run here on the null device: half of the channels mono at
// 22050 Hz and half stereo at 44100 Hz, at frequencies that need resampling,
// spread in pan and volume, a quarter of them sliding. "core_pct" is the share
// of one core the mix takes per second of output (goal: under 2; the counter
// prints with an "s" for its inverted-rate form).
#include <benchmark/benchmark.h>

#include <cstdint>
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

} // namespace
