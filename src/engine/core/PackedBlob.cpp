/*
 * Builds and checks a compressed file image. pack compresses a block, puts its size in front and
 * computes a digest over both; load reads a file whole and hands it to unpack, which goes the
 * opposite way and checks before it inflates. The member data holds the image after pack but the
 * bare block after unpack, so save belongs after pack. Callers need the same key on both sides,
 * normally from keyFor.
 */
#include "engine/core/PackedBlob.h"

#include <cstring>
#include <new>
#include <vector>
#include <zlib.h>

#include "engine/core/FileStream.h"
#include "engine/core/Util.h"
#include "engine/core/WadArchive.h"

namespace {

constexpr uint32_t PRODUCT_FIELD = 32;
constexpr uint32_t VERSION_FIELD = 16;
constexpr uint32_t DIGEST_OFFSET = PRODUCT_FIELD + VERSION_FIELD; // 48
constexpr uint32_t PAYLOAD_OFFSET = PackedBlob::HEADER_SIZE;     // 64
// Written whatever the caller's texts are; no reader looks at them.
constexpr char PRODUCT_CODE[] = "TQZ";
constexpr char VERSION_TEXT[] = "3.60int";

// The digest takes an int length.
constexpr uint32_t MAX_IMAGE_SIZE = 0x7FFFFFFFu;

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The longest image a block of `blockSize` bytes can give.
uint64_t maxImageSize(uint32_t blockSize) { return PAYLOAD_OFFSET + 4 + uint64_t(compressBound(blockSize)); }

} // namespace

PackedBlob::PackedBlob() = default;
PackedBlob::~PackedBlob() = default;

uint32_t PackedBlob::keyFor(const std::string& fileName, const std::string& version) {
    std::string text = fileName;
    // The zero byte marks where the name ends: without it "ab" with "c" and "a" with "bc" would
    // give the same key.
    text.push_back('\0');
    text += version;
    return crc32(text.data(), int(text.size()));
}

bool PackedBlob::pack(const void* block, uint32_t blockSize, uint32_t key) {
    // The old data is released first, so the block passed in must not be this object's own data.
    data.reset();
    size = 0;
    if (blockSize == 0) return false;
    std::vector<uint8_t> compressed;
    if (!wad::compressBlock(static_cast<const uint8_t*>(block), blockSize, compressed)) return false;
    const uint64_t total = uint64_t(PAYLOAD_OFFSET) + 4 + compressed.size();
    if (total > MAX_IMAGE_SIZE) return false;

    // Zero-filled, so the rest of the two text fields is the same in each image.
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[total]());
    if (!image) return false;
    std::memcpy(image.get(), PRODUCT_CODE, sizeof(PRODUCT_CODE));
    std::memcpy(image.get() + PRODUCT_FIELD, VERSION_TEXT, sizeof(VERSION_TEXT));
    uint8_t* payload = image.get() + PAYLOAD_OFFSET;
    // Lowest byte first, as readU32 expects: a size of 1000 (0x3E8) is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i) payload[i] = uint8_t(blockSize >> (8 * i));
    std::memcpy(payload + 4, compressed.data(), compressed.size());
    // Covers the size and the stream but not the header: a 100-byte stream gives a 168-byte image
    // with 104 digested bytes.
    const Digest16 digest = md5WithKey(payload, int(total - PAYLOAD_OFFSET), key);
    std::memcpy(image.get() + DIGEST_OFFSET, digest.bytes, sizeof(digest.bytes));

    data = std::move(image);
    size = uint32_t(total);
    return true;
}

bool PackedBlob::unpack(const void* image, uint32_t imageSize, uint32_t key, std::optional<uint32_t> expectedSize) {
    data.reset();
    size = 0;
    // Must come before the subtraction below, which would wrap around for an image shorter than
    // the header.
    if (imageSize <= PAYLOAD_OFFSET || imageSize > MAX_IMAGE_SIZE) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    const uint8_t* payload = bytes + PAYLOAD_OFFSET;
    const uint32_t payloadSize = imageSize - PAYLOAD_OFFSET;

    Digest16 stored;
    std::memcpy(stored.bytes, bytes + DIGEST_OFFSET, sizeof(stored.bytes));
    if (!digestEquals(md5WithKey(payload, int(payloadSize), key), stored)) return false;
    if (payloadSize < 4) return false;

    // The block size comes from the file: it is checked before it sizes anything.
    const uint32_t blockSize = readU32(payload);
    const uint32_t streamSize = payloadSize - 4;
    // Limits the allocation to what a stream of this length could inflate to.
    if (blockSize == 0 || blockSize > wad::maxInflatedSize(streamSize)) return false;
    if (expectedSize && blockSize != *expectedSize) return false;

    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize]);
    if (!block) return false;
    if (wad::inflateEntry(payload + 4, streamSize, block.get(), blockSize) != wad::InflateStatus::Ok) return false;
    // Stored only after the last check, so a failure leaves data null and size 0.
    data = std::move(block);
    size = blockSize;
    return true;
}

bool PackedBlob::save(const std::string& path) const {
    if (!data) return false;
    DiskFileStream file(path, DiskFileStream::WRITE);
    if (!file.bOk) return false;
    file.write(data.get(), size);
    return file.close();
}

bool PackedBlob::load(const std::string& path, uint32_t key, std::optional<uint32_t> expectedSize) {
    data.reset();
    size = 0;
    DiskFileStream file(path, DiskFileStream::READ);
    if (!file.bOk) return false;
    const uint32_t length = file.size;
    if (length <= PAYLOAD_OFFSET || length > MAX_IMAGE_SIZE) return false;
    if (expectedSize && length > maxImageSize(*expectedSize)) return false;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[length]);
    if (!image || !wad::readExactly(file, image.get(), length)) return false;
    return unpack(image.get(), length, key, expectedSize);
}
