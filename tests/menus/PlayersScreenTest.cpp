// The profiles in the front end: the greeting and the name dialog it forces on a
// first start, the players list with its limits (one to eight, deletion only after
// YES, never the last), picking a name by its row, and typing a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/media/QelInput.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuButton.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

// Drives the real greeter, players list, name dialog and question box with simulated keys and
// pointer clicks, one frame of the screen stack at a time. Input goes in through the fixture, a
// frame passes, and the result is read from the top of the stack, the profiles and the game
// settings, which the screens share. Whether something was saved is told by the profiles file: the
// check deletes it, so a test calls it once to clear old writes and again after the action. A
// closed screen leaves the stack only in a later frame, which is why many steps end with an extra
// tick.
class PlayersScreenTest : public test::FrontEndFixture {
protected:
    // Numbering starts again at P0 on each call, so a test that calls this in a loop has to empty
    // the list in between to keep the names and the count right.
    void addPlayers(int count) {
        for (int i = 0; i < count; ++i)
            profiles->addProfile(("P" + std::to_string(i)).c_str());
    }
    // Whether the profiles file was written since the last look; it is taken away.
    bool profilesSaved() { return std::filesystem::remove(dataFolder() + "TQZ.pro"); }
    // Fits buttons that lie directly on the screen's plane. The buttons of a question box are
    // placed relative to the box and go through answer() instead.
    void clickButton(const MenuButton* button) { clickAt(button->position.x, button->position.y); }
    // Types the keys, each down for one frame and up for the next, with Shift held
    // from a frame before the first when asked.
    void type(std::initializer_list<int> keys, bool shift = false) {
        // Shift gets a frame of its own so that it already counts as held when the first key goes
        // down.
        if (shift) {
            plat::null::setKey(DIK_LSHIFT, true);
            tickStack();
        }
        // The frame after each tap sees the key up again, so the same key twice in a row, as the
        // two N in "ann", counts as two presses.
        for (const int k : keys) {
            tapKey(k);
            tickStack();
        }
        // The release needs a frame too, or the next call would still type shifted characters.
        if (shift) {
            plat::null::setKey(DIK_LSHIFT, false);
            tickStack();
        }
    }
    // Answers the open question: YES or NO.
    void answer(bool yes) {
        // A failed assertion returns from this helper only; the calling test runs on and fails at
        // its own checks.
        auto* box = dynamic_cast<ContextMessageBox*>(top());
        ASSERT_NE(box, nullptr);
        MenuButton* b = yes ? box->button1 : box->button2;
        // Button positions are offsets from the box's centre, so the box's own position is added
        // to get the point on the screen.
        clickAt(box->position.x + b->position.x, box->position.y + b->position.y);
        // Callers look at the top of the stack and the number of profiles right after this, so the
        // box must be gone and its answer acted on by then.
        tickStack();
        tickStack();
    }
};

// ---------------------------------------------------------------------------

