// Decoders of the sound files the BASS layer plays: PCM WAV and OGG Vorbis, from
// memory, into 16-bit interleaved PCM. Every input is untrusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::sound {

struct Pcm {
    int rate = 0;
    int channels = 0; // 1 or 2
    std::vector<int16_t> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Largest decoded size accepted, in samples (about 12 minutes of 44.1 kHz stereo).
constexpr size_t kMaxDecodedSamples = size_t(64) << 20;

// False for damaged, truncated or unsupported data; nothing is read outside [data, data+size).
bool decodeWav(const uint8_t* data, size_t size, Pcm* out);
bool decodeOgg(const uint8_t* data, size_t size, Pcm* out);
// WAV or OGG by the first bytes.
bool decode(const uint8_t* data, size_t size, Pcm* out);

} // namespace plat::sound
