// Shared by the message fuzz targets: an engine root for the whole run, a started
// server role holding a small tree, the checks every role must pass after any input,
// and a message packet of the input's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "support/NullEngine.h"
#include "support/TestRootObject.h"

namespace fuzz {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// The engine root lives until the process ends. It starts in a folder of its own,
// but the fuzzer goes on reading its corpus by relative names: the current folder
// is given back.
inline void ensureEngine() {
    static test::NullEngine* engine = [] {
        const std::filesystem::path here = std::filesystem::current_path();
        auto* e = new test::NullEngine;
        std::filesystem::current_path(here);
        return e;
    }();
    (void)engine;
}

// A started server without a connection: root, a node with a child, a node in state 2.
// It is the role at work afterwards.
inline test::TestServer* makeServer() {
    qelSrand(1);
    auto* server = new test::TestServer("TQZ", 3.60, "host", 0, 4);
    server->startGame();
    THEROLE = server;
    QelBase* a = test::spawnTestNode(server->root);
    test::spawnTestNode(a);
    test::spawnTestNode(server->root)->rpc_setState(2);
    return server;
}

// A node for a peer at a fixed loopback address, as the handshake adds it.
inline Node* addPeer(NetRole& role, const char* name) {
    Packet request;
    request.address = NetAddress(NetAddress::LOCALHOST, 4000);
    return role.addNode(&request, name);
}

// The root is still id 1, every registered object carries its own id, and a fault
// dropped the peer.
inline void checkRole(NetRole& role) {
    check(role.root && role.findObject(1, false) == role.root);
    for (const auto& [id, object] : role.objectMap) check(object && object->objectUID == id);
    check(role.bPeerFault == (role.getNodeCount() == 0));
}

// The bytes as a complete message from `from`, ready to be processed.
inline void fill(Packet& p, const uint8_t* data, size_t size, Node* from) {
    if (size) std::memcpy(p.buffer, data, size);
    p.cursor = p.buffer + size;
    p.rewindToRead();
    p.sourceNode = from;
}

} // namespace fuzz
