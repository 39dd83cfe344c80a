// The screen that runs a game: it creates the game's server and client roles in one
// process over the local host, shows a few status lines while the client connects,
// then lets the client draw the game, and closes itself when the client quits (with
// the high-score screen on top after a game over).
#pragma once

#include <cstdint>

#include "engine/core/Context.h"

class GameClient;
class GameServer;
class MenuButton;
class MessageViewer;
class ProgressBar;

class ContextNetManager : public Context {
public:
    // States of the local game.
    enum State : int32_t { STATE_WAITCONNECT = 6, STATE_PLAYING = 7, STATE_STOPPED = 8 };
    static constexpr double kConnectWait = 5.0;

    // Builds the screen, enters itself in the game object's slot and starts the game.
    ContextNetManager(int32_t gameType, bool bFriendsGame, bool bDoNotMatch);
    // The roles go, then the game object's slot is cleared.
    ~ContextNetManager() override;

    // (Re)starts the game: the roles anew, the status lines cleared, state 6.
    void startSession();
    // Creates and connects the two roles.
    void startLocalGame();
    // Deletes the client, then the server with the whole replicated tree.
    void reset();
    void onCountdownExpired();

    void onStateChange() override;
    void tickContents(double time, double dt) override;
    void renderContents() override;
    // Fades the menu music out the first time; the menu music again when taken off.
    void onEnter(bool bFirst) override;
    void onExit(bool bRemoved) override;

    MessageViewer* messageList = nullptr;
    int32_t gameType = 0;
    bool bFriendsGame = false;
    bool bDoNotMatch = false;
    double countdown = 0;
    double countdownTotal = 0;
    GameServer* server = nullptr; // owned
    GameClient* client = nullptr; // owned
    ProgressBar* progressBar = nullptr;
    MenuButton* cancelButton = nullptr;
    MenuButton* tryAgainButton = nullptr;
    MenuButton* startAnywayButton = nullptr;
};
