// The game's server role: it roots the game in MyRootObject, reports its failures on
// the set-up screen and draws its own tree only outside release mode.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/Server.h"

class Node;
class Packet;

class GameServer : public Server {
public:
    GameServer(const std::string& gameID, double version, const std::string& playerName, int32_t gameType,
               int32_t maxNodes);
    ~GameServer() override;

    // Nothing in release mode; else the tree (unless F3 is held) and its statistics.
    void render() override;
    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
    // The engine's handling, then "SERVER failure: %s" on the set-up screen.
    void onFailure(const std::string& text) override;
    void serviceInPacket(Packet* packet) override;

    NetRootObject* createRootObject() override;
};

// "%s failure: %s" with the role's word on the live set-up screen; nothing without one.
void reportRoleFailure(const NetRole& role, const std::string& text);
