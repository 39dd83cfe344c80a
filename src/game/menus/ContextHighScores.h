// The table of the ten best scores of the settings record, with the place the last
// game entered blinking in green, and its options page that clears the table after
// a confirmation.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Context.h"
#include "engine/media/UColor.h"

class MenuButton;

class ContextHighScores : public Context {
public:
    // Delete-when-done, the shared backdrop, the title, OK and the options button.
    ContextHighScores();
    ~ContextHighScores() override;

    // The children, the blink colour, and the options page on a click.
    void tickContents(double time, double dt) override;
    // The children, then the ten rows straight from the table.
    void renderContents() override;

    // What a row's columns show.
    static std::string nameText(const char* name);
    static std::string waveText(int32_t waveReached);
    // The colour of the highlighted row at clock t.
    static UColor blinkColourAt(double t);

    static constexpr UColor kBlinkFrom = 0xFF80FF00;
    static constexpr UColor kBlinkTo = 0xFFC0FF80;
    static constexpr float kFirstRowY = 150.0f;
    static constexpr float kRowStep = 30.0f;

    UColor blinkColour = 0xFFFFFFFF;
    MenuButton* optionsButton = nullptr;
};

class ContextHighScoreOptions : public Context {
public:
    ContextHighScoreOptions();
    ~ContextHighScoreOptions() override;

    // The children; after a confirmed reset, the table is cleared.
    void tickContents(double time, double dt) override;

    MenuButton* resetButton = nullptr;
};
