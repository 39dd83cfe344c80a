// Decoding a 512 x 512 image of each format from memory, as texture loading does
// for every image of the archive.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/media/ImageCodec.h"

namespace {

// One synthetic picture is encoded to TGA, BMP and JPG on first use, and each BM_Decode instance
// then decodes its own format repeatedly. The encoded bytes are function statics shared by the
// three benchmarks, so no input files are needed.
constexpr int SIDE = 512;

// Smooth shapes with some detail, so that the JPEG is of a typical size.
std::vector<UColor> benchPixels() {
    std::vector<UColor> px(size_t(SIDE) * SIDE);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            // The circle of radius 150 gives hard edges, the XOR term fine detail. Halving
            // coordinates keeps them in a byte: 511 / 2 is 255.
            const int dx = x - SIDE / 2, dy = y - SIDE / 2;
            const bool inside = dx * dx + dy * dy < 150 * 150;
            px[size_t(y) * SIDE + size_t(x)] =
                UColor::fromChannels(uint8_t(inside ? 220 : x / 2), uint8_t((x ^ y) & 0x3F), uint8_t(y / 2),
                                     uint8_t(inside ? 255 : 0));
        }
    return px;
}

const std::vector<uint8_t>& encoded(char format) {
    static const std::vector<UColor> px = benchPixels();
    static std::vector<uint8_t> tga, bmp, jpg;
    // An empty tga stands for all three buffers being unfilled. They are not changed afterwards,
    // so the returned references stay valid.
    if (tga.empty()) {
        imagecodec::DecodeFailure failure;
        imagecodec::encodeTGA(px.data(), SIDE, SIDE, tga);
        imagecodec::encodeBMP(px.data(), SIDE, SIDE, bmp);
        imagecodec::encodeJPG(px.data(), SIDE, SIDE, 85, jpg, failure);
    }
    return format == 't' ? tga : format == 'b' ? bmp : jpg;
}

template <char FORMAT>
void BM_Decode(benchmark::State& state) {
    // Fetched before the loop, so the first call's encoding is not timed.
    const std::vector<uint8_t>& bytes = encoded(FORMAT);
    for (auto _ : state) {
        // Built and destroyed in each iteration, so the cost of both counts in the result.
        imagecodec::DecodedImage image;
        imagecodec::DecodeFailure failure;
        const bool ok = FORMAT == 't'   ? imagecodec::decodeTGA(bytes.data(), bytes.size(), image, failure)
                        : FORMAT == 'b' ? imagecodec::decodeBMP(bytes.data(), bytes.size(), image, failure)
                                        : imagecodec::decodeJPG(bytes.data(), bytes.size(), image, failure);
        if (!ok) state.SkipWithError(failure.message.c_str());
        benchmark::DoNotOptimize(image.pixels.get());
    }
    // Bytes are those of the encoded input, which differ by format; the pixel rate, at 262144 per
    // decode, is the figure to compare across formats.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * SIDE * SIDE, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Decode, 't')->Name("ImageDecode/TGA512")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Decode, 'b')->Name("ImageDecode/BMP512")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Decode, 'j')->Name("ImageDecode/JPG512")->Unit(benchmark::kMicrosecond);
