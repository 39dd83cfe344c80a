// Test scaffolding for the screen stack and the pointer: a whole engine root on the
// null backends with the input acquired, a texture registered as "mousePointer",
// frames stepped by hand (the clocks, the input read) and the game object's settings
// chosen per test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelInput.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/app/Global.h"
#include "language/Language.h"
#include "qelplat/backend.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "support/QelRootFixture.h"

namespace test {

// The game object with the settings a test chooses.
class SettingsGlobal : public Global {
public:
    SettingsGlobal() : Global(WithoutRecords{}) {}
    bool showFrameRate() const override { return bShowFrameRate; }
    int32_t maxFrameRate() const override { return frameRateLimit; }
    int32_t detail() const override { return detailLevel; }

    bool bShowFrameRate = false;
    int32_t frameRateLimit = kDefaultMaxFrameRate;
    int32_t detailLevel = kDefaultDetail;
};

class ScreenStackFixture : public QelRootFixture {
protected:
    // Frames of 1/64 s: exact in binary, so clocks add up exactly.
    static constexpr double kFrame = 1.0 / 64;

    void SetUp() override {
        plat::null::resetInput();
        plat::null::setRasterizer(false);
        qel = start();
        qel->language->setCurrentLanguage(0); // as the loader does before any screen
        theGlobal = &settings;
        pointerFrames = makeTexture(1);
        qel->resourceManager->addResource("mousePointer", pointerFrames);
        qel->input->update(); // the first read acquires the devices
        qel->input->update();
    }
    void TearDown() override {
        theGlobal = nullptr;
        delete pointerFrames;
        delete qel;
        theQel = nullptr;
        plat::null::resetInput();
        plat::null::setRasterizer(true);
    }

    // A 32 x 32 texture with `frames` skins over it.
    static Texture* makeTexture(int frames) {
        auto* texture = new Texture(32, 32);
        for (int i = 1; i < frames; ++i) {
            auto* quad = new Quad;
            quad->pTexture = texture;
            quad->setPixelRect(PixelRect{0, 0, 32, 32});
            texture->skins.push_back(quad);
        }
        return texture;
    }

    // A texture of `frames` frames becomes "mousePointer" in place of the one before.
    void usePointerFrames(int frames) {
        qel->resourceManager->map.erase("mousePointer");
        qel->resourceManager->resourceNames.erase(pointerFrames);
        delete pointerFrames;
        pointerFrames = makeTexture(frames);
        qel->resourceManager->addResource("mousePointer", pointerFrames);
    }
    // The clocks move one frame on, then the input reads the devices.
    void advance(double seconds = kFrame) {
        qel->timer.prevClock = qel->timer.clock;
        qel->timer.clock += seconds;
        plat::null::advancePerformanceCounter(int64_t(std::llround(seconds * 1e9)));
        qel->input->update();
    }
    // Moves the input's pointer to a field point, in whole mouse counts.
    void movePointerTo(float x, float y) {
        const D3DXVECTOR3 p = qel->input->pointerPosition;
        plat::null::moveMouse(int(std::lround(x - p.x)), -int(std::lround(y - p.y)));
    }

    Qel* qel = nullptr;
    SettingsGlobal settings;
    Texture* pointerFrames = nullptr;
};

} // namespace test
