// Arbitrary bytes as one received datagram, from the address of a connected peer,
// handed to a server host that has one node for that peer (id 0x01020304, two
// datagrams sent to it and not yet acknowledged) and to a client host that has asked
// that address to connect. Nothing may stop the program, and the transport's bounds
// must hold afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/QelNetwork.h"
#include "qelplat/backend.h"

namespace {

constexpr uint32_t kPeerUID = 0x01020304;
const NetAddress kPeer(0x0A000002, 5000);

void check(bool ok) {
    if (!ok) std::abort();
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    plat::selectBackend(plat::Backend::Null);
    new Qel(Qel::Bare{});
    theQel->network = new QelNetwork();
}

NetHost* makeHost(bool server) {
    auto* host = new NetHost("TQZ", 3.60, "fuzz", 1, server);
    host->connection = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
    host->bOwnsConnection = true;
    host->maxNodes = server ? 4 : 1;
    host->hostUID = server ? 0x0BADCAFE : 0;
    return host;
}

void feed(NetHost* host, const uint8_t* data, size_t size) {
    Packet datagram(Packet::FLAG_DEFAULT, int32_t(size));
    if (size > 0) std::memcpy(datagram.buffer, data, size);
    datagram.cursor = datagram.buffer + size;
    datagram.rewindToRead();
    datagram.address = kPeer;
    host->serviceInPacket(&datagram);
    host->service();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    if (size > 4096) return 0;

    NetHost* server = makeHost(true);
    Packet from;
    from.address = kPeer;
    Node* node = server->addNode(&from, "peer");
    node->nodeUID = kPeerUID;
    for (uint8_t k = 0; k < 2; ++k) {
        Packet message;
        message.doBytes(&k, 1);
        server->sendMessage(&message, node);
    }
    feed(server, data, size);
    Node* left = server->findNodeByHostIDOnly(kPeerUID);
    if (left) {
        check(left == node);
        check(left->sequenceIn <= NetHost::SEQUENCEWINDOW);
        check(left->sequenceAcked <= left->sequenceOut);
        check(int64_t(left->inQarrived.count()) <= NetHost::SEQUENCEWINDOW);
        check(int64_t(left->inQcontiguous.count()) < NetHost::MAXMESSAGEFRAGMENTS);
    } else {
        check(server->peersDropped == 1 || server->getNodeCount() == 0);
    }
    check(server->getNodeCount() <= 2);
    delete server;

    NetHost* client = makeHost(false);
    client->sendConnect(kPeer);
    feed(client, data, size);
    check(client->getNodeCount() <= 1);
    delete client;
    return 0;
}
