/*
 * Shows the flags and stores the choice. The screen itself only places the flags; each flag tests
 * the current screen's pointer in its own tick, keeps the result for its render, and on a press
 * sets the default language and marks the top screen of the stack as done.
 */
#include "game/menus/ContextLanguageSelect.h"

#include <string>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "engine/media/Quad.h"
#include "game/app/Global.h"
#include "game/menus/WidgetResources.h"
#include "language/Language.h"

ContextLanguageSelect::ContextLanguageSelect() {
    bDeleteWhenDone = true;
    bEscapeCloses = false;
    backgroundColour = kClearColour;
    for (int32_t i = 0; i < kLanguages; ++i) {
        // The middle flag sits at y 0 and lower indices stand higher: with five flags, index 0 is
        // at -2 * -75 = 150 and index 4 at -150.
        auto* flag = new LanguageFlags(i);
        flag->setPosition(0, float(i - kLanguages / 2) * -kSpacing, 0);
        append(flag);
    }
}

ContextLanguageSelect::~ContextLanguageSelect() = default;

LanguageFlags::LanguageFlags(int32_t language) : language(language) {
    setSkin(textureFrame(findTexture("languageFlags"), language));
    bHasInvXform = true;
}

LanguageFlags::~LanguageFlags() = default;

void LanguageFlags::tick(double time, double dt) {
    Renderable::tick(time, dt);
    const Context* screen = theQel->currentContext;
    hovered = screen && isPointInsideSkin(screen->pointerPosition);
    if (hovered && theQel->input->isMouseButtonPressed()) {
        theQel->defaultLanguage = language;
        // The last child of the stack is its top screen, here the one that shows the flags.
        if (auto* top = static_cast<Context*>(theGlobal->contextManager->lastChild))
            top->bDone = true;
    }
}

void LanguageFlags::render() {
    Renderable::render();
    FontQuad* font = theGlobal->fontMedium;
    if (!hovered || !font)
        return;
    // In the flag's own language: none is current yet while the choice is open.
    const char* name = theQel->language->text(language, TEXT_LANGUAGENAME);
    font->drawTextWithShadowAt(position.x + kNameOffset, position.y, position.z, 0xFFFFFFFF, 0x10, name, 0,
                               -4, 0, 0x40000000);
}
