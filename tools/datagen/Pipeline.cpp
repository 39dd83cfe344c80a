/*
 * Checks a manifest and turns it into finished files. checkManifest passes the specs through one
 * Checker, which collects problems as text instead of stopping at the first. buildFiles makes one
 * task and one result slot for each spec, lets runAll share the tasks among threads, then gathers
 * the slots in manifest order and sorts the files, so thread timing has no influence on the order
 * of the result. Run the check first: the build calls draw, synth and make without testing that
 * they are set.
 */
#include "Pipeline.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "SkinFile.h"
#include "audio/OggEncode.h"
#include "engine/core/Util.h"

namespace datagen {

namespace {

constexpr size_t MAX_ENTRY_NAME = 79;   // the archive's name field holds 79 bytes and a zero
constexpr int MAX_IMAGE_SIDE = 4096;

// The skins the skin file lists; none means no skin file.
std::vector<Frame> skinFileFrames(const TextureSpec& t) {
    // Without frames, a skin file is written only when forced, and then it lists the whole image
    // as its single frame.
    if (!t.frames.empty() || !t.forceSkinFile) return t.frames;
    Frame whole;
    whole.width = t.width;
    whole.height = t.height;
    return {whole};
}

bool storableName(const std::string& name) {
    if (name.empty() || name.size() > MAX_ENTRY_NAME) return false;
    // The unsigned type matters: with a signed char, bytes above 127 would be negative and pass
    // the test.
    for (unsigned char c : name) {
        if (c == 0 || c > 127) return false;
    }
    return true;
}

// The format the engine decodes a file name as: the first of ".tga", ".bmp" and
// ".jpg" found in the lower-cased name.
std::string decodedFormat(std::string path) {
    // path is a copy, so lowering it leaves the caller's string alone. "a.jpg.tga" and "a.tga.jpg"
    // both give ".tga", because the order of the list decides and not the place in the name.
    toLower(path);
    for (const char* ext : {".tga", ".bmp", ".jpg"}) {
        if (path.find(ext) != std::string::npos) return ext;
    }
    return "";
}

// A loose file lies in the output folder itself: a plain file name.
bool plainFileName(const std::string& path) {
    return !path.empty() && path != "." && path != ".." && path.find('/') == std::string::npos &&
           path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
}

// Archive paths, loose files and resource names are kept in separate maps, so the same text may
// appear once in each. One Checker must see the whole manifest, or clashes between textures,
// sounds and raw files would be missed.
class Checker {
public:
    std::vector<std::string> problems;

