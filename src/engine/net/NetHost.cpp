/*
 * Moves messages between this host and its peers over a NetConnection. Inbound, service drives the
 * work: the first four bytes of a datagram route it to the handshake handlers or, by sender id and
 * address, to a Node, whose newIncoming takes the checked fragments; messages waiting in inQready
 * then go to processMessage. Outbound, sendMessage cuts a message and sendFragment numbers each
 * piece from the node's counters and keeps it for resending. The handshake creates nodes through
 * addNode and gives a client its hostUID; removeNode also clears what queued and current messages
 * hold of a node.
 */
#include "engine/net/NetHost.h"

#include <algorithm>
#include <memory>

#include "engine/core/Console.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "language/Language.h"

#include <zlib.h>

namespace {

const char* const kSpecialFunction = "NetHost::serviceInPacketSpecial";

// Language keys of the refusal texts, with the English text for a table without them.
struct RefusalText {
    int32_t key;
    const char* english;
};
constexpr RefusalText kServerIsFull = {TEXT_ERRORSERVERISFULL, "Server is full."};
constexpr RefusalText kIncompatibleGame = {TEXT_ERRORINCOMPATIBLEGAME, "Incompatible game."};
constexpr RefusalText kMinVersionClient = {TEXT_ERRORMINVERSIONCLIENT,
                                           "You need at least version %s of the game (you have %.2lf)."};
constexpr RefusalText kMinVersionServer = {TEXT_ERRORMINVERSIONSERVER,
                                           "Server must be at least version %s of the game (it's %.2lf)."};

// Falls back to the English text when there is no language table, or when its entry is null or
// empty, so a refusal is never sent blank.
const char* refusalText(const RefusalText& t) {
    const char* text = (theQel && theQel->language) ? theQel->language->text(t.key) : "";
    return (text && *text) ? text : t.english;
}

// The version refusals are format texts of the table, filled with the required
// version text and the peer's version number. The table's conversions are checked
// against English when it is built, so these formats are known to take (%s, %f).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string versionRefusal(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformatString(fmt, args);
    va_end(args);
    return text;
}
#pragma GCC diagnostic pop

// The peer's version is too old; a NaN never passes.
bool isVersionTooOld(double version) {
    // The version travels as a float, so 3.60 arrives as about 3.5999999; the 0.001 lets it pass,
    // while 3.59 gives 3.591 and is too old. The negated >= is what catches NaN, for which every
    // ordered comparison is false.
    return !(version + 0.001 >= parseDouble(NetHost::REQUIREDVERSION));
}

// A match anywhere in the id is enough; the peer's id need not equal this host's gameID.
bool isOurGame(const std::string& id) { return id.find(getGameCode()) != std::string::npos; }

// A fresh special packet of the default capacity, marker and command written.
std::unique_ptr<Packet> specialPacket(uint32_t command) {
    auto p = std::make_unique<Packet>();
    uint32_t marker = NetHost::SPECIALPACKET;
    p->doRawDWORD(marker);
    p->doRawDWORD(command);
    return p;
}

// The IEEE 802.3 CRC-32 of a fragment, through zlib's table-sliced routine: the
// transport checks every byte twice, so the byte-at-a-time form would dominate.
uint32_t fragmentCrc(const uint8_t* data, int32_t length) {
    // An empty fragment has CRC 0 on both sides. The test also keeps a negative length from
    // becoming a huge unsigned count.
    return length > 0 ? uint32_t(::crc32(0L, data, uInt(length))) : 0;
}

// These casts are unchecked: inQready may hold only Packets and the nodes list only Nodes.
Packet* asPacket(BasicLink* link) { return static_cast<Packet*>(link); }
Node* asNode(BasicLink* link) { return static_cast<Node*>(link); }

} // namespace

NetHost::NetHost(const std::string& gameID_, double version_, const std::string& playerName_,
                 int32_t gameType_, bool bServer_)
    : gameType(gameType_), bServer(bServer_), gameID(gameID_), version(version_),
      playerName(playerName_) {
    // A time this far in the past keeps the unused slots from counting as recent in admitConnect,
    // even when the clock starts at 0.
    for (RecentConnect& r : recentConnects) r.time = -1e30;
    connectTokensTime = now();
    QEL_LOG("Creating %s host...", bServer ? "SERVER" : "CLIENT");
}

