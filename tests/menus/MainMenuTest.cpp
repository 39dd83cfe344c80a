// The main menu on the screen stack: each button opens the screen it names (the
// start button only in the game's own menu), the quit button and Escape with its
// question close it and with it the program, and Ctrl+Alt+X held is the crash test.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/media/QelInput.h"
#include "game/menus/ContextCareer.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMessageBox.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuButton.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

// Runs the real menu above the fixture's plain base screen, so a closed menu shows as base being
// on top again. Input goes through the simulated keyboard and mouse, and the stack is ticked by
// hand.
class MainMenuTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        profiles->addProfile("Tester"); // the greeter then asks for no name
    }
    // Hides the fixture's open(screen), so tests here name a menu class, or none for
    // ContextMainGame, and push any other screen on the stack themselves.
    template <class Menu = ContextMainGame> Menu* open() { return FrontEndFixture::open(new Menu); }
    void clickButton(const MenuButton* button) { clickAt(button->position.x, button->position.y); }
};

// The button is held as a pointer to a member of ContextMain, so a case can be listed before any
// menu exists and is applied to each new menu with ->*.
struct ButtonCase {
    const char* name;
    MenuButton* ContextMain::*button;
    std::function<bool(Context*)> opens;
};

// Also true for classes derived from T, since it rests on dynamic_cast.
template <class T> bool is(Context* c) { return dynamic_cast<T*>(c) != nullptr; }

TEST_F(MainMenuTest, EachButtonOpensItsScreenAboveTheMenu) {
    const ButtonCase cases[] = {
        {"start", &ContextMain::startGameButton, is<ContextCareer>},
        {"high scores", &ContextMain::highScoresButton, is<ContextHighScores>},
        {"options", &ContextMain::optionsButton, is<ContextOptions>},
        {"credits", &ContextMain::creditsButton, is<ContextAbout>},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContextMainGame* menu = open();
        clickButton(menu->*c.button);
        ASSERT_NE(top(), menu);
        EXPECT_TRUE(c.opens(top()));
        // The opened screen must lie directly above the menu, which stays on the stack beneath it.
        EXPECT_EQ(top()->prev, menu);
        // Back to the menu for the next case.
        top()->bDone = true;
        tickStack();
        EXPECT_EQ(top(), menu);
        // The menu is closed too, so each case starts with a new menu directly above the base
        // screen.
        menu->bDone = true;
        tickStack();
    }
}

TEST_F(MainMenuTest, TheButtonsCarryTheirCaptionsAndTheQuitButtonStandsBottomLeft) {
    ContextMainGame* menu = open();
    const Language& language = *qel->language;
    EXPECT_EQ(menu->startGameButton->caption, language.text(TEXT_STARTGAME));
    EXPECT_EQ(menu->highScoresButton->caption, language.text(TEXT_HIGHSCORES));
    EXPECT_EQ(menu->optionsButton->caption, language.text(TEXT_OPTIONSDOTS));
    EXPECT_EQ(menu->creditsButton->caption, language.text(TEXT_CREDITS));
    const auto closers = childrenOf<MenuCloseButton>(menu);
    ASSERT_EQ(closers.size(), 1u);
    EXPECT_EQ(closers[0]->caption, language.text(TEXT_QUIT));
    EXPECT_EQ(closers[0]->position, D3DXVECTOR3(-300, -250, 0));
    EXPECT_TRUE(menu->bDeleteWhenDone);
    EXPECT_TRUE(menu->bConfirmEscape);
}

TEST_F(MainMenuTest, TheBaseMenuIgnoresTheStartButton) {
    ContextMain* menu = open<ContextMain>();
    clickButton(menu->startGameButton);
    EXPECT_EQ(top(), menu);
    // The two screens are base and the menu, so the press pushed nothing.
    EXPECT_EQ(stack->count(), 2u);
}

TEST_F(MainMenuTest, TheQuitButtonClosesTheMenuWithoutAQuestion) {
    open();
    // This is the quit button's place. clickAt adds 400 and 300, which puts the pointer at (100,
    // 50).
    clickAt(-300, -250);
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(MainMenuTest, EscapeAsksAndOnlyYesEndsTheProgram) {
    // NO comes first and leaves the menu open, so that branch closes it by hand before the YES
    // round opens its own.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ContextMainGame* menu = open();
        tapKey(DIK_ESCAPE);
        auto* box = dynamic_cast<ContextMessageBox*>(top());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, qel->language->text(TEXT_CONFIRM));
        EXPECT_EQ(box->caption1, qel->language->text(TEXT_YES));
        EXPECT_EQ(box->caption2, qel->language->text(TEXT_NO));
        MenuButton* answer = yes ? box->button1 : box->button2;
        // A button's position is relative to its box, so the two are added to get the point on the
        // screen's plane.
        clickAt(box->position.x + answer->position.x, box->position.y + answer->position.y);
        tickStack();
        tickStack();
        if (yes) {
            // The menu pointer is not used here, because a menu that is done is deleted when it
            // leaves the stack.
            EXPECT_EQ(top(), &base);
        } else {
            EXPECT_EQ(top(), menu);
            EXPECT_FALSE(menu->bDone);
            menu->bDone = true;
            tickStack();
        }
    }
}

