#include "game/session/MyRootObject.h"

#include "engine/core/ContextManager.h"
#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelInput.h"
#include "engine/media/Sound.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/app/SavedGame.h"
#include "game/menus/ContextChat.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/TextLine.h"
#include "game/objects/GameObject.h"
#include "game/objects/HitArea.h"
#include "game/objects/MotionSequencer.h"
#include "game/objects/Mover.h"
#include "game/objects/ScreenFader.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameClient.h"
#include "game/session/GameController.h"
#include "engine/core/Context.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

QEL_IMPLEMENT_DYNAMIC(MyRootObject)
QEL_IMPLEMENT_DYNAMIC_NAMED(MyRootObject::SetOverlayRpc, MyRootObject_SetOverlayRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MyRootObject::CloseOverlayRpc, MyRootObject_CloseOverlayRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MyRootObject::CloseRequestRpc, MyRootObject_CloseRequestRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(MyRootObject::SystemMessageRpc, MyRootObject_SystemMessageRpc)

namespace {

// A saved game is taken only when both parts read back whole and in range.
class SessionSavedGameContent : public SavedGameContent {
public:
    bool check(int type, Packet& packet) const override {
        if (!GameController::checkProgress(type == ProfileData::SAVEDGAME_CHECKPOINT, packet)) return false;
        return PlayerInfo::checkSavegame(type, packet) && !packet.isFailed();
    }
};

// The screen fader opens again (clients).
void openFader() {
    if (theGlobal && theGlobal->contextManager && theGlobal->contextManager->screenFader)
        theGlobal->contextManager->screenFader->target = 0;
}

PlayerInfo* asPlayer(BasicLink* link) { return static_cast<PlayerInfo*>(link); }

// The game types played over a network, where players can chat.
bool isChatGame(int32_t gameType) { return gameType == 2 || gameType == 3; }

} // namespace

MyRootObject* currentRootObject() { return THEROLE ? dynamic_cast<MyRootObject*>(THEROLE->root) : nullptr; }

MyRootObject::MyRootObject() = default;

MyRootObject::~MyRootObject() {
    delete contextChat;
    contextChat = nullptr;
    // The root dies only with its role, whose registry is already gone: the overlay
    // (not a child) goes as a plain object.
    if (contextOverlay) {
        contextOverlay->objectUID = -1;
        delete contextOverlay;
        contextOverlay = nullptr;
    }
    for (Packet*& p : savedGames) {
        delete p;
        p = nullptr;
    }
}

void MyRootObject::start() {
    playerInfoList = new QelBase;
    THEROLE->registerObject(playerInfoList);
    rpc_addChild(playerInfoList);

    if (THEROLE->gameType == NetRole::GAME_LOCAL && theGlobal && theGlobal->profiles) {
        const SessionSavedGameContent content;
        ProfileData& profile = theGlobal->profiles->getCurrentProfile();
        for (int type = 0; type < ProfileData::SAVEDGAME_TYPES; ++type) {
            if (auto packet = profile.loadSavegamePacket(type, &content)) {
                savedGames[type] = packet.release();
                printGameLine("MyRootObject::start", format("Found savegame type %d. ", type));
                break;
            }
        }
    }

    auto* controller = new GameController;
    THEROLE->registerObject(controller);
    gameController = controller;
    controller->construct();
    controller->rpc_netPostReplicate();
    controller->rpc_netPostInitialState();
    rpc_addChild(controller);
}

void MyRootObject::server_playerConnected(Node* node) {
    auto* pi = new PlayerInfo;
    THEROLE->registerObject(pi);
    pi->construct(node->nodeUID, getAvailablePlayerID(), node->name);
    pi->rpc_netPostReplicate();
    pi->rpc_netPostInitialState();
    playerInfoList->rpc_addChild(pi);
    printGameLine("MyRootObject::server_playerConnected", format("Player '%s' joined.", node->name.c_str()));
    addSystemMessage(formatLanguageText(TEXT_PLAYERJOINED, pi->_playerName), false);
    // The set of players changed: every host restarts its shared generator alike.
    netSeed(qelRandBits32());
}

void MyRootObject::server_playerDisconnected(Node* node) {
    PlayerInfo* pi = findPlayerInfoByHostUID(node->nodeUID);
    QEL_ASSERT(pi!=NULL);
    printGameLine("MyRootObject::server_playerDisconnected", format("Player '%s' left.", pi->_playerName.c_str()));
    addSystemMessage(formatLanguageText(TEXT_PLAYERLEFT, pi->_playerName), false);
    pi->destroy();
}

void MyRootObject::tick(double time, double dt) {
    // First, so that the players' input step this frame already sees it open.
    updateChat();

    if (!contextOverlay) {
        QelBase::tick(time, dt);
    } else {
        // The players keep sending input; everything else stands still.
        if (playerInfoList) playerInfoList->tick(time, dt);
        NestedServerCallGuard clientOnly;
        if (!clientOnly.bSkip) contextOverlay->tickFrame(time, dt);
    }
    if (contextChat) {
        NestedServerCallGuard clientOnly;
        if (!clientOnly.bSkip) contextChat->tickFrame(time, dt);
    }

    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip || contextOverlay || !playerInfoList) return;
    for (BasicLink* l = playerInfoList->firstChild; l; l = l->next) {
        const int32_t key = asPlayer(l)->lastPressedKey;
        if (key != KEY_ESCAPE && key != KEY_PAUSE) continue;
        auto* pause = new ContextPause;
        THEROLE->registerObject(pause);
        setOverlay(pause);
        break;
    }
}