NetHost::~NetHost() {
    // Must run while the connection still exists, because each removal sends a DISCONNECT. Virtual
    // calls made from here reach NetHost's own empty onDisconnect, so a derived class that needs
    // the call for its last nodes has to remove them in its own destructor.
    removeAllNodes();
    inQready.deleteChildren();
    if (bOwnsConnection) delete connection;
    connection = nullptr;
}

// Defaults that do nothing, for roles to override. service deletes the message as soon as
// processMessage returns, so an override must not keep the pointer.
void NetHost::onConnect(Node*) {}
void NetHost::onDisconnect(Node*) {}
void NetHost::processMessage(Packet*) {}
void NetHost::onFailure(const std::string&) {}
void NetHost::flushOutgoing() {}

double NetHost::now() {
    return (theQel && theQel->timeKeeper) ? theQel->timeKeeper->getTime() : 0.0;
}

// ---------------------------------------------------------------------------
// Sending

void NetHost::sendToAll(Packet* message) {
    // The result of sendMessage is ignored: a message that is too long is refused, and logged,
    // once per node.
    for (BasicLink* l = nodes.firstChild; l; l = l->next) sendMessage(message, asNode(l));
}

bool NetHost::sendMessage(Packet* message, Node* node) {
    const int32_t size = message->getLength();
    if (size > MAXMESSAGESIZE) {
        QEL_LOG("ERROR: message of %d bytes is too long to send (at most %d)", size, MAXMESSAGESIZE);
        return false;
    }
    // Splits into nearly equal pieces instead of full ones plus a rest. 1000 bytes give 2 pieces
    // of at most 501, sent as 501 and 499; 512 bytes also give 2, sent as 257 and 255. The
    // quotient is at most 511, so adding 1 never exceeds MAXFRAGMENT, and the longest message,
    // 66047 bytes, gives exactly 129 pieces of up to 512.
    const int32_t pieces = size / MAXFRAGMENT + 1;
    const int32_t piece = size / pieces + 1;
    int32_t offset = 0;
    // The body runs once even for size 0, so an empty message still goes out as one empty final
    // fragment.
    do {
        sendFragment(message, node, offset, piece);
        offset += piece;
    } while (offset < size);
    return true;
}

void NetHost::sendFragment(Packet* message, Node* node, int32_t offset, int32_t length) {
    const int32_t size = message->getLength();
    // The fragment that reaches the end of the message is cut to what is left and clears the flag,
    // which marks the message as complete.
    header.bMoreFragments = true;
    if (offset + length >= size) {
        header.bMoreFragments = false;
        length = size - offset;
    }
    // The one header packet is reused for each fragment. The write order from here on is the wire
    // format and must match the reads in serviceInPacket and serviceInPacketNormal: sender id,
    // header, acknowledgement, optional resend request, data chunk.
    header.rewindToWrite();
    uint32_t uid = hostUID;
    header.doRawDWORD(uid);
    // Numbers are taken per node and incremented first, so each node sees its own unbroken series.
    header.sequence = ++node->sequenceOut;
    header.doHeader();
    int32_t ack = node->sequenceIn;
    header.doUInt(ack);
    // Only the first fragment of a message asks for a resend, so a long message does not repeat
    // the same request in each piece. Type bit 0 marks the request, type bit 1 the data chunk.
    if (offset == 0) {
        int32_t missing = node->firstMissingSequence();
        if (missing > 0) {
            uint8_t request = 0;
            header.doBit(request, 0);
            header.doUInt(missing);
        }
    }
    uint8_t data = 1;
    header.doBit(data, 0);
    header.doUInt(length);
    // Covers the message bytes only, not the header fields before them.
    uint32_t crc = fragmentCrc(message->buffer + offset, length);
    header.doRawDWORD(crc);

    Packet* datagram = header.concatenate(*message, offset, length);
    if (connection) connection->sendRaw(datagram, node->address);
    // The whole datagram is kept, header included, so a resend carries its original sequence
    // number. It is kept even when there is no connection to send it through.
    node->outQunacked.append(datagram);
}

