// The game object's first start-up half as far as the screen stack goes: the mouse
// pointer's texture, the stack with its first screen, the quit flag it reports, and
// everything of it gone again with the game object.
#include <gtest/gtest.h>

#include "engine/core/ContextManager.h"
#include "engine/media/Texture.h"
#include "support/ScreenStackFixture.h"

namespace {

class GlobalTest : public test::ScreenStackFixture {
protected:
    static uint32_t liveObjects() { return theQel->liveObjects.count(); }
};

TEST_F(GlobalTest, PreLoaderBuildsTheStackOverAFirstScreenThatAsksBeforeClosing) {
    qel->resourceManager->map.erase("mousePointer"); // the game registers its own
    const uint32_t before = liveObjects();
    auto* game = new test::SettingsGlobal;
    theGlobal = game;
    game->initPreLoader();

    QelBase* pointer = qel->resourceManager->find("mousePointer", false);
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(pointer->getClass()->isA(Texture::staticClass()));
    EXPECT_EQ(static_cast<Texture*>(pointer)->skins.size(), 1u);
    EXPECT_EQ(qel->resourceManager->find("mousePointer:0", false), static_cast<Texture*>(pointer)->skins[0]);
    EXPECT_EQ(pointer->parent, game->resources);

    ContextManager* stack = game->contextManager;
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 1u);
    const auto* first = static_cast<Context*>(stack->lastChild);
    EXPECT_EQ(first->backgroundColour, 0xFF000000u);
    EXPECT_TRUE(first->bEscapeCloses);
    EXPECT_TRUE(first->bConfirmEscape);
    EXPECT_TRUE(first->bDeleteWhenDone);

    advance();
    stack->tickFrame(0, 0);
    EXPECT_FALSE(Global::quitRequested());
    static_cast<Context*>(stack->lastChild)->bDone = true;
    advance();
    stack->tickFrame(0, 0);
    EXPECT_TRUE(Global::quitRequested());

    delete game;
    theGlobal = &settings;
    EXPECT_EQ(liveObjects(), before);
}

TEST_F(GlobalTest, WithoutAStackTheGameKeepsRunning) {
    EXPECT_EQ(settings.contextManager, nullptr);
    EXPECT_FALSE(Global::quitRequested());
    theGlobal = nullptr;
    EXPECT_FALSE(Global::quitRequested());
}

} // namespace
