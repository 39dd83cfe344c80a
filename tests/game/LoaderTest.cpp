// The loading screen without the data archive: the length of its list in each
// language mode, its first frame, the end of the list, and the language step's
// corrections of out-of-range configuration values.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ContextManager.h"
#include "game/app/Loader.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/ProgressBar.h"
#include "support/ScreenStackFixture.h"
#include "support/TextTableOverride.h"

namespace {

// Loading works on state outside the Loader: the step counter loadStep, the resources of
// `settings` and the context manager. The fixture sets up the first two, tests that need a screen
// stack make the third, and TearDown() clears them for the next test.
class LoaderTest : public test::ScreenStackFixture {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        loadStep = 0;
        settings.resources = new QelBase;
        // The container for the resources is made before the textures are added. They are
        // registered by hand because no archive is open here.
        Loader::addTexture(makeTexture(2), "gui-game-progressBar");
        Loader::addTexture(makeTexture(5), "languageFlags");
    }
    void TearDown() override {
        table.restore();
        // The manager goes first because deleting it also deletes stacked screens, which should
        // not outlive the resources. It is null if the test made none or has already deleted it.
        delete settings.contextManager;
        settings.contextManager = nullptr;
        delete settings.resources;
        settings.resources = nullptr;
        loadStep = 0;
        ScreenStackFixture::TearDown();
    }

    test::TextTableOverride table;
};

TEST_F(LoaderTest, TheListsLengthFollowsTheLanguageMode) {
    table.set(5, TEXT_LANGUAGECODEPAGE, "Japanese"); // as a CJK table names its code page
    // The multilanguage list has 243 steps. A single language adds four, and a code page four
    // more: 243 + 4 + 4 = 251. Language 9 has no code page text here and stays at 247.
    const struct {
        bool multilanguage;
        int32_t singleLanguage;
        int32_t steps;
    } cases[] = {
        {true, 0, 243}, {true, 5, 243}, // a code page counts only for a single language
        {false, 0, 247}, {false, 9, 247}, {false, 5, 251},
    };
    for (const auto& c : cases) {
        qel->bMultilanguage = c.multilanguage;
        qel->singleLanguage = c.singleLanguage;
        Loader loader;
        EXPECT_EQ(loader.totalSteps, c.steps) << c.multilanguage << " " << c.singleLanguage;
        // With true the call returns the length of the list, not the step reached, so it must
        // agree with totalSteps.
        EXPECT_EQ(loader.loadStuff(true), c.steps);
        // Fixed when the loader is built.
        qel->bMultilanguage = !c.multilanguage;
        EXPECT_EQ(loader.loadStuff(true), c.steps);
    }
}

TEST_F(LoaderTest, TheFirstFrameOnlyStartsTheCount) {
    qel->bMultilanguage = true;
    auto* loader = new Loader;
    EXPECT_FALSE(loader->bEscapeCloses);
    EXPECT_TRUE(loader->bDeleteWhenDone);
    EXPECT_TRUE(loader->bHideFps);
    EXPECT_EQ(loader->backgroundColour, 0xFF000000u);
    EXPECT_EQ(loader->bPointerVisible, !qel->releaseMode);
    ASSERT_EQ(loader->count(), 1u);
    EXPECT_EQ(loader->firstChild, loader->progressBar);
    EXPECT_FLOAT_EQ(loader->progressBar->progress, 0.0f);

    // From the push on the manager deletes the loader, since bDeleteWhenDone is set, so the test
    // has no delete of its own.
    settings.contextManager = new ContextManager;
    settings.contextManager->pushContext(loader);
    // Counted after the push, so that a difference below could come only from the tick.
    const int32_t registered = qel->resourceManager->resourceCount;
    advance();
    settings.contextManager->tickFrame(0, 0);
    EXPECT_EQ(loadStep, 1);
    // One step of 243 is counted although nothing was loaded, so the empty bar gets drawn before
    // the slow work starts.
    EXPECT_FLOAT_EQ(loader->progressBar->progress, 1.0f / 243);
    EXPECT_EQ(qel->resourceManager->resourceCount, registered);
}

TEST_F(LoaderTest, AfterTheLastStepNothingMore) {
    Loader loader;
    // The counter already stands at the end, so the call has no step to run: the counter and the
    // number of resources must not move, and the screen does not close itself.
    loadStep = loader.totalSteps;
    const int32_t registered = qel->resourceManager->resourceCount;
    EXPECT_EQ(loader.loadStuff(false), loader.totalSteps);
    EXPECT_EQ(loadStep, loader.totalSteps);
    EXPECT_EQ(qel->resourceManager->resourceCount, registered);
    EXPECT_FALSE(loader.bDone);
}