// ---------------------------------------------------------------------------
// Receiving

void NetHost::service() {
    if (connection) {
        // Each packet goes back to the connection before the next receive, since it may be the
        // connection's single receive buffer.
        while (Packet* p = connection->receive()) {
            serviceInPacket(p);
            connection->releasePacket(p);
        }
    }

    // Each message leaves the queue before it is processed, so processing may remove
    // nodes (and their waiting messages) without breaking the walk.
    while (BasicLink* first = inQready.firstChild) {
        inQready.remove(first);
        // Held in a member so that removeNode can reach the message while it is being processed;
        // it is no longer in inQready by then.
        currentMessage = asPacket(first);
        processMessage(currentMessage);
        delete currentMessage;
        currentMessage = nullptr;
    }

    const double t = now();
    // Both branches can delete the current node, so a plain walk through l->next would read freed
    // memory.
    for (ObjectListIterator it(&nodes, 0); !it.done; it.next()) {
        Node* node = asNode(it.current);
        // A silent node goes without notice. With the default timeout of 5, one last heard at 10.0
        // is removed once the clock is past 15.0.
        if (node->lastHeard + timeout < t) {
            removeNode(node, false);
        } else if (node->sequenceOut - node->sequenceAcked > SEQUENCEWINDOW) {
            // The peer would refuse what we send next as out of its window.
            dropPeer(node, "no acknowledgement for too long");
        }
    }
}

void NetHost::serviceInPacket(Packet* packet) {
    // Too short to hold the marker or a sender id; ignored without blaming a node, as none is
    // known yet.
    if (packet->getLength() < 4) return;
    uint32_t id = 0;
    packet->doRawDWORD(id);
    if (id == SPECIALPACKET) serviceInPacketSpecial(packet);
    else serviceInPacketNormal(packet, id);
}

void NetHost::serviceInPacketNormal(Packet* packet, uint32_t senderUID) {
    // Both id and address must match. An unknown sender is ignored, not answered.
    Node* node = findNodeByHostID(senderUID, &packet->address);
    if (!node) return;
    packet->sourceNode = node;

    packet->doHeader();
    if (packet->isFailed()) {
        dropPeer(node, "truncated datagram header");
        return;
    }
    // Widened through unsigned so that a negative number from the wire becomes a large one and
    // fails the window test, and so that adding the window cannot overflow. With sequenceIn at 10,
    // 11 to 1034 are accepted, 10 and below are ignored as already received, and 1035 drops the
    // peer.
    const int64_t sequence = int64_t(uint32_t(packet->sequence));
    if (sequence <= node->sequenceIn) return;
    if (sequence > int64_t(node->sequenceIn) + SEQUENCEWINDOW || sequence > INT32_MAX) {
        dropPeer(node, format("sequence %lld outside the window", static_cast<long long>(sequence)));
        return;
    }

    uint32_t ack = 0;
    packet->doUInt(ack);
    if (packet->isFailed()) {
        dropPeer(node, "bad acknowledgement");
        return;
    }
    // Nothing beyond what was sent can have been received.
    node->sequenceAcked = int32_t(std::min<uint32_t>(ack, uint32_t(node->sequenceOut)));
    node->processAck();

    // The flag byte holds the type bits of seven chunks; the writer sends at most one
    // resend request and one data chunk, so reading ends after the data chunk.
    for (int chunk = 0; chunk < 7 && !packet->isExhausted(); ++chunk) {
        uint8_t type = 0;
        packet->doBit(type, 0);
        if (!(type & 1)) {
            if (connection) ++connection->getStats()->resendRequests;
            int32_t wanted = 0;
            packet->doUInt(wanted);
            if (packet->isFailed()) {
                dropPeer(node, "bad resend request");
                return;
            }
            Packet* stored = node->findUnacked(wanted);
            // sendRaw sets the stored packet's time to now, so repeated requests for it are
            // ignored until 1.1 round trips have passed: with an rtt of 0.2, for 0.22. A number no
            // longer stored is skipped without fault.
            if (stored && now() > stored->time + 1.1 * node->rtt && connection) {
                connection->sendRaw(stored, node->address);
                ++connection->getStats()->resends;
            }
            continue;
        }

        uint32_t length = 0;
        uint32_t crc = 0;
        packet->doUInt(length);
        packet->doRawDWORD(crc);
        const uint32_t remaining = uint32_t(packet->getRemaining());
        // Checked before extract, so a length from the wire can neither run past the datagram nor
        // exceed one fragment.
        if (packet->isFailed() || length > remaining || length > uint32_t(MAXFRAGMENT)) {
            dropPeer(node, "bad data chunk");
            return;
        }
        Packet* fragment = packet->extract(int32_t(length));
        // Damage in transit is not held against the peer: the fragment is deleted before
        // newIncoming sees it, so its sequence still counts as not received and a resend can
        // supply it.
        if (fragmentCrc(fragment->buffer, fragment->getLength()) != crc) {
            QEL_LOG("WARNING: received corrupt packet contents (from=%s, sequence=%d)",
                    packet->address.toString().c_str(), packet->sequence);
            delete fragment;
            return;
        }
        if (!node->newIncoming(fragment)) dropPeer(node, "message of too many fragments");
        return;
    }
}

