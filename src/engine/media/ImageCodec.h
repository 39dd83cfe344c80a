// The image file formats without the fatal path: decoders that check every size
// against the bytes they are given and report a refusal (with the text and function
// MemoryImageFile raises), and encoders that produce the file bytes. Used by
// MemoryImageFile and by the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/UColor.h"

namespace imagecodec {

// Largest image a decoder accepts: a side, and pixels in all (128 MiB of UColor).
constexpr int32_t MAX_SIDE = 16384;
constexpr int64_t MAX_PIXELS = int64_t(1) << 25;

// Why and where a decode (or a JPEG encode) was refused.
struct DecodeFailure {
    const char* function = ""; // "MemoryImageFile::loadTGA", "my_error_exit", ...
    const char* file = "";
    int line = 0;
    std::string message;
};

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    std::unique_ptr<UColor[]> pixels; // width x height, row 0 at the top
};

// Uncompressed 32-bit TGA, bottom-up rows; hasAlpha true.
bool decodeTGA(const uint8_t* data, size_t size, DecodedImage& out, DecodeFailure& failure,
               int64_t maxPixels = MAX_PIXELS);
// 24-bit BMP, bottom-up (positive height) or top-down rows; alpha 255.
bool decodeBMP(const uint8_t* data, size_t size, DecodedImage& out, DecodeFailure& failure,
               int64_t maxPixels = MAX_PIXELS);
// JPEG decoding to 3 components; alpha 255. Every library error is a refusal.
bool decodeJPG(const uint8_t* data, size_t size, DecodedImage& out, DecodeFailure& failure,
               int64_t maxPixels = MAX_PIXELS);

// Whether the format can describe an image of that size (TGA: sides up to 32767;
// BMP: files below 4 GiB).
bool canWriteTGA(int32_t width, int32_t height);
bool canWriteBMP(int32_t width, int32_t height);

// The file through `write`, in chunks; false (nothing written) when the format
// cannot describe the image.
using ByteWriter = void (*)(void* context, const void* bytes, uint32_t count);
bool writeTGA(const UColor* pixels, int32_t width, int32_t height, ByteWriter write, void* context);
bool writeBMP(const UColor* pixels, int32_t width, int32_t height, ByteWriter write, void* context);

// The same into memory.
bool encodeTGA(const UColor* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out);
bool encodeBMP(const UColor* pixels, int32_t width, int32_t height, std::vector<uint8_t>& out);
// Baseline JPEG of the given quality (1 to 100; others are clamped). False with the
// library's message when it refuses (an empty image or a side above 65500).
bool encodeJPG(const UColor* pixels, int32_t width, int32_t height, int quality, std::vector<uint8_t>& out,
               DecodeFailure& failure);

} // namespace imagecodec
