// Packed data files from outside. The first byte picks the shape: 0 feeds the bytes
// as a whole file image (nearly always stopped by the digest); otherwise the rest is
// the payload of a file given a matching digest, which reaches the size checks and
// the inflation. What unpacks must pack and unpack to the same block.
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/PackedBlob.h"
#include "engine/core/Util.h"

namespace {

constexpr size_t INPUT_LIMIT = 1 << 16;
constexpr uint32_t FUZZ_KEY = 0x5A17C0DEu;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > INPUT_LIMIT) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> image;
    if (mode == 0) {
        image.assign(data + 1, data + size);
    } else {
        image.assign(PackedBlob::HEADER_SIZE, 0);
        image.insert(image.end(), data + 1, data + size);
        const Digest16 digest = md5WithKey(image.data() + PackedBlob::HEADER_SIZE,
                                           int(image.size() - PackedBlob::HEADER_SIZE), FUZZ_KEY);
        std::memcpy(image.data() + 48, digest.bytes, sizeof(digest.bytes));
    }
    // Odd modes also tell the size the caller expects, taken from the image.
    std::optional<uint32_t> expected;
    if ((mode & 1) && image.size() >= PackedBlob::HEADER_SIZE + 4) {
        uint32_t told = 0;
        std::memcpy(&told, image.data() + PackedBlob::HEADER_SIZE, 4);
        expected = (mode & 2) ? told : told + 1;
    }

    PackedBlob blob;
    if (!blob.unpack(image.data(), uint32_t(image.size()), FUZZ_KEY, expected)) {
        if (blob.data || blob.size) __builtin_trap();
        return 0;
    }
    if (!blob.data || blob.size == 0 || (expected && blob.size != *expected)) __builtin_trap();
    const std::vector<uint8_t> block(blob.data.get(), blob.data.get() + blob.size);
    PackedBlob again;
    if (!again.pack(block.data(), uint32_t(block.size()), FUZZ_KEY)) __builtin_trap();
    PackedBlob back;
    if (!back.unpack(again.data.get(), again.size, FUZZ_KEY, uint32_t(block.size()))) __builtin_trap();
    if (back.size != block.size() || std::memcmp(back.data.get(), block.data(), block.size()) != 0) __builtin_trap();
    return 0;
}
