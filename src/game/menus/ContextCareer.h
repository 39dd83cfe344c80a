// The career menu between the main menu and a game: continue the saved mission or
// start a new one at a difficulty, the career panel that leads to the medals,
// statistics and unlockables pages, and the next button that starts a local game.
// Everything it shows or changes belongs to the current profile.
#pragma once

#include <cstdint>

#include "game/menus/ContextMenu.h"

class MenuButton;
class MenuRadioButton;
class ProfileData;

class ContextCareer : public ContextMenu {
public:
    enum MissionChoice : int32_t { MISSION_CONTINUE = 0, MISSION_NEW = 1 };
    static constexpr int kDifficulties = 3;

    // Built from the current profile.
    ContextCareer();
    ~ContextCareer() override;

    // The difficulty buttons' enabled state (and a locked hardest level taken back),
    // the children, then each clicked button.
    void tickContents(double time, double dt) override;

    // Not owned; the page buttons are children of the career panel, the rest of the screen.
    MenuButton* nextButton = nullptr;
    MenuRadioButton* continueButton = nullptr;
    MenuRadioButton* difficultyButtons[kDifficulties] = {};
    MenuButton* medalsButton = nullptr;
    MenuButton* statisticsButton = nullptr;
    MenuButton* unlockablesButton = nullptr;
    int32_t missionChoice = MISSION_CONTINUE;

private:
    // Closes the menu and pushes the set-up screen of a local game.
    void startGame(ProfileData& profile);
};
