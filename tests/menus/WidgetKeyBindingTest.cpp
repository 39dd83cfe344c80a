// The key binding item: while hovered, the next input that goes down becomes its
// binding and is taken from every other control and the chat key; Escape and the
// mouse never bind, and the item never counts as clicked.
#include <gtest/gtest.h>

#include "engine/media/QelInput.h"
#include "game/app/GameSettings.h"
#include "game/menus/MenuKeyBinding.h"
#include "menus/WidgetFixture.h"

namespace {

class WidgetKeyBindingTest : public test::WidgetFixture {
protected:
    int32_t& binding(GameSettings::Control control, int player) {
        return gameSettings->keyBindings[control][player];
    }
};

TEST_F(WidgetKeyBindingTest, TheNextKeyBindsAndLeavesEveryOtherControl) {
    MenuKeyBinding item(0, 0, 0, "Alternate fire", "", &binding(GameSettings::CONTROL_ALTFIRE, 0));
    pointAt(0, 0);
    typeKey(item, DIK_SPACE); // player 1's fire key
    EXPECT_EQ(binding(GameSettings::CONTROL_ALTFIRE, 0), DIK_SPACE);
    EXPECT_EQ(binding(GameSettings::CONTROL_FIRE, 0), 0);
    EXPECT_EQ(binding(GameSettings::CONTROL_LEFT, 0), DIK_LEFT); // untouched
    EXPECT_FALSE(item.consumeClick());

    typeKey(item, DIK_T); // the chat key
    EXPECT_EQ(binding(GameSettings::CONTROL_ALTFIRE, 0), DIK_T);
    EXPECT_EQ(gameSettings->chatKey, 0);

    typeKey(item, DIK_W); // player 2's up
    EXPECT_EQ(binding(GameSettings::CONTROL_UP, 1), 0);
}

TEST_F(WidgetKeyBindingTest, EscapeTheMouseAndAnItemOffThePointerBindNothing) {
    int32_t& fire = binding(GameSettings::CONTROL_FIRE, 1);
    MenuKeyBinding item(0, 0, 0, "Fire", "", &fire);
    pointAt(0, 0);
    typeKey(item, DIK_ESCAPE);
    click(item);
    EXPECT_EQ(fire, DIK_LSHIFT);
    pointAt(200, 0); // off the 256-wide frame's right end
    typeKey(item, DIK_Z);
    EXPECT_EQ(fire, DIK_LSHIFT);
}

TEST_F(WidgetKeyBindingTest, TwoKeysInOneFrameBindTheLowerCodeAndAControllerButtonBinds) {
    int32_t& left = binding(GameSettings::CONTROL_LEFT, 0);
    MenuKeyBinding item(0, 0, 0, "Left", "", &left);
    item.bForceHover = true;
    plat::null::setKey(DIK_M, true);
    plat::null::setKey(DIK_B, true);
    frame(item);
    EXPECT_EQ(left, DIK_B);
    plat::null::setKey(DIK_M, false);
    plat::null::setKey(DIK_B, false);
    advance();

    // A controller button, as the input layer reports it going down.
    qel->input->keyState[QelInput::kJoyButton0 + 3] = 0x80;
    tickOnly(item);
    EXPECT_EQ(left, QelInput::kJoyButton0 + 3);
}

} // namespace
