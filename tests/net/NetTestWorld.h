// Scaffolding for transport tests and benchmarks: a bare engine root with a clock
// that moves only when told, a log, a console and the emulated local host; hosts that
// record what the transport hands them; and a writer and reader of raw datagrams, so
// that tests can speak the wire format without going through the code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Logger.h"
#include "engine/core/Packet.h"
#include "engine/core/TimeKeeper.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/QelNetwork.h"
#include "qelplat/backend.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace test {

using Bytes = std::vector<uint8_t>;

// A host that keeps what the transport reports.
class RecordingHost : public NetHost {
public:
    RecordingHost(bool server, double version = 3.60, const std::string& gameID = "TQZ",
                  const std::string& name = "pilot")
        : NetHost(gameID, version, name, 1, server) {
        maxNodes = server ? 8 : 1;
    }

    void onConnect(Node* node) override { connected.push_back(node->name); }
    void onDisconnect(Node* node) override { disconnected.push_back(node->name); }
    void processMessage(Packet* message) override {
        messages.emplace_back(message->buffer, message->buffer + message->getLength());
        if (whenMessage) whenMessage(message);
    }
    void onFailure(const std::string& text) override { failures.push_back(text); }

    Node* firstNode() { return static_cast<Node*>(nodes.firstChild); }

    std::vector<std::string> connected;
    std::vector<std::string> disconnected;
    std::vector<Bytes> messages;
    std::vector<std::string> failures;
    std::function<void(Packet*)> whenMessage;
};

// A message packet holding exactly these bytes, written.
inline std::unique_ptr<Packet> messageOf(const Bytes& bytes) {
    auto p = std::make_unique<Packet>();
    Bytes copy = bytes;
    if (!copy.empty()) p->doBytes(copy.data(), int32_t(copy.size()));
    return p;
}

// n bytes of a fixed pattern that differs from position to position.
inline Bytes patternBytes(size_t n, uint32_t seed = 1) {
    Bytes b(n);
    uint32_t x = seed;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = uint8_t(x >> 16);
    }
    return b;
}

// The engine root, its services and the emulated local host.
class NetWorld {
public:
    NetWorld() {
        plat::null::resetClocks();
        theQel->logger = new Logger();
        theQel->timeKeeper = new TimeKeeper();
        theQel->console = new Console();
        theQel->network = new QelNetwork();
    }
    ~NetWorld() {
        hosts.clear();
        delete theQel->network;
        theQel->network = nullptr;
        delete theQel->console;
        theQel->console = nullptr;
        delete theQel->timeKeeper;
        theQel->timeKeeper = nullptr;
        delete theQel->logger;
        theQel->logger = nullptr;
    }
    NetWorld(const NetWorld&) = delete;
    NetWorld& operator=(const NetWorld&) = delete;

    // Moves both clocks of the null backend, so the engine clock follows.
    void advance(double seconds) {
        plat::null::advancePerformanceCounter(int64_t(seconds * 1e9));
        plat::null::advanceMilliseconds(uint32_t(seconds * 1000.0 + 0.5));
    }
    double now() const { return NetHost::now(); }

    // A host on its own emulated connection; the world owns it.
    template <class Host = RecordingHost>
    Host* makeHost(bool server, double version = 3.60, const std::string& gameID = "TQZ",
                   const std::string& name = "pilot") {
        auto host = std::make_unique<Host>(server, version, gameID, name);
        Host* raw = host.get();
        raw->connection = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
        raw->bOwnsConnection = true;
        if (server) raw->hostUID = 0x5EA7F00D;
        hosts.push_back(std::move(host));
        return raw;
    }

    // The client asks, the server answers, the client takes the answer.
    void handshake(NetHost* client, NetHost* server) {
        client->sendConnect(server->connection->address);
        server->service();
        client->service();
    }

    // Queues raw bytes as a datagram from one address to another.
    void inject(const NetAddress& from, const NetAddress& to, const Bytes& bytes) {
        theQel->network->queueEmulatedPacket(from, to, bytes.data(), int32_t(bytes.size()));
    }

    // Takes every datagram queued for the address, oldest first.
    std::vector<Bytes> takeQueued(const NetAddress& to) {
        std::vector<Bytes> out;
        Bytes buffer(NetConnection::MAXDATAGRAM);
        NetAddress from;
        int32_t size = 0;
        while (theQel->network->receiveEmulatedPacket(to, from, buffer.data(), int32_t(buffer.size()), size))
            out.emplace_back(buffer.begin(), buffer.begin() + size);
        return out;
    }