// ---------------------------------------------------------------------------
// Nodes

Node* NetHost::addNode(Packet* from, const std::string& name) {
    flushOutgoing();
    Node* node = new Node();
    node->host = this;
    node->address = from->address;
    nodes.append(node);

    const std::string base = name.empty() ? "Anonymous" : name;
    // A second Bob becomes Bob-1 and a third Bob-2; suffixes go up to 15.
    std::string candidate = base;
    for (int suffix = 1; suffix <= 15 && isNodeNameTaken(candidate); ++suffix)
        candidate = format("%s-%d", base.c_str(), suffix);
    node->name = candidate;
    return node;
}

void NetHost::removeNode(Node* node, bool notify) {
    // Makes a null node, or one that is not in this host's list, a no-op; handleDisconnect relies
    // on this when its lookup finds nothing.
    if (!node || node->parent != &nodes) return;
    if (notify) sendDisconnect(node);
    onDisconnect(node);
    // Waiting messages point to their node through sourceNode and would dangle once it is deleted.
    // The current message must stay alive until service deletes it, so it only loses its pointer;
    // processMessage code has to expect null after a removal.
    for (ObjectListIterator it(&inQready, 0); !it.done; it.next())
        if (asPacket(it.current)->sourceNode == node) delete it.current;
    if (currentMessage && currentMessage->sourceNode == node) currentMessage->sourceNode = nullptr;
    delete node;
}

void NetHost::removeAllNodes() {
    while (BasicLink* first = nodes.firstChild) removeNode(asNode(first), true);
}

void NetHost::dropPeer(Node* node, const std::string& why) {
    // The fault is recorded even if the node is already gone; the log line and the count need a
    // listed node. The node is deleted here, so callers must not touch it afterwards.
    bPeerFault = true;
    peerFaultText = why;
    if (!node || node->parent != &nodes) return;
    QEL_LOG("WARNING: dropping peer %s: %s", node->address.toString().c_str(), why.c_str());
    ++peersDropped;
    removeNode(node, true);
}

Node* NetHost::findNodeByHostID(uint32_t uid, const NetAddress* sender) {
    for (BasicLink* l = nodes.firstChild; l; l = l->next) {
        Node* node = asNode(l);
        if (node->nodeUID == uid && (!sender || node->address.equals(*sender))) return node;
    }
    return nullptr;
}

Node* NetHost::findNodeByAddress(const NetAddress& a) {
    for (BasicLink* l = nodes.firstChild; l; l = l->next)
        if (asNode(l)->address.equals(a)) return asNode(l);
    return nullptr;
}

Node* NetHost::findNodeByHostIDOnly(uint32_t uid) { return findNodeByHostID(uid, nullptr); }

bool NetHost::isNodeNameTaken(const std::string& name) {
    for (BasicLink* l = nodes.firstChild; l; l = l->next)
        if (asNode(l)->name == name) return true;
    return false;
}

int32_t NetHost::getNodeCount() { return gameType == 4 ? 1 : int32_t(nodes.count()); }

