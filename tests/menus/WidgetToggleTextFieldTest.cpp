// The toggle and the text field: the toggle flips the caller's byte on a press and
// clicks; the text field takes printable characters up to its limit while hovered,
// mirrors its text into the caller's buffer and blinks its cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/menus/FramedPanel.h"
#include "game/menus/MenuTextField.h"
#include "game/menus/MenuToggle.h"
#include "menus/WidgetFixture.h"

namespace {

using WidgetToggleTest = test::WidgetFixture;

TEST_F(WidgetToggleTest, APressFlipsTheByteAndClicks) {
    // Starting from 2 shows that the press tests for non-zero and writes back a plain 0 or 1: the
    // value goes 2, 0, 1 and does not return to 2.
    uint8_t value = 2; // any non-zero value is on
    MenuToggle toggle(0, 0, 0, "Music", "", &value);
    EXPECT_FLOAT_EQ(toggle.normalFrame()->width, 50);
    pointAt(0, 0);
    click(toggle);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(toggle.consumeClick());
    click(toggle);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(toggle.consumeClick());

    toggle.bDisabled = true;
    // The two earlier clicks may have left a play time, so it is cleared here; the comparison with
    // 0.0 below then tells whether the disabled press played the sound.
    sound("mouseClick")->lastPlayTime = 0;
    click(toggle);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(toggle.consumeClick());
    EXPECT_EQ(sound("mouseClick")->lastPlayTime, 0.0);

    toggle.bDisabled = false;
    // The frame is 50 wide and centred on the origin, so it ends at x = 25 and a press at 100
    // misses it.
    pointAt(100, 0);
    click(toggle);
    EXPECT_EQ(value, 1);
}

TEST_F(WidgetToggleTest, ASettingsFlagIsWrittenAsZeroOrOne) {
    MenuToggle toggle(0, 0, 0, "Full screen", "", &gameSettings->bFullScreen);
    gameSettings->bFullScreen = true;
    pointAt(0, 0);
    click(toggle);
    EXPECT_FALSE(gameSettings->bFullScreen);
    click(toggle);
    EXPECT_TRUE(gameSettings->bFullScreen);
}

class WidgetTextFieldTest : public test::WidgetFixture {
protected:
    // A field of at most 4 characters over a buffer with room to spare.
    std::unique_ptr<MenuTextField> makeField(const char* initial, int maxLength = 4) {
        // The X filling exposes a missing terminator: a text that grew over the old one without
        // writing its own would read on into the X characters in the string comparisons.
        std::memset(buffer, 'X', sizeof buffer);
        std::strcpy(buffer, initial);
        auto field = std::make_unique<MenuTextField>(0, 0, 0, "Name", "", buffer, maxLength);
        pointAt(0, 0);
        return field;
    }
    // Each key goes down in its own frame.
    void type(MenuTextField& field, std::initializer_list<int> keys) {
        for (int key : keys)
            typeKey(field, key);
    }

