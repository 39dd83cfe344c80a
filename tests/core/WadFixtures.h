// Byte blocks and archive images for the file tests: random and compressible
// blocks, a block that compresses to exactly 95 %, and edits of an archive image.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/core/WadArchive.h"

namespace test {

inline std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = uint8_t(gen());
    return out;
}

inline std::vector<uint8_t> textBytes(size_t n) {
    static const char phrase[] = "The hens return at dawn; the eggs fall at noon. ";
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(phrase[i % (sizeof(phrase) - 1)]);
    return out;
}

inline std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Random bytes followed by zeros, sized so that zlib compresses the block to
// exactly 95 % of its length: for each length of noise, the zeros are grown to the
// length at which the compressed size would be 95 % until that holds or fails.
inline std::vector<uint8_t> blockAtCompressionThreshold() {
    const std::vector<uint8_t> noise = randomBytes(4000, 7);
    std::vector<uint8_t> block, packed;
    for (size_t r = 1000; r < 3000; ++r) {
        size_t total = r;
        for (int step = 0; step < 30; ++step) {
            block.assign(noise.begin(), noise.begin() + long(r));
            block.resize(total, 0);
            wad::compressBlock(block.data(), uint32_t(block.size()), packed);
            if (packed.size() * 20 == total * 19) return block;
            const size_t next = (packed.size() * 20 + 18) / 19;
            if (next <= total) break;
            total = next;
        }
    }
    return {};
}

// Offset of entry i's 92-byte record in an archive image.
inline size_t entryRecord(size_t i) { return WAD_HEADER_SIZE + i * WAD_ENTRY_SIZE; }

inline void putU32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(value >> (8 * i));
}

inline uint32_t getU32(const std::vector<uint8_t>& image, size_t at) {
    return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
           uint32_t(image[at + 3]) << 24;
}

// Turns entry i's masked name field into a plain one, as older writers left them.
inline void unmaskName(std::vector<uint8_t>& image, size_t i) {
    for (size_t k = 0; k < WAD_NAME_FIELD_SIZE; ++k) image[entryRecord(i) + k] ^= WAD_NAME_MASK;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace test