TEST_F(LoaderTest, TheLanguageStepCorrectsTheConfiguration) {
    // In multilanguage mode the single language is reset to 0 and a default of 0 to 4 is kept;
    // another default becomes -1 and opens the chooser. In single language mode the default
    // follows the single language, and a bad one becomes 0: 9 gives 0 and 0, while 6 is valid and
    // gives 6 and 6.
    const struct {
        bool multilanguage;
        int32_t singleLanguage, defaultLanguage;
        int32_t expectedSingle, expectedDefault;
        bool chooser;
        const char* line;
    } cases[] = {
        {true, 0, 2, 0, 2, false, "Multilanguage mode (2)."},
        {true, 0, 4, 0, 4, false, "Multilanguage mode (4)."},
        {true, 0, 5, 0, -1, true, "Multilanguage mode (-1)."}, // Japanese is not offered
        {true, 0, 6, 0, -1, true, "Multilanguage mode (-1)."},
        {true, 0, -1, 0, -1, true, "Multilanguage mode (-1)."},
        {true, 12, 3, 0, 3, false, "Multilanguage mode (3)."},
        {false, 3, -1, 3, 3, false, "Single language mode (3)."},
        {false, 6, 1, 6, 6, false, "Single language mode (6)."},
        {false, 9, 2, 0, 0, false, "Single language mode (0)."},
        {false, -2, 2, 0, 0, false, "Single language mode (0)."},
    };
    for (const auto& c : cases) {
        qel->bMultilanguage = c.multilanguage;
        qel->singleLanguage = c.singleLanguage;
        qel->defaultLanguage = c.defaultLanguage;
        settings.contextManager = new ContextManager;
        // The loader is made after the modes are set, because its list is fixed when it is built.
        auto* loader = new Loader;
        settings.contextManager->pushContext(loader);
        // The step before the last: the one after applying the settings.
        loadStep = loader->totalSteps - 2;
        // One call runs one step. With 243 steps the counter goes from 241 to 242, which leaves
        // the last step undone.
        EXPECT_EQ(loader->loadStuff(false), loader->totalSteps - 1);
        EXPECT_EQ(qel->singleLanguage, c.expectedSingle) << c.line;
        EXPECT_EQ(qel->defaultLanguage, c.expectedDefault) << c.line;
        EXPECT_NE(logText().find(std::string("Loader::setLanguageMode(): ") + c.line), std::string::npos) << c.line;
        // The last child is the top of the stack. The chooser is pushed above the loader, so a top
        // that is still the loader means no question is asked.
        const auto* top = static_cast<Context*>(settings.contextManager->lastChild);
        if (c.chooser) {
            ASSERT_NE(top, loader) << c.line;
            EXPECT_NE(dynamic_cast<const ContextLanguageSelect*>(top), nullptr);
            // Escape must not close the chooser, or the game would go on with a default language
            // of -1.
            EXPECT_FALSE(top->bEscapeCloses);
        } else {
            EXPECT_EQ(top, loader) << c.line;
        }
        delete settings.contextManager; // deletes the stacked screens that ask for it
        settings.contextManager = nullptr;
        loadStep = 0;
    }
}

TEST_F(LoaderTest, AClickOnAFlagChoosesItsLanguage) {
    settings.contextManager = new ContextManager;
    auto* chooser = new ContextLanguageSelect;
    settings.contextManager->pushContext(chooser);
    qel->defaultLanguage = -1;
    advance();
    settings.contextManager->tickFrame(0, 0);
    // Window position 400, 300 is the centre of the screen plane, so the pointer stands in the
    // middle column, one spacing above the centre. The fourth flag has index 3, which is the
    // language expected below.
    movePointerTo(400, 300 - ContextLanguageSelect::kSpacing); // the fourth flag, in the screen plane
    advance();
    settings.contextManager->tickFrame(0, 0);
    // Resting on a flag is not a choice; it takes the button press that follows.
    EXPECT_FALSE(chooser->bDone);
    plat::null::setMouseButton(0, true);
    advance();
    settings.contextManager->tickFrame(0, 0);
    EXPECT_EQ(qel->defaultLanguage, 3);
    EXPECT_TRUE(chooser->bDone);
    // The button state belongs to the platform layer, so it is released here and does not stay
    // pressed for the next test.
    plat::null::setMouseButton(0, false);
}

} // namespace
