// The client role: connects to one server, repeats its CONNECT once a second until
// the server accepts it, runs every object's post-initial-state hook once the join
// snapshot has been processed, and records why the game should stop.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/NetAddress.h"
#include "engine/net/NetRole.h"

class Node;
class Packet;

class Client : public NetRole {
public:
    // The emergency stop: X (scan code 0x2D) going down with Ctrl and Alt held.
    static constexpr int EMERGENCYKEY = 0x2D;
    static constexpr int EMERGENCYMODIFIERS = 4;

    // One node at most: the server. hostUID stays 0 until ACCEPT assigns one.
    Client(const std::string& gameID, double version, const std::string& playerName, int32_t gameType);
    // Logs "CLIENT stop".
    ~Client() override;

    // Where CONNECT goes; prints "Connecting to %s".
    void start(const NetAddress& server);

    // The role tick, then CONNECT once a second of `time` (the caller's clock) while
    // unconnected, then the emergency key and the quit on a faulty server.
    void tick(double time, double dt) override;
    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
    void onFailure(const std::string& text) override;
    // After the first message (the join snapshot) every object's post-initial-state
    // hook runs once.
    void processMessage(Packet* message) override;

    NetAddress serverAddress;
    double nextConnectTime = 0;
    bool bAwaitingInitialState = true;
};
