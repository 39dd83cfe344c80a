/*
 * Builds the options menu and the About screen out of child widgets. The options screen makes its
 * buttons once, keeps pointers to those it has to ask about, and on each tick turns a consumed
 * click into a newly made screen pushed on the global context manager. No pointer to a pushed
 * screen is kept. The About screen polls nothing itself: its constructor sets a deadline and a
 * flag, and its closing rests on them.
 */
#include "game/menus/ContextOptions.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextControls.h"
#include "game/menus/ContextCredits.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/ContextNetworkTest.h"
#include "game/menus/ContextOptionsPages.h"
#include "game/menus/MenuButton.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"

namespace {

void push(Context* screen) {
    theGlobal->contextManager->pushContext(screen);
}

// The screen owns the button once it is appended; the returned pointer serves only to ask for
// clicks later.
MenuButton* addColumnButton(Context& screen, float y, int32_t key) {
    auto* button = new MenuButton(0, y, 0, theQel->language->text(key), "");
    screen.append(button);
    return button;
}

} // namespace

ContextOptions::ContextOptions() {
    bDeleteWhenDone = true;
    front = theGlobal->backdrop;

    addScreenTitle(*this, theQel->language->text(TEXT_OPTIONS));
    gameplayButton = addColumnButton(*this, 100, TEXT_GAMEPLAY);
    controlsButton = addColumnButton(*this, 50, TEXT_CONTROLS);
    graphicsButton = addColumnButton(*this, 0, TEXT_GRAPHICS);
    soundButton = addColumnButton(*this, -50, TEXT_SOUND);
    // With one language there is nothing to choose; the column keeps its gap.
    if (theQel->bMultilanguage)
        languageButton = addColumnButton(*this, -150, TEXT_CHANGELANGUAGE);
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, theQel->language->text(TEXT_BACK));
}

ContextOptions::~ContextOptions() = default;

void ContextOptions::tickContents(double time, double dt) {
    // The children come first, so that the click tests below see the buttons as this tick left
    // them.
    QelBase::tick(time, dt);

    if (gameplayButton && gameplayButton->consumeClick())
        push(new ContextGameplayOptions);
    if (controlsButton && controlsButton->consumeClick())
        push(new ContextControls);
    if (graphicsButton && graphicsButton->consumeClick())
        push(new ContextGraphicsOptions);
    if (soundButton && soundButton->consumeClick())
        push(new ContextSoundOptions);
    if (networkButton && networkButton->consumeClick())
        push(new ContextNetworkTest);
    // The pointer is null in a single-language game, so it has to be tested before the click is
    // asked for.
    if (languageButton && languageButton->consumeClick()) {
        // The language in use stays; the next start asks again.
        theQel->defaultLanguage = -1;
        auto* box = new ContextMessageBox;
        box->title = theQel->language->text(TEXT_CHANGELANGUAGE);
        box->text = theQel->language->text(TEXT_CHANGELANGUAGETEXT);
        box->setup();
        push(box);
    }
    if (helpButton && helpButton->consumeClick())
        push(new ContextHelp);
}

ContextAbout::ContextAbout() {
    deadline = kDeadline;
    bDeleteWhenDone = true;
    bAnyKeyCloses = true;
    front = theGlobal->backdrop;

    // Coordinates start at the centre and y grows upwards, so this is 4 units in from the right
    // edge and 2 above the bottom. Half sizes of 320 and 240 would give (316, -238).
    auto* version = new TextLabel(float(halfFieldWidth() - 4), float(2 - halfFieldHeight()), 0, kVersionText,
                                  theGlobal->fontTiny, 0xFF0080FF);
    version->bDropShadow = false;
    version->alignFlags = 0x28;
    append(version);

    credits = new ContextCredits;
    credits->fillCredits();
    append(credits);
}

ContextAbout::~ContextAbout() = default;
