// Test scaffolding for the menu widgets: the screen fixture with a settings record,
// a screen whose pointer position the tests set directly, and frames stepped by hand
// so that a mouse button or a key goes down in one frame and is held in the next.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "game/app/GameSettings.h"
#include "menus/ScreenFixture.h"
#include "qelplat/input_backend.h"

namespace test {

class WidgetFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        gameSettings = std::make_unique<GameSettings>();
        settings.settings = gameSettings.get();
        screen = std::make_unique<Context>();
    }
    void TearDown() override {
        screen.reset();
        settings.settings = nullptr;
        gameSettings.reset();
        ScreenFixture::TearDown();
    }

    void pointAt(float x, float y) { screen->pointerPosition = D3DXVECTOR3(x, y, 0); }
    // One frame: the input is read, then the object ticks as part of the screen.
    void frame(QelBase& object, double dt = kFrame) {
        advance(dt);
        tickOnly(object, dt);
    }
    // A tick without reading the input again.
    void tickOnly(QelBase& object, double dt = kFrame) {
        qel->currentContext = screen.get();
        time += dt;
        object.tick(time, dt);
        qel->currentContext = nullptr;
    }
    // A mouse button goes down for one frame, then comes up again (outside any tick).
    void click(QelBase& object, int button = 0) {
        plat::null::setMouseButton(button, true);
        frame(object);
        plat::null::setMouseButton(button, false);
        advance();
    }
    // A key goes down during one frame of the object, then up again.
    void typeKey(QelBase& object, int dik) {
        plat::null::setKey(dik, true);
        frame(object);
        plat::null::setKey(dik, false);
        advance();
    }

    std::unique_ptr<GameSettings> gameSettings;
    std::unique_ptr<Context> screen;
    double time = 0;
};

} // namespace test