// The chords are X alone, X with only one of Ctrl, Alt or Shift, and Ctrl with Alt but no X. A
// crash would end the test process, so getting to the count at the end is part of the check.
TEST_F(MainMenuTest, XWithModifiersOtherThanCtrlAltDoesNotCrash) {
    open();
    const std::vector<std::vector<int>> chords = {
        {DIK_X}, {DIK_LCONTROL, DIK_X}, {DIK_LMENU, DIK_X}, {DIK_LSHIFT, DIK_X}, {DIK_LCONTROL, DIK_LMENU}};
    for (const auto& chord : chords) {
        for (int key : chord) plat::null::setKey(key, true);
        for (int i = 0; i < 3; ++i) tickStack();
        // The keys come up and a frame passes before the next chord, so that keys of two chords
        // never add up to the full one.
        for (int key : chord) plat::null::setKey(key, false);
        tickStack();
    }
    EXPECT_EQ(stack->count(), 2u);
}

TEST_F(MainMenuTest, CtrlAltXHeldIsTheCrashTest) {
    // Zero stands for no third key. The second round shows that Shift held as well does not
    // prevent the crash, and both rounds mix the right Ctrl with the left Alt.
    for (const int third : {0, DIK_RSHIFT}) {
        // The block runs in a child process, so the menu opened and the keys pressed there leave
        // this process's stack and keyboard untouched.
        EXPECT_EXIT(
            {
                open();
                plat::null::setKey(DIK_RCONTROL, true);
                plat::null::setKey(DIK_LMENU, true);
                if (third) plat::null::setKey(third, true);
                tickStack();
                plat::null::setKey(DIK_X, true);
                tickStack();
            },
            ::testing::ExitedWithCode(255), "Crash requested.");
    }
}

// Keys already down when a screen above closes count once they have come up.
TEST_F(MainMenuTest, KeysHeldAsTheMenuComesBackCountForTheCrashTestOnlyOnceReleased) {
    // The keys in heldOver go down while the cover is on top and stay down as it closes; those in
    // pressedAfter join them once the menu is back.
    struct Case {
        const char* name;
        std::vector<int> heldOver;
        std::vector<int> pressedAfter;
    };
    // In every case the two lists together make the full chord. For "X", X is held over and the
    // right Ctrl and Alt follow, so all three are down and yet nothing may happen until X has been
    // released and pressed again.
    const Case cases[] = {
        {"the whole chord", {DIK_LCONTROL, DIK_LMENU, DIK_X}, {}},
        {"X", {DIK_X}, {DIK_RCONTROL, DIK_RMENU}},
        {"Ctrl and Alt", {DIK_LCONTROL, DIK_LMENU}, {DIK_X}},
        {"Alt", {DIK_RMENU}, {DIK_LCONTROL, DIK_X}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the output carries the proof. The menu's line is printed only if it
        // survived ten frames with the chord down, and the pattern wants it before the crash
        // message, so a crash that came too early fails the match.
        EXPECT_EXIT(
            {
                ContextMainGame* menu = open();
                auto* cover = new Context;
                cover->bDeleteWhenDone = true;
                stack->pushContext(cover);
                tickStack();
                for (int key : c.heldOver) plat::null::setKey(key, true);
                tickStack(3);
                cover->bDone = true;
                tickStack();
                for (int key : c.pressedAfter) plat::null::setKey(key, true);
                tickStack(10);
                if (top() == menu) std::fprintf(stderr, "The menu stayed.\n");
                for (int key : c.heldOver) plat::null::setKey(key, false);
                tickStack();
                for (int key : c.heldOver) plat::null::setKey(key, true);
                tickStack();
            },
            ::testing::ExitedWithCode(255), "The menu stayed\\.\n(.|\n)*Crash requested\\.");
    }
}

TEST_F(MainMenuTest, CtrlAltXDoesNothingWhileAnotherScreenIsOnTop) {
    open();
    auto* cover = new Context;
    cover->bDeleteWhenDone = true;
    stack->pushContext(cover);
    // The keys are down before the first frame in which the cover is on top, so the menu must
    // ignore the chord from that frame on.
    for (int key : {DIK_LCONTROL, DIK_LMENU, DIK_X}) plat::null::setKey(key, true);
    for (int i = 0; i < 3; ++i) tickStack();
    EXPECT_EQ(top(), cover);
}

} // namespace
