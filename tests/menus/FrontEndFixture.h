// Test scaffolding for the front-end screens: the screen fixture with a settings
// record, the profiles, the shared star backdrop, the textures and sounds those
// screens look up, and a plain screen at the bottom of the stack so that taking a
// screen off never empties it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ContextManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ProfileManager.h"
#include "game/menus/ContextBackdrop.h"
#include "menus/ScreenFixture.h"
#include "qelplat/input_backend.h"

namespace test {

class FrontEndFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        for (const char* name : {"morvasse", "channelLogo", "starfield", "percentageBar", "explosion"})
            addTexture(name, 32, 32, 2);
        addTexture("logo", 32, 32, 4);
        addSound("messageBeep");
        gameSettings = std::make_unique<GameSettings>();
        settings.settings = gameSettings.get();
        profiles = std::make_unique<ProfileManager>();
        settings.profiles = profiles.get();
        settings.backdrop = new ContextBackdrop;
        stack->pushContext(&base);
        tickStack();
    }
    void TearDown() override {
        // The stacked screens go while the records they read still exist; `base` stays.
        if (base.parent == stack)
            stack->remove(&base);
        settings.contextManager = nullptr;
        delete stack;
        stack = nullptr;
        delete settings.backdrop;
        settings.backdrop = nullptr;
        settings.profiles = nullptr;
        profiles.reset();
        settings.settings = nullptr;
        gameSettings.reset();
        ScreenFixture::TearDown();
    }

    Context* top() const { return static_cast<Context*>(stack->lastChild); }
    // `count` frames of the stack.
    void tickStack(int count = 1) {
        for (int i = 0; i < count; ++i)
            ScreenFixture::tickStack();
    }
    // Pushes the screen and runs the frame in which it becomes the top.
    template <class Screen> Screen* open(Screen* screen) {
        stack->pushContext(screen);
        tickStack();
        return screen;
    }
    // A key or a mouse button goes down in one frame and comes up after it.
    void tapKey(int dik) {
        plat::null::setKey(dik, true);
        tickStack();
        plat::null::setKey(dik, false);
    }
    void tapMouse() {
        plat::null::setMouseButton(0, true);
        tickStack();
        plat::null::setMouseButton(0, false);
    }
    // The pointer onto a point of the top screen's plane, then a mouse button down.
    void clickAt(float x, float y) {
        movePointerTo(x + 400, y + 300);
        tickStack();
        tapMouse();
    }

    // The children of a node of one class, in order.
    template <class T> static std::vector<T*> childrenOf(const QelBase* node) {
        std::vector<T*> out;
        for (BasicLink* child = node->firstChild; child; child = child->next)
            if (auto* c = dynamic_cast<T*>(static_cast<QelBase*>(child)))
                out.push_back(c);
        return out;
    }

    std::unique_ptr<GameSettings> gameSettings;
    std::unique_ptr<ProfileManager> profiles;
    Context base;
};

} // namespace test
