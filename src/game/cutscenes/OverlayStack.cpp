/*
 * Plays a numbered sequence of cutscenes as one overlay. The type arrives through SetTypeRpc or
 * the replicated copy and must be set before netPostReplicate, which builds the whole sequence
 * into the queue on clients. Each tick then drops a finished cutscene from the front, enters the
 * next and ticks it. `current` is the cutscene that has been entered, top() the one due to play,
 * and a difference between them triggers onEnter.
 */
#include "game/cutscenes/OverlayStack.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetRole.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/cutscenes/CutsceneFinale.h"
#include "game/cutscenes/CutsceneFlight.h"
#include "game/cutscenes/CutsceneGalaxy.h"
#include "game/cutscenes/CutsceneInterludes.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneLost.h"
#include "game/cutscenes/CutsceneMeanwhile.h"
#include "game/cutscenes/CutsceneRoute.h"
#include "game/objects/ScreenFader.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(OverlayStack)
QEL_IMPLEMENT_DYNAMIC_NAMED(OverlayStack::SetTypeRpc, OverlayStack_SetTypeRpc)

namespace {

ScreenFader* screenFader() {
    return theGlobal && theGlobal->contextManager ? theGlobal->contextManager->screenFader : nullptr;
}

// The galaxy map of the leg that sequence `type` (3 ... 12) flies, with its music.
ContextCutscene* galaxyMap(int32_t type) {
    static const char* const kMusic[] = {"musicTheme", "musicYolk", "musicTheme", "musicTheme", "musicYolk",
                                         "musicTheme", "musicTheme", "musicYolk",  "musicTheme", "musicTheme"};
    // Type 3 gives leg 1 and the first music entry, type 12 leg 10 and the last. The table has
    // just those ten entries, so no other type may come here.
    return new CutsceneGalaxyMap(type - 2, ContextCutscene::findMusic(kMusic[type - 3]));
}

// Player one's fire key went down this frame.
bool firePressed() {
    // Missing settings or input count as not pressed.
    if (!theGlobal || !theGlobal->settings || !theQel->input)
        return false;
    return theQel->input->isKeyPressed(theGlobal->settings->keyBindings[GameSettings::CONTROL_FIRE][0]);
}

} // namespace

bool OverlayStack::isKnownType(int32_t type) { return type >= kFirstType && type <= kLastType; }

OverlayStack::OverlayStack() = default;

OverlayStack::~OverlayStack() = default;

// The cast holds because netPostReplicate, which fills the queue, appends nothing but cutscenes.
// An empty queue gives null.
ContextCutscene* OverlayStack::top() const { return static_cast<ContextCutscene*>(queue.firstChild); }

// This only stores the type on both sides; the cutscenes are not built until netPostReplicate
// runs, so call this first.
void OverlayStack::setType(int32_t type) {
    SetTypeRpc call;
    call._type = type;
    sendCall(call, this);
}

void OverlayStack::netReplicate(Packet& packet) {
    ContextOverlay::netReplicate(packet);
    packet.doInt(_type);
    // Only a reader checks, so an overlay that still has type 0 can be written without failing on
    // the writer's side.
    if (!packet.bWriting && !isKnownType(_type)) packet.fail();
}

void OverlayStack::clearQueue() {
    while (auto* cutscene = static_cast<ContextCutscene*>(queue.firstChild)) {
        // Only the current cutscene has had its onEnter, so only it gets an onExit; those waiting
        // behind it are simply deleted.
        if (cutscene == current)
            cutscene->onExit(true);
        queue.remove(cutscene);
        delete cutscene;
    }
    // Without this, `current` would point at a deleted cutscene when the next tick compares it
    // with the new top.
    current = nullptr;
}

