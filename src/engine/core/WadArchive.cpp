/*
 * Packs named blocks into one archive file and reads the directory of such a file back. The file
 * is a header, then one fixed-size record per block, then the blocks themselves in the same order.
 * For reading, readDirectory checks each record against the file size, and inflateEntry restores a
 * compressed block. For writing, WadWriter::add prepares each block in memory; offsets are worked
 * out only when the archive is produced, because they depend on the final number of entries.
 * writeWadArchive runs that whole path and stops at the first block refused.
 */
#include "engine/core/WadArchive.h"

#include <cstring>
#include <zlib.h>

#include "engine/core/FileStream.h"
#include "engine/core/Util.h"

namespace {

constexpr uint64_t MAX_ARCHIVE_SIZE = 0xFFFFFFFFull; // offsets and sizes are 32-bit
// A fixed start makes each writer produce the same filler sequence.
constexpr uint32_t FILLER_SEED = 0x2F6B1D3Du;

// Little-endian whatever the machine. Each byte is widened before its shift, so a high top byte
// cannot overflow a signed int.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

namespace wad {

// Repeats the read because one call may return fewer bytes than asked. On failure the buffer may
// be partly filled and the stream has moved on. Asking for 0 bytes succeeds without reading.
bool readExactly(FileStream& in, void* buffer, size_t n) {
    uint8_t* at = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        // At most 1 GiB is asked for at a time, so the count fits the signed 32-bit result of
        // read.
        const uint32_t chunk = n > 0x40000000u ? 0x40000000u : uint32_t(n);
        const int32_t got = in.read(at, chunk);
        if (got <= 0) return false;
        at += got;
        n -= size_t(got);
    }
    return true;
}

// Widening comes before multiplying, since the product can pass 32 bits. Ten stored bytes allow at
// most 10320.
uint64_t maxInflatedSize(uint32_t storedSize) { return uint64_t(storedSize) * 1032u; }

std::optional<std::string> decodeName(const uint8_t* field) {
    uint8_t plain[WAD_NAME_FIELD_SIZE];
    // The mask itself has its top bit set, so a name starting with a byte below 128 always shows
    // the bit once masked: 'a', 0x61, is stored as 0xD7.
    const bool masked = (field[0] & 0x80) != 0;
    for (uint32_t i = 0; i < WAD_NAME_FIELD_SIZE; ++i) plain[i] = masked ? uint8_t(field[i] ^ WAD_NAME_MASK) : field[i];
    // The search stays inside the field, and the filler after the first zero is dropped.
    const void* end = std::memchr(plain, 0, WAD_NAME_FIELD_SIZE);
    if (!end) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(plain), static_cast<const uint8_t*>(end) - plain);
}

DirectoryStatus readDirectory(FileStream& in, uint64_t fileSize, const std::string& wadFile, Directory& out) {
    out.version = 0;
    out.entries.clear();
    out.problem.clear();

    uint8_t header[WAD_HEADER_SIZE];
    // Checking the size first also keeps the subtraction of the header size below from wrapping.
    if (fileSize < WAD_HEADER_SIZE || !readExactly(in, header, WAD_HEADER_SIZE)) {
        out.problem = "the header is cut short";
        return DirectoryStatus::Damaged;
    }
    // The version is stored before it is compared, so the caller can see it even when it is
    // refused.
    out.version = int32_t(readU32(header));
    if (out.version != WAD_VERSION) {
        out.problem = format("version %d instead of %d", out.version, WAD_VERSION);
        return DirectoryStatus::BadVersion;
    }
    const int32_t count = int32_t(readU32(header + 4));
    if (count <= 0) return DirectoryStatus::Ok;
    // Dividing the space left gives the number of records that fit, before memory is reserved for
    // them. A 192-byte file has room for (192 - 8) / 92 = 2, so a count of 3 is refused.
    if (uint64_t(count) > (fileSize - WAD_HEADER_SIZE) / WAD_ENTRY_SIZE) {
        out.problem = format("a directory of %d entries does not fit in %llu bytes", count,
                             static_cast<unsigned long long>(fileSize));
        return DirectoryStatus::Damaged;
    }

    std::vector<uint8_t> raw(size_t(count) * WAD_ENTRY_SIZE);
    if (!readExactly(in, raw.data(), raw.size())) {
        out.problem = "the directory is cut short";
        return DirectoryStatus::Damaged;
    }

    // Entries are collected here and handed over only at the end, so a damaged record leaves none
    // of its predecessors in `out`.
    std::vector<WadEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = raw.data() + size_t(i) * WAD_ENTRY_SIZE;
        std::optional<std::string> name = decodeName(record);
        if (!name) {
            out.problem = format("the name of entry %d has no end", i);
            return DirectoryStatus::Damaged;
        }
        WadEntry entry;
        entry.name = std::move(*name);
        entry.wadFile = wadFile;
        entry.offset = readU32(record + WAD_NAME_FIELD_SIZE);
        entry.size = readU32(record + WAD_NAME_FIELD_SIZE + 4);
        entry.storedSize = readU32(record + WAD_NAME_FIELD_SIZE + 8);
        // The sum is made in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10
        // and pass.
        if (uint64_t(entry.offset) + entry.storedSize > fileSize) {
            out.problem = format("entry '%s' runs past the end of the file", entry.name.c_str());
            return DirectoryStatus::Damaged;
        }
        if (entry.isCompressed() && entry.size > maxInflatedSize(entry.storedSize)) {
            out.problem = format("entry '%s' claims more bytes than its data can hold", entry.name.c_str());
            return DirectoryStatus::Damaged;
        }
        entries.push_back(std::move(entry));
    }
    out.entries = std::move(entries);
    return DirectoryStatus::Ok;
}

