// The options menu: its column of buttons (the language button only with several
// languages), each opening its page; the language button leaves the language in use
// and only asks again at the next start. The About screen and how it closes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/media/QelInput.h"
#include "game/menus/ContextControls.h"
#include "game/menus/ContextCredits.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextOptionsPages.h"
#include "game/menus/MenuButton.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

class OptionsMenuTest : public test::FrontEndFixture {
protected:
    // Goes through the pointer and not the button's flag, so a button that is covered or out of
    // place fails the test.
    void clickButton(const MenuButton* button) { clickAt(button->position.x, button->position.y); }
};

// True for the class itself and for classes derived from it, and false for null, so a missing page
// fails the check instead of crashing.
template <class T> bool is(Context* c) {
    return dynamic_cast<T*>(c) != nullptr;
}

TEST_F(OptionsMenuTest, TheLanguageButtonExistsOnlyWithSeveralLanguages) {
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        // Set before the menu is built, because the constructor decides whether to add the button.
        qel->bMultilanguage = multi;
        ContextOptions* menu = open(new ContextOptions);
        const auto buttons = childrenOf<MenuButton>(menu);
        // The four page buttons and BACK make five, as a close button is a MenuButton too; the
        // language button is the sixth.
        EXPECT_EQ(buttons.size(), multi ? 6u : 5u);
        // Without the button the member is null, so code using it has to check first.
        EXPECT_EQ(menu->languageButton != nullptr, multi);
        if (multi) {
            EXPECT_EQ(menu->languageButton->position, D3DXVECTOR3(0, -150, 0));
            EXPECT_EQ(menu->languageButton->caption, qel->language->text(TEXT_CHANGELANGUAGE));
        }
        // These two members stay null in both rounds; this menu creates no button for them.
        EXPECT_EQ(menu->networkButton, nullptr);
        EXPECT_EQ(menu->helpButton, nullptr);
        EXPECT_EQ(menu->front, settings.backdrop);
        const auto closers = childrenOf<MenuCloseButton>(menu);
        ASSERT_EQ(closers.size(), 1u);
        EXPECT_EQ(closers[0]->position, D3DXVECTOR3(-300, -250, 0));
        EXPECT_EQ(closers[0]->caption, qel->language->text(TEXT_BACK));
        menu->bDone = true;
        tickStack();
        EXPECT_EQ(top(), &base);
    }
}

// The button is named by a pointer to member, so the table can be written before any menu exists
// and is applied to the open one inside the loop.
struct PageCase {
    const char* name;
    MenuButton* ContextOptions::*button;
    float y;
    std::function<bool(Context*)> opens;
};

TEST_F(OptionsMenuTest, EachButtonOpensItsPageAboveTheMenu) {
    // The four buttons stand 50 apart in the middle column, from y = 100 down to -50.
    const PageCase cases[] = {
        {"gameplay", &ContextOptions::gameplayButton, 100, is<ContextGameplayOptions>},
        {"controls", &ContextOptions::controlsButton, 50, is<ContextControls>},
        {"graphics", &ContextOptions::graphicsButton, 0, is<ContextGraphicsOptions>},
        {"sound", &ContextOptions::soundButton, -50, is<ContextSoundOptions>},
    };
    ContextOptions* menu = open(new ContextOptions);
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((menu->*c.button)->position, D3DXVECTOR3(0, c.y, 0));
        clickButton(menu->*c.button);
        EXPECT_TRUE(c.opens(top()));
        // The menu stays on the stack beneath its page, so one menu serves all four rounds.
        EXPECT_EQ(top()->prev, menu);
        tapKey(DIK_ESCAPE); // Escape closes the page
        tickStack();
        // The first Escape takes off the page alone. It must not reach the menu too, or the next
        // round would press a button that is gone.
        EXPECT_EQ(top(), menu);
    }
    tapKey(DIK_ESCAPE);
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(OptionsMenuTest, TheLanguageButtonForgetsTheChoiceButKeepsTheLanguageInUse) {
    // The flag is needed for the button to exist. The stored choice 2 and the language in use 0
    // differ from each other and from the expected -1, so a mix-up of the two would show.
    qel->bMultilanguage = true;
    qel->defaultLanguage = 2;
    qel->language->setCurrentLanguage(0);
    ContextOptions* menu = open(new ContextOptions);
    clickButton(menu->languageButton);
    // -1 stands for no choice made, while the running game keeps language 0.
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_EQ(qel->language->currentLanguage, 0);
    auto* box = dynamic_cast<ContextMessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, qel->language->text(TEXT_CHANGELANGUAGE));
    EXPECT_EQ(box->text, qel->language->text(TEXT_CHANGELANGUAGETEXT));
    EXPECT_NE(box->button1, nullptr);
    // The box only informs: it has a single button and nothing to decline.
    EXPECT_EQ(box->button2, nullptr);
}

TEST_F(OptionsMenuTest, TheAboutScreenShowsTheVersionOverTheCreditsRoll) {
    qel->language->setCurrentLanguage(1); // the version text is no language's
    ContextAbout* about = open(new ContextAbout);
    const auto labels = childrenOf<TextLabel>(about);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, "TQZ v3.60int");
    EXPECT_EQ(labels[0]->position, D3DXVECTOR3(396, -298, 0));
    EXPECT_EQ(labels[0]->alignFlags, 0x28u);
    EXPECT_FALSE(labels[0]->bDropShadow);
    EXPECT_EQ(labels[0]->color.argb, 0xFF0080FFu);
    ASSERT_NE(about->credits, nullptr);
    EXPECT_EQ(about->credits->parent, about);
    // The roll must have its entries as soon as the screen is built, without a tick.
    EXPECT_NE(about->credits->roll->firstChild, nullptr); // filled
    EXPECT_TRUE(about->bAnyKeyCloses);
    EXPECT_EQ(about->front, settings.backdrop);
}

TEST_F(OptionsMenuTest, TheAboutScreenClosesByItselfOnlyOnceItsClockPassesTheDeadline) {
    ContextAbout* about = open(new ContextAbout);
    // Traced from two frames short: the first tick leaves the clock one frame short, the second
    // brings it to the deadline itself, and the third carries it past. Only then is the screen
    // done, so the comparison is a strict one.
    about->clock = ContextAbout::kDeadline - 2 * kFrame;
    tickStack(); // at the deadline exactly: still open
    EXPECT_EQ(about->clock, ContextAbout::kDeadline - kFrame);
    tickStack();
    EXPECT_EQ(top(), about);
    EXPECT_FALSE(about->bDone);
    tickStack(); // past it
    EXPECT_TRUE(about->bDone);
    // The tick that marks the screen done does not remove it; that takes one more.
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(OptionsMenuTest, TheAboutScreenClosesOnAClickOrAFireKey) {
    // Round 0 clicks and round 1 presses the first key bound to fire, taken from the settings so
    // that the test follows the bindings. The screen is gone after each round, so each opens a new
    // one.
    for (const int how : {0, 1}) {
        SCOPED_TRACE(how);
        open(new ContextAbout);
        if (how == 0)
            tapMouse();
        else
            tapKey(gameSettings->keyBindings[GameSettings::CONTROL_FIRE][0]);
        tickStack();
        EXPECT_EQ(top(), &base);
    }
}

} // namespace