TEST_F(PlayersScreenTest, TheGreeterForcesANameOnAFirstStartAndEscapeCannotSkipIt) {
    // There are no profiles yet, which is what makes the greeter open the name dialog in its first
    // frame.
    auto* greeter = new ProfileGreeter;
    base.append(greeter);
    tickStack();
    auto* dialog = dynamic_cast<ContextEnterName*>(top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(gameSettings->bProfilePending);
    // Comparing with the same pointer shows that the dialog stayed, and not that it closed and a
    // new one was opened.
    tapKey(DIK_ESCAPE);
    tickStack();
    EXPECT_EQ(top(), dialog);

    // Without Shift the letters come out in lower case, hence "ann" below.
    type({DIK_A, DIK_N, DIK_N});
    tapKey(DIK_RETURN);
    tickStack();
    EXPECT_EQ(top(), &base);
    EXPECT_EQ(std::string(profiles->getCurrentProfile().name), "ann");
    EXPECT_TRUE(gameSettings->bTutorial);
    // The dialog has only just left the stack. The greeter needs a frame with a profile present
    // before it clears the pending flag and shows the name.
    tickStack();
    EXPECT_FALSE(gameSettings->bProfilePending);
    EXPECT_EQ(greeter->helloLabel->text, "Hello, ann!");
    EXPECT_EQ(top(), &base); // no second dialog
}

TEST_F(PlayersScreenTest, TheGreetingLightsUpUnderThePointerAndOpensTheList) {
    addPlayers(1);
    auto* greeter = new ProfileGreeter;
    base.append(greeter);
    EXPECT_EQ(greeter->helloLabel->position, D3DXVECTOR3(0, 50, 0));
    // The points sit on both sides of each edge: x counts from -100 up to but not including 100, y
    // from 15 to 50 inclusive. So the area hangs down from the label's position at y 50, and (0,
    // 51) is already outside.
    struct Case {
        float x, y;
        bool hovered;
    } cases[] = {{0, 50, true},    {-100, 15, true}, {99, 40, true},
                 {100, 40, false}, {0, 51, false},   {0, 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The cases are given from the centre of the screen, the pointer in window pixels with the
        // centre at (400, 300); (-100, 15) becomes (300, 315).
        movePointerTo(c.x + 400, c.y + 300);
        tickStack();
        EXPECT_EQ(greeter->helloLabel->color.argb, c.hovered ? 0xFFFFFFFFu : 0xFF80C0FFu);
    }
    // Unlike the pointer call above, this takes a point measured from the centre; (0, 40) lies
    // inside the area.
    clickAt(0, 40);
    EXPECT_NE(dynamic_cast<ContextPlayers*>(top()), nullptr);
}

// ---------------------------------------------------------------------------

TEST_F(PlayersScreenTest, TheButtonsFollowTheNumberOfPlayers) {
    // One, two, seven and eight are the edges of the two limits. Ten is above the upper limit and
    // shows that adding stays off for any larger list tried here, not just at exactly eight.
    struct Case {
        int players;
        bool addDisabled, deleteDisabled;
    } cases[] = {{1, false, true}, {2, false, false}, {7, false, false}, {8, true, false}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players);
        addPlayers(c.players);
        auto* list = open(new ContextPlayers);
        EXPECT_EQ(list->addButton->bDisabled, c.addDisabled);
        EXPECT_EQ(list->deleteButton->bDisabled, c.deleteDisabled);
        if (c.addDisabled) {
            // A disabled button must swallow the click: the list stays on top and no name dialog
            // opens.
            clickButton(list->addButton);
            EXPECT_EQ(top(), list);
        }
        // Takes this list off the stack before the next case opens its own.
        list->bDone = true;
        tickStack();
        // The next case counts from zero, so all profiles go; removing index 0 works for any
        // length because the rest move up.
        while (profiles->countProfiles() > 0)
            profiles->removeProfile(0);
    }
}

TEST_F(PlayersScreenTest, DeletingAsksFirstAndOnlyYesRemovesTheCurrentPlayer) {
    addPlayers(3);
    // Starts in the middle of the list, so that there is a next player to move into the freed
    // place.
    profiles->currentProfile = 1;
    auto* list = open(new ContextPlayers);
    // Throws away a file left from the setup, so the checks below see only what the deletion
    // writes.
    profilesSaved();
    clickButton(list->deleteButton);
    auto* box = dynamic_cast<ContextMessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, qel->language->text(TEXT_CONFIRM));
    answer(false);
    EXPECT_EQ(profiles->countProfiles(), 3);
    EXPECT_EQ(top(), list);
    EXPECT_FALSE(profilesSaved());

    // Removes P1 from P0, P1, P2. The current index stays 1, which now means P2.
    clickButton(list->deleteButton);
    answer(true);
    EXPECT_EQ(profiles->countProfiles(), 2);
    EXPECT_TRUE(profilesSaved());
    // The next one moved into the slot and is current.
    EXPECT_EQ(std::string(profiles->getCurrentProfile().name), "P2");
    EXPECT_EQ(top(), list);

    // The last of the list: the first becomes current.
    clickButton(list->deleteButton);
    answer(true);
    EXPECT_EQ(profiles->countProfiles(), 1);
    EXPECT_EQ(profiles->currentProfile, 0);
    EXPECT_EQ(std::string(profiles->getCurrentProfile().name), "P0");
    // Never the last one.
    tickStack();
    EXPECT_TRUE(list->deleteButton->bDisabled);
    // No question may appear for the last player, so the list itself must still be on top.
    clickButton(list->deleteButton);
    EXPECT_EQ(top(), list);
    EXPECT_EQ(profiles->countProfiles(), 1);
}

TEST_F(PlayersScreenTest, AClickOnARowPicksThatPlayer) {
    addPlayers(4);
    profiles->currentProfile = 0;
    open(new ContextPlayers);
    // Rows are 30 high and start at y 150: the row is (150 - y) / 30 rounded down, so 121 gives 0,
    // 120 gives 1 and 60 gives 3. At y 30 the result is 4, one past the four players. Sideways a
    // row reaches from -150 to 149. A current of -1 means that the click must change nothing.
    struct Case {
        float x, y;
        int current;
    } cases[] = {
        {0, 150, 0}, {0, 121, 0},   {-150, 120, 1}, {149, 91, 1},
        {0, 60, 3},  {150, 60, -1}, {-151, 60, -1}, {0, 30, -1}, // below the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // No case picks player 2, so a click that does nothing can be told from one that picks a
        // row.
        profiles->currentProfile = 2;
        profilesSaved();
        clickAt(c.x, c.y);
        EXPECT_EQ(profiles->currentProfile, c.current < 0 ? 2 : c.current);
        // A click beside the rows must not write the file either.
        EXPECT_EQ(profilesSaved(), c.current >= 0);
    }
    EXPECT_NE(logText().find("Changing profile to 'P3'..."), std::string::npos);
}

