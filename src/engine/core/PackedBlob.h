// A block of bytes kept in a file, compressed with zlib and guarded by an MD5
// digest over a key built from the file's name and version text, so that a damaged,
// changed, renamed or other-version file is refused. An integrity check, not a
// protection against deliberate tampering: the key can be rebuilt by anyone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PackedBlob {
public:
    PackedBlob();
    virtual ~PackedBlob();

    PackedBlob(const PackedBlob&) = delete;
    PackedBlob& operator=(const PackedBlob&) = delete;

    // Product code (32 bytes), version (16), digest (16); then the block size and the stream.
    static constexpr uint32_t HEADER_SIZE = 64;

    // After pack: the whole file image. After unpack or load: the block.
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;

    // False, with no data, for an empty block or when compression fails.
    bool pack(const void* block, uint32_t blockSize, uint32_t key);
    // False, with no data, when any check fails; with `expectedSize`, a block of
    // another size is refused before anything is inflated.
    bool unpack(const void* image, uint32_t imageSize, uint32_t key,
                std::optional<uint32_t> expectedSize = std::nullopt);
    // Writes the image through a temporary file; false (old file kept) when there is
    // nothing to write or the file cannot be written.
    bool save(const std::string& path) const;
    // Reads and unpacks a file; a file longer than an image of `expectedSize` could be is refused unread.
    bool load(const std::string& path, uint32_t key, std::optional<uint32_t> expectedSize = std::nullopt);

    // The key of a file name (without its folder) and a version text.
    static uint32_t keyFor(const std::string& fileName, const std::string& version);
};
