// datagen --out DIR [--contact-sheet FILE.png] [--jobs N] [--code-page NAME=GLYPHS]...
// Makes the game's data archive DIR/TQZ.dat and the files beside it from the art,
// sound and music code of this tool, and for each code page the archive
// DIR/TQZ.dat.NAME of its font glyphs, listed in the file GLYPHS. The same sources
// always give the same bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ContactSheet.h"
#include "Manifest.h"
#include "fonts/CodePageFonts.h"
#include "Pipeline.h"
#include "engine/core/FileStream.h"
#include "engine/core/WadArchive.h"

namespace {

const char* const ARCHIVE_NAME = "TQZ.dat";

// One --code-page value split at its "=": the name goes into the archive's file name, and
// glyphList is the path of the list file, not the glyphs themselves.
struct CodePageOption {
    std::string name;
    std::string glyphList;
};

// An empty contactSheet means none is made, and jobs at 0 asks for one thread per hardware thread;
// parse replaces that 0, so the rest of the program sees at least 1.
struct Options {
    std::string out;
    std::string contactSheet;
    int jobs = 0;
    std::vector<CodePageOption> codePages;
};

// Exits with 2 for a wrong command line, so a caller can tell it from the 1 that fail returns for
// a build that went wrong.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "datagen: %s\nusage: datagen --out DIR [--contact-sheet FILE.png] [--jobs N] "
                 "[--code-page NAME=GLYPHS]...\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so this test comes before the name is looked at: an unknown
        // option in last place is reported as missing its value.
        if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--out") {
            o.out = value;
        } else if (arg == "--contact-sheet") {
            o.contactSheet = value;
        } else if (arg == "--jobs") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // strtol leaves end at the first character it cannot use, so "8x" is refused because
            // end points at the x. An empty value needs its own test, since end then points at the
            // terminator just as after a good number.
            if (value.empty() || *end != '\0' || n < 0 || n > 256) usage("--jobs wants a number from 0 to 256");
            o.jobs = int(n);
        } else if (arg == "--code-page") {
            const size_t equals = value.find('=');
            // The split is at the first "=", so "Korean=a=b.txt" gives the name "Korean" and the
            // path "a=b.txt". Neither side may be empty.
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
                usage("--code-page wants NAME=GLYPHS");
            o.codePages.push_back({value.substr(0, equals), value.substr(equals + 1)});
        } else {
            usage(("unknown option " + arg).c_str());
        }
    }
    if (o.out.empty()) usage("--out is required");
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    if (o.jobs == 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    return o;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    DiskFileStream file(path, DiskFileStream::WRITE);
    if (!file.bOk) return false;
    // An empty vector still makes the file, with no bytes in it.
    if (!bytes.empty()) file.write(bytes.data(), uint32_t(bytes.size()));
    return file.close();
}

// Serves only the sizes in the printed summaries, so a file that cannot be opened counts as 0 and
// is no error.
uint64_t fileSize(const std::string& path) {
    DiskFileStream written(path, DiskFileStream::READ);
    return written.bOk ? written.size : 0;
}

int fail(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) std::fprintf(stderr, "datagen: %s\n", p.c_str());
    std::fprintf(stderr, "datagen: %zu problem(s); stopped\n", problems.size());
    return 1;
}

// The archive of one code page's font textures; 0 when it was written.
int makeCodePageArchive(const CodePageOption& page, const std::string& mainArchive, int jobs) {
    std::ifstream in(page.glyphList, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Tests whether the list could be opened. An empty file sets the fail state of content, not of
    // in, so it goes on to parseGlyphList as an empty string.
    if (!in) return fail({"the glyph list '" + page.glyphList + "' cannot be read"});
    std::vector<uint32_t> glyphs;
    std::string why;
    if (!datagen::parseGlyphList(content.str(), glyphs, &why)) return fail({page.glyphList + ": " + why});
    const std::vector<std::string> pageProblems = datagen::checkCodePage(page.name, glyphs);
    if (!pageProblems.empty()) return fail(pageProblems);

    // The page gets a manifest of its own with nothing but its font textures, which then takes the
    // same check and build as the main one.
    datagen::Manifest manifest;
    datagen::addCodePageFontTextures(manifest, page.name, glyphs);
    const std::vector<std::string> manifestProblems = datagen::checkManifest(manifest);
    if (!manifestProblems.empty()) return fail(manifestProblems);
    datagen::BuildResult built = datagen::buildFiles(manifest, jobs, false);
    if (!built.problems.empty()) return fail(built.problems);
    std::vector<WadFile> archive;
    // Moves the bytes out of built.files, which must not be read for them afterwards.
    for (datagen::OutputFile& f : built.files) archive.push_back({f.path, std::move(f.bytes)});
    const std::string path = datagen::codePageArchiveName(mainArchive, page.name);
    if (!writeWadArchive(path, archive, true, &why)) return fail({why});
    std::printf("datagen: %s: %zu glyphs in %zu textures, %.2f MB\n", path.c_str(), glyphs.size(),
                manifest.textures.size(), double(fileSize(path)) / (1024.0 * 1024.0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const auto start = std::chrono::steady_clock::now();

    const datagen::Manifest manifest = datagen::buildManifest();
    const std::vector<std::string> manifestProblems = datagen::checkManifest(manifest);
    if (!manifestProblems.empty()) return fail(manifestProblems);

    datagen::BuildResult built = datagen::buildFiles(manifest, options.jobs, !options.contactSheet.empty());
    // Manifest and build problems end the run before the output folder is made, so they leave the
    // files of an earlier run untouched.
    if (!built.problems.empty()) return fail(built.problems);

    std::error_code made;
    // A folder that already exists is no error here; made is set only when the path cannot be
    // created.
    std::filesystem::create_directories(options.out, made);
    if (made) return fail({"cannot make the folder '" + options.out + "': " + made.message()});

    std::vector<WadFile> archive;
    for (datagen::OutputFile& f : built.files) {
        // Only archive files give up their bytes here; the loop that writes the loose files still
        // finds theirs in place.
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

    const uint64_t archiveBytes = fileSize(archivePath);
    // Stops at the first page that fails; the main archive and the pages before it stay on disk.
    for (const CodePageOption& page : options.codePages)
        if (const int failed = makeCodePageArchive(page, archivePath, options.jobs)) return failed;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("datagen: %s: %zu files (%zu textures, %zu audio), %.2f MB in %.2f s on %d threads\n",
                archivePath.c_str(), archive.size(), manifest.textures.size(), manifest.audio.size(),
                double(archiveBytes) / (1024.0 * 1024.0), seconds, options.jobs);
    return 0;
}
