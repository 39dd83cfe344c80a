// The gameplay, graphics and sound pages: each widget writes the settings field it
// is bound to at once, in its range; the graphics and sound pages (and the controls
// page) hand the settings to the engine when they leave the stack, not when covered.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/media/QelInput.h"
#include "game/menus/ContextControls.h"
#include "game/menus/ContextOptionsPages.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MenuToggle.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

class OptionsPagesTest : public test::FrontEndFixture {
protected:
    // Whether the settings reached the engine since the probe was armed, seen through
    // the pointer factor, which goes back to 1 so that the pointer moves as before.
    bool applied() {
        // The armed setting of 4 reaches the input as a factor of 1.5, which a double holds
        // exactly, so == is enough. Resetting it to 1 makes every call answer only for the time
        // since the last one.
        const bool taken = qel->input->mouseSensitivity == 1.5;
        qel->input->mouseSensitivity = 1.0;
        return taken;
    }
    // Sets the setting and the engine's factor apart on purpose; the factor can become 1.5 only if
    // the settings are handed over. Call it after the page is open if building the page is not to
    // count.
    void armApplyProbe() {
        gameSettings->mouseSensitivity = 4;
        qel->input->mouseSensitivity = 1.0;
    }
    // Whether the settings file was written since the last look; it is taken away.
    bool settingsSaved() { return std::filesystem::remove(dataFolder() + "TQZ.hst"); }
    // A press on a selector's left or right arrow.
    void clickArrow(const MenuSelector* selector, bool right) {
        // For the frame rate selector, 160 wide at x = 280, the frame runs from 200 to 360 and the
        // presses land kArrowInset inside those ends.
        const float reach = selector->normalFrame()->width / 2 - MenuSelector::kArrowInset;
        clickAt(selector->position.x + (right ? reach : -reach), selector->position.y);
    }
    // The exact comparison works because the pages place these widgets at whole numbers, which a
    // float holds without rounding. When nothing matches, the test is marked failed but runs on
    // with null, so check the result before using it.
    template <class W> W* widgetAt(Context* page, float x, float y) {
        for (W* w : childrenOf<W>(page))
            if (w->position.x == x && w->position.y == y)
                return w;
        ADD_FAILURE() << "no widget at " << x << ", " << y;
        return nullptr;
    }
};

using PageFactory = std::function<Context*()>;

// Holds a factory and not a page, because a page is deleted once it leaves the stack, and each row
// needs its own. The coordinates serve both to find the widget and to press it.
struct ToggleCase {
    const char* name;
    PageFactory page;
    float x, y;
    bool GameSettings::*field;
    int32_t caption;
};

TEST_F(OptionsPagesTest, EachToggleFlipsItsSettingsFlag) {
    const ToggleCase cases[] = {
        {"tutorial", [] { return new ContextGameplayOptions; }, 0, 0, &GameSettings::bTutorial,
         TEXT_TUTORIAL},
        {"full screen", [] { return new ContextGraphicsOptions; }, 225, 10, &GameSettings::bFullScreen,
         TEXT_FULLSCREEN},
        {"vsync", [] { return new ContextGraphicsOptions; }, 225, -40, &GameSettings::bVSync, TEXT_VSYNC},
        {"bilinear", [] { return new ContextGraphicsOptions; }, 225, -90, &GameSettings::bBilinearFilter,
         TEXT_BILINEARFILTER},
        {"show fps", [] { return new ContextGraphicsOptions; }, 225, -140, &GameSettings::bShowFps,
         TEXT_SHOWFPS},
        {"in-game music", [] { return new ContextSoundOptions; }, -39, -50, &GameSettings::bInGameMusic,
         TEXT_INGAMEMUSIC},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Context* page = open(c.page());
        MenuToggle* toggle = widgetAt<MenuToggle>(page, c.x, c.y);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->caption, qel->language->text(c.caption));
        // The flag's first value is read, not assumed, so the row holds for either default. The
        // second press must bring it back, which also leaves the settings as they were for the
        // rows after it.
        const bool before = gameSettings.get()->*c.field;
        clickAt(c.x, c.y);
        EXPECT_EQ(gameSettings.get()->*c.field, !before);
        clickAt(c.x, c.y);
        EXPECT_EQ(gameSettings.get()->*c.field, before);
        // Ends the page without a key or button, so the next row starts from the base screen
        // again.
        page->bDone = true;
        tickStack();
    }
}

