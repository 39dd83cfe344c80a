// One connected peer of a NetHost: its id and address, the sequence numbers of both
// directions, the smoothed round-trip time and the queues of fragments on their way
// in and datagrams waiting for the peer's acknowledgement.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/net/NetAddress.h"

class NetHost;
class Packet;

class Node : public QelBase {
public:
    // Draws a nodeUID that is not the special-packet marker; lastHeard is now.
    Node();
    // Destroys every packet of the three queues.
    ~Node() override;

    // A received fragment whose sequence is above sequenceIn: queued, the contiguous
    // run advanced and complete messages handed to the host. False when the peer's
    // stream is malformed (a message of too many fragments); the caller drops the peer.
    bool newIncoming(Packet* fragment);
    // Into inQarrived by ascending sequence, searching from the back; a duplicate is
    // deleted.
    void insertOrdered(Packet* fragment);
    // Moves the fragments that follow sequenceIn without a gap to inQcontiguous.
    void advanceContiguous();
    // Joins each complete run of inQcontiguous into one message on the host's inQready.
    // False when an unfinished run is already longer than a message may be.
    bool assembleMessages();
    // The datagram of that sequence in outQunacked, or null.
    Packet* findUnacked(int32_t sequence);
    // Deletes the datagrams acknowledged by sequenceAcked and updates rtt.
    void processAck();
    // The sequence a resend request should ask for, 0 when nothing is missing; walks
    // the gaps in turn.
    int32_t firstMissingSequence();

    uint32_t nodeUID = 0;
    NetAddress address;
    int32_t sequenceAcked = 0;
    int32_t sequenceIn = 0;
    double rtt = 0.25;
    double lastHeard = 0;
    std::string name;
    QelBase inQarrived;
    QelBase inQcontiguous;
    QelBase outQunacked;
    int32_t sequenceOut = 0;
    int32_t lastRequested = 0;

    // The host whose node list holds this node; its inQready receives the messages.
    NetHost* host = nullptr;

private:
    // Fragments in inQcontiguous, and whether one of them ends a message.
    int32_t contiguousCount = 0;
    bool bContiguousHasEnd = false;
};
