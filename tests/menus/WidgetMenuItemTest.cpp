// Menu items and buttons: the hover and its fade at 4 per second, the text colour,
// a click on the mouse-down edge over the item only, the clicked flag read once,
// hotkeys, disabled items, the confirmation question and the button variants.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ContextManager.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "menus/WidgetFixture.h"

namespace {

using WidgetMenuItemTest = test::WidgetFixture;

// Drives the widgets through their public state: a test places the pointer, steps frames and reads
// the flags, colours and sizes that the ticks leave behind. The pointer and the widgets share one
// coordinate system, and a frame is centred on its item's position. Clicks are latched in the item
// until consumeClick takes them, so the order of frames and reads matters throughout. Screens that
// a button opens or closes are found on the context stack, not in the fixture's own screen.
TEST_F(WidgetMenuItemTest, TheEditboxFrameAtWidth256AndTheFramesNaturalHeight) {
    MenuItem item(100, 50, 0, "Caption", "Hint");
    EXPECT_FLOAT_EQ(item.normalFrame()->width, 256);
    EXPECT_FLOAT_EQ(item.normalFrame()->height, 64);
    EXPECT_FLOAT_EQ(item.highlightFrameSkin()->width, 256);
    EXPECT_EQ(item.normalFrame()->borderLeft, 25);
    EXPECT_EQ(item.normalFrame()->borderTop, 0);
    EXPECT_EQ(item.highlightFrame.position.x, 100);
    EXPECT_EQ(item.captionLocation, MenuItem::CAPTION_LEFT);
    EXPECT_EQ(item.font, medium.get());
}

TEST_F(WidgetMenuItemTest, HoverFadesInAndOutAtFourPerSecond) {
    MenuItem item(0, 0, 0, "Caption", "Hint");
    pointAt(127, 31); // inside the 256 x 64 frame
    // A tick of 1/16 s at 4 per second adds 0.25, so the fourth reaches 1 and the fifth shows the
    // clamp.
    const double expectedIn[] = {0.25, 0.5, 0.75, 1.0, 1.0};
    for (double expected : expectedIn) {
        tickOnly(item, 1.0 / 16);
        EXPECT_TRUE(item.bHovered);
        EXPECT_DOUBLE_EQ(item.hoverFraction, expected);
    }
    EXPECT_EQ(uint32_t(item.textColor), uint32_t(item.highlightColor));
    pointAt(129, 0); // just right of the frame
    tickOnly(item, 1.0 / 16);
    EXPECT_FALSE(item.bHovered);
    EXPECT_DOUBLE_EQ(item.hoverFraction, 0.75);
    // A whole second would take off 4, so this is the clamp at 0.
    tickOnly(item, 1.0);
    EXPECT_DOUBLE_EQ(item.hoverFraction, 0.0);
    EXPECT_EQ(uint32_t(item.textColor), uint32_t(item.normalColor));

    // The pointer is still off the frame, so the hover comes from the flag alone: 4 x 1/8 = 0.5.
    item.bForceHover = true;
    tickOnly(item, 1.0 / 8);
    EXPECT_TRUE(item.bHovered);
    EXPECT_DOUBLE_EQ(item.hoverFraction, 0.5);
    item.bDisabled = true;
    // A tick of zero length updates the colour without moving the fade.
    tickOnly(item, 0);
    EXPECT_EQ(uint32_t(item.textColor), 0xFF406080u);
}

TEST_F(WidgetMenuItemTest, AButtonClicksOnTheMouseDownEdgeOverItOnly) {
    MenuButton button(0, 0, 0, "OK", "");
    EXPECT_EQ(button.captionLocation, MenuItem::CAPTION_CENTRE);
    Sound* clickSound = sound("mouseClick");

    pointAt(300, 0); // outside
    click(button);
    EXPECT_FALSE(button.consumeClick());

    pointAt(0, 0);
    // The button is pressed by hand because click() lets go before the next tick, and this test
    // needs ticks with the button held and after its release.
    plat::null::setMouseButton(1, true);
    frame(button);
    EXPECT_TRUE(button.bClicked); // on the press, any button
    EXPECT_GT(clickSound->lastPlayTime, 0.0);
    EXPECT_TRUE(button.consumeClick());
    EXPECT_FALSE(button.consumeClick()); // read once
    frame(button);                       // still held: no second click
    EXPECT_FALSE(button.consumeClick());
    plat::null::setMouseButton(1, false);
    frame(button); // the release does nothing
    EXPECT_FALSE(button.consumeClick());

    // An unread click stays pending.
    click(button);
    frame(button);
    EXPECT_TRUE(button.consumeClick());
}

TEST_F(WidgetMenuItemTest, AHotkeyClicksAndADisabledButtonIgnoresBoth) {
    MenuButton button(0, 0, 0, "Quit", "");
    button.hotkey = 'q';
    // The pointer is kept off the button, so only the key can cause the click.
    pointAt(500, 0);
    typeKey(button, DIK_Q);
    EXPECT_TRUE(button.consumeClick());

    button.bDisabled = true;
    typeKey(button, DIK_Q);
    pointAt(0, 0);
    click(button);
    // One read covers both attempts, since a click from either would still be pending.
    EXPECT_FALSE(button.consumeClick());
    // Only the last frame had the pointer on the button, and it added 4 x 1/64 = 1/16.
    EXPECT_DOUBLE_EQ(button.hoverFraction, 1.0 / 16); // it still hovers
}

TEST_F(WidgetMenuItemTest, AConfirmationAsksAndOnlyYesClicks) {
    MenuButton button(0, 0, 0, "Delete", "");
    button.confirmText = "Sure?";
    pointAt(0, 0);
    click(button);
    EXPECT_FALSE(button.bClicked);
    auto* box = dynamic_cast<ContextMessageBox*>(stack->lastChild);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Sure?");
    EXPECT_EQ(box->caption1, "Yes");
    EXPECT_EQ(box->caption2, "No");
    EXPECT_EQ(box->answer, &button.confirmAnswer);
    EXPECT_EQ(button.confirmAnswer, -1); // written by the box's setup

    // The test writes the answer in the box's place; 0 and 1 follow the order of the captions Yes
    // and No.
    button.confirmAnswer = 1; // NO
    frame(button);
    EXPECT_FALSE(button.bClicked);
    EXPECT_EQ(button.confirmAnswer, 1);
    button.confirmAnswer = 0; // YES, even for a disabled button
    button.bDisabled = true;
    frame(button);
    EXPECT_TRUE(button.consumeClick());
    // Back at -1, so the next tick does not take the same Yes for another click.
    EXPECT_EQ(button.confirmAnswer, -1);
}

TEST_F(WidgetMenuItemTest, AnOpenQuestionForgetsAButtonThatIsGone) {
    auto button = std::make_unique<MenuButton>(0, 0, 0, "Delete", "");
    button->confirmTitle = "Delete";
    pointAt(0, 0);
    click(*button);
    auto* box = dynamic_cast<ContextMessageBox*>(stack->lastChild);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Delete");
    button.reset();
    // The box held the address of a field inside the button. Without this reset it would keep a
    // pointer into freed memory and could write its answer there.
    EXPECT_EQ(box->answer, nullptr);
}

TEST_F(WidgetMenuItemTest, VariantsCloseTheTopScreenSetTheirValueOrLeave) {
    auto* top = new Context;
    top->bDeleteWhenDone = true; // nobody else owns it: the stack deletes it
    stack->pushContext(top);
    MenuCloseButton close(0, 0, 0, "Back", "");
    pointAt(0, 0);
    click(close);
    // The click only marks the screen as done; it still exists here, so its deletion must not
    // happen inside the button's tick.
    EXPECT_TRUE(top->bDone);
    EXPECT_TRUE(close.consumeClick());

    int32_t variable = 3;
    MenuRadioButton radio(0, 0, 0, "Two", "", &variable, 2);
    EXPECT_FLOAT_EQ(radio.normalFrame()->width, 50);
    EXPECT_EQ(radio.captionLocation, MenuItem::CAPTION_RIGHT);
    click(radio);
    EXPECT_EQ(variable, 2);

    MenuLinkButton link(0, 0, 0, "Help", "");
    link.document = "./readme.htm";
    click(link);
    EXPECT_EQ(settings.exitDocument, "./readme.htm");
    EXPECT_TRUE(stack->bQuit);
}

TEST_F(WidgetMenuItemTest, TheHoverFrameUnfoldsDownwardsOnceWithItsTopEdgeInPlace) {
    MenuHoverFrame panel(0, 0, 0, "Career", 320, 246, false);
    auto* child = new MenuButton(0, -50, 0, "Inner", "");
    panel.append(child);
    // Unfolded, the panel is 246 high around y = 0, so its top edge is at 123. The folded bar is
    // 50 high and has to sit at 123 - 25 = 98 to share that edge.
    EXPECT_FLOAT_EQ(panel.position.y, 123 - 25);
    EXPECT_FLOAT_EQ(panel.frame()->height, 50);

    pointAt(0, -50); // where the child will be: outside the folded bar
    click(panel);
    EXPECT_FALSE(panel.bExpanded);
    EXPECT_FALSE(child->bClicked); // folded: the children do not tick

    // The folded bar covers y from 73 to 123, so 100 hits it. One frame is enough to unfold it
    // completely.
    pointAt(0, 100);
    click(panel);
    EXPECT_TRUE(panel.bExpanded);
    EXPECT_FLOAT_EQ(panel.position.y, 0);
    EXPECT_FLOAT_EQ(panel.frame()->height, 246);
    pointAt(0, -50);
    click(panel);
    EXPECT_TRUE(child->consumeClick());
}

TEST_F(WidgetMenuItemTest, AnUnknownCaptionLocationIsFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    MenuItem item(0, 0, 0, "Caption", "");
    item.captionLocation = 7;
    EXPECT_EXIT(item.render(), ::testing::ExitedWithCode(255), "Invalid caption location\\.");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

} // namespace
