// Arbitrary bytes as a TGA, a BMP and a JPEG: every decoder refuses or accepts
// without reading outside the input, a refusal says why, and an accepted image
// written again by our own writer decodes to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/media/ImageCodec.h"

namespace {

// Small enough that one input stays quick; the decoders' own limits are larger.
constexpr int64_t FUZZ_PIXELS = int64_t(1) << 20;

using Decoder = bool (*)(const uint8_t*, size_t, imagecodec::DecodedImage&, imagecodec::DecodeFailure&, int64_t);

void check(bool ok, const imagecodec::DecodedImage& image, const imagecodec::DecodeFailure& failure) {
    if (!ok) {
        if (image.pixels || failure.message.empty() || !failure.function || failure.line <= 0) std::abort();
        return;
    }
    if (!image.pixels || image.width <= 0 || image.height <= 0 || int64_t(image.width) * image.height > FUZZ_PIXELS)
        std::abort();
}

bool samePixels(const imagecodec::DecodedImage& a, const imagecodec::DecodedImage& b, uint32_t mask) {
    if (a.width != b.width || a.height != b.height) return false;
    for (size_t i = 0; i < size_t(a.width) * size_t(a.height); ++i)
        if ((a.pixels[i] & mask) != (b.pixels[i] & mask)) return false;
    return true;
}

void reencodes(const imagecodec::DecodedImage& image, bool (*encode)(const UColor*, int32_t, int32_t, std::vector<uint8_t>&),
               Decoder decode, uint32_t mask) {
    std::vector<uint8_t> bytes;
    if (!encode(image.pixels.get(), image.width, image.height, bytes)) std::abort();
    imagecodec::DecodedImage again;
    imagecodec::DecodeFailure failure;
    if (!decode(bytes.data(), bytes.size(), again, failure, FUZZ_PIXELS) || !samePixels(image, again, mask)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        imagecodec::DecodedImage image;
        imagecodec::DecodeFailure failure;
        const bool ok = imagecodec::decodeTGA(data, size, image, failure, FUZZ_PIXELS);
        check(ok, image, failure);
        if (ok) reencodes(image, imagecodec::encodeTGA, imagecodec::decodeTGA, 0xFFFFFFFFu);
    }
    {
        imagecodec::DecodedImage image;
        imagecodec::DecodeFailure failure;
        const bool ok = imagecodec::decodeBMP(data, size, image, failure, FUZZ_PIXELS);
        check(ok, image, failure);
        if (ok) reencodes(image, imagecodec::encodeBMP, imagecodec::decodeBMP, 0xFFFFFFFFu);
    }
    {
        imagecodec::DecodedImage image;
        imagecodec::DecodeFailure failure;
        const bool ok = imagecodec::decodeJPG(data, size, image, failure, FUZZ_PIXELS);
        check(ok, image, failure);
        // A lossy round trip: only the size must come back.
        if (ok && int64_t(image.width) * image.height <= 4096) {
            std::vector<uint8_t> bytes;
            if (!imagecodec::encodeJPG(image.pixels.get(), image.width, image.height, 75, bytes, failure)) std::abort();
            imagecodec::DecodedImage again;
            if (!imagecodec::decodeJPG(bytes.data(), bytes.size(), again, failure, FUZZ_PIXELS) ||
                again.width != image.width || again.height != image.height)
                std::abort();
        }
    }
    return 0;
}