    void archivePath(const std::string& path, const std::string& owner) {
        if (!storableName(path)) problems.push_back(format("%s: archive path '%s' cannot be stored", owner.c_str(), path.c_str()));
        claim(archivePaths, path, owner, "archive path");
    }
    void loosePath(const std::string& path, const std::string& owner) {
        if (!plainFileName(path)) problems.push_back(format("%s: '%s' is not a plain file name", owner.c_str(), path.c_str()));
        claim(loosePaths, path, owner, "file");
    }
    void resourceName(const std::string& name, const std::string& owner) {
        if (name.empty()) problems.push_back(format("%s: empty resource name", owner.c_str()));
        claim(names, name, owner, "resource name");
    }

private:
    void claim(std::map<std::string, std::string>& seen, const std::string& key, const std::string& owner,
               const char* what) {
        // emplace leaves an existing entry as it is, so a third user of a key is reported against
        // the first owner, not the second.
        const auto [it, fresh] = seen.emplace(key, owner);
        if (!fresh) problems.push_back(format("%s '%s' is used by both %s and %s", what, key.c_str(), it->second.c_str(), owner.c_str()));
    }
    std::map<std::string, std::string> archivePaths, loosePaths, names;
};

void checkTexture(Checker& c, const TextureSpec& t) {
    // Messages name the spec by its main resource name, or by its path when it has none.
    const std::string owner = t.names.empty() ? t.path : t.names.front();
    if (t.names.empty()) c.problems.push_back(format("texture '%s' has no resource name", t.path.c_str()));
    for (const std::string& n : t.names) c.resourceName(n, owner);
    c.archivePath(t.path, owner);
    const std::vector<Frame> frames = skinFileFrames(t);
    // The skin file takes an archive entry of its own. Its four extra characters count too, so a
    // texture with frames can have a path of at most 75.
    if (!frames.empty()) c.archivePath(t.path + ".ini", owner);

    const std::string wanted = t.format == ImageFormat::Tga ? ".tga" : ".jpg";
    if (decodedFormat(t.path) != wanted)
        c.problems.push_back(format("%s: '%s' would not be read as %s", owner.c_str(), t.path.c_str(), wanted.c_str()));
    if (t.width <= 0 || t.height <= 0 || t.width > MAX_IMAGE_SIDE || t.height > MAX_IMAGE_SIDE)
        c.problems.push_back(format("%s: image size %dx%d", owner.c_str(), t.width, t.height));
    if (!t.draw) c.problems.push_back(format("%s: nothing draws it", owner.c_str()));
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // The right and bottom edges may touch the image's: left 96 with width 32 fits an image
        // 128 wide, left 97 does not.
        if (f.width <= 0 || f.height <= 0 || f.left < 0 || f.top < 0 || f.left + f.width > t.width ||
            f.top + f.height > t.height)
            c.problems.push_back(format("%s: frame %zu (%d,%d %dx%d) is not inside the %dx%d image", owner.c_str(), i,
                                        f.left, f.top, f.width, f.height, t.width, t.height));
    }
}

void checkAudio(Checker& c, const AudioSpec& a) {
    const std::string owner = a.names.empty() ? a.path : a.names.front();
    if (a.names.empty()) c.problems.push_back(format("audio file '%s' has no resource name", a.path.c_str()));
    for (const std::string& n : a.names) c.resourceName(n, owner);
    c.archivePath(a.path, owner);
    // The length is tested first because size() - 4 would wrap around on a shorter path. The
    // comparison is case-sensitive, so ".OGG" is refused.
    if (a.path.size() < 4 || a.path.compare(a.path.size() - 4, 4, ".ogg") != 0)
        c.problems.push_back(format("%s: '%s' is not an .ogg name", owner.c_str(), a.path.c_str()));
    if (a.channels < 1 || a.channels > 2) c.problems.push_back(format("%s: %d channels", owner.c_str(), a.channels));
    if (a.sampleRate < 8000 || a.sampleRate > 48000)
        c.problems.push_back(format("%s: sample rate %d", owner.c_str(), a.sampleRate));
    if (!a.synth) c.problems.push_back(format("%s: nothing synthesises it", owner.c_str()));
}

// Runs every task on `jobs` threads; each task writes only its own result slot.
void runAll(const std::vector<std::function<void()>>& tasks, int jobs) {
    // The shared counter hands each index to exactly one worker, so a task runs once and a free
    // thread takes the next one waiting.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < tasks.size(); i = next++) tasks[i]();
    };
    // Eight jobs for three tasks give three threads; zero or negative jobs still give one.
    const int threads = std::max(1, std::min<int>(jobs, int(tasks.size())));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works as well.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    // Nothing may return before the joins: the workers use next and tasks by reference, and the
    // caller reads the slots straight afterwards.
    for (std::thread& t : pool) t.join();
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// What one task leaves behind. An empty problem means success; a texture or audio task that fails
// adds no files.
struct Slot {
    std::vector<OutputFile> files;
    std::unique_ptr<Canvas> canvas;
    std::string problem;
};

void renderTexture(const TextureSpec& t, bool keepCanvas, Slot& out) {
    auto canvas = std::make_unique<Canvas>(t.width, t.height);
    // cairo reports a failed creation through the surface's status rather than a null pointer, so
    // it is tested before drawing.
    if (cairo_surface_status(canvas->surface()) != CAIRO_STATUS_SUCCESS) {
        out.problem = format("%s: no canvas of %dx%d", t.path.c_str(), t.width, t.height);
        return;
    }
    t.draw(*canvas, t);
    // An error stays in a cairo context once it has occurred, so one test after drawing catches a
    // failure in any earlier call on it.
    if (cairo_status(canvas->cr()) != CAIRO_STATUS_SUCCESS) {
        out.problem = format("%s: drawing failed: %s", t.path.c_str(), cairo_status_to_string(cairo_status(canvas->cr())));
        return;
    }
    out.files.push_back({t.path, t.format == ImageFormat::Tga ? canvas->toTga() : canvas->toJpeg(), true});
    const std::vector<Frame> frames = skinFileFrames(t);
    if (!frames.empty()) out.files.push_back({t.path + ".ini", bytesOf(skinFileText(frames)), true});
    // Otherwise the canvas is freed here, so finished images don't pile up in memory during the
    // build.
    if (keepCanvas) out.canvas = std::move(canvas);
}

void encodeAudio(const AudioSpec& a, Slot& out) {
    const std::vector<float> samples = a.synth(a.sampleRate);
    // The samples are interleaved and must divide evenly among the channels: 5 samples for 2
    // channels are refused.
    if (samples.empty() || samples.size() % size_t(a.channels) != 0) {
        out.problem = format("%s: %zu samples for %d channels", a.path.c_str(), samples.size(), a.channels);
        return;
    }
    std::string why;
    // The hash depends on the path alone, so this argument stays the same from build to build. An
    // empty result counts as failure.
    std::vector<uint8_t> ogg = encodeOgg(samples, a.sampleRate, a.channels, audioQuality(a.kind), pathHash(a.path), &why);
    if (ogg.empty()) {
        out.problem = format("%s: encoding failed: %s", a.path.c_str(), why.c_str());
        return;
    }
    out.files.push_back({a.path, std::move(ogg), true});
}

} // namespace

