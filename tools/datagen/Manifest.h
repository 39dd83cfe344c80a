// The list of everything the data tool makes: every texture file with its frames,
// every sound and music file, and the loose files beside the archive. Each group of
// resources registers itself through one add... function, all called in a fixed
// order by main, so the same sources always give the same archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

class Canvas;

// One skin of a texture: a rectangle of the image in pixels (y down) and the
// adjustment of its origin, written to the skin file as left/top/width/height and
// origin_adjust_x/origin_adjust_y.
struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int adjustX = 0;
    int adjustY = 0;
};

enum class ImageFormat { Tga, Jpeg };

// One image file of the archive and the resources that load it.
struct TextureSpec {
    // Resource names that load this file; the first is the main one. Several names
    // share a file where the game loads one image twice (e.g. a boss garment and its
    // re-centred twin).
    std::vector<std::string> names;
    std::string path;   // archive path, exactly as the loader names it
    int flags = 0;      // texture flags the loader passes (0, 1, 2 or 10)
    int width = 0;      // image size in pixels
    int height = 0;
    ImageFormat format = ImageFormat::Tga;
    // The skins. Empty means one skin of the whole image and no skin file.
    std::vector<Frame> frames;
    // Write path + ".ini" even when frames is empty (never needed so far).
    bool forceSkinFile = false;
    // Draws the whole image; the canvas is width × height, transparent.
    std::function<void(Canvas&, const TextureSpec&)> draw;
    // Font textures are made by the font renderer, which fills the image and the
    // frames itself; draw is then unused.
    bool font = false;
};

enum class AudioKind { Sound, Music };

// One OGG Vorbis file of the archive.
struct AudioSpec {
    std::vector<std::string> names; // resource names that load this file
    std::string path;                // archive path
    AudioKind kind = AudioKind::Sound;
    bool loop = false;               // the loader plays it looped
    int sampleRate = 22050;
    int channels = 1;
    // Interleaved samples in [-1, 1] at sampleRate with `channels` channels.
    std::function<std::vector<float>(int sampleRate)> synth;
};

// A file written as it is (into the archive or beside it).
struct RawFileSpec {
    std::string path;
    bool inArchive = true;
    std::function<std::vector<uint8_t>()> make;
};

class Manifest {
public:
    void add(TextureSpec spec) { textures.push_back(std::move(spec)); }
    void add(AudioSpec spec) { audio.push_back(std::move(spec)); }
    void add(RawFileSpec spec) { rawFiles.push_back(std::move(spec)); }

    // The texture that loads under `name`, or null.
    const TextureSpec* findTexture(const std::string& name) const;
    const AudioSpec* findAudio(const std::string& name) const;

    std::vector<TextureSpec> textures;
    std::vector<AudioSpec> audio;
    std::vector<RawFileSpec> rawFiles;
};

// Frames laid out in a grid of equal cells, row by row from the top-left, each with
// the same origin adjustment.
std::vector<Frame> gridFrames(int count, int cellWidth, int cellHeight, int columns, int adjustX = 0,
                              int adjustY = 0);

// The groups, in the order main calls them. Each lives in its own source file.
void addSystemTextures(Manifest& m);     // start-up, system and debug
void addGuiTextures(Manifest& m);        // front-end frames, HUD and bars
void addBackgroundTextures(Manifest& m); // backgrounds and scenery
void addEffectTextures(Manifest& m);     // effects
void addPlayerTextures(Manifest& m);     // the ship, weapons, shots and pickups
void addEnemyTextures(Manifest& m);      // enemies
void addBossTextures(Manifest& m);       // bosses
void addCutsceneTextures(Manifest& m);   // cutscene props and scenery
void addFontTextures(Manifest& m);       // the seven bitmap-font textures
void addSounds(Manifest& m);             // sound effects and the two jingles
void addMusic(Manifest& m);              // the music streams
void addLooseFiles(Manifest& m);         // files beside the archive (TQZ.cfg.static)

// Every group, in order.
Manifest buildManifest();

} // namespace datagen
