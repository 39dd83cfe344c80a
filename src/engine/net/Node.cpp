/*
 * Turns the fragments received from one peer into whole messages and keeps track of what the peer
 * has acknowledged. A fragment waits in inQarrived until no gap lies before it, moves to
 * inQcontiguous, and leaves for the host's inQready as part of a message once the last fragment of
 * its run is there. sequenceIn is the highest sequence received without a gap, and the steps in
 * newIncoming depend on it and on their order. The sending side uses outQunacked, from which
 * acknowledgements remove datagrams and yield round-trip samples.
 */
#include "engine/net/Node.h"

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"

namespace {

Packet* asPacket(BasicLink* link) { return static_cast<Packet*>(link); }

} // namespace

Node::Node() : lastHeard(NetHost::now()) {
    do {
        nodeUID = qelRandBits32();
    } while (nodeUID == NetHost::SPECIALPACKET);
}

Node::~Node() {
    inQarrived.deleteChildren();
    inQcontiguous.deleteChildren();
    outQunacked.deleteChildren();
}

bool Node::newIncoming(Packet* p) {
    // A fragment at or below sequenceIn would settle at the front of inQarrived and block it,
    // since advanceContiguous accepts nothing but sequenceIn + 1 there. The pointer must not be
    // used after insertOrdered, which deletes a duplicate.
    QEL_ASSERT(p->sequence>sequenceIn);
    insertOrdered(p);
    advanceContiguous();
    return assembleMessages();
}

void Node::insertOrdered(Packet* p) {
    BasicLink* after = inQarrived.lastChild;
    while (after && asPacket(after)->sequence > p->sequence) after = after->prev;
    if (after && asPacket(after)->sequence == p->sequence) {
        delete p;
        return;
    }
    // In an empty queue both sides are null, so a first fragment counts as being at the back and
    // not as out of order.
    const bool atBack = after == inQarrived.lastChild;
    if (!after) inQarrived.prepend(p);
    else if (atBack) inQarrived.append(p);
    else inQarrived.insertBefore(p, after->next);
    if (!atBack && host && host->connection) ++host->connection->getStats()->outOfOrder;
}

void Node::advanceContiguous() {
    bool advanced = false;
    while (inQarrived.firstChild && asPacket(inQarrived.firstChild)->sequence == sequenceIn + 1) {
        Packet* p = asPacket(inQarrived.firstChild);
        inQarrived.remove(p);
        inQcontiguous.append(p);
        ++contiguousCount;
        if (!p->bMoreFragments) bContiguousHasEnd = true;
        ++sequenceIn;
        advanced = true;
    }
    // A fragment that leaves the gap open does not renew lastHeard here.
    if (advanced) lastHeard = NetHost::now();
}

bool Node::assembleMessages() {
    // Complete runs leave at once, so what stays is one unfinished run: nothing to do
    // until a fragment without more to follow has been added.
    while (bContiguousHasEnd) {
        // The run of the next message: up to the first fragment without more to follow.
        int32_t fragments = 1;
        int32_t bytes = 0;
        BasicLink* end = inQcontiguous.firstChild;
        // bContiguousHasEnd guarantees that this walk meets a final fragment before the list ends.
        while (asPacket(end)->bMoreFragments) {
            ++fragments;
            bytes += asPacket(end)->getLength();
            end = end->next;
        }
        bytes += asPacket(end)->getLength();
        if (fragments > NetHost::MAXMESSAGEFRAGMENTS) return false;

        Packet* message;
        if (fragments == 1) {
            message = asPacket(end);
            inQcontiguous.remove(message);
        } else {
            Packet* first = asPacket(inQcontiguous.firstChild);
            message = new Packet(first->flags, bytes);
            for (int32_t k = 0; k < fragments; ++k) {
                Packet* fragment = asPacket(inQcontiguous.firstChild);
                message->append(*fragment);
                delete fragment;
            }
            // The appends leave the position at the end of the joined data, and the receiver reads
            // from the start.
            message->rewindToRead();
        }
        contiguousCount -= fragments;
        bContiguousHasEnd = false;
        // The flag must describe what is left. With bMoreFragments 1, 1, 0, 1 the first three
        // fragments become one message, contiguousCount falls from 4 to 1, and the scan finds no
        // end, so the loop stops.
        for (BasicLink* l = inQcontiguous.firstChild; l && !bContiguousHasEnd; l = l->next)
            if (!asPacket(l)->bMoreFragments) bContiguousHasEnd = true;
        if (host) host->inQready.append(message);
        else delete message;
    }
    // An unfinished run needs at least one more fragment, so one that already holds
    // MAXMESSAGEFRAGMENTS can no longer end within the limit.
    return contiguousCount < NetHost::MAXMESSAGEFRAGMENTS;
}

Packet* Node::findUnacked(int32_t sequence) {
    for (BasicLink* l = outQunacked.firstChild; l; l = l->next)
        if (asPacket(l)->sequence == sequence) return asPacket(l);
    return nullptr;
}

void Node::processAck() {
    const double t = NetHost::now();
    bool sampled = false;
    double fastest = 0;
    while (outQunacked.firstChild && asPacket(outQunacked.firstChild)->sequence <= sequenceAcked) {
        Packet* p = asPacket(outQunacked.firstChild);
        const double sample = t - p->time;
        if (!sampled || sample < fastest) fastest = sample;
        sampled = true;
        delete p;
    }
    // One acknowledgement can cover several datagrams, and the smallest sample counts. With rtt
    // 0.25 and samples of 0.30 and 0.20 the result is 0.9 * 0.25 + 0.1 * 0.20 = 0.245.
    if (sampled) rtt = 0.9 * rtt + 0.1 * fastest;
}

int32_t Node::firstMissingSequence() {
    if (!inQarrived.firstChild) return 0;
    // The held fragments lie within the sequence window, so the walk is short.
    const int32_t highest = asPacket(inQarrived.lastChild)->sequence;
    BasicLink* held = inQarrived.firstChild;
    int32_t lowest = 0;
    // Each call asks for the next gap above lastRequested and wraps to the lowest. With sequenceIn
    // 4 and fragments 6 and 9 held, successive calls return 5, 7, 8 and then 5 again.
    for (int32_t s = sequenceIn + 1; s < highest; ++s) {
        while (held && asPacket(held)->sequence < s) held = held->next;
        if (held && asPacket(held)->sequence == s) continue;
        if (lowest == 0) lowest = s;
        if (s > lastRequested) {
            lastRequested = s;
            return s;
        }
    }
    lastRequested = lowest;
    return lowest;
}
