// The career menu over the current profile: what the saved-game flags offer, which
// difficulties can be chosen (the hardest one only while switched on, and any only
// for a new mission), the career panel that must be opened before its page buttons
// work, and NEXT, which closes the menu and starts a local game.
#include <gtest/gtest.h>

#include <string>

#include "game/menus/ContextCareer.h"
#include "game/menus/ContextCareerPage.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "engine/net/QelNetwork.h"
#include "game/menus/TextLabel.h"
#include "game/session/ContextNetManager.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/dinput.h"

namespace {

// Drives the career menu through simulated clicks, key taps and ticks, then reads the result back
// from the menu's fields and the current profile. A test writes its flags into the profile first
// and opens the menu afterwards, since the opening choice and the hints depend on them. A change
// of choice reaches the difficulty buttons only with the next tickStack(), so some checks need a
// tick before them. Loops that open a menu per case also get rid of it again, which keeps one case
// from running on top of another.
class CareerMenuTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        qel->network->bEmulateLocalhost = true;
        // The helpers and tests below read and write getCurrentProfile(), so a profile has to be
        // in place before they touch any flag.
        profiles->addProfile("Tester");
        addTexture("medals", 32, 32, 13);
        // What the local game that NEXT starts looks up.
        for (const char* name : {"spaceship", "networkPredictor", "exhaustSpaceship", "hud", "progressBoss",
                                 "speechBubble", "starfieldHyperspace", "gui-game-speechBubble", "circleBlur"})
            addTexture(name, 16, 16, 8);
        for (const char* name : {"overheat", "speechBeep", "explosionPlayer", "bonus"}) addSound(name);
    }
    ContextCareer* open() { return FrontEndFixture::open(new ContextCareer); }
    ProfileData& profile() const { return profiles->getCurrentProfile(); }
    // Writes both flags on every call, so a case in a loop can't inherit a save from the case
    // before it.
    void setSaves(bool wave, bool checkpoint) {
        profile().savedGame[ProfileData::SAVEDGAME_WAVE] = wave;
        profile().savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = checkpoint;
    }
    // The text of the hint line at that height, or "" when there is none.
    static std::string hintAt(const ContextCareer* career, float y) {
        // Exact float comparison works here because the heights asked for (135 and 60) and the
        // column -270 are whole numbers, which a float holds exactly. The first matching label
        // wins.
        for (TextLabel* label : childrenOf<TextLabel>(career))
            if (label->position.y == y && label->position.x == -270) return label->text;
        return "";
    }
    // Passes the item's own position on as it stands, without adding the offset of any parent.
    void clickButton(const MenuItem* item) { clickAt(item->position.x, item->position.y); }
    // Setting bDone only marks the menu as finished; the tick that follows is what takes it off
    // the stack.
    void close(ContextCareer* career) {
        career->bDone = true;
        tickStack();
    }
    std::string text(int32_t key) const { return qel->language->text(key); }
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    static size_t countOf(const std::string& haystack, const std::string& needle) {
        size_t n = 0;
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
        return n;
    }
};

TEST_F(CareerMenuTest, TheSavedGameFlagsDecideWhatIsOfferedAndSaid) {
    // A continueHint of -1 stands for no hint line at all and is never passed to text(). With both
    // saves set the wave save takes precedence: the last row expects the same continue hint as the
    // row with the wave alone.
    struct Case {
        bool wave, checkpoint;
        bool continueOffered;
        int32_t continueHint, newHint;
    };
    const Case cases[] = {
        {false, false, false, -1, TEXT_SOLONEWGAMEHINT2},
        {true, false, true, TEXT_SOLOCONTINUEGAMEHINT1, TEXT_SOLONEWGAMEHINT1},
        {false, true, true, TEXT_SOLOCONTINUEGAMEHINT2, TEXT_SOLONEWGAMEHINT1},
        {true, true, true, TEXT_SOLOCONTINUEGAMEHINT1, TEXT_SOLONEWGAMEHINT1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wave << c.checkpoint);
        setSaves(c.wave, c.checkpoint);
        ContextCareer* career = open();
        EXPECT_EQ(career->continueButton->bDisabled, !c.continueOffered);
        EXPECT_EQ(career->missionChoice, c.continueOffered ? ContextCareer::MISSION_CONTINUE : ContextCareer::MISSION_NEW);
        EXPECT_EQ(hintAt(career, 135), c.continueHint < 0 ? "" : text(c.continueHint));
        EXPECT_EQ(hintAt(career, 60), text(c.newHint));
        EXPECT_EQ(career->continueButton->disabledHint,
                  c.continueOffered ? "" : text(TEXT_SOLOCONTINUEGAMEHINTDISABLED));
        // Expected in all four cases, because this hint belongs to the locked difficulty and does
        // not depend on the saves.
        EXPECT_EQ(career->difficultyButtons[2]->disabledHint, text(TEXT_FEATURELOCKED));
        close(career);
    }
}

