// The reliable datagram transport of one participant of a game: one Node per peer,
// messages cut into CRC-guarded, sequenced fragments of at most 512 bytes, cumulative
// acknowledgement with resend requests, in-order reassembly, a 5-second time-out, and
// the connection handshake of special packets (CONNECT, ACCEPT, REJECT, DISCONNECT).
//
// Peer input is checked: a malformed datagram never stops the program; it is dropped
// and its sender's node is removed (see dropPeer). Nodes are matched by their full
// address, and handshake answers count only from the server this host asked.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Packet.h"
#include "engine/core/QelBase.h"
#include "engine/net/NetAddress.h"

class NetConnection;
class Node;

class NetHost : public QelBase {
public:
    // Every datagram starts with 4 bytes: this marker, or the sender's hostUID.
    static constexpr uint32_t SPECIALPACKET = 0xFEFDFCFBu;
    enum SpecialCommand : uint32_t { CONNECT = 0, ACCEPT = 1, REJECT = 2, DISCONNECT = 3 };

    // Fragment size on the wire.
    static constexpr int32_t MAXFRAGMENT = 512;
    // A message is at most this many fragments, so at most MAXMESSAGESIZE bytes.
    static constexpr int32_t MAXMESSAGEFRAGMENTS = 129;
    static constexpr int32_t MAXMESSAGESIZE = MAXMESSAGEFRAGMENTS * MAXFRAGMENT - 1;
    // Sequences accepted from a peer: (sequenceIn, sequenceIn + SEQUENCEWINDOW].
    static constexpr int32_t SEQUENCEWINDOW = 1024;
    // Longest strings read from a handshake packet.
    static constexpr int32_t MAXGAMEID = 32;
    static constexpr int32_t MAXPLAYERNAME = 16;
    // The oldest version a peer may have.
    static constexpr const char* REQUIREDVERSION = "3.60";
    // Spoofed CONNECTs must not turn this host into an amplifier: a server answers one
    // source address at most once per CONNECTINTERVAL and at most CONNECTBURST
    // CONNECTs in a row, refilled at CONNECTRATE per second; the rest are dropped.
    static constexpr double CONNECTINTERVAL = 0.5;
    static constexpr double CONNECTBURST = 8.0;
    static constexpr double CONNECTRATE = 8.0;

    // No connection, hostUID 0, maxNodes 0, timeout 5.0; logs "Creating %s host...".
    NetHost(const std::string& gameID, double version, const std::string& playerName,
            int32_t gameType, bool bServer);
    // Removes every node with notify, then deletes an owned connection.
    ~NetHost() override;

    // Virtual operations, in slot order.
    virtual void onConnect(Node* node);
    virtual void onDisconnect(Node* node);
    virtual void processMessage(Packet* message);
    virtual void onFailure(const std::string& text);
    virtual void flushOutgoing();
    virtual void serviceInPacket(Packet* packet);

    // sendMessage to every node, in list order.
    void sendToAll(Packet* message);
    // Cuts the message into fragments and sends each. A message longer than
    // MAXMESSAGESIZE is not sent: an error is logged and the result is false.
    bool sendMessage(Packet* message, Node* node);
    // One datagram of message bytes from `offset`, kept in the node's outQunacked.
    void sendFragment(Packet* message, Node* node, int32_t offset, int32_t length);
    // Receives and dispatches every datagram, hands complete messages to
    // processMessage, then drops the nodes that have timed out.
    void service();
    void serviceInPacketNormal(Packet* packet, uint32_t senderUID);
    void serviceInPacketSpecial(Packet* packet);

    // Flushes the role's outgoing data, then appends a node at the packet's sender
    // address with a unique name made from `name`.
    Node* addNode(Packet* from, const std::string& name);
    // DISCONNECT first when notify is set, then onDisconnect, then the node's waiting
    // messages and the node are deleted. Safe while messages are being processed.
    void removeNode(Node* node, bool notify);
    void removeAllNodes();

    // The node of that id whose full address (IPv4 and port) equals the sender's;
    // without a sender, the first node of that id.
    Node* findNodeByHostID(uint32_t uid, const NetAddress* sender);
    Node* findNodeByAddress(const NetAddress& a);
    Node* findNodeByHostIDOnly(uint32_t uid);
    bool isNodeNameTaken(const std::string& name);
    int32_t getNodeCount();
    bool isFull();
    bool isClient() const { return !bServer; }

    // Handshake senders; each builds a fresh packet. sendConnect also makes the address
    // the only one whose ACCEPT or REJECT this host takes.
    void sendConnect(const NetAddress& to);
    void sendAccept(Node* node);
    void sendReject(const NetAddress& to, const std::string& reason);
    void sendDisconnect(Node* node);

    // A peer sent something malformed (the transport's own checks, or a role that
    // could not process a message from it): logs "WARNING: dropping peer %s: %s",
    // sets bPeerFault and peerFaultText and removes the node with notify. A client role
    // quits with a reason when it sees bPeerFault.
    void dropPeer(Node* node, const std::string& why);

    NetConnection* connection = nullptr;
    bool bOwnsConnection = false;
    uint32_t hostUID = 0;
    int32_t gameType;
    QelBase nodes;
    int32_t maxNodes = 0;
    double timeout = 5.0;
    QelBase inQready;
    bool bServer;
    Packet header;
    std::string gameID;
    double version;
    std::string playerName;

    // Where the last CONNECT went: ACCEPT and REJECT count only from there.
    NetAddress connectAddress;
    bool bConnectAddressSet = false;
    // Set by dropPeer; the roles read and clear it.
    bool bPeerFault = false;
    std::string peerFaultText;
    // Peers dropped for malformed input, handshake packets dropped as malformed or
    // unasked-for, and CONNECTs dropped by the rate limit.
    int32_t peersDropped = 0;
    int32_t specialsDropped = 0;
    int32_t connectsThrottled = 0;

    // The engine clock, 0 without a TimeKeeper.
    static double now();

protected:
    // "%s %s |   %s" with the role mark and the function name, on the console.
    void printLine(const std::string& text);

private:
    // True when a CONNECT from `from` may be answered now (rate limit).
    bool admitConnect(const NetAddress& from);
    void handleConnect(Packet* packet);
    void handleAccept(Packet* packet);
    void handleReject(Packet* packet);
    void handleDisconnect(Packet* packet);

    // The message processMessage is working on (taken out of inQready).
    Packet* currentMessage = nullptr;
    // Rate limit of answered CONNECTs.
    double connectTokens = CONNECTBURST;
    double connectTokensTime = 0;
    struct RecentConnect {
        NetAddress from;
        double time;
    };
    static constexpr int kRecentConnects = 16;
    RecentConnect recentConnects[kRecentConnects] = {};
    int32_t recentConnectNext = 0;
};
