#include "game/menus/ContextOverlay.h"

#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetRole.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(ContextOverlay)

ContextOverlay::ContextOverlay() = default;

ContextOverlay::~ContextOverlay() = default;

void ContextOverlay::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    MyRootObject* root = currentRootObject();
    // While the chat screen is open, Escape is its own.
    const bool chatOpen = root && root->contextChat;
    if (!chatOpen && theQel && theQel->input && theQel->input->isKeyPressed(kKeyEscape))
        bSkipped = true;
    if (!THEROLE || !THEROLE->bNetTick || !(bDone || bSkipped))
        return;
    if (stateBase.timeInState > kMinimumAge) {
        // Asked again on every network tick until the server has closed it.
        if (root)
            root->closeOverlay(objectUID);
    } else {
        bDone = false;
        bSkipped = false;
    }
}
