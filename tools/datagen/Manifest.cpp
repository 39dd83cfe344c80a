/*
 * Builds the manifest by letting the groups add their specs one after another, and finds a texture
 * or audio spec by any of its resource names.
 */
#include "Manifest.h"

namespace datagen {

namespace {

// A linear search in which the first match wins. The result points into the vector, so adding
// another spec of that kind can leave it dangling.
template <typename Spec> const Spec* findByName(const std::vector<Spec>& specs, const std::string& name) {
    for (const Spec& spec : specs) {
        for (const std::string& n : spec.names) {
            if (n == name) return &spec;
        }
    }
    return nullptr;
}

} // namespace

const TextureSpec* Manifest::findTexture(const std::string& name) const { return findByName(textures, name); }

const AudioSpec* Manifest::findAudio(const std::string& name) const { return findByName(audio, name); }

std::vector<Frame> gridFrames(int count, int cellWidth, int cellHeight, int columns, int adjustX, int adjustY) {
    std::vector<Frame> frames;
    if (count <= 0 || columns <= 0) return frames;
    frames.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Frame f;
        // With 4 columns of 32x16 cells, frame 6 lies at left 64, top 16.
        f.left = (i % columns) * cellWidth;
        f.top = (i / columns) * cellHeight;
        f.width = cellWidth;
        f.height = cellHeight;
        f.adjustX = adjustX;
        f.adjustY = adjustY;
        frames.push_back(f);
    }
    return frames;
}

Manifest buildManifest() {
    Manifest m;
    // The order of these calls is the order of the specs in the manifest's vectors.
    addSystemTextures(m);
    addGuiTextures(m);
    addBackgroundTextures(m);
    addEffectTextures(m);
    addPlayerTextures(m);
    addEnemyTextures(m);
    addBossTextures(m);
    addCutsceneTextures(m);
    addFontTextures(m);
    addSounds(m);
    addMusic(m);
    addLooseFiles(m);
    return m;
}

} // namespace datagen
