/*
 * Sends and receives datagrams for one local address, through a real non-blocking UDP socket or
 * through the packet queue of QelNetwork when localhost is emulated. Incoming data passes from
 * receiveRaw to receive, which can drop or delay packets to simulate a poor line; the caller hands
 * each result back to releasePacket. Both directions count their traffic in the current block of a
 * rolling history, which getStats advances and drawGraph plots.
 */
#include "engine/net/NetConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Rect.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/VertexBuffer.h"
#include "engine/net/QelNetwork.h"

namespace {

constexpr UColor kGraphColour = 0xFFFFFF00;
constexpr UColor kTextColour = 0xFFFFFFFF;

double now() { return theQel && theQel->timeKeeper ? theQel->timeKeeper->getTime() : 0.0; }

QelNetwork& network() {
    QEL_ASSERT(theQel && theQel->network);
    return *theQel->network;
}

// A failed socket step is fatal, with the call's error name as the text.
[[noreturn]] void socketFailed(const char* statement, const char* function, const char* file, int line) {
    // The error is read before anything else, because a later socket call could replace it.
    const std::string name = QelNetwork::getWSAErrorString(WSAGetLastError());
    qelFatalError("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", name.c_str(), statement,
                  function, file, line);
}

#define QEL_SOCKET_CHECK(call, statement)                                                          \
    do {                                                                                           \
        if ((call) == SOCKET_ERROR) socketFailed(statement, QEL_FUNC, __FILE__, __LINE__);          \
    } while (0)

// Valid just for links of the history list, which getStats fills with ConnectionStats blocks.
ConnectionStats* asStats(BasicLink* link) { return static_cast<ConnectionStats*>(link); }

} // namespace

// Resets the counters but not start, duration and end, so getStats can set the times first.
void ConnectionStats::clear() {
    packetsOut = packetsIn = 0;
    bytesOut = bytesIn = 0;
    payloadOut = payloadIn = 0;
    resendRequests = resends = 0;
    packetsLost = outOfOrder = 0;
    std::fill(std::begin(commandCounts), std::end(commandCounts), 0);
}

void ConnectionStats::add(const ConnectionStats& o) {
    packetsOut += o.packetsOut;
    packetsIn += o.packetsIn;
    bytesOut += o.bytesOut;
    bytesIn += o.bytesIn;
    payloadOut += o.payloadOut;
    payloadIn += o.payloadIn;
    resendRequests += o.resendRequests;
    resends += o.resends;
    packetsLost += o.packetsLost;
    outOfOrder += o.outOfOrder;
    for (int i = 0; i < COMMANDCOUNTERS; ++i) commandCounts[i] += o.commandCounts[i];
}

void ConnectionStats::countCommand(int command) {
    if (command >= 0 && command < 4) ++commandCounts[command];
}

EmulatedPacket::EmulatedPacket(const NetAddress& from_, const NetAddress& to_, const uint8_t* bytes, int32_t size_)
    : from(from_), to(to_), data(new uint8_t[size_t(std::max(size_, 1))]), size(std::max(size_, 0)) {
    if (size > 0) std::memcpy(data.get(), bytes, size_t(size));
}

NetConnection::NetConnection(const NetAddress& address_) : address(address_) {
    QelNetwork& net = network();
    if (address.getIP() == NetAddress::LOCALHOST && net.bEmulateLocalhost) {
        bEmulated = true;
        // Every emulated connection takes the next port number, whatever port was asked for, so
        // that the queue can tell their addresses apart.
        address.setPort(net.nextEmulatedPort++);
        QEL_LOG("Creating emulated localhost connection: %s.", address.toString().c_str());
    } else {
        wsaSocket = socket(AF_INET, SOCK_DGRAM, 0);
        if (wsaSocket == INVALID_SOCKET) socketFailed("SOCKET_ERROR", QEL_FUNC, __FILE__, __LINE__);
        // Without this, recvfrom would wait for a datagram and stall the caller; now it fails with
        // WSAEWOULDBLOCK when none is there.
        u_long nonBlocking = 1;
        QEL_SOCKET_CHECK(ioctlsocket(wsaSocket, FIONBIO, &nonBlocking),
                         "ioctlsocket(wsaSocket, FIONBIO, &nonBlocking)");
        int receiveBufferSize = RECEIVEBUFFERSIZE;
        QEL_SOCKET_CHECK(setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int)),
                         "setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int))");
        // Sockets refuse to send to a broadcast address unless this is set.
        int allowBroadcasting = 1;
        QEL_SOCKET_CHECK(setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int)),
                         "setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int))");
        QEL_LOG("Binding to address: %s.", address.toString().c_str());
        QEL_SOCKET_CHECK(bind(wsaSocket, address.getSockAddr(), NetAddress::sizeofSockAddr),
                         "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)");
        int boundLength = NetAddress::sizeofSockAddr;
        // When port 0 was requested the system picks a free one; reading the address back puts the
        // real port in `address`.
        QEL_SOCKET_CHECK(getsockname(wsaSocket, address.getSockAddr(), &boundLength),
                         "getsockname(wsaSocket,address.getSockAddr(),&boundLength)");
        QEL_LOG("Bound to address: %s.", address.toString().c_str());
    }
    QEL_LOG("Done.");
}

