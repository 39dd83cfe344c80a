// The loading screen and the list of every resource of the game: music streams,
// sounds, textures with their frames and the five interface fonts, one step per
// frame behind a progress bar, so the screen stays alive and the menu music plays
// while the rest loads. After the resources it fills the fonts, settles the language
// mode, applies the settings, sets the current language, runs the second half of
// the start-up and ends itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Context.h"

class ProgressBar;
class Texture;

// The number of the last step done; it only grows, one count per program run.
extern int32_t loadStep;

class Loader : public Context {
public:
    // The screen with its bar; the language mode and the step count are fixed here.
    Loader();
    ~Loader() override;

    // The bar, one step, then the bar shows the step reached over the total.
    void tickContents(double time, double dt) override;

    // With countOnly, the number of steps of the list; otherwise the step after
    // `loadStep`, which becomes `loadStep` and is returned. With no step left,
    // nothing is done and the last number comes back.
    int32_t loadStuff(bool countOnly);

    // The resource becomes a child of the game object's container and is registered
    // under the name.
    static void addResource(QelBase* resource, const std::string& name);
    // As addResource, and every frame i of the texture as "name:i".
    static void addTexture(Texture* texture, const std::string& name);

    ProgressBar* progressBar = nullptr; // the only child
    int32_t totalSteps = 0;

    // Steps in multilanguage mode; single-language mode adds the code-page glyph
    // steps, a code page also its font steps.
    static constexpr int32_t kMultilanguageSteps = 243;
    static constexpr int32_t kCodePageSteps = 4;

private:
    // The work of one step, numbered as in multilanguage mode with the code page's
    // steps cut out by the caller.
    void doStep(int32_t step);
    void loadCodePageFonts(int32_t index);
    void addCodePageGlyphs(int32_t index);
    void setLanguageMode();
    void finish();

    bool bMultilanguage = true;
    // The code page of the single language; empty for the Latin-script languages.
    std::string codePage;
};