void MyRootObject::updateChat() {
    NestedServerCallGuard clientOnly;
    if (clientOnly.bSkip || !isChatGame(THEROLE->gameType) || !theQel || !theQel->input) return;
    if (!contextChat) {
        // On release, so the key's character is not typed into the new field.
        if (theGlobal && theGlobal->settings && theQel->input->isKeyReleased(theGlobal->settings->chatKey))
            contextChat = new ContextChat;
    } else if (contextChat->bDone) {
        delete contextChat;
        contextChat = nullptr;
    }
}

void MyRootObject::render() {
    if (contextOverlay)
        contextOverlay->renderFrame();
    else
        QelBase::render();
    if (contextChat) contextChat->renderFrame();
}

void MyRootObject::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    GameController* controller = gameController;
    packet.doPointer(controller);
    QelBase* players = playerInfoList;
    ContextOverlay* overlay = contextOverlay;
    packet.doPointer(players);
    packet.doPointer(overlay);
    int32_t next = THEROLE->nextObjectUID;
    packet.doUInt(next);
    if (packet.bWriting) return;
    if (packet.isFailed() || !mayBeController(controller) || !mayBePlayerList(players) ||
        !mayHold(this, contextOverlay, overlay) || !isFreeObjectUID(next)) {
        packet.fail();
        return;
    }
    gameController = controller;
    playerInfoList = players;
    contextOverlay = overlay;
    hold(this, overlay);
    // A joining client continues the server's numbering.
    THEROLE->nextObjectUID = next;
}

bool MyRootObject::mayBeController(const GameController* read) const {
    // As start makes it: a child of the root, which no peer takes out or deletes.
    return read == gameController || (!gameController && (!read || read->parent == this));
}

bool MyRootObject::mayBePlayerList(const QelBase* read) const {
    if (read == playerInfoList) return true;
    // As start makes it.
    if (playerInfoList || !read || !isPlainNode(read) || read->parent != this || isHeld(read)) return false;
    for (const BasicLink* l = read->firstChild; l; l = l->next)
        if (!dynamic_cast<const PlayerInfo*>(l)) return false;
    return true;
}

bool MyRootObject::isFreeObjectUID(int32_t next) {
    // Every id above it is free too: the numbering goes on past all that is in use.
    return next > 0 && (THEROLE->objectMap.empty() || next > THEROLE->objectMap.rbegin()->first);
}

void MyRootObject::addPropertiesTo(BasicLink* list) {
    NetRootObject::addPropertiesTo(list);
    addPropertyPointer(list, "gameController", gameController);
    addPropertyPointer(list, "playerInfoList", playerInfoList);
    addPropertyPointer(list, "contextOverlay", contextOverlay);
}

// ---------------------------------------------------------------------------
// Players

int32_t MyRootObject::countPlayers() const { return playerInfoList ? int32_t(playerInfoList->count()) : 0; }

PlayerInfo* MyRootObject::findPlayerInfoByHostUID(uint32_t hostUID) const {
    if (!playerInfoList) return nullptr;
    for (BasicLink* l = playerInfoList->firstChild; l; l = l->next)
        if (asPlayer(l)->_ownerHostUID == hostUID) return asPlayer(l);
    return nullptr;
}

PlayerInfo* MyRootObject::findLocalPlayerInfo() const {
    QEL_ASSERT(THEROLE->isClient());
    return findPlayerInfoByHostUID(THEROLE->hostUID);
}

PlayerInfo* MyRootObject::findSoloPlayerInfo() const {
    QEL_ASSERT(THEROLE->gameType==NetRole::GAME_LOCAL);
    QEL_ASSERT(countPlayers()==1);
    return asPlayer(playerInfoList->firstChild);
}

