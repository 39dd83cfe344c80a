// The choice of language on a first start in multi-language mode: five flags in a
// column; a click on one stores its language as the engine's default language and
// closes the screen. Escape does not close it: a language must be chosen.
#pragma once

#include <cstdint>

#include "engine/core/Context.h"
#include "engine/media/Renderable.h"

class ContextLanguageSelect : public Context {
public:
    ContextLanguageSelect();
    ~ContextLanguageSelect() override;

    // The languages offered: 0 to kLanguages - 1, one flag each, kSpacing apart.
    static constexpr int32_t kLanguages = 5;
    static constexpr float kSpacing = 75.0f;
    static constexpr UColor kClearColour = 0xFF001030;
};

class LanguageFlags : public Renderable {
public:
    // Frame `language` of "languageFlags", pointer-sensitive.
    explicit LanguageFlags(int32_t language);
    ~LanguageFlags() override;

    // The hover, and a press on the flag that chooses its language.
    void tick(double time, double dt) override;
    // The flag; while hovered, the language's name in that language beside it.
    void render() override;

    static constexpr float kNameOffset = 65.0f;

    int32_t language = 0;
    bool hovered = false;
};
