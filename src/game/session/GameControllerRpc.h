// The game controller's remote calls: construction, the state entry, area damage to
// every enemy, music, the screen shake, zone markers and the HUD messages. Each has
// the controller as its target, first on the wire; every call but the construct fails
// the message when the controller does not hold its parts (netIsConstructed).
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/RPC.h"
#include "game/session/GameController.h"
#include "qelplat/d3dx8.h"

class GameObject;

// The target alone (construct and state calls).
using GameControllerTargetRpc = TargetRpc<GameController>;

class GameController::ConstructRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    ConstructRpc() : GameControllerTargetRpc(EXECONSERVER | EXECONCLIENT) {}
    // For a controller that holds its parts already, the message fails.
    void serialize(Packet& packet) override;
    void execute() override;
};

class GameController::StateRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(StateRpc)
public:
    StateRpc() : GameControllerTargetRpc(EXECONSERVER | EXECONCLIENT) {}
    // The state the server set before must be one whose entry can run here, or the
    // message fails.
    void serialize(Packet& packet) override;
    void execute() override;
};

class GameController::DamageRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(DamageRpc)
public:
    DamageRpc() : GameControllerTargetRpc(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    GameObject* fromObject = nullptr;
    int32_t amount = 0;
    int32_t damageType = 0;
    D3DXVECTOR3 damageLocation{0, 0, 0};
};

class GameController::MusicRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(MusicRpc)
public:
    MusicRpc() : GameControllerTargetRpc(EXECONSERVER | EXECONCLIENT) {}
    // A number outside 0..7 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _currentMusic = 0;
};

class GameController::DurationRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(DurationRpc)
public:
    DurationRpc() : GameControllerTargetRpc(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float duration = 0;
};

class GameController::ShakeRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(ShakeRpc)
public:
    ShakeRpc() : GameControllerTargetRpc(EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _shakeMagnitude = 0;
    float _shakeDuration = 0;
};

class GameController::ZoneRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(ZoneRpc)
public:
    ZoneRpc() : GameControllerTargetRpc(EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 center{0, 0, 0};
    float radius = 0;
    bool bIsSafeZone = false;
};

class GameController::MessageRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(MessageRpc)
public:
    // Texts are cut to this many bytes on the wire.
    static constexpr int32_t MAXMESSAGE = 256;

    MessageRpc() : GameControllerTargetRpc(EXECONCLIENT) {}
    // A messenger number that names none fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t messengerI = 0;
    int32_t textID = 0;
    std::string message;
    float duration = 0;
};

class GameController::HostMessageRpc : public GameControllerTargetRpc {
    QEL_DECLARE_CLASS(HostMessageRpc)
public:
    HostMessageRpc() : GameControllerTargetRpc(EXECONCLIENT) {}
    // hostUID first, then the message call's fields.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // The message only on the client of that host id.
    void execute() override;

    uint32_t hostUID = 0;
    int32_t messengerI = 0;
    int32_t textID = 0;
    std::string message;
    float duration = 0;
};