PlayerInfo* MyRootObject::findRandomPlayerInfo_local() const {
    QEL_ASSERT(!(THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient));
    const int32_t n = countPlayers();
    if (n == 0) return nullptr;
    int32_t k = qelRand() % n;
    BasicLink* l = playerInfoList->firstChild;
    while (k-- > 0) l = l->next;
    return asPlayer(l);
}

int32_t MyRootObject::getAvailablePlayerID() const {
    for (int32_t id = 0; id < MAXPLAYERS; ++id) {
        bool taken = false;
        for (BasicLink* l = playerInfoList ? playerInfoList->firstChild : nullptr; l && !taken; l = l->next)
            taken = asPlayer(l)->_playerID == id;
        if (!taken) return id;
    }
    QEL_ERROR("No available player IDs!");
}

// ---------------------------------------------------------------------------
// Overlay

void MyRootObject::setOverlay(ContextOverlay* obj) {
    SetOverlayRpc call;
    call.obj = obj;
    sendCall(call, this);
}

bool MyRootObject::mayNetDelete(const QelBase* obj) const {
    if (obj == gameController || obj == playerInfoList || obj == contextOverlay || obj == contextChat) return false;
    if (!NetRootObject::mayNetDelete(obj) || (gameController && gameController->isPart(obj))) return false;
    // A sub-context's own children (each host makes them, and the context points at
    // some) go with their context only.
    const auto* place = obj ? static_cast<const QelBase*>(obj->parent) : nullptr;
    if (place && !obj->isValidUID() && gameController && gameController->isPart(place) &&
        dynamic_cast<const Context*>(place))
        return false;
    // A held node goes with its holder only.
    return !isHeld(obj);
}

bool MyRootObject::mayAdopt(const QelBase* obj, const QelBase* parent) const {
    return !isHeld(obj) && !diesWith(parent, obj) && fitsList(parent, obj);
}

bool MyRootObject::fitsList(const QelBase* list, const QelBase* obj) const {
    // A record lives in the player list only: its ship dies with it, so nothing the ship
    // or its parts destroy may hold the record.
    const bool isRecord = dynamic_cast<const PlayerInfo*>(obj) != nullptr;
    if (list == playerInfoList || isRecord) return list == playerInfoList && isRecord;
    // A mover reads its sequencer as it starts: it lives under one, or in the node of
    // finished movers that a sequencer holds.
    if (dynamic_cast<const Mover*>(obj))
        return dynamic_cast<const MotionSequencer*>(list) || dynamic_cast<const MotionSequencer*>(holderOf(list));
    const auto* owner = dynamic_cast<const GameObject*>(holderOf(list));
    return !owner || list != &owner->hitAreas || dynamic_cast<const HitArea*>(obj);
}

bool MyRootObject::mayTake(const QelBase* holder, const QelBase* read) {
    return !read->parent && !isHeld(read) && !diesWith(holder, read);
}

void MyRootObject::hold(QelBase* holder, QelBase* node) {
    if (node) node->heldBy = holder;
}

void MyRootObject::destroyHeld(const QelBase* holder, QelBase* node) {
    // Only its holder frees a node: one that another object holds (or none) goes with
    // that one, whatever else names it.
    if (!node || node->heldBy != holder) return;
    node->heldBy = nullptr;
    // A node the holder dies with (through parents or holders) is dying already.
    if (diesWith(holder, node)) return;
    // Through the network delete only while the role at work holds it; a role that is
    // being torn down has let go of its ids already.
    if (node->isValidUID() && THEROLE && THEROLE->findObject(node->objectUID, false) == node) {
        node->destroy();
        return;
    }
    node->objectUID = -1;
    delete node;
}

bool MyRootObject::mayHold(const QelBase* holder, const QelBase* held, const QelBase* read) {
    if (read == held) return true;
    return !held && (!read || mayTake(holder, read));
}

bool MyRootObject::diesWith(const QelBase* node, const QelBase* obj) {
    // Each holder is registered and the chain of holders has no loop; the bound only
    // keeps a broken one from hanging the walk. Without a role (or once it has let go of
    // its ids) one holder is still looked at.
    size_t hops = (THEROLE ? THEROLE->objectMap.size() : 0) + 2;
    for (const BasicLink* n = node; n && hops > 0; --hops) {
        for (; n->parent; n = n->parent) {
            if (n == obj) return true;
        }
        if (n == obj) return true;
        n = holderOf(static_cast<const QelBase*>(n));
    }
    return false;
}

