// The root of a game's replicated tree (object id 1): the list of players, the game
// controller, the overlay shown over the game (the pause screen or a cutscene
// sequence) and the current profile's saved games that the session resumes from.
// It decides who joins and leaves, hands out player ids, answers the player look-ups
// of the rest of the game, opens the pause overlay and carries system messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/NetRootObject.h"
#include "engine/net/RPC.h"

class Context;
class ContextOverlay;
class GameController;
class Node;
class Packet;
class PlayerInfo;

class MyRootObject : public NetRootObject {
    QEL_DECLARE_CLASS(MyRootObject)
public:
    static constexpr int32_t MAXPLAYERS = 16;
    // Last pressed keys that open the pause overlay: Escape and Pause.
    static constexpr int32_t KEY_ESCAPE = 1;
    static constexpr int32_t KEY_PAUSE = 197;

    MyRootObject();
    // Destroys the overlay, then the saved games go.
    ~MyRootObject() override;

    // Server, once: the player list, the saved games (local game), the controller.
    void start() override;
    void server_playerConnected(Node* node) override;
    void server_playerDisconnected(Node* node) override;
    // Neither the controller, the player list, the overlay and chat screens, the
    // controller's parts, a sub-context's own children (not registered) nor a held
    // node (isHeld).
    bool mayNetDelete(const QelBase* obj) const override;
    // Not a held node (isHeld), nor an object the parent dies with (diesWith), and
    // one of the class a list takes (fitsList).
    bool mayAdopt(const QelBase* obj, const QelBase* parent) const override;
    // The lists the game walks as one class take only that class, the player list
    // records and a game object's area list areas, and a record goes nowhere else.
    bool fitsList(const QelBase* list, const QelBase* obj) const;
    // The object that holds `obj` as a part of its own: the enemy whose sequencer or
    // carried-items node it is, the group whose waiting node it is, the sequencer whose
    // finished-movers node it is, the ship whose weapon, launcher, add-on node or main
    // area it is, the game object whose area list it is, or the root whose overlay it
    // is; null for any other object.
    static const QelBase* holderOf(const QelBase* obj) { return obj ? obj->heldBy : nullptr; }
    static bool isHeld(const QelBase* obj) { return holderOf(obj) != nullptr; }
    // `holder` takes `node` (made by it, or named by its copy after mayHold) as a held one.
    static void hold(QelBase* holder, QelBase* node);
    // Destroys a node `holder` holds, as the holder goes: through the network delete
    // while the role at work holds it, else at once. Nothing else is freed: not a node
    // that `holder` names but does not hold, nor one the holder dies with (diesWith: it
    // is dying already).
    static void destroyHeld(const QelBase* holder, QelBase* node);
    // A plain node (class QelBase), the kind a carried-items, waiting or finished-movers
    // node is.
    static bool isPlainNode(const QelBase* obj) { return obj && obj->getClass() == QelBase::staticClass(); }
    // `node` dies when `obj` dies: `obj` is `node`, one of its ancestors, or (through
    // the holder of a parentless one of them) one of its holder's, and so on.
    static bool diesWith(const QelBase* node, const QelBase* obj);
    // Whether a peer's copy of `holder`, which holds `held`, may name `read` in its place:
    // the same one, or, while it holds none, none or a parentless node nobody holds that
    // the holder does not die with.
    static bool mayHold(const QelBase* holder, const QelBase* held, const QelBase* read);
    // A node `holder` may take from a peer as one of its own: parentless, held by
    // nobody, and not one the holder dies with.
    static bool mayTake(const QelBase* holder, const QelBase* read);
    // mayHold, for a node that must be a plain one (or none).
    static bool mayHoldPlain(const QelBase* holder, const QelBase* held, const QelBase* read) {
        return (!read || isPlainNode(read)) && mayHold(holder, held, read);
    }

