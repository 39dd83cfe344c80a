/*
 * Runs one side of the game's replication: it numbers objects, packs spawns, state copies and
 * calls into a message, and executes the same commands when they come in. On a network tick,
 * tick() first takes in a replay's message or services the network, then ticks the object tree,
 * then sends what was gathered in outgoing. processMessage hands a message command by command to
 * processCommand and drops the sender on a failure. SPAWNOBJ carries no id, so hosts agree on ids
 * only while their counters match and they register in the same order.
 */
#include "engine/net/NetRole.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Renderable.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/Node.h"
#include "engine/net/RPC.h"
#include "language/Language.h"

NetRole* THEROLE = nullptr;

namespace {

// Language keys of the quit reasons, with the English text for a table without them.
struct QuitText {
    int32_t reason;
    int32_t key;
    const char* english;
};
constexpr QuitText kQuitTexts[] = {
    {NetRole::QUIT_DISCONNECTED, TEXT_QUITDISCONNECTED, "Disconnected from server."},
    {NetRole::QUIT_USERQUIT, TEXT_QUITUSERQUIT, "User requested exit."},
    {NetRole::QUIT_GAMEOVER, TEXT_QUITGAMEOVER, "Game over."},
    {NetRole::QUIT_PLAYBACKFINISHED, TEXT_QUITPLAYBACKFINISHED, "Playback finished."},
    {NetRole::QUIT_EMERGENCY, TEXT_QUITEMERGENCY, "Emergency exit requested."},
};
constexpr QuitText kQuitUnknown = {-1, TEXT_QUITUNKNOWN, "Quit for an unknown reason."};

// Indexed by the command number, so the order must follow the Command enum.
const char* const kCommandNames[] = {"SPAWNOBJ", "SPAWNNAMED", "COPYOBJ", "RPC"};

// Every object of the subtree below `head` is no longer registered.
void forgetIds(BasicLink* head) {
    for (BasicLink* child = head->firstChild; child; child = child->next) {
        static_cast<QelBase*>(child)->objectUID = -1;
        forgetIds(child);
    }
}

} // namespace

NetRole::NetRole(int32_t gameType_, const std::string& gameID_, double version_, const std::string& playerName_,
                 bool bServer_)
    : NetHost(gameID_, version_, playerName_, gameType_, bServer_) {
    // Id 1 is kept for the root, so counting starts above it: a draw of 0 gives 2, one of 255
    // gives 257.
    nextObjectUID = qelRand() % 256 + 2;
    outgoing.rewindToWrite();
    // The call counters are arrays indexed by class index, hence the limit on registered classes.
    if (!(RuntimeClassManager::getInstance()->classArray.size() < size_t(RPCCOUNT))) {
        qelAssertFailed("RuntimeClassManager::getInstance()->classArray.size()<RPCCOUNT", QEL_FUNC, __FILE__,
                        __LINE__);
    }
    THEROLE = this;
}

NetRole::NetRole(bool bServer_) : NetRole(GAME_LOCAL, "", 0.0, "", bServer_) {}

NetRole::~NetRole() {
    delete recorder;
    recorder = nullptr;
    delete netPlayback;
    netPlayback = nullptr;
    // Another role may have been made or be at work since; its pointer must survive this one's
    // end.
    if (THEROLE == this) THEROLE = nullptr;
    // The objects of the tree die as plain objects, whichever role is at work then.
    forgetIds(this);
    objectMap.clear();
    root = nullptr;
}

// ---------------------------------------------------------------------------
// Registry

void NetRole::registerObject(QelBase* o, int32_t id) {
    QEL_ASSERT(!o->isValidUID());
    // An explicit id leaves the counter alone; only objects registered without one advance it.
    const int32_t uid = id > 0 ? id : nextObjectUID++;
    if (uid == 1) QEL_ASSERT(root==NULL);
    QEL_ASSERT(objectMap.find(uid) == objectMap.end());
    o->objectUID = uid;
    objectMap[uid] = o;
    // In a body that also runs on the clients, each client registers the object itself, and a
    // SPAWNOBJ would create it there a second time.
    if (bServer && !bExecutesOnClient) writeSpawn(o);
    if (uid == 1) {
        root = dynamic_cast<NetRootObject*>(o);
        QEL_ASSERT(root!=NULL);
        append(root);
    }
}

