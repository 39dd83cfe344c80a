// The controls page: each binding row writes its own entry of player 1, a code is
// taken from every other control and from the chat key, Escape is never bound, the
// two fixed keys are shown disabled, and the pointer factor changes only on leaving.
#include <gtest/gtest.h>

#include "engine/media/QelInput.h"
#include "game/menus/ContextControls.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuKeyBinding.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MenuToggle.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

using Control = GameSettings::Control;

// Presses keys over the rows of the controls pages and checks what ends up in gameSettings. A test
// opens a page, moves the pointer onto a row by its page coordinates and taps a key there; the row
// under the pointer decides which entry is written. Several tests build on the bindings in force
// when the page opens, such as Left Shift, T and Space, so other defaults would change their
// outcome. Leaving a page takes a tick, and the pointer factor is passed on only then.
class ControlsScreenTest : public test::FrontEndFixture {
protected:
    // The pointer onto a point of the page, a key down and up over it.
    void pressKeyAt(float x, float y, int dik) {
        movePointerTo(x + 400, y + 300);
        // The tick lets the page notice which row the pointer is on before the key arrives.
        tickStack();
        tapKey(dik);
    }
    // Player 0 here is player one and 1 is player two. It returns a reference into the live
    // settings, so a later call shows what the page has written since.
    int32_t& binding(Control control, int player) { return gameSettings->keyBindings[control][player]; }
};

struct RowCase {
    float y;
    Control control;
    int32_t caption;
};

TEST_F(ControlsScreenTest, EachRowBindsItsOwnControlOfPlayerOne) {
    const RowCase rows[] = {
        {150, GameSettings::CONTROL_UP, TEXT_CONTROLSUP},
        {100, GameSettings::CONTROL_DOWN, TEXT_CONTROLSDOWN},
        {50, GameSettings::CONTROL_LEFT, TEXT_CONTROLSLEFT},
        {0, GameSettings::CONTROL_RIGHT, TEXT_CONTROLSRIGHT},
        {-50, GameSettings::CONTROL_FIRE, TEXT_CONTROLSFIRE},
        {-100, GameSettings::CONTROL_ALTFIRE, TEXT_CONTROLSALTFIRE},
    };
    ContextControls* page = open(new ContextControls);
    const auto bindings = childrenOf<MenuKeyBinding>(page);
    ASSERT_EQ(bindings.size(), 6u);
    // Each row gets a code of its own, F1 to F6. Using one code again would unbind the row that
    // got it before.
    int code = DIK_F1;
    for (size_t i = 0; i < 6; ++i) {
        const RowCase& row = rows[i];
        SCOPED_TRACE(row.y);
        EXPECT_EQ(bindings[i]->position, D3DXVECTOR3(-254, row.y, 0));
        EXPECT_EQ(bindings[i]->caption, qel->language->text(row.caption));
        EXPECT_EQ(bindings[i]->captionLocation, MenuItem::CAPTION_RIGHT);
        // Player two's entry for the same control is noted first, to show that this page leaves it
        // alone.
        const int32_t player2 = binding(row.control, 1);
        pressKeyAt(-254, row.y, code);
        EXPECT_EQ(binding(row.control, 0), code);
        EXPECT_EQ(binding(row.control, 1), player2);
        ++code;
    }
}

TEST_F(ControlsScreenTest, ACodeServesOneControlOnly) {
    open(new ContextControls);
    // Player 1's fire onto player 2's fire key (Left Shift): player 2 loses it.
    pressKeyAt(-254, -50, DIK_LSHIFT);
    EXPECT_EQ(binding(GameSettings::CONTROL_FIRE, 0), DIK_LSHIFT);
    // 0 is the value of a control without a key.
    EXPECT_EQ(binding(GameSettings::CONTROL_FIRE, 1), 0);
    // Up onto the chat key (T): the chat key is unbound.
    pressKeyAt(-254, 150, DIK_T);
    EXPECT_EQ(binding(GameSettings::CONTROL_UP, 0), DIK_T);
    EXPECT_EQ(gameSettings->chatKey, 0);
    // Down onto player 1's own up key: up is unbound.
    pressKeyAt(-254, 100, DIK_T);
    // This step needs the one before it: T moves from the chat key to up, and from there to down.
    EXPECT_EQ(binding(GameSettings::CONTROL_DOWN, 0), DIK_T);
    EXPECT_EQ(binding(GameSettings::CONTROL_UP, 0), 0);
}

