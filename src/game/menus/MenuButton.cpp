/*
 * Detects activation in tick and funnels it into the virtual onClick, either at once or after a
 * question. With a question, the box writes its answer into confirmAnswer through a pointer and a
 * later tick acts on it, so nothing waits in between. The variants call the base onClick first,
 * which keeps the clicked flag and the sound, and then add their own effect.
 */
#include "game/menus/MenuButton.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/WidgetResources.h"

MenuButton::MenuButton(float x, float y, float z, std::string caption, std::string hint)
    : MenuItem(x, y, z, std::move(caption), std::move(hint)) {
    setFrameSkin(findTexture("gui-game-button"), 25, 0, 0, 25);
    setWidth(256);
    captionLocation = CAPTION_CENTRE;
}

MenuButton::~MenuButton() {
    // The question may outlive the screen that asked it: it must not answer into a
    // button that is gone.
    ContextMessageBox::forgetAnswer(&confirmAnswer);
}

void MenuButton::tick(double time, double dt) {
    MenuItem::tick(time, dt);
    if (!bDisabled) {
        const QelInput& input = *theQel->input;
        const bool pressed = bHovered && input.isMouseButtonPressed();
        // A hotkey works without hovering. The zero test keeps a button without one from matching
        // a key that converts to 0.
        const bool typed = hotkey != 0 && input.keyToAscii(input.getPressedKey()) == hotkey;
        if (pressed || typed) {
            if (confirmTitle.empty() && confirmText.empty())
                onClick();
            else
                askConfirmation();
        }
    }
    // YES; a NO stays stored until the next question.
    if (confirmAnswer == 0) {
        onClick();
        // Back to none, or the next tick would activate the button again.
        confirmAnswer = -1;
    }
}

void MenuButton::askConfirmation() {
    ContextMessageBox* box = ContextMessageBox::makeYesNo(confirmTitle, confirmText, &confirmAnswer);
    box->bDone = false;
    theGlobal->contextManager->append(box);
}

void MenuCloseButton::onClick() {
    MenuButton::onClick();
    // The cast relies on the manager's children being contexts; with an empty stack nothing
    // happens.
    if (auto* top = static_cast<Context*>(theGlobal->contextManager->lastChild))
        top->bDone = true;
}

MenuRadioButton::MenuRadioButton(float x, float y, float z, std::string caption, std::string hint,
                                 int32_t* variable, int32_t value)
    : MenuButton(x, y, z, std::move(caption), std::move(hint)), variable(variable), value(value) {
    setWidth(50);
    captionLocation = CAPTION_RIGHT;
}

void MenuRadioButton::onClick() {
    MenuButton::onClick();
    *variable = value;
}

void MenuRadioButton::render() {
    MenuButton::render();
    // Read from the variable on every draw, so choosing one button unmarks the others that share
    // it. The variable must outlive the button.
    if (!bHidden && *variable == value)
        drawTextAtLocal(font, D3DXVECTOR3(0, 0, 0), textColor, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, "\x01",
                        false);
}

void MenuLinkButton::onClick() {
    MenuButton::onClick();
    // The shutdown decides whether and how the document is opened.
    theGlobal->exitDocument = document;
    theGlobal->contextManager->bQuit = true;
}
