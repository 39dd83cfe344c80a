// One participant of a game, the server role or a client role, on top of its
// datagram transport. It owns the replicated object tree (its one child is the root
// object, id 1) and the map from object ids to registered objects, gathers what it
// sends during one network tick in its outgoing message, keeps the shared random
// generator, its own clock and a quit reason, and runs the commands of its peers'
// messages: SPAWNOBJ, SPAWNNAMED, COPYOBJ and RPC.
//
// Messages come from peers and are checked: a server never takes spawn or copy
// commands, classes must be of the kind the command makes, object ids must be known,
// and the packet's sticky failure is checked after every command. A message that
// fails is dropped at that point and its sender's node removed (a client then quits).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Packet.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetRandom.h"

class FontQuad;
class NetPlayback;
class NetRootObject;
class Node;
class RPC;

class NetRole : public NetHost {
public:
    // Commands of a message: 2 packed bits each.
    enum Command : int { CMD_SPAWNOBJ = 0, CMD_SPAWNNAMED = 1, CMD_COPYOBJ = 2, CMD_RPC = 3 };
    // Why the game should stop.
    enum QuitReason : int32_t {
        QUIT_NONE = 0,
        QUIT_USERQUIT = 1,
        QUIT_DISCONNECTED = 2,
        QUIT_GAMEOVER = 3,
        QUIT_PLAYBACKFINISHED = 4,
        QUIT_EMERGENCY = 7,
    };
    // Game types: a local game, and the playback of a replay file.
    enum GameType : int32_t { GAME_LOCAL = 0, GAME_PLAYBACK = 4 };
    // Class indices the statistics count; a role needs fewer registered classes.
    static constexpr int32_t RPCCOUNT = 1024;
    static constexpr double NETPERIOD = 0.05;
    // Commands are appended to `outgoing` while at least this much room is left;
    // below it, what has been gathered is sent at once as a message of its own, so a
    // busy tick never runs out of room (messages arrive and run in order).
    static constexpr int32_t COMMANDROOM = 8192;

    // Sets the fields, empties `outgoing`, checks the class count and becomes the
    // role at work.
    NetRole(int32_t gameType, const std::string& gameID, double version, const std::string& playerName,
            bool bServer);
    // A role of game type 0 with empty names and no connection (tests and tools).
    explicit NetRole(bool bServer);
    // The tree dies without the network delete: roles die while no role is at work.
    ~NetRole() override;

    bool isServer() const { return bServer; }

    // The QelBase ones, as the role at work: the clock, the network tick, the tree.
    void tick(double time, double dt) override;
    void render() override;
    // The commands of a message, in order, until its end or its first failure.
    void processMessage(Packet* message) override;
    // Sends `outgoing` to every node and empties it.
    void flushOutgoing() override;

    // The network statistics overlay (debugLevel bit 0x200).
    virtual void dumpStats(float x, float y, float z, FontQuad* font);
    // One command of a received message. A command the role refuses fails the message.
    virtual void processCommand(Packet* message, int command);

    // Gives the object `id` (above 0), or the next id, and registers it; on the server
    // outside a body that runs on the clients it writes SPAWNOBJ. Id 1 is the root.
    void registerObject(QelBase* obj, int32_t id = 0);
    // Removes the object from the map; its objectUID becomes -1. Nothing for null.
    void unregisterObject(QelBase* obj);
    // The registered object of an id. A miss is fatal unless `fatal` is false (ids read
    // from peers), which gives null instead.
    QelBase* findObject(int32_t id, bool fatal = true);
    // The command's 2 bits into the message (null: `outgoing`), counted in the
    // connection's statistics.
    void writeCommand(Packet* message, int command);
    void writeSpawn(QelBase* obj);
    // Command RPC, the call's class and its serialize into `outgoing`.
    void sendRPC(RPC* call);
    // The join snapshot into the message (null: `outgoing`): SPAWNNAMED for every
    // object by ascending id, then COPYOBJ for each. False, with the message marked
    // failed and an error logged, when the snapshot does not fit.
    bool writeFullState(Packet* message);
    // netPostInitialState of every registered object, in map order.
    void postReplicateAll();
    // Opens the replay file and plays it instead of the network; the recorded host id
    // becomes this role's hostUID. A second replay is fatal. A file that cannot be
    // played finishes at the first network tick.
    void startPlayback(const std::string& fileName);
    // The current language's text of `quitReason`.
    std::string getQuitReasonText() const;

    // The node that sent the message being processed; null outside message
    // processing and for the role's own calls. Bodies a client may call (flags 5) use
    // it to check that the sender owns their target.
    Node* currentSender() const { return processing ? processing->sourceNode : nullptr; }

    uint8_t bExecutesOnServer = false;
    uint8_t bExecutesOnClient = false;
    NetRootObject* root = nullptr;
    NetRandom netRandom;
    int32_t nextObjectUID;
    int32_t quitReason = QUIT_NONE;
    std::map<int32_t, QelBase*> objectMap;
    // Replay: recording every processed message, or a replay played instead of the
    // network (one due message per network tick). Both owned; the game sets neither.
    NetPlayback* recorder = nullptr;
    NetPlayback* netPlayback = nullptr;
    Packet outgoing{Packet::FLAG_DEFAULT, Packet::DEFAULTCAPACITY};
    bool bNetTick = false;
    int32_t netTickCount = 0;
    double roleTime = 0;
    double lastDelta = 0;
    double nextNetTime = 0;
    double netPeriod = NETPERIOD;
    int32_t rpcCount[RPCCOUNT] = {};
    int32_t rpcCountLast[RPCCOUNT] = {};

    // Messages this role has processed; a client takes SPAWNNAMED only in its first
    // (the join snapshot).
    int32_t messagesProcessed = 0;

protected:
    // A peer's message that the role refuses: fails it with the reason; the message
    // loop then drops it and its sender.
    void refuse(Packet* message, const char* why);

private:
    // Room for one more command in `outgoing`, sending what it holds when it is short.
    void makeRoom();
    void recordMessage(Packet* message);
    // True when a replay replaced the network for this tick: at most one due message
    // processed, and the quit reason set once it has finished.
    bool playbackTick();
    void processSpawn(Packet* message, int command);
    void processCopy(Packet* message);
    void processCall(Packet* message);

    // The message processMessage is working on.
    Packet* processing = nullptr;
    // Why the message being processed was refused (logged with the peer's drop).
    const char* refusal = nullptr;
};

// The role at work; null while no role ticks, renders or processes messages.
extern NetRole* THEROLE;
