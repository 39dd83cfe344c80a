#include "engine/net/Server.h"

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/Node.h"

Server::Server(const std::string& gameID_, double version_, const std::string& playerName_, int32_t gameType_,
               int32_t maxNodes_)
    : NetRole(gameType_, gameID_, version_, playerName_, true) {
    maxNodes = maxNodes_;
    hostUID = drawHostUID();
}

Server::~Server() { QEL_LOG("SERVER stop"); }

uint32_t Server::drawHostUID() {
    uint32_t uid;
    do {
        uid = qelRandBits32();
    } while (uid == SPECIALPACKET);
    return uid;
}

void Server::startGame() {
    // The game calls this outside any tick: the role is at work for its duration.
    NetRole* previous = THEROLE;
    THEROLE = this;
    NetRootObject* newRoot = createRootObject();
    registerObject(newRoot, 1);
    newRoot->start();
    THEROLE = previous;
}

void Server::onConnect(Node* node) {
    Packet snapshot(Packet::FLAG_DEFAULT, Packet::DEFAULTCAPACITY);
    if (!writeFullState(&snapshot)) {
        // A partial snapshot would leave the client with a broken tree: it is told to
        // go instead.
        QEL_LOG("Initial client state does not fit a message: refusing %s", node->address.toString().c_str());
        removeNode(node, true);
        return;
    }
    sendMessage(&snapshot, node);
    QEL_LOG("Sending initial client state: %d bytes", snapshot.getLength());
    if (root) root->server_playerConnected(node);
}

void Server::onDisconnect(Node* node) {
    if (root) root->server_playerDisconnected(node);
}
