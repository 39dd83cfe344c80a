/*
 * Runs a local game from start to end as one screen. startSession clears away old roles, makes a
 * server and a client joined over the local host, and enters the waiting state. From then on
 * tickContents drives both roles and moves to playing once the client has a node, or to stopped
 * when the wait runs out or the client quits. onStateChange does the work of each state, and
 * stopping deletes the roles, so code here has to expect null role pointers.
 */
#include "game/session/ContextNetManager.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Util.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Sound.h"
#include "engine/media/Texture.h"
#include "engine/net/NetConnection.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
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
#include "game/menus/MessageViewer.h"
#include "game/menus/ProgressBar.h"
#include "game/objects/ScreenFader.h"
#include "game/session/GameClient.h"
#include "game/session/GameServer.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

namespace {

// Null when there is no global object or it is of another type, so callers test the result before
// using the slot.
GameGlobal* gameGlobal() { return dynamic_cast<GameGlobal*>(theGlobal); }

std::string currentPlayerName() {
    return theGlobal && theGlobal->profiles ? theGlobal->profiles->getCurrentProfile().name : "";
}

// A role's own connection on the local host, any free port.
void connectLocally(NetHost* role) {
    role->connection = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
    // Hands the heap connection to the role; nothing here deletes it.
    role->bOwnsConnection = true;
}

} // namespace

ContextNetManager::ContextNetManager(int32_t gameType_, bool bFriendsGame_, bool bDoNotMatch_)
    : gameType(gameType_), bFriendsGame(bFriendsGame_), bDoNotMatch(bDoNotMatch_) {
    QEL_LOG("Starting net manager for gametype %d, bFriendsGame=%d, bDoNotMatch=%d", gameType, bFriendsGame ? 1 : 0,
            bDoNotMatch ? 1 : 0);
    bDeleteWhenDone = true;
    bEscapeCloses = false;
    // Entered before startSession below, so the slot already names this screen while the roles are
    // being made.
    if (GameGlobal* game = gameGlobal()) game->netManager = this;

    const QelGraphics* graphics = theQel ? theQel->graphics : nullptr;
    const float halfWidth = float(graphics ? graphics->fovWidth / 2 : 400);
    const float halfHeight = float(graphics ? graphics->fovHeight / 2 : 300);

    messageList = new MessageViewer;
    append(messageList);
    messageList->position = D3DXVECTOR3(0, halfHeight - 50, 0);

    cancelButton = new MenuButton(100 - halfWidth, 50 - halfHeight, 0, languageText(TEXT_CANCEL), "");
    cancelButton->setWidth(160);
    append(cancelButton);
    tryAgainButton = new MenuButton(0, 50 - halfHeight, 0, languageText(TEXT_TRYAGAIN), "");
    append(tryAgainButton);
    startAnywayButton = new MenuButton(0, 50 - halfHeight, 0, languageText(TEXT_STARTANYWAY), "");
    append(startAnywayButton);

    auto* bar = static_cast<Texture*>(theQel->resourceManager->find("percentageBar"));
    progressBar = new ProgressBar(bar, 0, 1);
    progressBar->setPosition(0, 50 - halfHeight, 0);
    append(progressBar);

    if (theGlobal && theGlobal->profiles) theGlobal->profiles->latestHighScorePlace = -1;
    // Has to come last: it clears messageList, and the state change it asks for touches the
    // buttons, so all of them must exist.
    startSession();
}

ContextNetManager::~ContextNetManager() {
    reset();
    // The slot is cleared only if it still names this screen; if another has entered itself since,
    // its entry stays.
    if (GameGlobal* game = gameGlobal(); game && game->netManager == this) game->netManager = nullptr;
}

void ContextNetManager::startSession() {
    // Trying again comes through here as well, so any earlier roles are deleted before their
    // pointers are overwritten.
    reset();
    messageList->clear();
    if (gameType == NetRole::GAME_LOCAL) {
        startLocalGame();
        stateBase.setState(STATE_WAITCONNECT, 0.0, true);
    }
}

// The server comes first because its port is picked at run time: the client can be given the
// address only once the server's connection exists.
void ContextNetManager::startLocalGame() {
    const std::string code = getGameCode();
    const double version = parseDouble("3.60int");
    server = new GameServer(code, version, currentPlayerName(), gameType, 1);
    connectLocally(server);
    server->startGame();
    client = new GameClient(code, version, currentPlayerName(), gameType);
    connectLocally(client);
    client->start(NetAddress(NetAddress::LOCALHOST, server->connection->address.getPort()));
    // The roles became the role at work as they were made; none is at work now.
    THEROLE = nullptr;
}

// May be called at any time and more than once. Deleting null does nothing, and the cleared
// pointers make a second call, such as the destructor's after a stop, harmless.
void ContextNetManager::reset() {
    QEL_LOG("Resetting...");
    delete client;
    client = nullptr;
    delete server;
    server = nullptr;
    QEL_LOG("Reset OK.");
}