// One row is a start value, one press on an arrow and the value expected after it. A row whose
// start and expected values are equal tests an end of the range.
struct SelectorCase {
    const char* name;
    PageFactory page;
    float x, y;
    int32_t GameSettings::*field;
    int32_t start;
    bool right;
    int32_t expected;
};

TEST_F(OptionsPagesTest, SelectorsStepTheirFieldsAndStopAtTheirEnds) {
    const auto graphics = [] { return new ContextGraphicsOptions; };
    const auto sound = [] { return new ContextSoundOptions; };
    // The frame rate moves in fives between 25 and 125, so 100 becomes 105 or 95, and 125 stays
    // when pressed to the right. The other fields move by one: a sound volume of 24 goes down to
    // 23 but not up, and a music volume of 0 does not go below zero.
    const SelectorCase cases[] = {
        {"fps up by five", graphics, 280, 60, &GameSettings::maxFps, 100, true, 105},
        {"fps down by five", graphics, 280, 60, &GameSettings::maxFps, 100, false, 95},
        {"fps top", graphics, 280, 60, &GameSettings::maxFps, 125, true, 125},
        {"fps bottom", graphics, 280, 60, &GameSettings::maxFps, 25, false, 25},
        {"detail", graphics, -200, 0, &GameSettings::detail, 1, false, 0},
        {"detail top", graphics, -200, 0, &GameSettings::detail, 1, true, 1},
        {"video mode top", graphics, 280, 110, &GameSettings::videoMode, 3, true, 3},
        {"video mode", graphics, 280, 110, &GameSettings::videoMode, 2, false, 1},
        {"sound quality", sound, 64, 100, &GameSettings::soundQuality, 1, true, 2},
        {"sound quality top", sound, 64, 100, &GameSettings::soundQuality, 2, true, 2},
        {"sound volume", sound, 64, 50, &GameSettings::soundVolume, 24, false, 23},
        {"sound volume top", sound, 64, 50, &GameSettings::soundVolume, 24, true, 24},
        {"music volume", sound, 64, 0, &GameSettings::musicVolume, 0, false, 0},
        {"music volume up", sound, 64, 0, &GameSettings::musicVolume, 15, true, 16},
    };
    for (const SelectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the page is opened, so that the selector is built on the start value.
        gameSettings.get()->*c.field = c.start;
        Context* page = open(c.page());
        MenuSelector* selector = widgetAt<MenuSelector>(page, c.x, c.y);
        ASSERT_NE(selector, nullptr);
        clickArrow(selector, c.right);
        EXPECT_EQ(gameSettings.get()->*c.field, c.expected);
        page->bDone = true;
        tickStack();
    }
}

TEST_F(OptionsPagesTest, TheSmallestVideoModeIsOfferedOnlyOutsideReleaseMode) {
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release);
        // Set before the page is built, as the selector gets its minimum then.
        qel->releaseMode = release;
        gameSettings->videoMode = 1;
        Context* page = open(new ContextGraphicsOptions);
        MenuSelector* modes = widgetAt<MenuSelector>(page, 280, 110);
        ASSERT_NE(modes, nullptr);
        EXPECT_EQ(modes->minimum, release ? 1 : 0);
        // From mode 1 a press to the left is held back in release mode, where 1 is the minimum,
        // and reaches 0 otherwise.
        clickArrow(modes, false);
        EXPECT_EQ(gameSettings->videoMode, release ? 1 : 0);
        page->bDone = true;
        tickStack();
    }
}

