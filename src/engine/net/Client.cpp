#include "engine/net/Client.h"

#include "engine/core/Console.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/net/Node.h"

Client::Client(const std::string& gameID_, double version_, const std::string& playerName_, int32_t gameType_)
    : NetRole(gameType_, gameID_, version_, playerName_, false) {
    maxNodes = 1;
}

Client::~Client() { QEL_LOG("CLIENT stop"); }

void Client::start(const NetAddress& server) {
    serverAddress = server;
    if (!theQel || !theQel->console) return;
    const char* mark = THEROLE && THEROLE->bServer ? "S      " : "     C ";
    theQel->console->print("%s %s |   %s", mark, "Client::start",
                           format("Connecting to %s", serverAddress.toString().c_str()).c_str());
}

void Client::tick(double time, double dt) {
    NetRole::tick(time, dt);

    if (nextConnectTime < time && gameType != GAME_PLAYBACK && getNodeCount() == 0) {
        sendConnect(serverAddress);
        nextConnectTime = time + 1.0;
    }

    const QelInput* input = theQel ? theQel->input : nullptr;
    if (input && (input->keyState[EMERGENCYKEY] & 0x80) && !(input->previousKeyState[EMERGENCYKEY] & 0x80) &&
        input->modifierCode == EMERGENCYMODIFIERS) {
        quitReason = QUIT_EMERGENCY;
    }

    // A server that sent something malformed has been dropped; its node's removal
    // normally sets the reason already, this covers a fault seen without a node.
    if (bPeerFault && quitReason == 0) quitReason = QUIT_DISCONNECTED;
}

void Client::onConnect(Node*) { nextConnectTime += 999999.0; }

void Client::onDisconnect(Node*) { quitReason = QUIT_DISCONNECTED; }

void Client::onFailure(const std::string&) {}

void Client::processMessage(Packet* message) {
    NetRole::processMessage(message);
    if (!bAwaitingInitialState) return;
    bAwaitingInitialState = false;
    // A snapshot that failed part-way leaves a partial tree: its hooks must not run
    // on it (the client quits for the fault instead).
    if (!bPeerFault) postReplicateAll();
}
