// The front-end screens and themes that the start-up builds, in the least form the
// start-up needs until the menus are written: each has its final name and the flags
// the start-up relies on, and draws only the logos of the data archive.
#pragma once

#include <cstdint>

#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h" // the start-up screens, for the code that found them here
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextMain.h" // the main menu, for the code that found it here
#include "game/menus/ContextMenu.h"

class Renderable;

// The choice of language on a first start: five flags (languages 0 to 4); a click
// on one stores its language as the engine's default language and closes the
// screen. Escape does not close it: a language must be chosen.
class ContextLanguageSelect : public Context {
public:
    ContextLanguageSelect();
    ~ContextLanguageSelect() override;
    void tickContents(double time, double dt) override;

    static constexpr int kLanguages = 5;
    static constexpr float kSpacing = 140.0f;
    Renderable* flags[kLanguages] = {};
};

// The options menu: a page with a back button until its buttons are built.
class ContextOptions : public ContextMenu {
public:
    ContextOptions();
    ~ContextOptions() override;
};

// The credits screen: a page with a back button until the roll is built.
class ContextAbout : public ContextMenu {
public:
    ContextAbout();
    ~ContextAbout() override;
};

// The network wizard's configuration step: a page with a back button until its
// settings are built.
class ContextNetworkConfig : public ContextMenu {
public:
    ContextNetworkConfig();
    ~ContextNetworkConfig() override;
};

// The main menu's greeting of the current player; nothing to show yet.
class ProfileGreeter : public QelBase {
public:
    ProfileGreeter();
    ~ProfileGreeter() override;
};
