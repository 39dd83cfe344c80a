// Test scaffolding for the local effects: an engine root on the null backends, the
// game object with a chosen detail, every texture the effects look up registered with
// its frames side by side (each frame also as "name:i"), a seeded cosmetic generator,
// and a layer node that ticks and renders its effects and destroys the dead ones.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "qelplat/media_backend.h"
#include "support/ScreenStackFixture.h"

namespace test {

class FxFixture : public QelRootFixture {
protected:
    // Ticks of 1/64 s: exact in binary, so ages add up exactly.
    static constexpr double kTick = 1.0 / 64;

    struct TextureSpec {
        const char* name;
        int frames;
        int frameWidth;
        int frameHeight;
        int anchor; // of every frame; -1 keeps the centre
    };

    void SetUp() override {
        plat::null::setRasterizer(false);
        qel = start();
        theGlobal = &settings;
        for (const TextureSpec& spec : kTextures)
            addTexture(spec);
        qelSrand(12345);
        layer = new QelBase;
    }
    void TearDown() override {
        delete layer;
        theGlobal = nullptr;
        for (Texture* texture : textures)
            delete texture;
        delete qel;
        theQel = nullptr;
        plat::null::setRasterizer(true);
    }

    // `frames` frames of w x h side by side, registered as the texture and its frames.
    Texture* addTexture(const TextureSpec& spec) {
        auto* texture = new Texture(spec.frames * spec.frameWidth, spec.frameHeight);
        for (Skin* skin : texture->skins)
            delete skin;
        texture->skins.clear();
        for (int i = 0; i < spec.frames; ++i) {
            auto* quad = new Quad;
            quad->pTexture = texture;
            quad->setPixelRect(
                PixelRect{i * spec.frameWidth, 0, spec.frameHeight, (i + 1) * spec.frameWidth});
            if (spec.anchor >= 0)
                quad->setOrigin(spec.anchor);
            texture->skins.push_back(quad);
            qel->resourceManager->addResource(std::string(spec.name) + ":" + std::to_string(i), quad);
        }
        qel->resourceManager->addResource(spec.name, texture);
        textures.push_back(texture);
        return texture;
    }
    Skin* skin(const std::string& name) { return static_cast<Skin*>(qel->resourceManager->find(name)); }
    Texture* texture(const std::string& name) {
        return static_cast<Texture*>(qel->resourceManager->find(name));
    }

    // One tick of the layer at the running time; dead effects go as it passes them.
    void tick(double dt = kTick) {
        time += dt;
        layer->tick(time, dt);
    }
    // Ticks until the layer is empty; the number of ticks, or -1 after `limit`.
    int ticksUntilEmpty(double dt = kTick, int limit = 10000) {
        for (int i = 1; i <= limit; ++i) {
            tick(dt);
            if (!layer->firstChild)
                return i;
        }
        return -1;
    }
    // The children of a node as their class.
    template <class T> static std::vector<T*> childrenOf(QelBase* node) {
        std::vector<T*> out;
        for (BasicLink* child = node->firstChild; child; child = child->next)
            out.push_back(static_cast<T*>(child));
        return out;
    }
    template <class T> T* add(T* effect) {
        layer->append(effect);
        return effect;
    }

    // The draws of one render of the layer, inside a scene.
    std::vector<plat::null::DrawRecord> renderLayer() {
        plat::null::clearDrawRecords();
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        device->BeginScene();
        layer->render();
        device->EndScene();
        return plat::null::drawRecords();
    }
    // The device texture a draw used, of a registered texture.
    const IDirect3DBaseTexture8* deviceTexture(const std::string& name) { return texture(name)->dxTexture; }

    static constexpr TextureSpec kTextures[] = {
        {"explosion", 8, 32, 32, -1},   {"smoke", 4, 32, 32, -1},     {"glint", 1, 32, 32, -1},
        {"particle1", 1, 32, 32, -1},   {"spark", 2, 32, 8, 6},       {"flareBig", 1, 64, 64, -1},
        {"flareSmall", 4, 32, 32, -1},  {"energyPull", 1, 64, 8, 6},  {"laser", 4, 64, 16, -1},
        {"laserGreen", 4, 64, 16, -1},  {"lightning", 1, 64, 32, -1}, {"plasmaSmooth", 1, 64, 32, -1},
        {"plasmaNoise", 1, 64, 32, -1}, {"strip", 1, 128, 16, -1},
    };

    Qel* qel = nullptr;
    SettingsGlobal settings;
    std::vector<Texture*> textures;
    QelBase* layer = nullptr;
    double time = 0;
};

} // namespace test