// `out` must have room for `size` bytes. zlib takes `inflated` as the room available and returns
// the length written, so a stream that is too long fails and a shorter one gives WrongSize.
InflateStatus inflateEntry(const uint8_t* stored, uint32_t storedSize, uint8_t* out, uint32_t size) {
    uLongf inflated = size;
    if (uncompress(out, &inflated, stored, storedSize) != Z_OK) return InflateStatus::Failed;
    return inflated == size ? InflateStatus::Ok : InflateStatus::WrongSize;
}

bool compressBlock(const uint8_t* data, uint32_t size, std::vector<uint8_t>& out) {
    // The buffer starts at zlib's worst-case length and is cut to the real one afterwards.
    uLongf length = compressBound(size);
    out.resize(length);
    if (compress(out.data(), &length, data, size) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

// Besides saving space, this keeps a compressed block strictly shorter than its original. Readers
// depend on that, since equal sizes mean the block is stored as it is. For 100 bytes, 94 is
// accepted and 95 is not.
bool compressionWorthIt(uint64_t compressedLength, uint32_t size) {
    return double(compressedLength) < 0.95 * double(size);
}

} // namespace wad

WadWriter::WadWriter(bool compress) : compress_(compress), fillerState_(FILLER_SEED) {}

// The 15-bit linear congruential generator, each value taken modulo 255.
uint8_t WadWriter::nextFiller() {
    fillerState_ = fillerState_ * 214013u + 2531011u;
    return uint8_t(((fillerState_ >> 16) & 0x7FFF) % 255);
}

// Either adds the block completely or leaves the writer as it was: the name is entered in the set
// early, and each later failure takes it out again.
WadWriter::AddResult WadWriter::add(const std::string& name, const void* data, uint32_t size) {
    // A first byte above 127 would lose its top bit under the mask, and decodeName would then take
    // the field for unmasked.
    if (name.empty() || name.size() >= WAD_NAME_FIELD_SIZE || name.find('\0') != std::string::npos ||
        (uint8_t(name[0]) & 0x80) != 0)
        return AddResult::BadName;
    if (!nameSet_.insert(name).second) return AddResult::Duplicate;

    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> stored;
    bool refused = false;
    if (compress_) {
        if (!wad::compressBlock(bytes, size, stored)) {
            nameSet_.erase(name);
            return AddResult::CompressFailed;
        }
        if (!wad::compressionWorthIt(stored.size(), size)) {
            refused = true;
            stored.clear();
        }
    }
    if (!compress_ || refused) stored.assign(bytes, bytes + size);

    // Counts the record of the new block too. This limit is what lets directory() narrow its
    // offsets to 32 bits.
    const uint64_t total = WAD_HEADER_SIZE + uint64_t(names_.size() + 1) * WAD_ENTRY_SIZE + dataSize_ + stored.size();
    if (total > MAX_ARCHIVE_SIZE) {
        nameSet_.erase(name);
        return AddResult::TooLarge;
    }

    std::vector<uint8_t> field(WAD_NAME_FIELD_SIZE);
    // The whole field is filled before the name is laid over it, so each added block draws 80
    // values and later filler does not depend on name lengths.
    for (uint8_t& b : field) b = nextFiller();
    std::memcpy(field.data(), name.c_str(), name.size() + 1);
    // The terminating zero is masked as well, so it is stored as 0xB6.
    for (uint8_t& b : field) b ^= WAD_NAME_MASK;

    // From here nothing is refused; the five lists grow together and share one index.
    dataSize_ += stored.size();
    names_.push_back(name);
    sizes_.push_back(size);
    stored_.push_back(std::move(stored));
    nameFields_.push_back(std::move(field));
    refused_.push_back(refused);
    return AddResult::Added;
}

std::vector<WadEntry> WadWriter::directory() const {
    std::vector<WadEntry> entries(names_.size());
    // Data begins after the complete directory. Two blocks stored in 100 and 50 bytes start at 8 +
    // 2 * 92 = 192 and at 292.
    uint64_t offset = WAD_HEADER_SIZE + uint64_t(names_.size()) * WAD_ENTRY_SIZE;
    for (size_t i = 0; i < names_.size(); ++i) {
        entries[i].name = names_[i];
        entries[i].offset = uint32_t(offset);
        entries[i].size = sizes_[i];
        entries[i].storedSize = uint32_t(stored_[i].size());
        offset += stored_[i].size();
    }
    return entries;
}

std::vector<uint8_t> WadWriter::headerAndDirectory() const {
    std::vector<uint8_t> out;
    out.reserve(WAD_HEADER_SIZE + names_.size() * WAD_ENTRY_SIZE);
    appendU32(out, uint32_t(WAD_VERSION));
    appendU32(out, uint32_t(names_.size()));
    const std::vector<WadEntry> entries = directory();
    for (size_t i = 0; i < entries.size(); ++i) {
        out.insert(out.end(), nameFields_[i].begin(), nameFields_[i].end());
        appendU32(out, entries[i].offset);
        appendU32(out, entries[i].size);
        appendU32(out, entries[i].storedSize);
    }
    return out;
}

std::vector<uint8_t> WadWriter::image() const {
    std::vector<uint8_t> out = headerAndDirectory();
    out.reserve(out.size() + dataSize_);
    for (const std::vector<uint8_t>& block : stored_) out.insert(out.end(), block.begin(), block.end());
    return out;
}

bool WadWriter::save(const std::string& path) const {
    DiskFileStream file(path, DiskFileStream::WRITE);
    if (!file.bOk) return false;
    const std::vector<uint8_t> head = headerAndDirectory();
    file.write(head.data(), uint32_t(head.size()));
    for (const std::vector<uint8_t>& block : stored_) {
        if (!block.empty()) file.write(block.data(), uint32_t(block.size()));
    }
    // The result of close decides whether the save succeeded.
    return file.close();
}

bool writeWadArchive(const std::string& path, const std::vector<WadFile>& files, bool compress, std::string* problem) {
    WadWriter writer(compress);
    for (const WadFile& file : files) {
        // The size is checked before the cast, which would otherwise turn 4 GiB plus 10 bytes into
        // 10.
        const WadWriter::AddResult result = file.bytes.size() > MAX_ARCHIVE_SIZE
                                                ? WadWriter::AddResult::TooLarge
                                                : writer.add(file.name, file.bytes.data(), uint32_t(file.bytes.size()));
        if (result == WadWriter::AddResult::Added) continue;
        if (problem) {
            const char* why = result == WadWriter::AddResult::BadName     ? "its name cannot be stored"
                              : result == WadWriter::AddResult::Duplicate ? "its name is used twice"
                              : result == WadWriter::AddResult::TooLarge  ? "the archive would pass 4 GiB"
                                                                          : "compression failed";
            *problem = format("'%s': %s", file.name.c_str(), why);
        }
        return false;
    }
    // The file is written only after all blocks were accepted, so a refused block leaves `path`
    // untouched.
    if (writer.save(path)) return true;
    if (problem) *problem = format("'%s' could not be written", path.c_str());
    return false;
}
