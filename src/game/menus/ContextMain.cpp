/*
 * Builds the main menu and turns its button clicks into screens pushed on top of it. Each tick
 * runs the children first and then polls the buttons. The start button goes through a virtual
 * method, so a derived menu decides what starting means. Key states are filtered through a record
 * of the keys already down on entry, which keeps a combination pressed in an earlier screen from
 * acting here.
 */
#include "game/menus/ContextMain.h"

#include "engine/core/ContextManager.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "game/menus/ContextCareer.h"
#include "game/menus/ContextHighScores.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuButton.h"
#include "game/menus/ScreenLayout.h"
#include "game/objects/FadingSprite.h"
#include "language/Language.h"

namespace {

void push(Context* screen) { theGlobal->contextManager->pushContext(screen); }

} // namespace

ContextMain::ContextMain() {
    bDeleteWhenDone = true;
    bConfirmEscape = true;
    front = theGlobal ? theGlobal->backdrop : nullptr;

    const Language& language = *theQel->language;

    auto* logo = new Logo(true);
    logo->setPosition(0, float(halfFieldHeight() - 100), 0);
    logo->setScaleXY(0.75f);
    append(logo);
    append(new ProfileGreeter);

    startGameButton = new MenuButton(0, -50, 0, language.text(TEXT_STARTGAME), "");
    append(startGameButton);
    highScoresButton = new MenuButton(0, -100, 0, language.text(TEXT_HIGHSCORES), "");
    append(highScoresButton);
    optionsButton = new MenuButton(0, -150, 0, language.text(TEXT_OPTIONSDOTS), "");
    append(optionsButton);
    creditsButton = new MenuButton(0, -200, 0, language.text(TEXT_CREDITS), "");
    append(creditsButton);

    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, language.text(TEXT_QUIT));
}

ContextMain::~ContextMain() = default;

// Runs each time the menu comes to the top, not just the first, so the record is fresh after every
// screen that closes above it. Bit 0x80 of a key's state means that it is down.
void ContextMain::onEnter(bool first) {
    Context::onEnter(first);
    const QelInput& input = *theQel->input;
    for (int code = 0; code < 256; ++code)
        heldOver[code] = (input.keyState[code] & 0x80) != 0;
}

bool ContextMain::isPressedHere(int code) const {
    return (theQel->input->keyState[code] & 0x80) && !heldOver[code];
}

void ContextMain::tickContents(double time, double dt) {
    QelBase::tick(time, dt);

    const QelInput& input = *theQel->input;
    // The flags can only be cleared here: a key that comes up once counts as a new press from then
    // on. If Ctrl+Alt+X was held on entry, letting go of X alone is not enough, since Ctrl and Alt
    // stay held over until they too are released.
    for (int code = 0; code < 256; ++code)
        heldOver[code] = heldOver[code] && (input.keyState[code] & 0x80);
    const bool ctrl = isPressedHere(DIK_LCONTROL) || isPressedHere(DIK_RCONTROL);
    const bool alt = isPressedHere(DIK_LMENU) || isPressedHere(DIK_RMENU);
    if (isPressedHere(kKeyX) && ctrl && alt)
        QEL_ERROR("Crash requested.");

    if (startGameButton->consumeClick())
        onStartGame();
    if (optionsButton->consumeClick())
        push(new ContextOptions);
    if (highScoresButton->consumeClick())
        push(new ContextHighScores);
    if (creditsButton->consumeClick())
        push(new ContextAbout);
}

void ContextMain::onStartGame() {}

ContextMainGame::ContextMainGame() = default;

ContextMainGame::~ContextMainGame() = default;

// The main menu is not marked as done, so it stays on the stack beneath the career menu.
void ContextMainGame::onStartGame() { push(new ContextCareer); }
