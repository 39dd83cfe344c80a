// datagen --out DIR [--contact-sheet FILE.png] [--jobs N]
// Makes the game's data archive DIR/TQZ.dat and the files beside it from the art,
// sound and music code of this tool. The same sources always give the same bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ContactSheet.h"
#include "Manifest.h"
#include "Pipeline.h"
#include "engine/core/FileStream.h"
#include "engine/core/WadArchive.h"

namespace {

const char* const ARCHIVE_NAME = "TQZ.dat";

struct Options {
    std::string out;
    std::string contactSheet;
    int jobs = 0;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "datagen: %s\nusage: datagen --out DIR [--contact-sheet FILE.png] [--jobs N]\n", why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--out") {
            o.out = value;
        } else if (arg == "--contact-sheet") {
            o.contactSheet = value;
        } else if (arg == "--jobs") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 0 || n > 256) usage("--jobs wants a number from 0 to 256");
            o.jobs = int(n);
        } else {
            usage(("unknown option " + arg).c_str());
        }
    }
    if (o.out.empty()) usage("--out is required");
    if (o.jobs == 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    return o;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    DiskFileStream file(path, DiskFileStream::WRITE);
    if (!file.bOk) return false;
    if (!bytes.empty()) file.write(bytes.data(), uint32_t(bytes.size()));
    return file.close();
}

int fail(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) std::fprintf(stderr, "datagen: %s\n", p.c_str());
    std::fprintf(stderr, "datagen: %zu problem(s); stopped\n", problems.size());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const auto start = std::chrono::steady_clock::now();

    const datagen::Manifest manifest = datagen::buildManifest();
    const std::vector<std::string> manifestProblems = datagen::checkManifest(manifest);
    if (!manifestProblems.empty()) return fail(manifestProblems);

    datagen::BuildResult built = datagen::buildFiles(manifest, options.jobs, !options.contactSheet.empty());
    if (!built.problems.empty()) return fail(built.problems);

    std::error_code made;
    std::filesystem::create_directories(options.out, made);
    if (made) return fail({"cannot make the folder '" + options.out + "': " + made.message()});

    std::vector<WadFile> archive;
    for (datagen::OutputFile& f : built.files) {
        if (f.inArchive) archive.push_back({f.path, std::move(f.bytes)});
    }
    const std::string archivePath = options.out + "/" + ARCHIVE_NAME;
    std::string problem;
    if (!writeWadArchive(archivePath, archive, true, &problem)) return fail({problem});
    for (const datagen::OutputFile& f : built.files) {
        if (!f.inArchive && !writeFile(options.out + "/" + f.path, f.bytes))
            return fail({"'" + options.out + "/" + f.path + "' could not be written"});
    }
    if (!options.contactSheet.empty() &&
        !datagen::writeContactSheet(options.contactSheet, manifest, built.canvases, &problem))
        return fail({problem});

    uint64_t archiveBytes = 0;
    {
        DiskFileStream written(archivePath, DiskFileStream::READ);
        archiveBytes = written.bOk ? written.size : 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("datagen: %s: %zu files (%zu textures, %zu audio), %.2f MB in %.2f s on %d threads\n",
                archivePath.c_str(), archive.size(), manifest.textures.size(), manifest.audio.size(),
                double(archiveBytes) / (1024.0 * 1024.0), seconds, options.jobs);
    return 0;
}
