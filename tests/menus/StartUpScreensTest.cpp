// The start-up screens: the splash's deadline and logos, the intro's script on its
// own clock (each event once, the fade and the end), the keys and the mouse button
// that end either at once, and the backdrop that climbs only while it is shown.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Camera.h"
#include "game/menus/ContextCredits.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/TextLabel.h"
#include "game/objects/FadingSprite.h"
#include "game/objects/ScreenFader.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"

namespace {

class StartUpScreensTest : public test::FrontEndFixture {
protected:
    int labelsWithText(const Context* screen, int32_t key) {
        int count = 0;
        for (TextLabel* label : childrenOf<TextLabel>(screen))
            count += label->text == qel->language->text(key);
        return count;
    }
};

TEST_F(StartUpScreensTest, SplashShowsBothLogosAndEndsInTheFirstFrameAfterItsDeadline) {
    auto* splash = open(new ContextSplash);
    const auto logos = childrenOf<FadingSprite>(splash);
    ASSERT_EQ(logos.size(), 2u);
    EXPECT_EQ(logos[0]->position.x, -150);
    EXPECT_EQ(logos[1]->position.x, 150);
    EXPECT_DOUBLE_EQ(logos[0]->duration, 2.5);
    EXPECT_EQ(splash->backgroundColour, 0xFF000000);
    EXPECT_FALSE(splash->bPointerVisible);

    // 224 frames of 1/64 s reach 3.5 exactly; the next one passes it.
    while (splash->clock < 3.5)
        tickStack();
    EXPECT_EQ(splash->clock, 3.5);
    EXPECT_FALSE(splash->bDone);
    EXPECT_TRUE(childrenOf<FadingSprite>(splash).empty()); // both gone a second before
    tickStack();
    EXPECT_TRUE(splash->bDone);
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(StartUpScreensTest, IntroRunsItsScriptOnceEachAndEndsAfterNinetySeconds) {
    auto* intro = open(new ContextIntro);
    EXPECT_EQ(intro->front, settings.backdrop);
    // The intro covered the screen on entering; the stack then opens it again.
    ScreenFader* fader = stack->screenFader;
    EXPECT_EQ(fader->target, 0.0f);
    EXPECT_GT(fader->level, 0.9f);

    struct Seen {
        double presents = -1, logo = -1, crawl = -1, fade = -1, done = -1;
    } seen;
    int presentsLabels = 0, logos = 0, crawls = 0;
    while (!intro->bDone) {
        tickStack();
        const double t = intro->clock;
        if (labelsWithText(intro, TEXT_MORVASSEPRESENTS) > 0 && seen.presents < 0)
            seen.presents = t;
        presentsLabels = std::max(presentsLabels, labelsWithText(intro, TEXT_MORVASSEPRESENTS));
        const int logoCount = int(childrenOf<Logo>(intro).size());
        if (logoCount > 0 && seen.logo < 0) {
            seen.logo = t;
            EXPECT_EQ(labelsWithText(intro, TEXT_COPYRIGHT), 1);
        }
        logos = std::max(logos, logoCount);
        const auto crawl = childrenOf<ContextCredits>(intro);
        if (!crawl.empty() && seen.crawl < 0) {
            seen.crawl = t;
            // The title's three layers, then two labels per line at detail 1: 5 empty
            // lines and 25 story lines.
            EXPECT_EQ(childrenOf<TextLabel>(crawl[0]->roll).size(), 3u + 2u * 30u);
            EXPECT_EQ(childrenOf<TextLabel>(crawl[0]->roll).front()->text, qel->language->text(TEXT_INTRO11));
        }
        crawls = std::max(crawls, int(crawl.size()));
        if (fader->target == 1.0f && seen.fade < 0)
            seen.fade = t;
    }
    seen.done = intro->clock;

    const double frame = 1.0 / 64;
    EXPECT_EQ(seen.presents, 2.0);
    EXPECT_EQ(seen.logo, 6.0);
    EXPECT_EQ(seen.crawl, 15.0);
    EXPECT_EQ(seen.fade, 88.0);
    EXPECT_EQ(seen.done, 90.0 + frame);
    EXPECT_EQ(presentsLabels, 1);
    EXPECT_EQ(logos, 1);
    EXPECT_EQ(crawls, 1);
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(StartUpScreensTest, StoryCrawlLinesStandInTheLeftColumn) {
    ContextCredits* crawl = ContextIntro::makeStoryCrawl();
    const auto labels = childrenOf<TextLabel>(crawl->roll);
    // The title has three labels and the empty line two; then the first story line:
    // its grey copy, then the line itself.
    ASSERT_GT(labels.size(), 6u);
    const std::string first = qel->language->text(TEXT_INTRO21);
    EXPECT_EQ(labels[6]->text, first + "      ");
    EXPECT_EQ(labels[6]->position.x, -float(kMediumWidth) * float(first.size() + 3));
    EXPECT_EQ(labels[6]->alignFlags, 0x12u);
    delete crawl;
}

struct EndingInput {
    const char* name;
    int dik; // 0: the mouse button
};

class StartUpScreensEndTest : public StartUpScreensTest,
                              public ::testing::WithParamInterface<std::tuple<bool, EndingInput>> {};

TEST_P(StartUpScreensEndTest, AKeyOrTheMouseButtonEndsTheScreenAtOnce) {
    const auto [intro, input] = GetParam();
    Context* screen = intro ? static_cast<Context*>(new ContextIntro) : new ContextSplash;
    open(screen);
    tickStack();
    if (input.dik)
        tapKey(input.dik);
    else
        tapMouse();
    EXPECT_TRUE(screen->bDone);
    tickStack();
    EXPECT_EQ(top(), &base);
}

INSTANTIATE_TEST_SUITE_P(Inputs, StartUpScreensEndTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(EndingInput{"Escape", 1}, EndingInput{"Fire1", 57},
                                                              EndingInput{"Fire2", 42}, EndingInput{"Mouse", 0})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Intro" : "Splash") +
                                    std::get<1>(info.param).name;
                         });

TEST_F(StartUpScreensTest, BackdropClimbsOnlyWhileAScreenShowsIt) {
    ContextBackdrop* backdrop = settings.backdrop;
    auto* shown = new Context;
    shown->bDeleteWhenDone = true; // nobody else owns it: the stack deletes it
    shown->front = backdrop;
    open(shown);
    const float start = backdrop->blenderCamera()->restPosition.y;
    for (int i = 0; i < 64; ++i)
        tickStack();
    EXPECT_FLOAT_EQ(backdrop->blenderCamera()->restPosition.y - start, 16.0f);
    EXPECT_FLOAT_EQ(backdrop->camera->position.y - start, 16.0f);

    // Covered by a screen without it: the stars stand still, then go on at the same pace.
    auto* cover = open(new Context);
    for (int i = 0; i < 64; ++i)
        tickStack();
    EXPECT_FLOAT_EQ(backdrop->blenderCamera()->restPosition.y - start, 16.0f);
    cover->bDone = true;
    tickStack();
    EXPECT_FLOAT_EQ(backdrop->blenderCamera()->restPosition.y - start, 16.25f);
    delete cover;
}

} // namespace
