// From the manifest to the files: checks the manifest, renders every texture,
// synthesises and encodes every sound and music file and makes the raw files on a
// pool of threads, then gathers the results in a fixed order, so the output never
// depends on how the work was scheduled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Manifest.h"

namespace datagen {

// One file the tool writes: into the archive, or beside it.
struct OutputFile {
    std::string path;
    std::vector<uint8_t> bytes;
    bool inArchive = true;
};

struct BuildResult {
    std::vector<OutputFile> files; // archive files sorted by path, then the loose files
    // The rendered images in manifest order, kept only when asked for (contact sheet).
    std::vector<std::unique_ptr<Canvas>> canvases;
    std::vector<std::string> problems; // empty when everything was made
};

// Problems of the manifest itself: files that would clash in the archive, names
// loaded twice, frames outside their image, names the engine cannot store or would
// decode as another image format. Empty when the manifest is sound.
std::vector<std::string> checkManifest(const Manifest& m);

// A fixed 32-bit hash (FNV-1a) of a text: the stream serial of an OGG file.
uint32_t pathHash(const std::string& text);

// Vorbis quality of an audio file of this kind.
float audioQuality(AudioKind kind);

// Makes every file of a checked manifest with `jobs` threads (at least one).
BuildResult buildFiles(const Manifest& m, int jobs, bool keepCanvases);

} // namespace datagen
