// The front-end screens and themes that the start-up builds, in the least form the
// start-up needs until the menus are written: each has its final name and the flags
// the start-up relies on, and draws only the logos of the data archive.
#pragma once

#include <cstdint>

#include "engine/core/Context.h"

class FontQuad;
class Renderable;

// A plain menu screen; the main menu draws the shared one after itself.
class ContextMenu : public Context {
public:
    ContextMenu();
    ~ContextMenu() override;
};

// The star backdrop behind the front-end screens; owned by the game object and
// never stacked.
class ContextBackdrop : public Context {
public:
    ContextBackdrop();
    ~ContextBackdrop() override;
};

// The main menu: the game logo over the backdrop; Escape closes it, and with it the
// program.
class ContextMainGame : public ContextMenu {
public:
    ContextMainGame();
    ~ContextMainGame() override;
};

// The opening sequence: the game logo until a key or click, or 90 seconds.
class ContextIntro : public Context {
public:
    ContextIntro();
    ~ContextIntro() override;
    void tickContents(double time, double dt) override;

    static constexpr double kLength = 90.0;
};

// The maker's and the distributor's logos side by side on black for 3.5 seconds.
class ContextSplash : public ContextMenu {
public:
    ContextSplash();
    ~ContextSplash() override;
};

// The graphics auto-configuration: nothing to measure yet, so it ends at once.
class ContextAutoConfigure : public Context {
public:
    ContextAutoConfigure();
    ~ContextAutoConfigure() override;
    void tickContents(double time, double dt) override;
};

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

// The two interface themes: frame sizes, four margins and a font.
class GUIthemeStandard {
public:
    GUIthemeStandard(int32_t a, int32_t b, int32_t c, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     FontQuad* font);
    virtual ~GUIthemeStandard();

    int32_t values[3];
    int32_t margins[4];
    FontQuad* font; // not owned
};

class GUIthemeMinimal : public GUIthemeStandard {
public:
    using GUIthemeStandard::GUIthemeStandard;
};
