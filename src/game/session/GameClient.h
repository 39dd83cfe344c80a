// The game's client role: it keeps the hidden list of system messages (which reaches
// the log), reports connections and failures there and on the set-up screen, and
// draws the game the player sees.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/Client.h"
#include "qelplat/d3dx8.h"

class Context;
class MessageViewer;
class Node;
class Packet;

class GameClient : public Client {
public:
    GameClient(const std::string& gameID, double version, const std::string& playerName, int32_t gameType);
    // The message context with its list, then the client part.
    ~GameClient() override;

    // The client tick, then the message context on its own clock.
    void tick(double time, double dt) override;
    // Nothing while F2 is held outside release mode; else the tree, the statistics
    // and the message context.
    void render() override;
    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
    void onFailure(const std::string& text) override;
    void serviceInPacket(Packet* packet) override;

    MessageViewer* messageList = nullptr; // a child of messageContext
    D3DXVECTOR3 statsPosition{0, 280, 0};
    Context* messageContext = nullptr; // owned
};