// The server ticks before the client. The screen's own children tick between them, but not during
// play, when the backdrop is also taken away and the pointer hidden.
void ContextNetManager::tickContents(double time, double dt) {
    if (server) server->tick(time, dt);
    const int32_t state = stateBase.state;
    bPointerVisible = state != STATE_PLAYING;
    if (state == STATE_PLAYING) {
        front = nullptr;
    } else {
        front = theGlobal ? theGlobal->backdrop : nullptr;
        Context::tickContents(time, dt);
    }
    if (client) client->tick(time, dt);

    progressBar->bHidden = !(countdown > 0);
    // The bar runs down from full: 1.25 s into the 5 s wait it stands at 3.75 / 5 = 0.75. Once the
    // countdown reaches 0 or less this block is no longer entered, so expiry is reported once.
    if (countdown > 0) {
        countdown -= dt;
        progressBar->setProgress(float(countdown / countdownTotal));
        if (countdown <= 0) onCountdownExpired();
    }

    // The state is read afresh here, not from the copy above, since the expired countdown may just
    // have asked for a stop.
    if (stateBase.state == STATE_WAITCONNECT) {
        QEL_ASSERT(client!=NULL);
        if (client->getNodeCount() > 0) stateBase.setState(STATE_PLAYING, 0.0);
    } else if (stateBase.state == STATE_PLAYING) {
        // The reason text must be fetched while the client exists, as the stopped state deletes
        // it. The return skips the button checks for this tick.
        if (client && client->quitReason != NetRole::QUIT_NONE) {
            messageList->addMessage(client->getQuitReasonText());
            stateBase.setState(STATE_STOPPED, 0.0);
            return;
        }
    }

    // The buttons count only while no connection stands. A null client, as after a stop, is
    // treated like one without nodes.
    if (!client || client->getNodeCount() == 0) {
        if (cancelButton->consumeClick()) bDone = true;
        if (tryAgainButton->consumeClick()) startSession();
    }
}

void ContextNetManager::onCountdownExpired() {
    // The wait for a connection is the one state with a time limit, so an expiry in another state
    // changes nothing.
    if (stateBase.state == STATE_WAITCONNECT) stateBase.setState(STATE_STOPPED, 0.0);
}

void ContextNetManager::onStateChange() {
    const int32_t state = stateBase.state;
    QEL_LOG("State=%d", state);
    // Every state starts with no countdown and both buttons off, and its case turns on what it
    // needs. This is what ends the connect timer when play begins.
    countdown = countdownTotal = 0;
    for (MenuButton* button : {tryAgainButton, startAnywayButton}) {
        button->bHidden = true;
        button->bDisabled = true;
    }
    switch (state) {
    case STATE_WAITCONNECT:
        // The total stays fixed as the divisor for the progress bar while countdown falls.
        countdown = countdownTotal = kConnectWait;
        messageList->addMessage(languageText(TEXT_NETMANAGERWAITLOCALCONNECT));
        break;
    case STATE_PLAYING:
        messageList->addMessage(languageText(TEXT_NETMANAGERPLAY));
        break;
    case STATE_STOPPED: {
        messageList->addMessage(languageText(TEXT_STOP));
        tryAgainButton->bHidden = false;
        tryAgainButton->bDisabled = false;
        ContextManager* stack = theGlobal ? theGlobal->contextManager : nullptr;
        if (stack && stack->screenFader) stack->screenFader->target = 0;
        // The quit reason is read before reset deletes the client below. The high scores come up
        // after a game over alone, not after a failed connection or another kind of quit.
        if (gameType == NetRole::GAME_LOCAL && client && client->quitReason == NetRole::QUIT_GAMEOVER && stack)
            stack->pushContext(new ContextHighScores);
        // Any stop of a local game finishes this screen, a connect timeout included.
        if (gameType == NetRole::GAME_LOCAL) bDone = true;
        reset();
        break;
    }
    default:
        break;
    }
}

void ContextNetManager::renderContents() {
    if (server) server->render();
    // The client draws only while it is connected and the screen is not closing; otherwise the
    // message list, buttons and bar are drawn.
    if (!bDone && client && client->getNodeCount() > 0)
        client->render();
    else
        Context::renderContents();
}

void ContextNetManager::onEnter(bool bFirst) {
    Context::onEnter(bFirst);
    // Coming back from a screen that lay on top is not a first entry, so the music is then left
    // alone.
    if (bFirst && theQel && theQel->audio) theQel->audio->fadeMusic(0.0f, 1.0);
}

void ContextNetManager::onExit(bool bRemoved) {
    Context::onExit(bRemoved);
    // Merely being covered by another screen does not bring the menu music back; that waits until
    // this screen is removed.
    if (!bRemoved || !theQel || !theQel->audio || !theQel->resourceManager) return;
    // The cast gives null for a resource that is absent or not a stream, and the current music
    // then stays.
    if (auto* music = dynamic_cast<SoundStream*>(theQel->resourceManager->find("musicMenu", false)))
        theQel->audio->setMusic(music);
}
