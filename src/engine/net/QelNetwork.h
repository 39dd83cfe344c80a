// The engine's network subsystem: starts the socket layer, reads whether 127.0.0.1
// is emulated in memory, and owns the emulated local-host queue through which the
// server and client of one process exchange datagrams. The role at work is the
// plain global THEROLE (NetRole.h), switched by the roles around their work.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/core/RuntimeClass.h"
#include "engine/net/NetAddress.h"

// Faults for tests of the emulated local host: each queued datagram may be dropped,
// duplicated or held back until the next datagram to the same receiver has been
// queued (so that one overtakes it). The draws come from its own seeded generator,
// never from the game's, so the same seed gives the same faults and the game's
// random numbers are not disturbed. Off unless a test enables it.
struct EmulatedFaults {
    // Turns the faults on with these probabilities and restarts the generator.
    void enable(uint64_t seed, double drop, double duplicate, double reorder);
    void disable() { bEnabled = false; }
    // A number in [0, 1) from the generator.
    double draw();

    bool bEnabled = false;
    double dropProbability = 0;
    double duplicateProbability = 0;
    double reorderProbability = 0;
    uint64_t state = 0;
    // What the faults have done so far.
    int32_t dropped = 0;
    int32_t duplicated = 0;
    int32_t reordered = 0;
};

class QelNetwork {
    QEL_DECLARE_ROOT_CLASS(QelNetwork)
public:
    // Starts the socket layer (version 1.1, fatal otherwise) and reads
    // [QelNetwork] bEmulateLocalhost, writing the default Yes when it is missing.
    QelNetwork();
    // Deletes what is still queued and cleans the socket layer up.
    virtual ~QelNetwork();
    QelNetwork(const QelNetwork&) = delete;
    QelNetwork& operator=(const QelNetwork&) = delete;

    // The symbolic name of a socket error code; empty (and a log line) when unknown.
    static std::string getWSAErrorString(int code);

    // Appends a copy of the datagram to the queue (through the faults when enabled).
    void queueEmulatedPacket(const NetAddress& from, const NetAddress& to, const uint8_t* bytes, int32_t size);
    // Takes the oldest datagram queued for `to` (address and port) into `bytes`, which
    // holds `capacity` bytes; false when there is none. A datagram longer than the
    // capacity is dropped and the search goes on.
    bool receiveEmulatedPacket(const NetAddress& to, NetAddress& from, uint8_t* bytes, int32_t capacity,
                               int32_t& size);
    // Deletes every queued datagram sent from the address (address and port).
    void flushEmulatedPackets(const NetAddress& from);
    // Queued datagrams (those the faults hold back included).
    int32_t queueLength() const;

    bool bEmulateLocalhost = true;
    uint16_t nextEmulatedPort = 1;
    // Emulated datagrams in sending order.
    QelBase emulatedQueue;
    // Test-only faults of the queue.
    EmulatedFaults faults;
    // Datagrams the faults hold back, in the order they were held.
    QelBase heldBack;

private:
    void append(const NetAddress& from, const NetAddress& to, const uint8_t* bytes, int32_t size);
    // Moves the held-back datagrams for `to` to the back of the queue.
    void releaseHeldFor(const NetAddress& to);
};