void MyRootObject::local_setOverlay(ContextOverlay* obj) {
    {
        NestedServerCallGuard clientOnly;
        if (!clientOnly.bSkip) openFader();
    }
    // An overlay that is replaced goes too, on every host, instead of staying
    // registered with nothing to close it.
    if (contextOverlay && contextOverlay != obj) {
        ContextOverlay* old = contextOverlay;
        contextOverlay = nullptr;
        destroyHeld(this, old);
    }
    contextOverlay = obj;
    hold(this, obj);
}

void MyRootObject::closeOverlay(int32_t overlayUID) {
    CloseRequestRpc call;
    call.overlayUID = overlayUID;
    sendCall(call, this);
}

void MyRootObject::local_closeRequest(int32_t overlayUID) {
    if (!contextOverlay || contextOverlay->objectUID != overlayUID) return;
    CloseOverlayRpc call;
    sendCall(call, this);
}

void MyRootObject::local_closeOverlay() {
    {
        NestedServerCallGuard clientOnly;
        if (!clientOnly.bSkip) {
            openFader();
            if (contextOverlay) contextOverlay->onExit(true);
        }
    }
    ContextOverlay* old = contextOverlay;
    contextOverlay = nullptr;
    destroyHeld(this, old);
    NestedBroadcastGuard serverOnly;
    if (serverOnly.bSkip || !playerInfoList) return;
    for (BasicLink* l = playerInfoList->firstChild; l; l = l->next) asPlayer(l)->bClearInput = true;
}

// ---------------------------------------------------------------------------
// System messages

void MyRootObject::addSystemMessage(const std::string& message, bool bBeep) {
    SystemMessageRpc call;
    call.message = truncateUtf8(message, SystemMessageRpc::MAXMESSAGE);
    call.bBeep = bBeep;
    sendCall(call, this);
}

void MyRootObject::local_addSystemMessage(const std::string& message, bool bBeep) {
    QEL_ASSERT(THEROLE->isClient());
    if (auto* client = dynamic_cast<GameClient*>(THEROLE); client && client->messageList)
        client->messageList->addMessage(message);
    if (bBeep && theQel && theQel->resourceManager)
        if (auto* beep = dynamic_cast<Sound*>(theQel->resourceManager->find("messageBeep", false))) beep->play();
}

std::unique_ptr<Packet> MyRootObject::copySavedGame(int type) const {
    QEL_ASSERT(type >= 0 && type < 2);
    const Packet* saved = savedGames[type];
    if (!saved) return nullptr;
    // A writing packet (the controller's latest save) is copied as written so far.
    auto copy = std::make_unique<Packet>(Packet::FLAG_DEFAULT, Packet::DEFAULTCAPACITY);
    const int32_t n = saved->bWriting ? saved->getLength() : saved->size;
    copy->doBytes(saved->buffer, n);
    copy->rewindToRead();
    return copy;
}

void MyRootObject::setSavedGame(int type, Packet* packet) {
    QEL_ASSERT(type >= 0 && type < 2);
    if (savedGames[type] != packet) delete savedGames[type];
    savedGames[type] = packet;
}

// ---------------------------------------------------------------------------
// Remote calls

void MyRootObject::SetOverlayRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doPointer(obj);
    // The root holds its overlay: a new one is parentless and nobody else's.
    if (!packet.bWriting && !packet.isFailed() && obj && obj != target->contextOverlay &&
        !mayTake(target, obj))
        packet.fail();
}

void MyRootObject::SetOverlayRpc::addPropertiesTo(BasicLink* list) { addPropertyPointer(list, "obj", obj); }

void MyRootObject::SetOverlayRpc::execute() { target->local_setOverlay(obj); }

void MyRootObject::CloseOverlayRpc::serialize(Packet& packet) { serializeTarget(packet, target); }

void MyRootObject::CloseOverlayRpc::execute() { target->local_closeOverlay(); }

void MyRootObject::CloseRequestRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doInt(overlayUID);
}

void MyRootObject::CloseRequestRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "overlayUID", overlayUID);
}

void MyRootObject::CloseRequestRpc::execute() {
    // A peer may ask only for a game it plays in.
    if (Node* sender = THEROLE->currentSender(); sender && !target->findPlayerInfoByHostUID(sender->nodeUID)) return;
    target->local_closeRequest(overlayUID);
}

void MyRootObject::SystemMessageRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doUString(message, MAXMESSAGE);
    packet.doBool(bBeep);
    // A peer's colour markup that does not read would be fatal where the line is laid out.
    if (!packet.bWriting && !TextLine::markupReads(message)) packet.fail();
}

void MyRootObject::SystemMessageRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyUString("message", 0, &message));
    addPropertyBool(list, "bBeep", bBeep);
}

void MyRootObject::SystemMessageRpc::execute() { target->local_addSystemMessage(message, bBeep); }