void OverlayStack::netPostReplicate() {
    if (THEROLE && THEROLE->isServer())
        return;
    // Another copy of the same overlay replaces its sequence.
    clearQueue();
    // Only SetTypeRpc and the copy give a peer's type, and both refuse one outside the
    // table: a post-replicate call of the server's on an overlay it never typed plays
    // nothing. Our own code's unknown type stays fatal below.
    if (!isKnownType(_type) && THEROLE && THEROLE->currentSender())
        return;
    // The cutscenes are constructed with this flag off, and the saved value is put back instead of
    // a plain true, so a caller that had it off keeps it off. Any return added between here and
    // the restore would leave the flag changed.
    const uint8_t savedOnServer = THEROLE ? THEROLE->bExecutesOnServer : 0;
    if (THEROLE)
        THEROLE->bExecutesOnServer = false;

    // The row is in playing order, with null for unused places. All of the sequence's cutscenes
    // are constructed now, but each waits for its turn to be entered.
    ContextCutscene* row[3] = {};
    switch (_type) {
    case 1: row[0] = new CutsceneIntro1; row[1] = new CutsceneIntro2; row[2] = new CutsceneIntro3; break;
    case 2: row[0] = new CutsceneIntro4; row[1] = new CutsceneIntro5; row[2] = new CutsceneIntro6; break;
    case 3: row[0] = galaxyMap(_type); row[1] = new CutsceneFoodDetour; break;
    case 4: row[0] = galaxyMap(_type); row[1] = new CutsceneMeanwhile1; break;
    case 5: row[0] = galaxyMap(_type); row[1] = new CutsceneLost; break;
    case 6: row[0] = galaxyMap(_type); row[1] = new CutsceneComets; break;
    case 7: row[0] = galaxyMap(_type); row[1] = new CutsceneMeanwhile2; break;
    case 8: row[0] = galaxyMap(_type); row[1] = new CutsceneBillboard; break;
    case 9: row[0] = galaxyMap(_type); row[1] = new CutsceneEnterprise; break;
    case 10: row[0] = galaxyMap(_type); row[1] = new CutsceneMeanwhile3; break;
    case 11: row[0] = galaxyMap(_type); row[1] = new CutsceneMeteors; break;
    case 12: row[0] = galaxyMap(_type); row[1] = new CutsceneNap; break;
    case 13: row[0] = new CutsceneArrivingAtSol; row[1] = new CutsceneMeanwhile4; break;
    case 14: row[0] = new CutsceneWin1; row[1] = new CutsceneEndTitles; break;
    default: qelErrorAt("OverlayStack::netPostReplicate", ".\\src\\OverlayStack", 145, "Unknown overlay stack");
    }
    for (ContextCutscene* cutscene : row)
        if (cutscene)
            queue.append(cutscene);

    if (THEROLE)
        THEROLE->bExecutesOnServer = savedOnServer;
    // Setting level and target together makes the screen black with no fade. The first cutscene's
    // entry then lowers the target to 0, which fades the picture in.
    if (ScreenFader* fader = screenFader()) {
        fader->level = 1.0f;
        fader->target = 1.0f;
    }
}

void OverlayStack::tickContents(double time, double dt) {
    ContextOverlay::tickContents(time, dt);

    if (ContextCutscene* playing = top()) {
        MyRootObject* root = currentRootObject();
        // With the chat open, clicks and the fire key belong to it and must not skip a cutscene.
        const bool chatOpen = root && root->contextChat;
        if (!chatOpen && theQel->input && theQel->input->isMouseButtonPressed())
            playing->bDone = true;
        else if (!chatOpen && firePressed())
            playing->bDone = true;
        // A skip and a cutscene that ended by itself in the last tick both come through here.
        // onExit runs while the cutscene is still queued, and it is unlinked before it is deleted.
        if (playing->bDone) {
            playing->onExit(true);
            queue.remove(playing);
            if (current == playing)
                current = nullptr;
            delete playing;
        }
    }

    // The top is read again because the block above may have removed it. The next cutscene thus
    // starts in the same frame, with no empty frame in between.
    ContextCutscene* next = top();
    if (!next) {
        bDone = true;
        return;
    }
    // True once per cutscene, as `current` catches up at the end of the tick.
    if (next != current) {
        next->onEnter(true);
        if (ScreenFader* fader = screenFader())
            fader->target = 0.0f;
    }
    next->tickFrame(time, dt);
    current = next;
}

void OverlayStack::renderContents() {
    ContextOverlay::renderContents();
    if (ContextCutscene* playing = top())
        playing->renderFrame();
}

void OverlayStack::onExit(bool removed) {
    // Only the top one can have been entered. The queue is left as it is; its cutscenes go with
    // clearQueue or the destructor.
    if (ContextCutscene* playing = top())
        playing->onExit(removed);
    if (theQel->audio)
        theQel->audio->fadeMusic(0.0f, 1.0);
}

void OverlayStack::SetTypeRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doInt(_type);
    if (!packet.bWriting && !isKnownType(_type)) packet.fail();
}

void OverlayStack::SetTypeRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_type", _type); }

// No range check is needed for a received type, since serialize has already failed the message for
// one outside the table.
void OverlayStack::SetTypeRpc::execute() { target->_type = _type; }