uint32_t pathHash(const std::string& text) {
    // This is 32-bit FNV-1a: xor first, then multiply, with the product wrapping at 32 bits. Empty
    // text returns the starting value.
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

float audioQuality(AudioKind kind) { return kind == AudioKind::Music ? 0.2f : 0.3f; }

std::vector<std::string> checkManifest(const Manifest& m) {
    Checker c;
    for (const TextureSpec& t : m.textures) checkTexture(c, t);
    for (const AudioSpec& a : m.audio) checkAudio(c, a);
    for (const RawFileSpec& r : m.rawFiles) {
        if (r.inArchive)
            c.archivePath(r.path, r.path);
        else
            c.loosePath(r.path, r.path);
        if (!r.make) c.problems.push_back(format("%s: nothing makes it", r.path.c_str()));
    }
    return c.problems;
}

BuildResult buildFiles(const Manifest& m, int jobs, bool keepCanvases) {
    // Sized once and never grown, because the tasks hold references to the slots. Textures come
    // first, which the canvas test below relies on.
    std::vector<Slot> slots(m.textures.size() + m.audio.size() + m.rawFiles.size());
    std::vector<std::function<void()>> tasks;
    tasks.reserve(slots.size());
    size_t s = 0;
    for (const TextureSpec& t : m.textures) {
        Slot& slot = slots[s++];
        // The spec and the slot are captured by reference; both outlive the task, since runAll
        // returns only after the last one has finished.
        tasks.push_back([&t, &slot, keepCanvases] { renderTexture(t, keepCanvases, slot); });
    }
    for (const AudioSpec& a : m.audio) {
        Slot& slot = slots[s++];
        tasks.push_back([&a, &slot] { encodeAudio(a, slot); });
    }
    for (const RawFileSpec& r : m.rawFiles) {
        Slot& slot = slots[s++];
        tasks.push_back([&r, &slot] { slot.files.push_back({r.path, r.make(), r.inArchive}); });
    }
    runAll(tasks, jobs);

    BuildResult result;
    // One failed spec doesn't stop the others: its problem is listed and their files are still
    // returned.
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (!slot.problem.empty()) result.problems.push_back(slot.problem);
        for (OutputFile& f : slot.files) result.files.push_back(std::move(f));
        // A null canvas is passed on too, so canvases[i] always belongs to textures[i].
        if (i < m.textures.size()) result.canvases.push_back(std::move(slot.canvas));
    }
    // Archive files come first, then loose ones, both by path in byte order, so "B.tga" precedes
    // "a.tga". Equal paths keep their manifest order.
    std::stable_sort(result.files.begin(), result.files.end(), [](const OutputFile& a, const OutputFile& b) {
        if (a.inArchive != b.inArchive) return a.inArchive;
        return a.path < b.path;
    });
    return result;
}

} // namespace datagen
