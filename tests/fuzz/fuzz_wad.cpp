// Archive images from outside: the directory reader must refuse what is damaged
// without reading out of bounds, and what it accepts must be readable and must
// survive a rewrite by the writer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/WadArchive.h"

namespace {

constexpr size_t INPUT_LIMIT = 1 << 16;
constexpr uint64_t INFLATE_BUDGET = 64ull << 20; // bytes inflated per input at most

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INPUT_LIMIT) return 0;
    MemoryFileStream in{uint32_t(size)};
    if (size) std::memcpy(in.buffer, data, size);
    wad::Directory dir;
    if (wad::readDirectory(in, size, "fuzz.dat", dir) != wad::DirectoryStatus::Ok) {
        if (!dir.entries.empty()) __builtin_trap();
        return 0;
    }

    WadWriter writer(true);
    std::vector<std::vector<uint8_t>> kept;
    uint64_t budget = INFLATE_BUDGET;
    for (const WadEntry& e : dir.entries) {
        if (uint64_t(e.offset) + e.storedSize > size) __builtin_trap();
        const uint8_t* stored = data + e.offset;
        std::vector<uint8_t> bytes;
        if (!e.isCompressed()) {
            bytes.assign(stored, stored + e.storedSize);
        } else {
            if (e.size > budget) continue;
            budget -= e.size;
            std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[e.size ? e.size : 1]);
            if (!out || wad::inflateEntry(stored, e.storedSize, out.get(), e.size) != wad::InflateStatus::Ok) continue;
            bytes.assign(out.get(), out.get() + e.size);
        }
        if (writer.add(e.name, bytes.data(), uint32_t(bytes.size())) == WadWriter::AddResult::Added)
            kept.push_back(std::move(bytes));
    }

    // What the writer makes of the accepted entries reads back the same.
    const std::vector<uint8_t> image = writer.image();
    MemoryFileStream again(uint32_t(image.size()));
    std::memcpy(again.buffer, image.data(), image.size());
    wad::Directory reread;
    if (wad::readDirectory(again, image.size(), "again.dat", reread) != wad::DirectoryStatus::Ok) __builtin_trap();
    const std::vector<WadEntry> written = writer.directory();
    if (reread.entries.size() != written.size()) __builtin_trap();
    for (size_t i = 0; i < written.size(); ++i) {
        const WadEntry& e = reread.entries[i];
        if (e.name != written[i].name || e.size != kept[i].size() || e.storedSize != written[i].storedSize)
            __builtin_trap();
        if (!e.isCompressed() && e.size && std::memcmp(image.data() + e.offset, kept[i].data(), e.size) != 0) __builtin_trap();
    }
    return 0;
}
