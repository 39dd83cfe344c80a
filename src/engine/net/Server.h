// The server role: owns the authoritative object tree, creates its root object,
// hands every joining client the whole replicated state as that client's first
// message, and tells the root object when players come and go.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/NetRole.h"

class NetRootObject;
class Node;

class Server : public NetRole {
public:
    // hostUID is drawn from the C library generator, never the special-packet marker.
    Server(const std::string& gameID, double version, const std::string& playerName, int32_t gameType,
           int32_t maxNodes);
    // Logs "SERVER stop".
    ~Server() override;

    // A new root object of the game; the game's server role provides it.
    virtual NetRootObject* createRootObject() = 0;

    // Creates the root, registers it with id 1 and starts it; called once, before any
    // client has joined.
    void startGame();
    // The join snapshot goes to the new node alone, as its first message; then the
    // root hears of the player.
    void onConnect(Node* node) override;
    // The root hears of the player before the node goes.
    void onDisconnect(Node* node) override;

    // 32 bits from the C library generator, drawn again while they equal the marker.
    static uint32_t drawHostUID();
};
