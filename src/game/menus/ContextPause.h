// The pause overlay: the frozen game under a PAUSED panel with a resume button (closes
// the overlay through the server) and a quit button (ends the game), each acting only
// once the screen is older than 0.75 s.
#pragma once

#include "game/menus/ContextOverlay.h"

class MenuButton;

class ContextPause : public ContextOverlay {
    QEL_DECLARE_CLASS(ContextPause)
public:
    ContextPause();
    ~ContextPause() override;

    void tickContents(double time, double dt) override;
    // The game, the panel and buttons, the pointer, and in network games the other
    // players' pointers with their names.
    void renderContents() override;

    // Not owned: children of the screen.
    MenuButton* resumeButton = nullptr;
    MenuButton* quitButton = nullptr;
};
