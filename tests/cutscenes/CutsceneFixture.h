// Scaffolding of the cutscene tests: every texture, sound and music stream the
// cutscenes and their props look up, registered beside the interface's resources
// (names a base fixture registered already are left as they are), and a frame step
// that runs a cutscene's clock, script and camera as its context tick does, with a
// frame length of the test's choice.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "game/cutscenes/ContextCutscene.h"
#include "menus/ScreenFixture.h"

namespace test {

template <class Base>
class WithCutsceneResources : public Base {
protected:
    void installCutscenes() {
        static const std::pair<const char*, int> kTextures[] = {
            {"spaceship360", 9},    {"exhaustSpaceship", 4}, {"circleBlur", 5},     {"starfield", 1},
            {"starfieldHyperspace", 1}, {"gui-game-speechBubble", 2}, {"sun", 1},   {"sunCorona", 1},
            {"saturn", 1},          {"galaxy", 1},           {"glint", 1},          {"mapMarker", 1},
            {"ladder", 2},          {"comet", 1},            {"cometTail", 1},      {"billboard", 1},
            {"roadSignFood", 1},    {"enterprise", 1},       {"introBoss", 1},      {"chickenWings", 5},
            {"flyingSaucer", 6},    {"asteroidLava", 6},     {"fryingPan", 5},      {"spaceBurger", 2},
            {"yolkWhite", 1},       {"yolkYolk", 1},         {"taperBeamYolk", 1},  {"flareSmall", 4},
            {"introYolkStar", 6},
        };
        for (const auto& [name, frames] : kTextures)
            if (!this->root->resourceManager->find(name, false))
                this->addTexture(name, 16, 16, frames);
        for (const char* name : {"speechBeep", "skid", "hyperspaceEngine", "cometWhoosh"})
            if (!this->root->resourceManager->find(name, false))
                this->addSound(name);
        for (const char* name : {"musicTheme", "musicYolk"}) {
            music.push_back(std::make_unique<SoundStream>("", 1));
            this->root->resourceManager->addResource(name, music.back().get());
        }
    }
    void removeCutscenes() {
        if (this->root->audio)
            this->root->audio->currentMusic = nullptr;
        for (const char* name : {"musicTheme", "musicYolk"})
            this->root->resourceManager->map.erase(name);
        for (const auto& stream : music)
            this->root->resourceManager->resourceNames.erase(stream.get());
        music.clear();
    }
    SoundStream* stream(const char* name) const {
        return static_cast<SoundStream*>(this->root->resourceManager->find(name));
    }

    std::vector<std::unique_ptr<SoundStream>> music;
};

class CutsceneFixture : public WithCutsceneResources<ScreenFixture> {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        installCutscenes();
    }
    void TearDown() override {
        removeCutscenes();
        ScreenFixture::TearDown();
    }

    // One frame of `seconds` as the cutscene's context tick runs it: the clock, the
    // script (with the base tick of the children), then the camera's blend.
    static void step(ContextCutscene& c, double seconds) {
        c.previousClock = c.clock;
        c.dt = seconds;
        c.clock += seconds;
        c.tickContents(c.clock, c.dt);
        c.camera->postTick(c.clock, c.dt);
    }
    // Frames of `seconds` until the clock reaches `until`.
    static void run(ContextCutscene& c, double until, double seconds = kFrame) {
        while (c.clock + seconds <= until + 1e-9)
            step(c, seconds);
    }
};

} // namespace test
