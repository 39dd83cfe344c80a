/*
 * Lets the player continue or restart a solo mission, pick a difficulty and open the career pages,
 * then starts a local game. The radio buttons work directly on missionChoice and the current
 * profile's difficulty through the pointers they are given. tickContents settles which choices are
 * open, ticks the widgets and then acts on clicks; startGame hands over to the network setup
 * screen.
 */
#include "game/menus/ContextCareer.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/menus/ContextCareerPage.h"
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
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/TextLabel.h"
#include "game/session/ContextNetManager.h"
#include "language/Language.h"

namespace {

constexpr UColor kHintColour = 0xFF406080;

const char* text(int32_t key) { return theQel->language->text(key); }

// A dim line under a choice, left-aligned at its position.
TextLabel* makeHint(float x, float y, int32_t key) {
    auto* label = new TextLabel(x, y, 0, text(key), theGlobal->fontSmall, kHintColour);
    label->alignFlags = 2;
    label->bDropShadow = false;
    return label;
}

void push(Context* screen) { theGlobal->contextManager->pushContext(screen); }

} // namespace

ContextCareer::ContextCareer() {
    bDeleteWhenDone = true;
    front = theGlobal->backdrop;

    // x = 0 is the middle of the field: a half width of 400 puts the left column at -300 and the
    // right one at 222.
    const float left = float(100 - halfFieldWidth());
    const float right = float(halfFieldWidth() - 178);
    ProfileData& profile = theGlobal->profiles->getCurrentProfile();

    addScreenTitle(*this, text(TEXT_STARTGAME));

    continueButton = new MenuRadioButton(left, 150, 0, text(TEXT_SOLOCONTINUEGAME), "", &missionChoice,
                                         MISSION_CONTINUE);
    append(continueButton);
    // When both kinds of save exist, the hint speaks of the wave save.
    if (profile.savedGame[ProfileData::SAVEDGAME_WAVE]) {
        append(makeHint(left + 30, 135, TEXT_SOLOCONTINUEGAMEHINT1));
    } else if (profile.savedGame[ProfileData::SAVEDGAME_CHECKPOINT]) {
        append(makeHint(left + 30, 135, TEXT_SOLOCONTINUEGAMEHINT2));
    } else {
        // With neither save there is nothing to continue, so the choice moves to a new mission;
        // otherwise the disabled button could remain the selected one.
        continueButton->bDisabled = true;
        continueButton->disabledHint = text(TEXT_SOLOCONTINUEGAMEHINTDISABLED);
        missionChoice = MISSION_NEW;
    }

    append(new MenuRadioButton(left, 75, 0, text(TEXT_SOLONEWGAME), "", &missionChoice, MISSION_NEW));
    append(makeHint(left + 30, 60, profile.hasSavedGame() ? TEXT_SOLONEWGAMEHINT1 : TEXT_SOLONEWGAMEHINT2));

    for (int i = 0; i < kDifficulties; ++i) {
        // Relies on the difficulty names, and likewise their hints, being consecutive text keys.
        // The button gets a pointer into the profile, so that object must stay in place while the
        // screen lives.
        auto* button = new MenuRadioButton(left + 80, float(-40 * i), 0, text(TEXT_ENUMDIFFICULTY0 + i),
                                           text(TEXT_DIFFICULTY0HINT + i), &profile.difficulty, i);
        button->setScaleXY(0.75f);
        difficultyButtons[i] = button;
        append(button);
    }
    // Only the hardest level can be locked; the other two are disabled just by choosing to
    // continue.
    difficultyButtons[2]->disabledHint = text(TEXT_FEATURELOCKED);

    auto* panel = new MenuHoverFrame(right, 66, 0, text(TEXT_MYCAREER), 320, 246, false);
    append(panel);
    medalsButton = new MenuButton(right, 100, 0, text(TEXT_MEDALS), "");
    panel->append(medalsButton);
    statisticsButton = new MenuButton(right, 50, 0, text(TEXT_STATISTICS), "");
    panel->append(statisticsButton);
    unlockablesButton = new MenuButton(right, 0, 0, text(TEXT_UNLOCKABLES), "");
    panel->append(unlockablesButton);

    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_BACK));
    nextButton = addBottomButton<MenuButton>(*this, BottomSlot::RIGHT, text(TEXT_NEXT));
}

ContextCareer::~ContextCareer() = default;

void ContextCareer::tickContents(double time, double dt) {
    ProfileData& profile = theGlobal->profiles->getCurrentProfile();
    // The player's switch counts, not merely the unlock.
    const bool hardestOn = profile.unlockableOn[ProfileData::UNLOCKABLE_DIFFICULTY2] != 0;
    const bool newMission = missionChoice == MISSION_NEW;
    difficultyButtons[0]->bDisabled = !newMission;
    difficultyButtons[1]->bDisabled = !newMission;
    difficultyButtons[2]->bDisabled = !(newMission && hardestOn);
    // If the hardest level is switched off while 2 is stored, the stored value drops to 1 before
    // the buttons tick, whichever mission is chosen.
    if (!hardestOn && profile.difficulty > 1)
        profile.difficulty = 1;

    // Comes after the disabled flags are set and before the clicks are read, so the widgets tick
    // under this frame's rules.
    QelBase::tick(time, dt);

    if (medalsButton->consumeClick())
        push(new ContextCareerPage(ContextCareerPage::PAGE_MEDALS));
    if (statisticsButton->consumeClick())
        push(new ContextCareerPage(ContextCareerPage::PAGE_STATISTICS));
    if (unlockablesButton->consumeClick())
        push(new ContextCareerPage(ContextCareerPage::PAGE_UNLOCKABLES));
    if (nextButton->consumeClick())
        startGame(profile);
}

void ContextCareer::startGame(ProfileData& profile) {
    bDone = true;
    // The files stay on disk; without their flags they are never loaded.
    if (missionChoice == MISSION_NEW) {
        // Both flags are cleared, because either one left set would make this screen offer to
        // continue again.
        profile.savedGame[ProfileData::SAVEDGAME_WAVE] = 0;
        profile.savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 0;
    }
    auto* setup = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
    // Recorded before the push, so netManager is already set when the screen goes onto the stack.
    // A global of another type only skips the record; the screen is pushed all the same.
    if (auto* game = dynamic_cast<GameGlobal*>(theGlobal))
        game->netManager = setup;
    push(setup);
}