TEST_F(PlayersScreenTest, AddingClosesTheListAndTheNewNameBecomesCurrent) {
    addPlayers(2);
    auto* list = open(new ContextPlayers);
    clickButton(list->addButton);
    auto* dialog = dynamic_cast<ContextEnterName*>(top());
    ASSERT_NE(dialog, nullptr);
    // The list is already marked as done but still lies under the dialog; both leave the stack
    // together once the name is accepted.
    EXPECT_TRUE(list->bDone);
    EXPECT_EQ(dialog->prev, list);
    // Switched off first, so that finding it on at the end proves that the new profile set it.
    gameSettings->bTutorial = false;
    // OK is disabled while the name is empty, so a letter has to come before the click.
    type({DIK_Z});
    profilesSaved();
    clickButton(dialog->okButton);
    EXPECT_TRUE(profilesSaved());
    tickStack();
    EXPECT_EQ(top(), &base); // the dialog and the list beneath it are gone
    EXPECT_EQ(profiles->countProfiles(), 3);
    EXPECT_EQ(std::string(profiles->getCurrentProfile().name), "z");
    EXPECT_TRUE(gameSettings->bTutorial);
}

// ---------------------------------------------------------------------------

TEST_F(PlayersScreenTest, TheNameTakesFifteenAcceptedCharactersAndBackspace) {
    auto* dialog = open(new ContextEnterName);
    // This is what keeps the dialog up when the greeter has forced it.
    EXPECT_FALSE(dialog->bEscapeCloses);
    EXPECT_TRUE(dialog->okButton->bDisabled);
    const Sound* pop = sound("pop");
    // A sound that is played moves its last play time, so comparing the times shows whether a key
    // popped.
    double lastPop = pop->lastPlayTime;
    type({DIK_BACK}); // nothing to take away, and no sound
    EXPECT_EQ(dialog->name, "");
    EXPECT_EQ(pop->lastPlayTime, lastPop);
    // The grave accent and F1 are refused while the letter, the space and the digit pass, so five
    // keys leave three characters.
    type({DIK_A, DIK_SPACE, DIK_GRAVE, DIK_F1, DIK_1});
    EXPECT_EQ(dialog->name, "a 1");
    type({DIK_B, DIK_1}, true);
    EXPECT_EQ(dialog->name, "a 1B!");
    type({DIK_GRAVE}, true); // the tilde
    EXPECT_EQ(dialog->name, "a 1B!");
    type({DIK_BACK});
    EXPECT_EQ(dialog->name, "a 1B");
    lastPop = pop->lastPlayTime;
    // Four characters are there already; eleven more make exactly fifteen.
    for (int i = 0; i < 11; ++i)
        type({DIK_Q});
    EXPECT_EQ(dialog->name, "a 1Bqqqqqqqqqqq");
    EXPECT_EQ(dialog->name.size(), ContextEnterName::kMaxNameLength);
    EXPECT_GT(pop->lastPlayTime, lastPop); // each accepted character pops
    lastPop = pop->lastPlayTime;
    type({DIK_Q}); // the sixteenth: refused without a sound
    EXPECT_EQ(dialog->name, "a 1Bqqqqqqqqqqq");
    EXPECT_EQ(pop->lastPlayTime, lastPop);
    tickStack();
    EXPECT_FALSE(dialog->okButton->bDisabled);
}

TEST_F(PlayersScreenTest, ReturnNeedsANameAndAcceptsASingleSpace) {
    auto* dialog = open(new ContextEnterName);
    // With an empty name Return neither closes the dialog nor adds a profile.
    tapKey(DIK_RETURN);
    tickStack();
    EXPECT_EQ(top(), dialog);
    EXPECT_EQ(profiles->countProfiles(), 0);
    tapKey(DIK_SPACE);
    movePointerTo(700, 50); // the pointer elsewhere
    tapKey(DIK_RETURN);
    tickStack();
    EXPECT_EQ(top(), &base);
    // The name is not trimmed: one space counts as a name and is stored as it is.
    EXPECT_EQ(std::string(profiles->getCurrentProfile().name), " ");
}

TEST_F(PlayersScreenTest, TheNameStaysCentredWhileTheCursorBlinks) {
    auto* dialog = open(new ContextEnterName);
    type({DIK_A, DIK_B, DIK_C});
    // Collected over all the frames, so it does not matter in which phase of the blink the loop
    // begins.
    bool withCursor = false;
    bool withoutCursor = false;
    for (int i = 0; i < 16; ++i) {
        tickStack();
        withCursor |= dialog->nameLabel->text == "abc_";
        withoutCursor |= dialog->nameLabel->text == "abc";
        // The offset is half the width of the three letters alone. If the underscore were counted,
        // the name would jump sideways at each blink.
        EXPECT_EQ(dialog->nameLabel->position.x, -float(3 * kLargeWidth / 2));
    }
    EXPECT_TRUE(withCursor);
    EXPECT_TRUE(withoutCursor);
}

} // namespace
