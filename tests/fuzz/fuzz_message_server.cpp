// Arbitrary bytes as one complete message from the one client of a server role.
// Whatever it holds, the program goes on: the message is run or refused, a refused
// one drops its sender, and the server's tree keeps its root and its id map sound.
#include <cstddef>
#include <cstdint>

#include "fuzz/message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureEngine();
    if (size > 65536) return 0;

    test::TestServer* server = fuzz::makeServer();
    Node* node = fuzz::addPeer(*server, "fuzz");
    server->outgoing.rewindToWrite();

    Packet message(Packet::FLAG_DEFAULT, int32_t(size));
    fuzz::fill(message, data, size, node);
    server->processMessage(&message);
    fuzz::checkRole(*server);

    THEROLE = nullptr;
    delete server;
    return 0;
}
