// The main menu: the game logo, the player greeting, the buttons that open the game,
// the high scores, the options and the credits, and the quit button. It lies at the
// bottom of the screen stack for the whole run; closing it ends the program.
// ContextMainGame is the game's own one, whose start button opens the career menu.
#pragma once

#include "engine/core/Context.h"

class MenuButton;

class ContextMain : public Context {
public:
    // The logo, the greeter, the four buttons and the quit button.
    ContextMain();
    ~ContextMain() override;

    // Notes the keys that are down as the menu comes to the top.
    void onEnter(bool first) override;
    // The children, the crash-test keys, then each clicked button.
    void tickContents(double time, double dt) override;
    // The start button was clicked; nothing here.
    virtual void onStartGame();

    static constexpr int kKeyX = 45;

    // Not owned: children of the screen.
    MenuButton* startGameButton = nullptr;
    MenuButton* highScoresButton = nullptr;
    MenuButton* optionsButton = nullptr;
    MenuButton* creditsButton = nullptr;

private:
    // Down and not held over from before the menu came to the top.
    bool isPressedHere(int code) const;

    // Keys that were down when the menu came to the top and have not come up since:
    // the emergency exit's Ctrl+Alt+X is still held when the game above closes.
    bool heldOver[256] = {};
};

class ContextMainGame : public ContextMain {
public:
    ContextMainGame();
    ~ContextMainGame() override;

    // Pushes the career menu.
    void onStartGame() override;
};