    // The players always; the rest of the game only while no overlay is open; the
    // overlay and the chat screen on clients; Escape or Pause opens the pause
    // overlay (server).
    void tick(double time, double dt) override;
    // The overlay alone while one is open, else the game; the chat screen on top.
    void render() override;
    // Children, the three pointers, then the role's next object id. A read fails unless
    // the root may take the controller (mayBeController), the player list
    // (mayBePlayerList), the overlay (mayHold) and the next id (isFreeObjectUID) it names.
    void netReplicate(Packet& packet) override;
    // The controller a copy may name: the one the root has or, while it has none, none
    // or a child of the root.
    bool mayBeController(const GameController* read) const;
    // The player list a copy may name: the one the root has or, while it has none, a
    // plain child of the root with nothing but records in it.
    bool mayBePlayerList(const QelBase* read) const;
    // `next` lies above every id the role at work has in use.
    static bool isFreeObjectUID(int32_t next);
    void addPropertiesTo(BasicLink* list) override;

    // Look-ups of the player list.
    int32_t countPlayers() const;
    PlayerInfo* findPlayerInfoByHostUID(uint32_t hostUID) const;
    // A client only: the player of this host, or null.
    PlayerInfo* findLocalPlayerInfo() const;
    // A local game with exactly one player: that player.
    PlayerInfo* findSoloPlayerInfo() const;
    // One side only (never in lockstep code): a player drawn with the C generator,
    // null (and no draw) without players.
    PlayerInfo* findRandomPlayerInfo_local() const;
    // The lowest player id 0..15 nobody holds; fatal when all are taken.
    int32_t getAvailablePlayerID() const;

    // The overlay on every host (the pause screen, cutscene sequences).
    void setOverlay(ContextOverlay* obj);
    void local_setOverlay(ContextOverlay* obj);
    // Asks the server to close the overlay of that object id.
    void closeOverlay(int32_t overlayUID);
    void local_closeRequest(int32_t overlayUID);
    void local_closeOverlay();
    // A line in every client's system-message list (not on the server host).
    void addSystemMessage(const std::string& message, bool bBeep);
    void local_addSystemMessage(const std::string& message, bool bBeep);

    // The saved game of a type as a fresh reading packet (every reader gets its own
    // cursor: the controller's part comes first, the player's after it), or null when
    // that slot is empty.
    std::unique_ptr<Packet> copySavedGame(int type) const;
    // Replaces the packet kept for a type (the controller's wave save), deleting the
    // one before; null empties the slot.
    void setSavedGame(int type, Packet* packet);

    // Client of a networked game: opens the chat screen when the chat key is
    // released and drops it once it is done.
    void updateChat();

    QelBase* playerInfoList = nullptr;
    GameController* gameController = nullptr;
    // Index = saved-game type: 0 wave progress, 1 star-system checkpoint. Owned; read
    // through copySavedGame.
    Packet* savedGames[2] = {};
    ContextOverlay* contextOverlay = nullptr;
    // Networked games only; none in a local game. Owned; never on the screen stack.
    Context* contextChat = nullptr;

    class SetOverlayRpc;
    class CloseOverlayRpc;
    class CloseRequestRpc;
    class SystemMessageRpc;
};

// The root of the role at work as the game's root, or null.
MyRootObject* currentRootObject();

class MyRootObject::SetOverlayRpc : public RPC {
    QEL_DECLARE_CLASS(SetOverlayRpc)
public:
    SetOverlayRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    MyRootObject* target = nullptr;
    ContextOverlay* obj = nullptr;
};

class MyRootObject::CloseOverlayRpc : public RPC {
    QEL_DECLARE_CLASS(CloseOverlayRpc)
public:
    CloseOverlayRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void execute() override;

    MyRootObject* target = nullptr;
};

class MyRootObject::CloseRequestRpc : public RPC {
    QEL_DECLARE_CLASS(CloseRequestRpc)
public:
    CloseRequestRpc() : RPC(EXECONSERVER | CLIENTMAYCALL) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // From a peer, only a host that owns a player may ask.
    void execute() override;

    MyRootObject* target = nullptr;
    int32_t overlayUID = 0;
};

class MyRootObject::SystemMessageRpc : public RPC {
    QEL_DECLARE_CLASS(SystemMessageRpc)
public:
    static constexpr int32_t MAXMESSAGE = 256;

    SystemMessageRpc() : RPC(EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    MyRootObject* target = nullptr;
    std::string message;
    bool bBeep = false;
};
