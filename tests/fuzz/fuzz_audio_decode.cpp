// Arbitrary bytes as a sound file for the BASS layer on the null device: loaded
// as a sample and as a stream, both WAV and OGG decoders refuse with
// BASS_ERROR_FILEFORM or accept alike, never reading outside the input, and
// whatever is accepted plays and mixes to finite levels within range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qelplat/backend.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"

namespace {

constexpr DWORD kOutputRate = 22050;
constexpr DWORD kMixMs = 20;

void require(bool condition) {
    if (!condition)
        std::abort();
}

// Plays a channel or stream at a frequency and pan taken from the input, with a
// volume slide under way, and checks the mix.
void playAndMix(DWORD handle, const uint8_t* data, size_t size) {
    const uint8_t knob = size ? data[size - 1] : 0;
    require(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_FREQ, float(knob) * 400.0f));
    require(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_PAN, float(knob) / 127.5f - 1.0f));
    require(BASS_ChannelSlideAttribute(handle, BASS_ATTRIB_VOL, -1.0f, knob % 16));
    require(BASS_ChannelPlay(handle, TRUE));
    require(BASS_Update(kMixMs));
    const std::vector<float> mix = plat::null::lastMixedAudio();
    require(mix.size() == size_t(2 * kMixMs * kOutputRate / 1000));
    for (float v : mix)
        require(std::isfinite(v) &&
                std::fabs(v) <= 2.0f); // at most the sample and the stream, each at full scale
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool selected = [] {
        plat::selectBackend(plat::Backend::Null);
        return true;
    }();
    (void)selected;
    require(BASS_Init(0, kOutputRate, BASS_DEVICE_3D, nullptr, nullptr));
    // The input lies in a block of exactly its size, so a read past it shows under a sanitizer.
    const std::vector<uint8_t> copy(data, data + size);
    const uint8_t none = 0;
    const void* file = copy.empty() ? &none : copy.data();

    const HSAMPLE sample =
        BASS_SampleLoad(TRUE, file, 0, DWORD(size), 2, BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM);
    const int sampleError = BASS_ErrorGetCode();
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, file, 0, size, BASS_SAMPLE_LOOP);
    const int streamError = BASS_ErrorGetCode();
    require((sample != 0) == (stream != 0));
    require(sample ? sampleError == BASS_OK : sampleError == BASS_ERROR_FILEFORM);
    require(stream ? streamError == BASS_OK : streamError == BASS_ERROR_FILEFORM);
    if (sample) {
        BASS_SAMPLE info{};
        require(BASS_SampleGetInfo(sample, &info));
        require(info.freq >= 100 && info.freq <= 192000);
        require(info.chans == 1 || info.chans == 2);
        require(info.length > 0 && info.length % (2 * info.chans) == 0);
        const HCHANNEL channel = BASS_SampleGetChannel(sample, FALSE);
        require(channel != 0);
        playAndMix(channel, copy.data(), size);
        playAndMix(stream, copy.data(), size);
        require(BASS_StreamFree(stream));
    }
    require(BASS_Free());
    return 0;
}