TEST_F(ControlsScreenTest, EscapeOverABindingClosesThePageAndBindsNothing) {
    open(new ContextControls);
    const int32_t before = binding(GameSettings::CONTROL_LEFT, 0);
    pressKeyAt(-254, 50, DIK_ESCAPE);
    EXPECT_EQ(binding(GameSettings::CONTROL_LEFT, 0), before);
    // The page closes with the tick after Escape, so the stack is checked only now.
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(ControlsScreenTest, TheFixedKeysAreShownDisabledWithTheirNames) {
    ContextControls* page = open(new ContextControls);
    const auto items = childrenOf<MenuItem>(page);
    int disabled = 0;
    for (const MenuItem* item : items) {
        if (!item->bDisabled)
            continue;
        ++disabled;
        EXPECT_EQ(item->position.x, 254);
        EXPECT_EQ(item->captionLocation, MenuItem::CAPTION_LEFT);
        EXPECT_FALSE(item->disabledHint.empty());
    }
    // Without this count the loop above would also pass if no item were disabled.
    EXPECT_EQ(disabled, 2);
    std::vector<std::string> names;
    // Labels are gathered in child order, so the Escape name must be added to the page before the
    // emergency combination.
    for (const TextLabel* label : childrenOf<TextLabel>(page))
        if (label->position.x == 254)
            names.push_back(label->text);
    ASSERT_EQ(names.size(), 2u);
    // Compared with the input system's own name table and not with a fixed word, since key names
    // can differ between keyboards.
    EXPECT_EQ(names[0], qel->input->keyNames[DIK_ESCAPE]);
    EXPECT_EQ(names[1], qel->language->text(TEXT_CONTROLSEMERGENCYCOMBO));
    EXPECT_EQ(page->player2Button, nullptr); // the second page is not offered
}

TEST_F(ControlsScreenTest, SensitivityAndSwapAreStoredAndTheFactorFollowsOnLeaving) {
    ContextControls* page = open(new ContextControls);
    MenuSelector* sensitivity = nullptr;
    // The loop keeps the last selector it finds; the position check below makes sure that it is
    // the sensitivity one.
    for (MenuSelector* s : childrenOf<MenuSelector>(page))
        sensitivity = s;
    ASSERT_NE(sensitivity, nullptr);
    EXPECT_EQ(sensitivity->position, D3DXVECTOR3(254, -50, 0));
    // Starting at 3, the first click reaches the top value 4 and the second has to stay there.
    gameSettings->mouseSensitivity = 3;
    const double factorBefore = qel->input->mouseSensitivity;
    const float reach = sensitivity->normalFrame()->width / 2 - MenuSelector::kArrowInset;
    clickAt(254 + reach, -50);
    EXPECT_EQ(gameSettings->mouseSensitivity, 4);
    clickAt(254 + reach, -50);
    EXPECT_EQ(gameSettings->mouseSensitivity, 4);
    // The setting already holds 4, but the factor in use must not move while the page is open.
    EXPECT_EQ(qel->input->mouseSensitivity, factorBefore);

    const bool swapped = gameSettings->bSwapMouseButtons;
    clickAt(183, -100);
    // Only a change is asked for, so the test holds whichever way the buttons were set before.
    EXPECT_NE(gameSettings->bSwapMouseButtons, swapped);

    page->bDone = true;
    tickStack();
    // The stored sensitivity of 4 becomes a factor of 1.5 once the page has gone.
    EXPECT_EQ(qel->input->mouseSensitivity, 1.5);
}

TEST_F(ControlsScreenTest, TheSecondPageBindsPlayerTwo) {
    ContextControls2* page = open(new ContextControls2);
    const auto bindings = childrenOf<MenuKeyBinding>(page);
    ASSERT_EQ(bindings.size(), 6u);
    // Index 4 is the fire row, at the same height as on the first page but in the centre column.
    EXPECT_EQ(bindings[4]->position, D3DXVECTOR3(0, -50, 0));
    EXPECT_EQ(bindings[4]->captionLocation, MenuItem::CAPTION_LEFT);
    pressKeyAt(0, -50, DIK_F5);
    EXPECT_EQ(binding(GameSettings::CONTROL_FIRE, 1), DIK_F5);
    // Player one's fire key stays on Space, so the second page writes player two's entry alone.
    EXPECT_EQ(binding(GameSettings::CONTROL_FIRE, 0), DIK_SPACE);
}

} // namespace