void NetRole::unregisterObject(QelBase* o) {
    if (!o) return;
    QEL_ASSERT(o->isValidUID());
    // The map entry is found through objectUID, so it has to go before the id is reset to -1.
    objectMap.erase(o->objectUID);
    if (o == root) root = nullptr;
    o->objectUID = -1;
}

QelBase* NetRole::findObject(int32_t id, bool fatal) {
    auto it = objectMap.find(id);
    if (it != objectMap.end()) return it->second;
    if (fatal) QEL_ERROR("Could not find object ID %d", id);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing

void NetRole::writeCommand(Packet* message, int command) {
    Packet* m = message ? message : &outgoing;
    uint8_t bits = uint8_t(command);
    // Bit 0 goes first, as processMessage reads it: COPYOBJ, which is 2, is written as 0 and then
    // 1.
    m->doBit(bits, 0);
    m->doBit(bits, 1);
    if (connection) connection->getStats()->countCommand(command);
}

// Call this before a command's first bit, never inside one, or the flush would split the command
// across two messages. With 8192 bytes left nothing is sent; with 8191 the gathered commands go
// out.
void NetRole::makeRoom() {
    if (outgoing.capacity - outgoing.getLength() < COMMANDROOM) flushOutgoing();
}

void NetRole::writeSpawn(QelBase* obj) {
    makeRoom();
    writeCommand(nullptr, CMD_SPAWNOBJ);
    RuntimeClass* c = obj->getClass();
    // Only the class travels. The receiver takes the id from its own nextObjectUID.
    outgoing.doClassID(c);
}

void NetRole::sendRPC(RPC* call) {
    makeRoom();
    writeCommand(nullptr, CMD_RPC);
    RuntimeClass* c = call->getClass();
    outgoing.doClassID(c);
    call->serialize(outgoing);
    // Counted for the overlay only; tick() moves the numbers to rpcCountLast after each network
    // tick.
    if (c->index >= 0 && c->index < RPCCOUNT) ++rpcCount[c->index];
}

bool NetRole::writeFullState(Packet* message) {
    Packet* m = message ? message : &outgoing;
    // A snapshot is one message (a client takes SPAWNNAMED only in its first), so it
    // cannot be split like the tick's commands.
    auto fits = [&] {
        if (m->capacity - m->getLength() >= COMMANDROOM) return true;
        QEL_LOG("ERROR: the join snapshot of %d objects does not fit in a message of %d bytes",
                int32_t(objectMap.size()), m->capacity);
        m->fail();
        return false;
    };
    // Two passes, so that every object exists on the client before the first COPYOBJ fills one;
    // processCopy refuses an id it does not know. Ascending ids also put the root, id 1, first.
    for (auto& [id, o] : objectMap) {
        if (!fits()) return false;
        writeCommand(m, CMD_SPAWNNAMED);
        RuntimeClass* c = o->getClass();
        m->doClassID(c);
        // doUInt serves reading and writing through a reference, and the map's key is const, so it
        // gets a copy.
        int32_t uid = id;
        m->doUInt(uid);
    }
    for (auto& [id, o] : objectMap) {
        if (!fits()) return false;
        writeCommand(m, CMD_COPYOBJ);
        int32_t uid = id;
        m->doUInt(uid);
        o->netReplicate(*m);
    }
    return true;
}

void NetRole::postReplicateAll() {
    // A hook may change the map; every object registered now is visited once.
    std::vector<int32_t> ids;
    ids.reserve(objectMap.size());
    for (const auto& entry : objectMap) ids.push_back(entry.first);
    for (int32_t id : ids) {
        // An earlier hook may have removed this object, so a miss is skipped instead of being
        // fatal.
        if (QelBase* o = findObject(id, false)) o->netPostInitialState();
    }
}

void NetRole::flushOutgoing() {
    sendToAll(&outgoing);
    outgoing.rewindToWrite();
}

// ---------------------------------------------------------------------------
// Processing

void NetRole::processMessage(Packet* message) {
    QEL_ASSERT(!message->bWriting);
    // Recorded before the first command runs, so a message that is refused later is in the file
    // too.
    recordMessage(message);
    // Object ids in the message are this role's.
    NetRole* const atWork = THEROLE;
    THEROLE = this;
    // The outer message is kept and put back at the end, so currentSender() is right again if this
    // call was made while another message was being processed.
    Packet* const outer = processing;
    processing = message;
    refusal = nullptr;
    int command = -1;
    while (!message->isExhausted()) {
        uint8_t bits = 0;
        message->doBit(bits, 0);
        message->doBit(bits, 1);
        // A message that ends inside the two command bits fails here, before a half-read command
        // could be run.
        if (message->isFailed()) break;
        command = bits & 3;
        processCommand(message, command);
        if (message->isFailed()) break;
    }
    // Counted after the loop, so the whole first message sees 0 and may hold any number of
    // SPAWNNAMED commands.
    ++messagesProcessed;
    if (message->isFailed()) {
        // The rest of the message cannot be trusted, and a skipped command would put
        // this host's ids and generator out of step: the sender goes.
        const std::string why = refusal ? std::string(refusal)
                                        : format("malformed %s command", command >= 0 ? kCommandNames[command]
                                                                                      : "message");
        Node* from = message->sourceNode;
        // With no source node there is no peer to name, so the reason is logged here.
        if (!from) QEL_LOG("WARNING: dropping a message: %s", why.c_str());
        dropPeer(from, why);
    }
    // Put back only after dropPeer, which still runs with this role at work and this message as
    // the current one.
    processing = outer;
    THEROLE = atWork;
}

void NetRole::refuse(Packet* message, const char* why) {
    // The first reason wins. Only the pointer is kept, so the text must outlive the processing of
    // the message; the callers here pass string literals.
    if (!message->isFailed()) refusal = why;
    message->fail();
}

void NetRole::processCommand(Packet* message, int command) {
    switch (command) {
    case CMD_SPAWNOBJ:
    case CMD_SPAWNNAMED:
        processSpawn(message, command);
        break;
    case CMD_COPYOBJ:
        processCopy(message);
        break;
    case CMD_RPC:
        processCall(message);
        break;
    default:
        // Commands are two bits: only a caller in our own code gets here.
        QEL_ERROR("Unknown packet command: %d", command);
    }
}

void NetRole::processSpawn(Packet* message, int command) {
    if (bServer) return refuse(message, "spawn command from a client");
    RuntimeClass* c = nullptr;
    // The second argument names the base class the received class must derive from, which is what
    // allows the cast after create().
    message->doClassID(c, QelBase::staticClass());
    int32_t id = 0;
    if (command == CMD_SPAWNNAMED) message->doUInt(id);
    if (message->isFailed()) return;
    if (command == CMD_SPAWNNAMED) {
        if (messagesProcessed > 0) return refuse(message, "SPAWNNAMED after the join snapshot");
        // registerObject asserts these same conditions. A peer's bad id must be refused here
        // first, so that it costs the peer its connection and does not trip an assertion.
        if (id <= 0 || objectMap.count(id) || (id == 1 && root)) return refuse(message, "SPAWNNAMED of an id in use");
        if (id == 1 && !c->isA(NetRootObject::staticClass()))
            return refuse(message, "SPAWNNAMED of a root that is no root object");
    } else if (nextObjectUID <= 1 || objectMap.count(nextObjectUID)) {
        // The id would come from this role's own counter, so the counter is what gets checked: it
        // must be above the root's id and not yet taken.
        return refuse(message, "SPAWNOBJ of an id in use");
    }
    // For SPAWNOBJ id is still 0, which makes registerObject take the next one from the counter.
    registerObject(static_cast<QelBase*>(c->create()), id);
}

void NetRole::processCopy(Packet* message) {
    if (bServer) return refuse(message, "copy command from a client");
    int32_t id = 0;
    message->doUInt(id);
    if (message->isFailed()) return;
    QelBase* o = findObject(id, false);
    if (!o) return refuse(message, "COPYOBJ of an unknown object");
    o->netReplicate(*message);
    if (message->isFailed()) return;
    // The hook runs only after the whole state was read without a failure.
    o->netPostReplicate();
}

void NetRole::processCall(Packet* message) {
    RuntimeClass* c = nullptr;
    message->doClassID(c, RPC::staticClass());
    if (message->isFailed()) return;
    RPC* call = static_cast<RPC*>(c->create());
    // The arguments are read even for a call the server will not run, because the next command
    // starts right behind them.
    call->serialize(*message);
    // A server runs only what clients may call; the rest is read and left.
    if (!message->isFailed() && !(bServer && !call->bClientMayCall)) call->executeLocally();
    delete call;
}

// ---------------------------------------------------------------------------
// Replay

void NetRole::startPlayback(const std::string& fileName) {
    QEL_ASSERT(netPlayback==NULL);
    netPlayback = new NetPlayback(fileName);
    // The result can be ignored: after a bad header bFinished is still true, and the first
    // playbackTick sets the quit reason. hostUID changes only if the file's id could be read.
    netPlayback->playbackHeader(hostUID);
}

void NetRole::recordMessage(Packet* message) {
    if (recorder) recorder->record(message);
}

bool NetRole::playbackTick() {
    if (!netPlayback) return false;
    if (Packet* message = netPlayback->next()) {
        processMessage(message);
        delete message;
    }
    // Tested after the message was processed, so the last record still takes effect in the tick
    // that ends the replay.
    if (netPlayback->bFinished) quitReason = QUIT_PLAYBACKFINISHED;
    // True even when no record was due, which keeps the tick from servicing the network during a
    // replay.
    return true;
}

// ---------------------------------------------------------------------------
// Tick, render, statistics

void NetRole::tick(double, double) {
    THEROLE = this;
    // The parameters are ignored; the engine's own delta drives the role's clock, and without an
    // engine that clock stands still.
    const double d = theQel ? theQel->getDelta() : 0.0;
    lastDelta = d;
    bNetTick = false;
    roleTime += d;
    const bool netTick = roleTime >= nextNetTime;
    if (netTick) {
        // Counted from the current time, not from the missed due time, so a long frame causes one
        // network tick and no burst to catch up: after a frame of 0.2 s from 0 the next is due at
        // 0.25, with the default period of 0.05.
        nextNetTime = roleTime + netPeriod;
        ++netTickCount;
        bNetTick = true;
        if (!playbackTick()) service();
    }
    // The tree ticks after the incoming commands and before the send, so objects see the new state
    // and their answers leave in the same network tick. Commands written in frames between network
    // ticks wait in outgoing.
    QelBase::tick(roleTime, d);
    if (netTick) {
        sendToAll(&outgoing);
        outgoing.rewindToWrite();
        // The overlay reads the copy, so it shows a complete network period while the next one is
        // being counted.
        std::copy(std::begin(rpcCount), std::end(rpcCount), std::begin(rpcCountLast));
        std::fill(std::begin(rpcCount), std::end(rpcCount), 0);
    }
    THEROLE = nullptr;
}

void NetRole::render() {
    THEROLE = this;
    QelBase::render();
    THEROLE = nullptr;
}

std::string NetRole::getQuitReasonText() const {
    // A reason without an entry, QUIT_NONE among them, gets the unknown text.
    const QuitText* entry = &kQuitUnknown;
    for (const QuitText& t : kQuitTexts)
        if (t.reason == quitReason) entry = &t;
    const char* text = (theQel && theQel->language) ? theQel->language->text(entry->key) : "";
    // An empty or null translation falls back to the English text.
    return (text && *text) ? text : entry->english;
}

void NetRole::dumpStats(float x, float y, float z, FontQuad* font) {
    if (!font || !theQel || !(theQel->debugLevel & 0x200)) return;
    Renderable r;
    float lineY = y;
    auto line = [&](float down, const std::string& text) {
        // Moves down before drawing, so with y = 100 the first line appears at 80 and the second
        // at 60.
        lineY -= down;
        r.setPosition(x, lineY, z); // the font draws from the transform, not the position
        font->drawText(r, 0, text);
    };
    line(20, format("hostUID: %08x", hostUID));
    line(20, "STATS (in/out)");
    // Stands in for the statistics of a role without a connection, so the lines below need no test
    // of their own.
    const ConnectionStats none;
    const ConnectionStats& total = connection ? connection->total : none;
    line(10, format("packets: %8d %8d", total.packetsIn, total.packetsOut));
    line(10, format("bytes:   %8d %8d", total.bytesIn, total.bytesOut));
    line(10, format("packetsLost: %d", total.packetsLost));
    line(10, format("resendRequests: %d", total.resendRequests));
    line(10, format("resends: %d", total.resends));
    line(10, format("outOfOrder: %d", total.outOfOrder));
    line(20, format("STATE: %d", stateBase.state));
    const int32_t objects = int32_t(objectMap.size());
    line(20, bServer ? format("--- SERVER objectMap (%d) ---", objects) : format("--- CLIENT objectMap (%d) ---", objects));
    line(20, "--- PACKET CONTENTS ---");
    const ConnectionStats& current = connection ? *connection->getStats() : none;
    line(10, format("SPAWNOBJ: %d ", current.commandCounts[CMD_SPAWNOBJ]));
    line(10, format("SPAWNNAMED: %d ", current.commandCounts[CMD_SPAWNNAMED]));
    line(10, format("COPYOBJ: %d ", current.commandCounts[CMD_COPYOBJ]));
    line(10, format("RPC: %d ", current.commandCounts[CMD_RPC]));
    line(10, format("  -- inQsimulated %d", connection ? int32_t(connection->inQsimulated.count()) : 0));
    line(20, format("--- %d NODES ---", getNodeCount()));
    for (BasicLink* l = nodes.firstChild; l; l = l->next) {
        const Node* node = static_cast<const Node*>(l);
        line(10, format("nodeUID: %08x (%s) ping: %.3lf", node->nodeUID, node->address.toString().c_str(), node->rtt));
        line(10, format("  -- sequenceIn %d", node->sequenceIn));
        line(10, format("  -- outQunacked %d", int32_t(node->outQunacked.count())));
        line(10, format("  -- inQarrived %d", int32_t(node->inQarrived.count())));
        line(10, format("  -- inQcontiguous %d", int32_t(node->inQcontiguous.count())));
    }
    line(10, format("  -- inQready %d", int32_t(inQready.count())));
    line(20, "OUTGOING RPCs");
    RuntimeClassManager* classes = RuntimeClassManager::getInstance();
    for (int32_t i = 0; i < RPCCOUNT; ++i) {
        if (rpcCountLast[i] <= 0) continue;
        const RuntimeClass* c = classes->findByIndex(i);
        line(10, format("%d x %s", rpcCountLast[i], c ? c->name.c_str() : "?"));
    }
    // The graphs read the connection's history, so a role without one ends here.
    if (!connection) return;
    // Three graphs side by side, each 98 wide with a gap of 2. They follow x, but their height is
    // fixed and does not depend on y.
    connection->drawGraph(font, "bytes in", &ConnectionStats::bytesIn, x + 0, -250, x + 98, -298);
    connection->drawGraph(font, "bytes out", &ConnectionStats::bytesOut, x + 100, -250, x + 198, -298);
    connection->drawGraph(font, "resends", &ConnectionStats::resends, x + 200, -250, x + 298, -298);
}
