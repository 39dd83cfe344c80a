// Scaffolding for the screen and scenery effects: the screen-stack root on the null
// backends with every texture, frame and sound the effects look up registered as small
// stand-ins, a scene context to draw them in, and the draws one render makes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Context.h"
#include "engine/core/CRandom.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Sound.h"
#include "support/ScreenStackFixture.h"

namespace test {

class Fx2Fixture : public ScreenStackFixture {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        qelSrand(1);
        struct Entry {
            const char* name;
            int frames;
        };
        for (const Entry& e : {Entry{"exhaust", 1}, Entry{"exhaustSpaceship", 4}, Entry{"circleBlur", 5},
                               Entry{"ring2", 1}, Entry{"warningStrip", 1}, Entry{"splatWhite", 1},
                               Entry{"splatYolk", 1}, Entry{"feather", 8}, Entry{"blackHole", 1},
                               Entry{"energyPull", 1}, Entry{"sun", 1}, Entry{"sunCorona", 1}, Entry{"logo", 4}})
            addTexture(e.name, makeTexture(e.frames));
        // The star tiles: 256 units square with their origin at the bottom-left.
        for (const char* name : {"starfield", "starfieldHyperspace"}) {
            Texture* stars = new Texture(256, 256);
            stars->skins[0]->setOrigin(1);
            addTexture(name, stars);
        }
        for (const char* name : {"eggSplat", "glassSqueak"}) {
            Sound* sound = new Sound(std::string(name) + ".ogg", 0, 3);
            owned.push_back(sound);
            qel->resourceManager->addResource(name, sound);
        }
        font = new FontQuad;
        settings.fontSmallOutline = font;
        scene = new Context;
    }
    void TearDown() override {
        delete scene;
        delete font;
        for (QelBase* resource : owned)
            delete resource;
        ScreenStackFixture::TearDown();
    }

    void addTexture(const std::string& name, Texture* texture) {
        owned.push_back(texture);
        qel->resourceManager->addResource(name, texture);
        for (size_t i = 0; i < texture->skins.size(); ++i)
            qel->resourceManager->addResource(name + ":" + std::to_string(i), texture->skins[i]);
    }
    Skin* frame(const std::string& name, size_t index) {
        return static_cast<Texture*>(qel->resourceManager->find(name))->skins[index];
    }

    // The draws of one render of the scene (or of one object through the scene's
    // camera), each with its world matrix.
    std::vector<plat::null::DrawRecord> drawsOf(QelBase* object = nullptr) {
        plat::null::clearDrawRecords();
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        device->BeginScene();
        if (object) {
            Context* saved = qel->currentContext;
            qel->currentContext = scene;
            scene->camera->render();
            object->render();
            qel->currentContext = saved;
        } else {
            scene->render();
        }
        device->EndScene();
        return plat::null::drawRecords();
    }

    // Ticks an object `frames` times by kFrame with the absolute time running on.
    void run(QelBase* object, int frames) {
        for (int i = 0; i < frames; ++i) {
            object->tick(clock, kFrame);
            clock += kFrame;
        }
    }

    std::vector<QelBase*> owned;
    FontQuad* font = nullptr;
    Context* scene = nullptr;
    double clock = 0;
};

} // namespace test
