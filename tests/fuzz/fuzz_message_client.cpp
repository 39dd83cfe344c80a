// Arbitrary bytes as one complete message from the server of a client role that has
// processed its join snapshot. Whatever it holds, the program goes on: the message is
// run or refused, a refused one drops the server and the client quits with a reason,
// and the client's tree keeps its root and its id map sound.
#include <cstddef>
#include <cstdint>

#include "engine/net/Client.h"
#include "fuzz/message_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureEngine();
    if (size > 65536) return 0;

    // The server's state as a joining client receives it.
    test::TestServer* server = fuzz::makeServer();
    Packet snapshot;
    fuzz::check(server->writeFullState(&snapshot));

    auto* client = new Client("TQZ", 3.60, "guest", 0);
    Node* node = fuzz::addPeer(*client, "ServerPlayer");
    THEROLE = client;
    snapshot.rewindToRead();
    snapshot.sourceNode = node;
    client->processMessage(&snapshot);
    fuzz::check(!client->bPeerFault && !client->bAwaitingInitialState);
    fuzz::check(client->objectMap.size() == server->objectMap.size());

    Packet message(Packet::FLAG_DEFAULT, int32_t(size));
    fuzz::fill(message, data, size, node);
    client->processMessage(&message);
    fuzz::checkRole(*client);
    fuzz::check(!client->bPeerFault || client->quitReason == NetRole::QUIT_DISCONNECTED);

    THEROLE = nullptr;
    delete client;
    delete server;
    return 0;
}
