// The endpoint through which a host sends and receives datagrams: a non-blocking UDP
// socket bound to an address or, for 127.0.0.1 while the network emulates the local
// host, a connection over the network's in-memory queue. It keeps the traffic of
// every second and can hold back or drop received datagrams to simulate a poor network.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Packet.h"
#include "engine/core/QelBase.h"
#include "engine/net/NetAddress.h"
#include "qelplat/winsock2.h"

class FontQuad;

// The traffic of one second, or the running total of a connection.
class ConnectionStats : public QelBase {
public:
    // Command counters: the first four count the commands SPAWNOBJ, SPAWNNAMED,
    // COPYOBJ and RPC written; the rest are only cleared and summed.
    static constexpr int COMMANDCOUNTERS = 16;

    ConnectionStats() = default;

    // All 26 counters to 0; the times stay.
    void clear();
    // Adds the other's counters, counter by counter.
    void add(const ConnectionStats& other);
    // One more command written; a command outside 0..3 is not counted.
    void countCommand(int command);

    int32_t packetsOut = 0;
    int32_t packetsIn = 0;
    int32_t bytesOut = 0; // with 28 bytes of IP and UDP header per datagram
    int32_t bytesIn = 0;  // the same
    int32_t payloadOut = 0;
    int32_t payloadIn = 0;
    int32_t resendRequests = 0;
    int32_t resends = 0;
    int32_t packetsLost = 0; // dropped by the loss simulation
    int32_t outOfOrder = 0;
    double start = 0;
    double end = 0;
    double duration = 1.0;
    int32_t commandCounts[COMMANDCOUNTERS] = {};
};

// One datagram in the network's emulated local-host queue.
class EmulatedPacket : public QelBase {
public:
    EmulatedPacket(const NetAddress& from, const NetAddress& to, const uint8_t* bytes, int32_t size);

    NetAddress from;
    NetAddress to;
    std::unique_ptr<uint8_t[]> data; // owned copy of the datagram
    int32_t size = 0;
};

class NetConnection : public QelBase {
public:
    // Bytes of IP and UDP header counted on top of each datagram.
    static constexpr int32_t HEADERBYTES = 28;
    // The most a datagram may carry (an IPv4 UDP payload); longer ones are not sent.
    static constexpr int32_t MAXDATAGRAM = 65507;
    static constexpr int RECEIVEBUFFERSIZE = 262144; // the socket's SO_RCVBUF

    // Emulated for 127.0.0.1 while the network emulates the local host (the port is
    // replaced by the next emulated port); otherwise a socket bound to the address.
    // Socket failures are fatal.
    explicit NetConnection(const NetAddress& address);
    // Emulated: flushes what it sent and was not read. Socket: closes it.
    ~NetConnection() override;

    // Sends the packet's written bytes to `to`; the packet's time becomes now. The
    // datagram is counted whether the send worked or not.
    void sendRaw(Packet* packet, const NetAddress& to);
    // The next datagram in the receive buffer (with its sender address and receipt
    // time), or null when none is waiting.
    Packet* receiveRaw();
    // The next datagram after the loss and latency simulation, or null.
    Packet* receive();
    // Deletes a packet that receive returned, unless it is the receive buffer (or null).
    void releasePacket(Packet* packet);
    // The block of the current second; rolls the history over when the second is past.
    ConnectionStats* getStats();
    // The traffic graph of one counter over the kept blocks, in the rectangle
    // (x0, y0)-(x1, y1), labelled; nothing with fewer than two blocks.
    void drawGraph(FontQuad* font, const char* label, int32_t ConnectionStats::*counter, float x0, float y0,
                   float x1, float y1);

    // The local address; for a socket the one actually bound.
    NetAddress address;
    // One block per second, oldest first.
    QelBase history;
    // The sum of every closed block.
    ConnectionStats total;
    double historySeconds = 10.0;
    bool bEmulated = false;
    Packet receiveBuffer;
    // Received datagrams held back by the simulated latency.
    QelBase inQsimulated;
    double simulatedLatency = 0;
    double simulatedJitter = 0;
    double simulatedLoss = 0;
    // 0 for an emulated connection.
    SOCKET wsaSocket = 0;
};
