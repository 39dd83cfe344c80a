/*
 * Shows the high-score table from the settings and, on a second screen, lets the player reset it.
 * The table is drawn straight from the settings on every frame instead of through labels, so a
 * reset shows without rebuilding the screen. tickContents() works out the blink colour, and
 * renderContents() uses it for the row of the latest score, whose place is kept in the profile
 * manager.
 */
#include "game/menus/ContextHighScores.h"

#include <cmath>
#include <cstring>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Sound.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/MenuButton.h"
#include "game/menus/ScreenLayout.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) { return theQel->language->text(key); }

// What the high-score screens have in common.
void setUpScoreScreen(Context& screen) {
    screen.bDeleteWhenDone = true;
    screen.front = theGlobal ? theGlobal->backdrop : nullptr;
}

// -1 matches no row, so without a profile manager nothing blinks.
int32_t latestPlace() { return theGlobal->profiles ? theGlobal->profiles->latestHighScorePlace : -1; }

} // namespace

ContextHighScores::ContextHighScores() {
    setUpScoreScreen(*this);
    addScreenTitle(*this, text(TEXT_HIGHSCORES));
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_OK));
    optionsButton = new MenuButton(float(halfFieldWidth() - 148), float(50 - halfFieldHeight()), 0,
                                   text(TEXT_HIGHSCOREOPTIONSDOTS), "");
    append(optionsButton);
}

ContextHighScores::~ContextHighScores() = default;

// strnlen stops at the field's size, so a name that fills it without a terminator is read no
// further. An empty name becomes three dots.
std::string ContextHighScores::nameText(const char* name) {
    return name[0] ? std::string(name, strnlen(name, HighScoreEntry::NAME_SIZE)) : std::string("...");
}

// A wave equal to WAVE_COUNT stands for a won game and is shown as words; other values are printed
// as numbers.
std::string ContextHighScores::waveText(int32_t waveReached) {
    return waveReached == GameSettings::WAVE_COUNT ? std::string(text(TEXT_HIGHSCOREWON))
                                                   : format("%d", waveReached);
}

// The sine is moved into 0 to 1 for the blend. A full cycle takes 2 * pi / 16, about 0.39 seconds,
// and time 0 gives the midpoint of the two colours.
UColor ContextHighScores::blinkColourAt(double t) {
    return lerpColor(kBlinkFrom, kBlinkTo, float(0.5 + 0.5 * std::sin(16.0 * t)));
}

void ContextHighScores::tickContents(double time, double dt) {
    QelBase::tick(time, dt);
    blinkColour = blinkColourAt(time);
    if (optionsButton->consumeClick())
        theGlobal->contextManager->pushContext(new ContextHighScoreOptions);
}

void ContextHighScores::renderContents() {
    QelBase::render();
    if (!theGlobal->settings)
        return;
    FontQuad* font = theGlobal->fontMedium;
    const int32_t highlighted = latestPlace();
    for (int i = 0; i < GameSettings::HIGH_SCORE_COUNT; ++i) {
        const HighScoreEntry& entry = theGlobal->settings->highScores[i];
        // Rows go downwards from kFirstRowY, so index 0 is the top one; the same index is compared
        // with the latest place.
        const float y = kFirstRowY - kRowStep * float(i);
        const UColor colour = i == highlighted ? blinkColour : UColor(0xFFFFFFFF);
        font->drawTextAt(-250, y, 0, colour, 0x2, nameText(entry.name));
        font->drawTextAt(0, y, 0, colour, 0x8, waveText(entry.waveReached));
        font->drawTextAt(250, y, 0, colour, 0x8, Global::formatNumber(entry.score));
    }
}

ContextHighScoreOptions::ContextHighScoreOptions() {
    setUpScoreScreen(*this);
    addScreenTitle(*this, text(TEXT_HIGHSCOREOPTIONS));
    addBottomButton<MenuCloseButton>(*this, BottomSlot::CENTRE, text(TEXT_OK));
    // The button carries a confirm text, and tickContents() acts only on the click that it
    // reports.
    resetButton = new MenuButton(0, 0, 0, text(TEXT_RESETSCORES), text(TEXT_RESETSCORESHINT));
    resetButton->confirmText = text(TEXT_CONFIRM);
    append(resetButton);
}

ContextHighScoreOptions::~ContextHighScoreOptions() = default;

void ContextHighScoreOptions::tickContents(double time, double dt) {
    QelBase::tick(time, dt);
    // consumeClick() is asked once per tick, and everything below belongs to that one click.
    if (!resetButton->consumeClick())
        return;
    static_cast<Sound*>(theQel->resourceManager->find("messageBeep"))->play();
    theGlobal->settings->resetHighScores();
    // The remembered place refers to the table just reset; left as it was, it would make a row
    // blink that no longer holds the player's score.
    if (theGlobal->profiles)
        theGlobal->profiles->latestHighScorePlace = -1;
}