    const std::deque<std::string>& consoleLines() const { return theQel->console->lines; }
    std::string logText() const { return slurp(theQel->logger->logPath); }

    TestRoot root;
    std::vector<std::unique_ptr<NetHost>> hosts;
};

// ---------------------------------------------------------------------------
// Raw datagrams

// Appends wire values; LEB128 is written the long way when asked, to make it malformed.
class DatagramWriter {
public:
    DatagramWriter& u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(v >> (8 * k)));
        return *this;
    }
    DatagramWriter& leb(uint64_t v, int minBytes = 1) {
        int n = 0;
        do {
            uint8_t b = uint8_t(v & 0x7F);
            v >>= 7;
            ++n;
            if (v != 0 || n < minBytes) b |= 0x80;
            bytes.push_back(b);
        } while (v != 0 || n < minBytes);
        return *this;
    }
    DatagramWriter& byte(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    DatagramWriter& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A string as the handshake sends it: length, then each byte masked.
    DatagramWriter& text(const std::string& s, std::optional<uint64_t> claimedLength = {}) {
        leb(claimedLength.value_or(s.size()));
        for (char c : s) bytes.push_back(uint8_t(c) ^ 0x5C);
        return *this;
    }
    DatagramWriter& f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    Bytes bytes;
};

// One chunk of a normal datagram.
struct Chunk {
    bool data = true;
    uint32_t resend = 0;           // the sequence asked for (resend request)
    Bytes payload;                 // the data bytes
    std::optional<uint32_t> crc;   // another CRC than the right one
    std::optional<uint64_t> length; // another length than the payload's
};

inline Chunk dataChunk(Bytes payload) {
    Chunk c;
    c.payload = std::move(payload);
    return c;
}
inline Chunk resendChunk(uint32_t sequence) {
    Chunk c;
    c.data = false;
    c.resend = sequence;
    return c;
}

// A normal datagram: sender id, sequence, flag byte, acknowledgement, chunks.
inline Bytes normalDatagram(uint32_t senderUID, uint64_t sequence, bool more, uint64_t ack,
                            const std::vector<Chunk>& chunks) {
    uint8_t flags = more ? 1 : 0;
    for (size_t k = 0; k < chunks.size() && k < 7; ++k)
        if (chunks[k].data) flags |= uint8_t(1u << (k + 1));
    DatagramWriter w;
    w.u32(senderUID).leb(sequence).byte(flags).leb(ack);
    for (const Chunk& c : chunks) {
        if (!c.data) {
            w.leb(c.resend);
            continue;
        }
        w.leb(c.length.value_or(c.payload.size()));
        w.u32(c.crc.value_or(crc32(c.payload.data(), int(c.payload.size()))));
        w.raw(c.payload);
    }
    return w.bytes;
}

// What a well-formed datagram of the transport says.
struct ParsedDatagram {
    uint32_t senderUID = 0;
    uint32_t sequence = 0;
    bool more = false;
    uint32_t ack = 0;
    std::optional<uint32_t> resend;
    uint32_t dataLength = 0;
    uint32_t crc = 0;
    Bytes payload;
    bool ok = false;
};

inline ParsedDatagram parseDatagram(const Bytes& d) {
    ParsedDatagram out;
    size_t at = 0;
    auto u32 = [&](uint32_t& v) {
        if (at + 4 > d.size()) return false;
        v = uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
        at += 4;
        return true;
    };
    auto leb = [&](uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at >= d.size()) return false;
            const uint8_t b = d[at++];
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    if (!u32(out.senderUID) || !leb(out.sequence) || at >= d.size()) return out;
    const uint8_t flags = d[at++];
    out.more = flags & 1;
    if (!leb(out.ack)) return out;
    for (int bit = 1; bit < 8 && at < d.size(); ++bit) {
        if (!(flags & (1u << bit))) {
            uint32_t s = 0;
            if (!leb(s)) return out;
            out.resend = s;
            continue;
        }
        if (!leb(out.dataLength) || !u32(out.crc) || at + out.dataLength != d.size()) return out;
        out.payload.assign(d.begin() + long(at), d.end());
        out.ok = true;
        return out;
    }
    return out;
}

} // namespace test
