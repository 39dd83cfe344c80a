// OGG Vorbis encoding of synthesised audio. The stream serial number is fixed by the
// caller, so the same samples always give the same file bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Encodes interleaved samples in [-1, 1] (clipped) as an OGG Vorbis file with the
// given rate and channel count, at the variable-bit-rate quality (-0.1 .. 1.0).
// Empty on failure, with the reason in `problem`.
std::vector<uint8_t> encodeOgg(const std::vector<float>& samples, int sampleRate, int channels,
                               float quality, uint32_t serial, std::string* problem = nullptr);

} // namespace datagen