// maxNodes starts at 0, so a host counts as full until it is raised. With gameType 4 the count is
// fixed at 1 and only maxNodes matters: it must be at least 2.
bool NetHost::isFull() { return gameType == 4 ? maxNodes <= 1 : getNodeCount() >= maxNodes; }

// ---------------------------------------------------------------------------
// Handshake

void NetHost::printLine(const std::string& text) {
    const char* mark = bServer ? "S      " : "     C ";
    if (theQel && theQel->console) theQel->console->print("%s %s |   %s", mark, kSpecialFunction, text.c_str());
}

void NetHost::sendConnect(const NetAddress& to) {
    connectAddress = to;
    bConnectAddressSet = true;
    if (!connection) return;
    auto p = specialPacket(CONNECT);
    std::string id = gameID;
    double v = version;
    std::string name = playerName;
    // Same order as the reads in handleConnect. The values are copied to locals because the do
    // calls take references they can also read into.
    p->doUString(id);
    p->doDoubleAsFloat(v);
    p->doUString(name);
    connection->sendRaw(p.get(), to);
}

void NetHost::sendAccept(Node* node) {
    if (!connection) return;
    auto p = specialPacket(ACCEPT);
    std::string id = gameID;
    double v = version;
    uint32_t server = hostUID;
    uint32_t client = node->nodeUID;
    p->doUString(id);
    p->doDoubleAsFloat(v);
    // The client stores the first id as its node's nodeUID and the second as its own hostUID,
    // which then opens its datagrams and lets this server find the node.
    p->doRawDWORD(server);
    p->doRawDWORD(client);
    connection->sendRaw(p.get(), node->address);
}

void NetHost::sendReject(const NetAddress& to, const std::string& reason) {
    if (!connection) return;
    auto p = specialPacket(REJECT);
    std::string text = reason;
    p->doUString(text);
    connection->sendRaw(p.get(), to);
}

void NetHost::sendDisconnect(Node* node) {
    if (!connection) return;
    auto p = specialPacket(DISCONNECT);
    uint32_t uid = hostUID;
    p->doRawDWORD(uid);
    connection->sendRaw(p.get(), node->address);
}

void NetHost::serviceInPacketSpecial(Packet* packet) {
    if (packet->getRemaining() < 4) {
        ++specialsDropped;
        return;
    }
    uint32_t command = 0;
    packet->doRawDWORD(command);
    switch (command) {
    case CONNECT: handleConnect(packet); break;
    case ACCEPT: handleAccept(packet); break;
    case REJECT: handleReject(packet); break;
    case DISCONNECT: handleDisconnect(packet); break;
    default: ++specialsDropped; break;
    }
}

bool NetHost::admitConnect(const NetAddress& from) {
    const double t = now();
    // A token bucket: an empty one holds 2 tokens after 0.25 s and never more than 8. The max
    // keeps a clock that steps back from taking tokens away.
    connectTokens = std::min(CONNECTBURST, connectTokens + std::max(0.0, t - connectTokensTime) * CONNECTRATE);
    connectTokensTime = t;
    // Tested before a token is spent, so repeats from one address do not use up the allowance of
    // others. At most 8 + 0.5 * 8 = 12 CONNECTs are admitted within one interval, so the 16 slots
    // are not overwritten while they still matter.
    for (const RecentConnect& r : recentConnects)
        if (r.from.equals(from) && t - r.time < CONNECTINTERVAL) return false;
    if (connectTokens < 1.0) return false;
    connectTokens -= 1.0;
    recentConnects[recentConnectNext] = {from, t};
    recentConnectNext = (recentConnectNext + 1) % kRecentConnects;
    return true;
}

