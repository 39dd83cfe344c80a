// Reading the entries of an archive the size of the game's (about 200 files, text
// that compresses and noise that is stored as it is): mounting, every file through
// the file manager from disk, and the directory and inflation over memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/WadArchive.h"
#include "support/TestRoot.h"

namespace {

constexpr int FILE_COUNT = 200;

// The fixed seed gives the same sizes and contents on each run, so results can be compared. Every
// third file is noise, which makes 67 of the 200.
std::vector<WadFile> benchFiles() {
    std::mt19937 gen(20240611);
    static const char phrase[] = "[Skin 0]\r\nleft=0\r\ntop=0\r\nwidth=64\r\nheight=64\r\n";
    std::vector<WadFile> files;
    for (int i = 0; i < FILE_COUNT; ++i) {
        WadFile f;
        const bool noise = i % 3 == 0; // like sounds and already packed images
        // Noise files have 512 to 98815 bytes, text files 512 to 49663, so none is empty.
        const size_t size = 512 + gen() % (noise ? 96 * 1024 : 48 * 1024);
        f.name = (noise ? "sfx/sound" : "gfx/image") + std::to_string(i) + (noise ? ".ogg" : ".tga");
        f.bytes.resize(size);
        // Text repeats the 46-character phrase without its terminator, starting i characters in,
        // and adds one to the characters after each 4096 bytes, so the blocks differ. In file 1,
        // byte 0 is 'S' and byte 4096, if the file is that long, is 'i' + 1 = 'j'.
        for (size_t k = 0; k < size; ++k)
            f.bytes[k] = noise ? uint8_t(gen()) : uint8_t(phrase[(k + size_t(i)) % (sizeof(phrase) - 1)] + (k / 4096));
        files.push_back(std::move(f));
    }
    return files;
}

// The archive written once into a temporary folder that stays for the whole run.
struct BenchArchive {
    // The image in memory and the file on disk come from one writer, so the disk and memory
    // benchmarks read the same entries.
    BenchArchive() {
        files = benchFiles();
        WadWriter writer(true);
        for (const WadFile& f : files) writer.add(f.name, f.bytes.data(), uint32_t(f.bytes.size()));
        image = writer.image();
        path = root.dir.file("bench.dat");
        writer.save(path);
    }
    // Declared first, so it exists before the constructor asks it for a path and is destroyed
    // after the other members.
    test::TestRoot root;
    std::vector<WadFile> files;
    std::vector<uint8_t> image;
    std::string path;
};

// Built by whichever benchmark runs first; the callers fetch it before their timed loops, so
// building is not measured.
BenchArchive& archive() {
    static BenchArchive a;
    return a;
}

void BM_WadMount(benchmark::State& state) {
    BenchArchive& a = archive();
    for (auto _ : state) {
        // A new manager for each pass, so every mount starts unmounted.
        FileManager files;
        files.useWad(a.path);
        benchmark::DoNotOptimize(files.directory.size());
    }
}
BENCHMARK(BM_WadMount);

void BM_WadReadAllFromDisk(benchmark::State& state) {
    BenchArchive& a = archive();
    FileManager files;
    files.useWad(a.path);
    theQel->fileManager = &files;
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const WadFile& f : a.files) {
            LoadedFile file(f.name);
            benchmark::DoNotOptimize(file.pData);
            bytes += file.size;
        }
    }
    // The manager is a local of this function; the engine must not keep a pointer to it after the
    // return.
    theQel->fileManager = nullptr;
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_COUNT);
}
BENCHMARK(BM_WadReadAllFromDisk)->Unit(benchmark::kMillisecond);

void BM_WadReadAllFromMemory(benchmark::State& state) {
    BenchArchive& a = archive();
    int64_t bytes = 0;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // The directory is read through a stream, which gets its own copy of the image in each
        // pass; that copy is part of the time. Entry data is taken straight from the image, at
        // offsets counted from its start.
        MemoryFileStream in(uint32_t(a.image.size()));
        std::memcpy(in.buffer, a.image.data(), a.image.size());
        wad::Directory dir;
        wad::readDirectory(in, a.image.size(), "bench.dat", dir);
        for (const WadEntry& e : dir.entries) {
            // Sized to the unpacked length before anything is written into it. Shrinking a vector
            // keeps its memory, so allocation stops once the largest entry has been seen.
            out.resize(e.size);
            if (e.isCompressed())
                wad::inflateEntry(a.image.data() + e.offset, e.storedSize, out.data(), e.size);
            else
                std::memcpy(out.data(), a.image.data() + e.offset, e.size);
            benchmark::DoNotOptimize(out.data());
            bytes += e.size;
        }
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_COUNT);
}
BENCHMARK(BM_WadReadAllFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
