// The resources the interface looks up by name, made in the test: the game object's
// fonts (glyphless fonts that measure every character at a fixed width, glyphs on
// request), the frame textures with every frame registered, the map textures and
// sample-less sounds. Mixed into a fixture beside the engine root it works on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "game/app/Global.h"

namespace test {

class InterfaceResources {
protected:
    // Glyph widths and line heights of the two fonts the screens measure with.
    static constexpr int kMediumWidth = 10;
    static constexpr int kMediumLine = 20;
    static constexpr int kLargeWidth = 16;
    static constexpr int kLargeLine = 32;

    // The fonts go into the game object (the medium one serves as every small font).
    void installInterface(Qel* qel, Global& global) {
        root = qel;
        medium = makeFont(kMediumWidth, kMediumLine);
        large = makeFont(kLargeWidth, kLargeLine);
        global.fontTiny = global.fontSmall = global.fontSmallOutline = global.fontMedium = medium.get();
        global.fontLarge = large.get();
        addTexture("gui-game-button", 64, 64, 3);
        addTexture("gui-game-editbox", 64, 64, 2);
        addTexture("worldmap", 360, 180, 1);
        addTexture("pushpin", 16, 16, 2);
        addSound("pop");
        addSound("mouseClick");
    }
    // Before the engine root goes.
    void removeInterface(Global& global) {
        global.fontTiny = global.fontSmall = global.fontSmallOutline = global.fontMedium = nullptr;
        global.fontLarge = nullptr;
        textures.clear();
        sounds.clear();
        medium.reset();
        large.reset();
        root = nullptr;
    }

    static std::unique_ptr<FontQuad> makeFont(int glyphWidth, int lineHeight) {
        auto font = std::make_unique<FontQuad>();
        font->defaultWidth = glyphWidth;
        font->lineHeight = lineHeight;
        font->capHeight = lineHeight / 2;
        font->bUseCache = false;
        return font;
    }

    // Glyphs for the printable characters but the space, each as wide as the font
    // measures characters anyway, so that texts are drawn as one quad per glyph.
    void giveGlyphs(FontQuad* font) {
        auto texture = std::make_unique<Texture>(font->defaultWidth, font->lineHeight);
        for (int c = 0x21; c < 0x7F; ++c)
            font->symbolData[c].pQuad = static_cast<Quad*>(texture->skins[0]);
        textures.push_back(std::move(texture));
    }

    // One glyph per printable character but the space, each its own frame, entered in
    // `letterOf`, so that drawn letters read back as the text.
    void giveLetterGlyphs(FontQuad* font, std::map<const Skin*, char>& letterOf) {
        auto texture = std::make_unique<Texture>(font->defaultWidth, font->lineHeight);
        for (int c = 0x21; c < 0x7F; ++c) {
            auto* quad = new Quad;
            quad->pTexture = texture.get();
            quad->setPixelRect(PixelRect{0, 0, font->lineHeight, font->defaultWidth});
            texture->skins.push_back(quad);
            font->symbolData[c].pQuad = quad;
            letterOf[quad] = char(c);
        }
        textures.push_back(std::move(texture));
    }

    // A texture of `frames` frames side by side, registered with every frame.
    void addTexture(const std::string& name, int width, int height, int frames) {
        auto texture = std::make_unique<Texture>(width * frames, height);
        for (Skin* skin : texture->skins)
            delete skin;
        texture->skins.clear();
        for (int i = 0; i < frames; ++i) {
            auto* quad = new Quad;
            quad->pTexture = texture.get();
            quad->setPixelRect(PixelRect{i * width, 0, height, (i + 1) * width});
            texture->skins.push_back(quad);
            root->resourceManager->addResource(name + ":" + std::to_string(i), quad);
        }
        root->resourceManager->addResource(name, texture.get());
        textures.push_back(std::move(texture));
    }
    // A sound without a sample; lastPlayTime shows whether it was started.
    Sound* addSound(const std::string& name) {
        auto sound = std::make_unique<Sound>(name, 0, 1);
        root->resourceManager->addResource(name, sound.get());
        sounds.push_back(std::move(sound));
        return sounds.back().get();
    }
    Sound* sound(const std::string& name) const {
        return static_cast<Sound*>(root->resourceManager->find(name));
    }

    Qel* root = nullptr;
    std::unique_ptr<FontQuad> medium;
    std::unique_ptr<FontQuad> large;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Sound>> sounds;
};

} // namespace test
