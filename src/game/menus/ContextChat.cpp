/*
 * Shows a panel with one text field at the bottom of the screen and passes the typed line to the
 * local player. The field writes into message, tickContents() reads it on Enter, and bDone tells
 * the owner that the entry is over.
 */
#include "game/menus/ContextChat.h"

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuTextField.h"
#include "game/menus/ScreenLayout.h"
#include "game/players/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "language/Language.h"

ContextChat::ContextChat() {
    const int32_t width = theQel->graphics ? theQel->graphics->fovWidth : 800;
    const int32_t halfH = halfFieldHeight();
    append(new MenuPanel(0, float(-halfH), 0, "", float(width - 100), 140, false));
    auto* field = new MenuTextField(75, float(30 - halfH), 0, theQel->language->text(TEXT_SENDCHATMESSAGE), "",
                                    message, kMaxLength);
    field->setWidth(halfFieldWidth());
    field->bForceHover = true;
    append(field);
}

ContextChat::~ContextChat() = default;

void ContextChat::tickContents(double time, double dt) {
    // The children go first, so Enter sends what the field wrote in this same frame.
    Context::tickContents(time, dt);
    const QelInput& input = *theQel->input;
    if (input.isKeyReleased(kKeyEnter)) {
        // An empty line, or no local player to send it, still closes the entry below.
        if (message[0] != 0)
            if (MyRootObject* root = currentRootObject())
                if (PlayerInfo* player = root->findLocalPlayerInfo())
                    player->sendChatMessage(message);
        bDone = true;
    }
    if (input.isKeyReleased(kKeyEscape))
        bDone = true;
}