    char buffer[16];
};

// A field that counts its hook.
class CountingField : public MenuTextField {
public:
    using MenuTextField::MenuTextField;
    void onCharacter() override { ++characters; }
    int characters = 0;
};

TEST_F(WidgetTextFieldTest, OnlyPrintableCharactersUpToTheLimit) {
    const std::string& accepted = MenuTextField::defaultAcceptedCharacters();
    EXPECT_EQ(accepted.size(), 94u);
    EXPECT_EQ(accepted.find('`'), std::string::npos);
    EXPECT_EQ(accepted.find('~'), std::string::npos);
    // In code order 0x21 to 0x5F take indices 0 to 62, so index 63 is where the backquote (0x60)
    // would stand. An apostrophe is there instead, which keeps the characters after it at their
    // places.
    EXPECT_EQ(accepted[0x5F - 0x21 + 1], '\'');
    EXPECT_EQ(accepted.back(), ' ');

    const struct {
        const char* name;
        const char* initial;
        std::initializer_list<int> keys;
        const char* result;
    } cases[] = {
        {"letters in lower case", "", {DIK_A, DIK_B}, "ab"},
        {"space and digits", "", {DIK_1, DIK_SPACE, DIK_2}, "1 2"},
        {"backquote is refused", "", {DIK_GRAVE}, ""},
        {"the limit", "", {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E}, "abcd"},
        {"backspace", "abc", {DIK_BACK, DIK_BACK}, "a"},
        {"backspace on empty", "", {DIK_BACK}, ""},
        {"enter changes nothing", "ab", {DIK_RETURN, DIK_TAB}, "ab"},
        {"too long stays, shrinks, then takes nothing", "abcdef", {DIK_BACK, DIK_X}, "abcde"},
        {"shorter than the limit takes again", "abcde", {DIK_BACK, DIK_BACK, DIK_X}, "abcx"},
    };
    // The limit of 4 stops additions but does not cut a longer initial text. "abcdef" shrinks to
    // "abcde", still over the limit, so X is refused; "abcde" after two backspaces is "abc", so X
    // fits and gives "abcx".
    for (const auto& c : cases) {
        auto field = makeField(c.initial);
        type(*field, c.keys);
        EXPECT_EQ(field->text, c.result) << c.name;
        EXPECT_STREQ(buffer, c.result) << c.name;
        // Typing is not a click, and that holds for Enter too.
        EXPECT_FALSE(field->consumeClick()) << c.name;
    }
}

TEST_F(WidgetTextFieldTest, ShiftGivesUpperCaseAndTheTildeIsRefused) {
    auto field = makeField("");
    // Shift stays down over both key frames, so the grave key produces a tilde, which the accepted
    // characters leave out.
    plat::null::setKey(DIK_LSHIFT, true);
    advance();
    type(*field, {DIK_A, DIK_GRAVE});
    plat::null::setKey(DIK_LSHIFT, false);
    EXPECT_EQ(field->text, "A");
}

TEST_F(WidgetTextFieldTest, TheHookRunsForEveryCharacterButBackspace) {
    // This test builds its field without makeField, so the buffer must be made a valid string
    // first.
    std::strcpy(buffer, "");
    CountingField field(0, 0, 0, "Chat", "", buffer, 1);
    pointAt(0, 0);
    // With a limit of 1, A is taken, B is refused but still counted, and Enter is counted as well,
    // which makes three. Backspace then removes the "a" without a call.
    type(field, {DIK_A, DIK_B, DIK_RETURN, DIK_BACK});
    EXPECT_EQ(field.characters, 3);
    EXPECT_EQ(field.text, "");
}

TEST_F(WidgetTextFieldTest, OffThePointerItStopsEditingAndTheBufferKeepsTheText) {
    auto field = makeField("");
    type(*field, {DIK_A});
    pointAt(300, 0);
    type(*field, {DIK_B});
    EXPECT_EQ(field->text, "a");
    EXPECT_FALSE(field->bCursorVisible);
    std::strcpy(buffer, "zz"); // not written while not hovered
    frame(*field);
    EXPECT_STREQ(buffer, "zz");

    // The pointer is still at 300, so the forced hover alone resumes editing. C is appended to the
    // field's own "a", not to the "zz" in the buffer, which is overwritten.
    field->bForceHover = true;
    type(*field, {DIK_C});
    EXPECT_STREQ(buffer, "ac");
    // Disabling wins over the forced hover: D is not taken and the cursor goes out.
    field->bDisabled = true;
    type(*field, {DIK_D});
    EXPECT_EQ(field->text, "ac");
    EXPECT_FALSE(field->bCursorVisible);
}

TEST_F(WidgetTextFieldTest, TheCursorBlinksEveryEighthOfASecond) {
    auto field = makeField("");
    const struct {
        double time;
        bool visible;
    } cases[] = {{0.0, true}, {0.1, true}, {0.125, false}, {0.2, false}, {0.25, true}, {1.9, false}};
    // The cursor shows in even eighths of the clock's time: 0.125 * 8 = 1 is odd and hidden, 0.25
    // * 8 = 2 is visible, and 1.9 * 8 = 15.2 falls in the odd eighth 15. The tick itself passes
    // zero elapsed time, so the blink must follow the clock and not a sum of frame times.
    for (const auto& c : cases) {
        time = c.time;
        tickOnly(*field, 0);
        EXPECT_EQ(field->bCursorVisible, c.visible) << c.time;
    }
}

} // namespace
