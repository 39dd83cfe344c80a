// The WAD archive format (version 2): the directory entry, a reader of the header
// and directory that refuses damaged input instead of trusting it, the inflation
// of a compressed entry, and the writer that packs named byte blocks into an archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class FileStream;

constexpr int32_t WAD_VERSION = 2;
constexpr uint32_t WAD_HEADER_SIZE = 8;      // version, count
constexpr uint32_t WAD_ENTRY_SIZE = 92;      // name field, offset, size, storedSize
constexpr uint32_t WAD_NAME_FIELD_SIZE = 80; // a name holds at most 79 bytes and its zero
// Combined with every byte of a name field by exclusive or; the top bit marks a masked field.
constexpr uint8_t WAD_NAME_MASK = 0xB6;

struct WadEntry {
    std::string name;
    std::string wadFile; // the archive holding the data
    uint32_t offset = 0; // from the start of the archive file
    uint32_t size = 0;   // of the file itself
    uint32_t storedSize = 0;

    // Stored as a zlib stream of `storedSize` bytes rather than as the file's own bytes.
    bool isCompressed() const { return storedSize != size; }
};

namespace wad {

// Reads exactly n bytes; false on a short read or a read error.
bool readExactly(FileStream& in, void* buffer, size_t n);

// The most bytes a zlib stream of `storedSize` bytes can inflate to (deflate
// cannot do better than 1032 to 1); a larger claimed size is a damaged entry.
uint64_t maxInflatedSize(uint32_t storedSize);

// The name in an 80-byte field, unmasked when the top bit of its first byte is
// set; nothing when no zero byte ends it inside the field.
std::optional<std::string> decodeName(const uint8_t* field);

enum class DirectoryStatus { Ok, BadVersion, Damaged };

struct Directory {
    int32_t version = 0;
    std::vector<WadEntry> entries; // in file order, duplicates included
    std::string problem;           // what is damaged, when not Ok
};

// Reads the header and directory from `in`, positioned at the start of an archive
// of `fileSize` bytes. Every count, name, offset and size is checked against the
// file before anything is allocated or kept; on failure `entries` is empty.
DirectoryStatus readDirectory(FileStream& in, uint64_t fileSize, const std::string& wadFile, Directory& out);

enum class InflateStatus { Ok, Failed, WrongSize };
// Inflates a zlib stream into exactly `size` bytes at `out`.
InflateStatus inflateEntry(const uint8_t* stored, uint32_t storedSize, uint8_t* out, uint32_t size);

// zlib's compress of a block; false when zlib fails.
bool compressBlock(const uint8_t* data, uint32_t size, std::vector<uint8_t>& out);
// Whether a compressed length saves enough to be stored: below 95 % of the size.
bool compressionWorthIt(uint64_t compressedLength, uint32_t size);

} // namespace wad

// Builds an archive from named byte blocks, in the order they are added: masked
// names with pseudo-random filler, each block compressed when that saves enough
// and stored as it is otherwise. The same blocks give the same archive bytes.
class WadWriter {
public:
    explicit WadWriter(bool compress);

    enum class AddResult {
        Added,
        BadName,        // empty, 80 bytes or more, a zero byte inside, or a first byte above 127
        Duplicate,      // a block of that name was added before
        TooLarge,       // the archive would pass the 4 GiB that its offsets can address
        CompressFailed, // zlib refused
    };
    AddResult add(const std::string& name, const void* data, uint32_t size);

    // The directory as it will be written (names, offsets, sizes and stored sizes).
    std::vector<WadEntry> directory() const;
    size_t count() const { return names_.size(); }
    // Whether the block at `index` is stored as it is although compression is on.
    bool compressionRefused(size_t index) const { return refused_[index]; }

    // The whole archive file.
    std::vector<uint8_t> image() const;
    // Writes the archive through a temporary file; false (old file kept) on failure.
    bool save(const std::string& path) const;

private:
    uint8_t nextFiller();
    std::vector<uint8_t> headerAndDirectory() const;

    bool compress_;
    uint32_t fillerState_;
    uint64_t dataSize_ = 0;
    std::vector<std::string> names_;
    std::vector<uint32_t> sizes_;
    std::vector<std::vector<uint8_t>> stored_;     // the bytes written for each block
    std::vector<std::vector<uint8_t>> nameFields_; // masked, 80 bytes each
    std::vector<bool> refused_;
    std::unordered_set<std::string> nameSet_;
};

// One block of an archive to write.
struct WadFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Writes `files` as an archive at `path`; false with the reason in `problem` when a
// name cannot be stored, compression fails or the file cannot be written.
bool writeWadArchive(const std::string& path, const std::vector<WadFile>& files, bool compress,
                     std::string* problem = nullptr);