void NetHost::handleConnect(Packet* packet) {
    if (!bServer) {
        ++specialsDropped;
        return;
    }
    const NetAddress from = packet->address;
    // Forged sources must not make this host answer (or log) without bound.
    if (!admitConnect(from)) {
        ++connectsThrottled;
        return;
    }
    const std::string fromText = from.toString();
    printLine(format("New Connect attempt from %s", fromText.c_str()));
    if (findNodeByAddress(from)) {
        printLine(format("%s already exists", fromText.c_str()));
        return;
    }

    // Decided before any field is read, so a full server refuses even a CONNECT it could not
    // parse.
    if (isFull()) {
        printLine(format("Sending FULL to %s", fromText.c_str()));
        sendReject(from, refusalText(kServerIsFull));
        return;
    }
    // Each field is read where it is decided on; one that cannot be read ends it unanswered.
    const auto unreadable = [&] {
        if (packet->isFailed()) ++specialsDropped;
        return packet->isFailed();
    };
    std::string peerGame;
    packet->doUString(peerGame, MAXGAMEID);
    if (unreadable()) return;
    if (!isOurGame(peerGame)) {
        sendReject(from, refusalText(kIncompatibleGame));
        return;
    }
    double peerVersion = 0;
    packet->doDoubleAsFloat(peerVersion);
    if (unreadable()) return;
    if (isVersionTooOld(peerVersion)) {
        sendReject(from, versionRefusal(refusalText(kMinVersionClient), REQUIREDVERSION, peerVersion));
        return;
    }
    std::string peerName;
    packet->doUString(peerName, MAXPLAYERNAME);
    if (unreadable()) return;

    printLine("Accepting connection...");
    Node* node = addNode(packet, peerName);
    // The ACCEPT goes out before onConnect, because whatever the role sends there carries ids the
    // client learns only from the ACCEPT.
    sendAccept(node);
    printLine("Done.");
    onConnect(node);
}

void NetHost::handleAccept(Packet* packet) {
    const NetAddress from = packet->address;
    // Only the server this host asked may accept it.
    if (bServer || !bConnectAddressSet || !from.equals(connectAddress)) {
        ++specialsDropped;
        return;
    }
    const std::string fromText = from.toString();
    printLine(format("Connection acccepted by %s", fromText.c_str()));
    // Only while unconnected: a client's one node is its server.
    if (isFull() || nodes.firstChild) return;

    std::string serverGame;
    double serverVersion = 0;
    uint32_t serverUID = 0;
    uint32_t assignedUID = 0;
    packet->doUString(serverGame, MAXGAMEID);
    packet->doDoubleAsFloat(serverVersion);
    packet->doRawDWORD(serverUID);
    packet->doRawDWORD(assignedUID);
    // One test covers all four reads. An id equal to the marker is refused because datagrams
    // opening with it would be taken for special packets.
    if (packet->isFailed() || serverUID == SPECIALPACKET || assignedUID == SPECIALPACKET) {
        ++specialsDropped;
        return;
    }

    if (!isOurGame(serverGame)) {
        sendReject(from, refusalText(kIncompatibleGame));
        return;
    }
    if (isVersionTooOld(serverVersion)) {
        // Reported to the local role only; the server is sent nothing.
        onFailure(versionRefusal(refusalText(kMinVersionServer), REQUIREDVERSION, serverVersion));
        return;
    }

    Node* node = addNode(packet, "ServerPlayer");
    // Both ids must be set before onConnect, which may already send to the server.
    node->nodeUID = serverUID;
    hostUID = assignedUID;
    onConnect(node);
}

void NetHost::handleReject(Packet* packet) {
    // Only the server this host asked may refuse it; a server takes no refusals.
    if (bServer || !bConnectAddressSet || !packet->address.equals(connectAddress)) {
        ++specialsDropped;
        return;
    }
    std::string reason;
    packet->doUString(reason);
    if (packet->isFailed()) {
        ++specialsDropped;
        return;
    }
    onFailure(reason);
}

void NetHost::handleDisconnect(Packet* packet) {
    const NetAddress from = packet->address;
    // Only the address of a node is heard, so strangers cannot fill the log.
    if (!findNodeByAddress(from)) {
        ++specialsDropped;
        return;
    }
    qelLogLine(kSpecialFunction, format("%s: New DISCONNECT notify from %s", bServer ? "SERVER" : "CLIENT",
                                        from.toString().c_str()));
    if (packet->getRemaining() < 4) return;
    uint32_t uid = 0;
    packet->doRawDWORD(uid);
    // The id must belong to a node at that same address. No notice is sent back, as the peer is
    // the one leaving.
    removeNode(findNodeByHostID(uid, &from), false);
}
