// The language choice of a first start: five flags in a column, a press on one stores
// its language and closes the screen, a press beside them does nothing, Escape does
// not close it, and the hovered flag names its language in that language.
#include <gtest/gtest.h>

#include "game/menus/ContextLanguageSelect.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

class LanguageSelectTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        addTexture("languageFlags", 32, 32, 5);
        qel->defaultLanguage = -1;
    }
};

TEST_F(LanguageSelectTest, FiveFlagsStandInAColumnOnADarkBlueScreen) {
    auto* screen = open(new ContextLanguageSelect);
    const auto flags = childrenOf<LanguageFlags>(screen);
    ASSERT_EQ(flags.size(), 5u);
    const float heights[] = {150, 75, 0, -75, -150};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(flags[i]->language, i);
        EXPECT_EQ(flags[i]->position, D3DXVECTOR3(0, heights[i], 0));
    }
    EXPECT_EQ(screen->backgroundColour.argb, 0xFF001030u);
    EXPECT_EQ(screen->front, nullptr);
    EXPECT_TRUE(screen->bPointerVisible);
    tapKey(DIK_ESCAPE);
    tickStack();
    EXPECT_EQ(top(), screen);
}

TEST_F(LanguageSelectTest, APressOnAFlagChoosesItsLanguageAndClosesTheScreen) {
    struct Case {
        float x, y;
        int32_t chosen;
    } cases[] = {{0, 150, 0}, {10, 80, 1}, {-15, -15, 2}, {0, -75, 3}, {0, -165, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        qel->defaultLanguage = -1;
        auto* screen = open(new ContextLanguageSelect);
        clickAt(c.x, c.y);
        EXPECT_EQ(qel->defaultLanguage, c.chosen);
        EXPECT_TRUE(screen->bDone);
        EXPECT_EQ(top(), screen); // taken off at the next tick
        tickStack();
        EXPECT_EQ(top(), &base);
    }
}

TEST_F(LanguageSelectTest, APressBesideTheFlagsDoesNothing) {
    auto* screen = open(new ContextLanguageSelect);
    for (const auto& [x, y] : {std::pair{40.0f, 0.0f}, {0.0f, 37.0f}, {0.0f, -200.0f}, {-17.0f, 150.0f}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        clickAt(x, y);
        EXPECT_EQ(qel->defaultLanguage, -1);
        EXPECT_FALSE(screen->bDone);
    }
}

TEST_F(LanguageSelectTest, OnlyTheFlagUnderThePointerIsHovered) {
    auto* screen = open(new ContextLanguageSelect);
    movePointerTo(400, 300 - 75);
    tickStack();
    const auto flags = childrenOf<LanguageFlags>(screen);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(flags[i]->hovered, i == 3) << i;
    screen->render(); // the flag and, beside it, its language's name
}

} // namespace
