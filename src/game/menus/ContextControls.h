// The controls pages: the six ship controls of player 1 (or, on the second page, of
// player 2) bound to keys or controller inputs, the two fixed keys shown, the pointer
// sensitivity and the mouse-button swap.
#pragma once

#include "game/menus/ContextOptionsPages.h"

class MenuButton;

class ContextControls : public ContextSettingsPage {
public:
    ContextControls();
    ~ContextControls() override;

    // The children; then the second page when its button (never made) was clicked.
    void tickContents(double time, double dt) override;

    MenuButton* player2Button = nullptr; // not owned; stays empty
};

class ContextControls2 : public ContextSettingsPage {
public:
    ContextControls2();
    ~ContextControls2() override;
};
