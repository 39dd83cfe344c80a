// The head-up display of the player of this host, over the game: the score panel
// with its rolling score, the blaster heat bar with its overheat beep, the boss
// progress bar, the lives, super weapons, weapon power and food, the stack of bonus
// panels and the five message lines through which the session speaks. Every host
// makes one with the game controller; only a client ticks or draws it.
#pragma once

#include <cstdint>

#include "engine/core/Context.h"
#include "engine/media/Interpolated.h"
#include "game/menus/ProgressBar.h"
#include "game/objects/TextMessage.h"

class PlayerInfo;

class ContextHUD : public Context {
    QEL_DECLARE_CLASS(ContextHUD)
public:
    // Bonus panels that are placed and ticked at once; later ones wait.
    static constexpr int32_t kShownBonuses = 5;
    // Height of a bonus panel's row, and how far the oldest scrolls before it goes.
    static constexpr float kBonusRow = 30.0f;
    // The heat bar beeps below the first charge and arms again above the second.
    static constexpr float kBeepCharge = 0.15f;
    static constexpr float kArmCharge = 0.3f;

    ContextHUD();
    ~ContextHUD() override;

    // Clients only: children, the bonus stack, the rolling score, the bars, the
    // overheat beep and the messengers.
    void tickContents(double time, double dt) override;
    // Clients only: bonus panels, score panel, bars, lower panel, debug lines,
    // messengers.
    void renderContents() override;

    // The number the score panel shows: the rolling value, never above the score.
    int32_t shownScore(int32_t score) const;

    TextMessage messenger1;
    TextMessage messenger2;
    TextMessage messenger3;
    TextMessage messenger8;
    TextMessage messenger9;
    // BonusMessage children, oldest first.
    QelBase bonusList;
    InterpolatedValue scoreDisplay;
    float bonusScroll = 0;
    ProgressBar heatBar;
    ProgressBar bossBar;
    bool bOverheatArmed = true;
};