NetConnection::~NetConnection() {
    // Packets still held back by the simulated latency were never handed to a caller, so they are
    // deleted here.
    inQsimulated.deleteChildren();
    if (bEmulated) {
        if (theQel && theQel->network) theQel->network->flushEmulatedPackets(address);
    } else if (wsaSocket != 0 && wsaSocket != INVALID_SOCKET) {
        closesocket(wsaSocket);
    }
}

void NetConnection::sendRaw(Packet* packet, const NetAddress& to) {
    packet->time = now();
    const int32_t length = packet->getLength();
    bool sent = true;
    int error = 0;
    if (bEmulated) {
        // The emulated local host refuses what a real socket would refuse.
        if (length > MAXDATAGRAM) {
            sent = false;
            // Set by hand because no socket call was made that could leave an error behind.
            error = WSAEMSGSIZE;
        } else {
            network().queueEmulatedPacket(address, to, packet->buffer, length);
        }
    } else if (sendto(wsaSocket, reinterpret_cast<const char*>(packet->buffer), length, 0, to.getSockAddr(),
                      NetAddress::sizeofSockAddr) == SOCKET_ERROR) {
        sent = false;
        error = WSAGetLastError();
    }
    if (!sent) QEL_LOG("WARNING: sendto() failed with error %s.", QelNetwork::getWSAErrorString(error).c_str());
    // A failed send is logged and still counted as sent; the caller is not told.
    ConnectionStats* stats = getStats();
    ++stats->packetsOut;
    stats->bytesOut += length + HEADERBYTES;
    stats->payloadOut += length;
}

Packet* NetConnection::receiveRaw() {
    // One buffer serves every call, so the returned packet is valid until the next receive. The
    // fields below are reset because they would otherwise keep the values of the previous packet.
    Packet& p = receiveBuffer;
    p.rewindToWrite();
    p.bWriting = false;
    p.sourceNode = nullptr;
    p.sequence = -1;
    p.bMoreFragments = false;

    int32_t length = 0;
    if (bEmulated) {
        NetAddress from;
        if (!network().receiveEmulatedPacket(address, from, p.buffer, p.capacity, length)) return nullptr;
        p.address = from;
    } else {
        int fromLength = NetAddress::sizeofSockAddr;
        const int n = recvfrom(wsaSocket, reinterpret_cast<char*>(p.buffer), p.capacity, 0, p.address.getSockAddr(),
                               &fromLength);
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            // Neither case deserves a warning: the first means nothing is waiting, the second that
            // an earlier datagram reached a port nobody listens on.
            if (error != WSAEWOULDBLOCK && error != WSAECONNRESET)
                QEL_LOG("WARNING: recvfrom() failed with error %s.", QelNetwork::getWSAErrorString(error).c_str());
            return nullptr;
        }
        length = n;
    }
    p.size = length;
    p.time = now();
    ConnectionStats* stats = getStats();
    ++stats->packetsIn;
    stats->bytesIn += length + HEADERBYTES;
    stats->payloadIn += length;
    return &p;
}

