// The options menu, a column of buttons that each open one settings page (and, when
// the game offers several languages, a button that has the language asked again at
// the next start), and the About screen: the version in a corner over the credits roll.
#pragma once

#include "game/menus/ContextMenu.h"

class ContextCredits;
class MenuButton;

class ContextOptions : public ContextMenu {
public:
    // The title, the page buttons, the language button in multi-language mode, BACK.
    ContextOptions();
    ~ContextOptions() override;

    // The children, then each clicked button in column order.
    void tickContents(double time, double dt) override;

    // Not owned: children of the screen. The network and help slots stay empty.
    MenuButton* gameplayButton = nullptr;
    MenuButton* controlsButton = nullptr;
    MenuButton* graphicsButton = nullptr;
    MenuButton* soundButton = nullptr;
    MenuButton* networkButton = nullptr;
    MenuButton* languageButton = nullptr;
    MenuButton* helpButton = nullptr;
};

class ContextAbout : public ContextMenu {
public:
    // Closes by itself after kDeadline seconds, or on Escape, a fire key or a click.
    ContextAbout();
    ~ContextAbout() override;

    static constexpr double kDeadline = 124.0;
    static constexpr const char* kVersionText = "TQZ v3.60int";

    ContextCredits* credits = nullptr; // a child
};
