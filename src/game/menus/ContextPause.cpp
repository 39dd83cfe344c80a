/*
 * Runs and draws the pause screen over a game that is still rendered beneath it. A click on resume
 * only sets the done flag, which the base overlay picks up on a later tick and turns into a close
 * request; a click on quit writes a quit reason into the network role instead. Drawing goes from
 * back to front: game, panel and buttons, own pointer, then the pointers of other players.
 */
#include "game/menus/ContextPause.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "engine/media/Skin.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "language/Language.h"

QEL_IMPLEMENT_DYNAMIC(ContextPause)

namespace {

// Game types whose players sit at other hosts: neither local nor a local replay.
bool isNetworkGame(int32_t gameType) { return gameType != 0 && gameType != 1; }

} // namespace

ContextPause::ContextPause() {
    const Language& language = *theQel->language;
    append(new MenuPanel(0, 0, 0, language.text(TEXT_PAUSED), 384, 256, true));
    resumeButton = new MenuButton(0, 25, 0, language.text(TEXT_RESUME), language.text(TEXT_RESUMEHINT));
    append(resumeButton);
    quitButton = new MenuButton(0, -25, 0, language.text(TEXT_QUITGAME), language.text(TEXT_QUITGAMEHINT));
    append(quitButton);
}

ContextPause::~ContextPause() = default;

void ContextPause::tickContents(double time, double dt) {
    // The game beneath hides the pointer; a window may still be left at its edges.
    if (theQel->input)
        theQel->input->bReleaseMouseAtEdges = true;
    // The base runs before the buttons are read, so a resume click is first weighed on the next
    // tick. If a network tick comes while the screen is 0.75 s old or younger, the base clears the
    // flag again; a click at 0.5 s followed by a network tick at 0.6 s is lost.
    ContextOverlay::tickContents(time, dt);
    if (resumeButton->consumeClick())
        bDone = true;
    // A click in the first moments is taken and forgotten.
    if (quitButton->consumeClick() && stateBase.timeInState > kMinimumAge && THEROLE)
        THEROLE->quitReason = NetRole::QUIT_USERQUIT;
}

void ContextPause::renderContents() {
    MyRootObject* root = currentRootObject();
    if (root && root->gameController)
        root->gameController->renderFrame();
    Context::renderContents();
    if (theGlobal && theGlobal->contextManager && theGlobal->contextManager->pointerLayer)
        theGlobal->contextManager->pointerLayer->renderFrame();

    if (!root || !THEROLE || !isNetworkGame(THEROLE->gameType) || !root->playerInfoList)
        return;
    // A failed lookup or a resource of another type gives null here; the pointers are then left
    // out, but the names are still drawn.
    auto* pointerSkin = dynamic_cast<Skin*>(theQel->resourceManager->find("mousePointer:0", false));
    FontQuad* font = theGlobal ? theGlobal->fontSmall : nullptr;
    const bool replay = THEROLE->gameType == NetRole::GAME_PLAYBACK;
    for (BasicLink* l = root->playerInfoList->firstChild; l; l = l->next) {
        // The cast is unchecked, so the list must hold nothing but PlayerInfo objects.
        auto* player = static_cast<PlayerInfo*>(l);
        // A replay shows every player's pointer; in other network games the local player is left
        // out.
        if (!replay && player->isLocal())
            continue;
        const D3DXVECTOR3& p = player->pointerPosition;
        if (pointerSkin)
            pointerSkin->drawAt(p.x, p.y, p.z, 0xFFFFFFFF);
        // The name is outside text: drawn as it is, never a format.
        if (font)
            font->drawTextAt(p.x + 35, p.y - 30, p.z, player->playerID2color(), 3, player->_playerName);
    }
}