Packet* NetConnection::receive() {
    // With latency or jitter set, the loop empties the socket into the queue before looking for a
    // packet that is due.
    while (Packet* p = receiveRaw()) {
        const double r = qelRand() / 32768.0;
        if (r < simulatedLoss) {
            ++getStats()->packetsLost;
            return nullptr;
        }
        if (simulatedLatency == 0 && simulatedJitter == 0) return p;
        // The packet must leave the shared buffer, which the next pass of the loop overwrites.
        Packet* held = p->extract(p->size);
        // From here on `time` is the moment of delivery: latency 0.1 and jitter 0.05 make it 0.10
        // to 0.15 after arrival. Jitter can thus let a later packet overtake an earlier one.
        held->time += simulatedLatency + (qelRand() / 32768.0) * simulatedJitter;
        inQsimulated.append(held);
    }
    const double t = now();
    for (BasicLink* link = inQsimulated.firstChild; link; link = link->next) {
        Packet* p = static_cast<Packet*>(link);
        // The queue is in order of arrival, not of delivery time, so the search goes on past
        // packets that are not yet due.
        if (p->time <= t) {
            inQsimulated.remove(p);
            return p;
        }
    }
    return nullptr;
}

void NetConnection::releasePacket(Packet* packet) {
    // Packets from the delay queue are separate objects and are deleted; the shared buffer belongs
    // to the connection and must not be.
    if (packet && packet != &receiveBuffer) delete packet;
}

ConnectionStats* NetConnection::getStats() {
    const double t = now();
    ConnectionStats* newest = asStats(history.lastChild);
    if (newest && t <= newest->end) return newest;
    // A block joins the total once, when its successor is made, so `total` lacks the block still
    // being filled.
    if (newest) total.add(*newest);
    ConnectionStats* block = new ConnectionStats;
    // Blocks follow each other without gaps, one per call. If the newest ended at 10 and it is now
    // 13.5, this call returns 10 to 11 and the next three catch up to 13 to 14.
    block->start = newest ? newest->end : t;
    block->duration = 1.0;
    block->end = block->start + block->duration;
    block->clear();
    history.append(block);
    ConnectionStats* oldest = asStats(history.firstChild);
    // Drops at most one block per call, and never the one about to be returned. With a history of
    // 60, a new end of 100 removes an oldest block that began before 40.
    if (oldest != block && block->end - historySeconds > oldest->start) delete oldest;
    return block;
}

void NetConnection::drawGraph(FontQuad* font, const char* label, int32_t ConnectionStats::*counter, float x0,
                              float y0, float x1, float y1) {
    const int n = int(history.count());
    // Two blocks are the minimum: the x step divides by n - 1, and the value label uses the block
    // before the newest.
    if (n < 2) return;
    // Starting above zero keeps the division by `top` valid when all counters are 0.
    double largest = 0.001;
    for (BasicLink* link = history.firstChild; link; link = link->next)
        largest = std::max(largest, double(asStats(link)->*counter));
    const double top = 1.25 * largest;

    Rect{x0, y0, x1, y1}.outline(kGraphColour);

    std::vector<Vertex> points;
    points.reserve(size_t(n));
    int i = 0;
    for (BasicLink* link = history.firstChild; link; link = link->next, ++i) {
        const double value = asStats(link)->*counter;
        const float x = float(x0 + double(i) / (n - 1) * (x1 - x0));
        // y1 is the zero line and y0 the top. With y0 = 0, y1 = 100 and a largest value of 40, top
        // is 50 and the peak lies at y = 20.
        const float y = float(y1 + value / top * (y0 - y1));
        points.push_back(Vertex{x, y, 0.0f, kGraphColour, 0.0f, 0.0f});
    }
    QelGraphics* graphics = theQel ? theQel->graphics : nullptr;
    if (graphics && graphics->dxDevice) {
        // Built for this one draw; its destructor frees both copies at the end of the block.
        VertexBuffer buffer(n);
        std::copy(points.begin(), points.end(), buffer.pVertices);
        buffer.upload();
        graphics->resetWorldTransform();
        buffer.draw(nullptr, VertexBuffer::LINE_STRIP, 0, n);
    }

    if (!font) return;
    // The newest block is still filling: the last finished one is the one before it.
    const Vertex& last = points[size_t(n - 2)];
    const int32_t lastValue = asStats(history.lastChild->prev)->*counter;
    font->drawTextAt(last.x, last.y, 0.0f, kTextColour, 0, format("%d", lastValue));
    // The peak value is written at the y0 edge, although the curve itself reaches just four fifths
    // of the way there.
    font->drawTextAt(x0, y0, 0.0f, kTextColour, 0, format("%d", int(std::lround(largest))));
    font->drawTextAt(x0, y1, 0.0f, kTextColour, 0, label ? label : "");
}