TEST_F(OptionsPagesTest, TheGraphicsPageKeepsItsAdvancedOptionsOnAPanelAtTheRight) {
    Context* page = open(new ContextGraphicsOptions);
    const auto panels = childrenOf<MenuPanel>(page);
    ASSERT_EQ(panels.size(), 1u);
    // The panel's centre is right of the middle, and the toggles at x = 225 and the selectors at x
    // = 280 stand on that side, while the detail selector at -200 stays on the left.
    EXPECT_EQ(panels[0]->position, D3DXVECTOR3(200, 0, 0));
    EXPECT_EQ(panels[0]->title, qel->language->text(TEXT_ADVANCEDOPTIONS));
    MenuSelector* detail = widgetAt<MenuSelector>(page, -200, 0);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->captionLocation, MenuItem::CAPTION_ABOVE);
    EXPECT_EQ(widgetAt<MenuSelector>(page, 280, 60)->normalFrame()->width, 160);
}

TEST_F(OptionsPagesTest, TheVolumeSelectorsHaveNoHintAndApplyAtOnce) {
    Context* page = open(new ContextSoundOptions);
    // The sound volume is at y = 50 and the music volume at y = 0.
    for (const float y : {50.0f, 0.0f}) {
        SCOPED_TRACE(y);
        MenuSelector* volume = widgetAt<MenuSelector>(page, 64, y);
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->hint.empty());
        armApplyProbe();
        clickArrow(volume, false);
        // No tick lies between the press and this check, so the change reaches the engine within
        // the press, while the page is still open.
        EXPECT_TRUE(applied());
    }
    // The quality selector waits for the page to close.
    armApplyProbe();
    clickArrow(widgetAt<MenuSelector>(page, 64, 100), false);
    // The field itself changes at once, as the selector rows above show; only the handing over to
    // the engine waits.
    EXPECT_FALSE(applied());
}

// The last field tells whether leaving the page hands the settings to the engine. Saving the file
// is expected of every row, whatever this says.
struct LeaveCase {
    const char* name;
    PageFactory page;
    bool applies;
};

TEST_F(OptionsPagesTest, LeavingByEscapeOrBackSavesAndAppliesTheSettingsOfTheEnginePages) {
    const LeaveCase cases[] = {
        {"gameplay", [] { return new ContextGameplayOptions; }, false},
        {"graphics", [] { return new ContextGraphicsOptions; }, true},
        {"sound", [] { return new ContextSoundOptions; }, true},
        {"controls", [] { return new ContextControls; }, true},
        {"controls of player 2", [] { return new ContextControls2; }, false},
    };
    for (const LeaveCase& c : cases) {
        for (const bool escape : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (escape ? " escape" : " back"));
            Context* page = open(c.page());
            EXPECT_TRUE(page->bDeleteWhenDone);
            EXPECT_EQ(page->front, settings.backdrop);
            // Takes away a file left by an earlier round, which would otherwise count as this
            // round's save.
            settingsSaved();
            armApplyProbe();
            if (escape)
                tapKey(DIK_ESCAPE);
            else
                clickAt(-300, -250);
            // This look keeps the probe armed: the setting stays at 4 and the factor at 1, so the
            // check after the tick can still see the handing over.
            EXPECT_FALSE(applied()); // taken off only at the next tick
            tickStack();
            EXPECT_EQ(top(), &base);
            EXPECT_EQ(applied(), c.applies);
            // Also true for the gameplay page and the second player's controls, which apply
            // nothing but still save.
            EXPECT_TRUE(settingsSaved());
        }
    }
}

TEST_F(OptionsPagesTest, ACoveredPageAppliesAndSavesNothingUntilItLeaves) {
    Context* page = open(new ContextGraphicsOptions);
    settingsSaved();
    armApplyProbe();
    // A plain context that does nothing but cover the page. It is not deleted when done, so the
    // test keeps ownership.
    auto* cover = open(new Context);
    EXPECT_FALSE(applied());
    cover->bDone = true;
    tickStack();
    EXPECT_EQ(top(), page);
    // Coming back to the top is not leaving: neither being covered nor being uncovered counts.
    EXPECT_FALSE(applied());
    EXPECT_FALSE(settingsSaved());
    // Freed only after the tick has taken it off the stack, since the stack would otherwise hold a
    // dead pointer.
    delete cover;
    page->bDone = true;
    tickStack();
    // The probe armed before the cover was opened is still in force, so this proves that the page
    // applies its settings on leaving, after having been covered.
    EXPECT_TRUE(applied());
    EXPECT_TRUE(settingsSaved());
}

} // namespace
