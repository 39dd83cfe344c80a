// Test scaffolding for the text objects and the screens: the screen stack fixture
// with the interface's fonts, textures and sounds, and a stack of screens owned by
// the game object.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/ContextManager.h"
#include "support/InterfaceResources.h"
#include "support/ScreenStackFixture.h"

namespace test {

class ScreenFixture : public ScreenStackFixture, public InterfaceResources {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        installInterface(qel, settings);
        stack = new ContextManager;
        settings.contextManager = stack;
    }
    void TearDown() override {
        settings.contextManager = nullptr;
        delete stack;
        removeInterface(settings);
        ScreenStackFixture::TearDown();
    }

    // One frame of the stack as the frame loop runs it.
    void tickStack() {
        advance();
        stack->tickFrame(0, 0);
    }

    ContextManager* stack = nullptr;
};

} // namespace test