TEST_F(CareerMenuTest, DifficultiesOpenOnlyForANewMissionAndTheHardestOnlyWhenSwitchedOn) {
    struct Case {
        int32_t missionChoice;
        bool hardestOn;
        bool enabled[3];
    };
    const Case cases[] = {
        {ContextCareer::MISSION_CONTINUE, false, {false, false, false}},
        {ContextCareer::MISSION_CONTINUE, true, {false, false, false}},
        {ContextCareer::MISSION_NEW, false, {true, true, false}},
        {ContextCareer::MISSION_NEW, true, {true, true, true}},
    };
    // With a wave save the continue button is on offer, so both mission choices in the table are
    // ones a player could make.
    setSaves(true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.missionChoice << c.hardestOn);
        // Unlocked stays 1 in all four cases, so any difference in the third button comes from the
        // switch or the mission choice.
        profile().unlocked[ProfileData::UNLOCKABLE_DIFFICULTY2] = 1;
        profile().unlockableOn[ProfileData::UNLOCKABLE_DIFFICULTY2] = c.hardestOn;
        ContextCareer* career = open();
        // The choice is written straight into the field instead of being clicked. The tick after
        // it is needed because the difficulty buttons are brought in line with the choice there.
        career->missionChoice = c.missionChoice;
        tickStack();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(!career->difficultyButtons[i]->bDisabled, c.enabled[i]) << i;
        close(career);
    }
}

TEST_F(CareerMenuTest, AHardestDifficultyIsTakenBackToVeteranUnlessSwitchedOn) {
    for (const bool on : {false, true}) {
        // Set again on each pass, because the first pass, with the switch off, leaves 1 behind.
        // Off turns 2 into 1; on keeps 2.
        profile().difficulty = 2;
        profile().unlocked[ProfileData::UNLOCKABLE_DIFFICULTY2] = 1; // unlocked is not enough
        profile().unlockableOn[ProfileData::UNLOCKABLE_DIFFICULTY2] = on;
        ContextCareer* career = open();
        EXPECT_EQ(profile().difficulty, on ? 2 : 1);
        close(career);
    }
}

TEST_F(CareerMenuTest, TheDifficultyButtonsWriteTheProfileForANewMission) {
    ContextCareer* career = open(); // no saved game: a new mission
    ASSERT_EQ(career->missionChoice, ContextCareer::MISSION_NEW);
    clickButton(career->difficultyButtons[1]);
    EXPECT_EQ(profile().difficulty, 1);
    // The step before left 1 in the profile, so a locked button that still wrote its value would
    // show up here as 2.
    clickButton(career->difficultyButtons[2]); // locked
    EXPECT_EQ(profile().difficulty, 1);
    clickButton(career->difficultyButtons[0]);
    EXPECT_EQ(profile().difficulty, 0);
}

TEST_F(CareerMenuTest, ChoosingNewThenContinueDisablesTheDifficultiesAgain) {
    setSaves(true, false);
    ContextCareer* career = open();
    // The new-mission button is found by its place on the page, not through a field. The same
    // coordinates are used in the NEXT and Back tests, so moving the button means changing all
    // three.
    clickAt(-300, 75); // the new-mission button
    EXPECT_EQ(career->missionChoice, ContextCareer::MISSION_NEW);
    tickStack(); // the buttons follow the choice on the next tick
    EXPECT_FALSE(career->difficultyButtons[0]->bDisabled);
    clickButton(career->continueButton);
    EXPECT_EQ(career->missionChoice, ContextCareer::MISSION_CONTINUE);
    tickStack();
    EXPECT_TRUE(career->difficultyButtons[0]->bDisabled);
}

