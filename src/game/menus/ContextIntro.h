// The screens between loading and the main menu: the splash with the two makers'
// logos, and the intro with the maker's caption, the game logo and the story crawl.
// A fire key, a mouse button or Escape ends either at once.
#pragma once

#include "engine/core/Context.h"
#include "game/menus/ContextMenu.h"

class ContextCredits;

// The opening sequence, scripted on its own clock; it fades to black at 88 s and
// ends once its clock passes 90 s.
class ContextIntro : public Context {
public:
    // Delete-when-done, any key closes, no pointer, the shared backdrop behind.
    ContextIntro();
    ~ContextIntro() override;

    // Covers the screen so that the stack fades the intro in.
    void onEnter(bool first) override;
    // The script's events of this frame, then the children.
    void tickContents(double time, double dt) override;

    // The story crawl, filled with the episode text.
    static ContextCredits* makeStoryCrawl();

    static constexpr double kPresentsTime = 2.0;
    static constexpr double kLogoTime = 6.0;
    static constexpr double kCrawlTime = 15.0;
    static constexpr double kFadeTime = 88.0;
    static constexpr double kLength = 90.0;
};

// Both logos on black for 3.5 seconds.
class ContextSplash : public ContextMenu {
public:
    ContextSplash();
    ~ContextSplash() override;

    static constexpr double kLength = 3.5;
};