TEST_F(CareerMenuTest, ThePageButtonsWorkOnlyOnceTheCareerPanelIsOpen) {
    struct Case {
        // A pointer to member lets the table be built before the menu exists; career->*button
        // picks the real button later.
        MenuButton* ContextCareer::*button;
        ContextCareerPage::Kind kind;
    };
    const Case cases[] = {{&ContextCareer::medalsButton, ContextCareerPage::PAGE_MEDALS},
                          {&ContextCareer::statisticsButton, ContextCareerPage::PAGE_STATISTICS},
                          {&ContextCareer::unlockablesButton, ContextCareerPage::PAGE_UNLOCKABLES}};
    ContextCareer* career = open();
    auto panels = childrenOf<MenuHoverFrame>(career);
    ASSERT_EQ(panels.size(), 1u);
    MenuHoverFrame* panel = panels[0];
    EXPECT_EQ(panel->label, text(TEXT_MYCAREER));
    // The page buttons are children of the panel and not of the menu itself, which ties their use
    // to the panel's state.
    EXPECT_EQ((career->*cases[0].button)->parent, panel);

    // Folded: a click where the medals button will be does nothing.
    clickButton(career->medalsButton);
    EXPECT_EQ(top(), career);
    EXPECT_FALSE(career->medalsButton->bClicked);

    clickAt(panel->position.x, panel->position.y); // the title bar
    // Fatal on purpose: with the panel still folded, none of the clicks in the loop could open a
    // page.
    ASSERT_TRUE(panel->bExpanded);
    for (const Case& c : cases) {
        clickButton(career->*c.button);
        // The new page must be on top straight after the click, with no tick in between. The cast
        // gives null if some other context is there.
        auto* page = dynamic_cast<ContextCareerPage*>(top());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->kind, c.kind);
        // Escape closes the page and the tick removes it, so the next case clicks on the career
        // menu again. The panel is opened just once, before the loop, and has to stay open
        // throughout.
        tapKey(DIK_ESCAPE);
        tickStack();
        EXPECT_EQ(top(), career);
    }
    EXPECT_TRUE(panel->bExpanded);
}

TEST_F(CareerMenuTest, NextClosesTheMenuAndStartsALocalGameClearingTheSavesOnlyForANewMission) {
    for (const bool newMission : {false, true}) {
        SCOPED_TRACE(newMission);
        // Both flags are set on each pass, so a new mission has two flags to clear and a continued
        // one has a wave save to look for.
        setSaves(true, true);
        // A file the session tries to resume from when its flag is still set.
        test::spit(profile().getSavegameFile(ProfileData::SAVEDGAME_WAVE), "not a saved game");
        // The log keeps growing over both passes, so only the difference counts: one more line
        // after continuing, none after choosing a new mission.
        const size_t loadsBefore = countOf(logText(), "Found saved game. Loading...");
        ContextCareer* career = open();
        if (newMission) clickAt(-300, 75);
        clickButton(career->nextButton);
        auto* setup = dynamic_cast<ContextNetManager*>(top());
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->gameType, 0);
        EXPECT_FALSE(setup->bFriendsGame);
        EXPECT_FALSE(setup->bDoNotMatch);
        // The menu is finished but still lies beneath the new context; it leaves with the tick at
        // the end of the pass.
        EXPECT_TRUE(career->bDone);
        // Only a continued mission looked for its saved game.
        EXPECT_EQ(countOf(logText(), "Found saved game. Loading...") - loadsBefore, newMission ? 0u : 1u);
        if (newMission) {
            EXPECT_EQ(profile().savedGame[ProfileData::SAVEDGAME_WAVE], 0);
            EXPECT_EQ(profile().savedGame[ProfileData::SAVEDGAME_CHECKPOINT], 0);
        }
        // When the game ends the finished career menu goes too: the one below is on top.
        setup->bDone = true;
        // One tick has to clear away both finished contexts, the game setup and the career menu
        // under it.
        tickStack();
        EXPECT_EQ(top(), &base);
    }
}

TEST_F(CareerMenuTest, BackOrEscapeLeaveWithoutAQuestionAndKeepTheSaves) {
    for (const bool escape : {false, true}) {
        setSaves(true, false);
        open();
        clickAt(-300, 75); // new mission chosen, not started
        if (escape)
            tapKey(DIK_ESCAPE);
        else
            clickAt(-300, -250);
        tickStack();
        EXPECT_EQ(top(), &base);
        // Choosing a new mission does not touch the save by itself; the flags are cleared when
        // NEXT starts the mission.
        EXPECT_EQ(profile().savedGame[ProfileData::SAVEDGAME_WAVE], 1);
    }
}

} // namespace
