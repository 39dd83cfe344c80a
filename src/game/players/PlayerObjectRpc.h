// The remote calls of the ship. Each writes the ship first, then its arguments in
// order; none may be made by a client. A weapon type outside 0..6 or a value that is
// not finite fails the message on receipt.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/RPC.h"
#include "game/players/PlayerObject.h"

using PlayerObjectTargetRpc = TargetRpc<PlayerObject>;

class PlayerObject::ConstructRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // Without an owner, or for a ship that holds its parts already, the message fails.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    PlayerInfo* _owner = nullptr;
};

class PlayerObject::SetWeaponRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(SetWeaponRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _weaponType = 0;
    int32_t powerLevel = 0;
};

// The calls whose one argument is a float: the blaster charge and its recharge rate.
class PlayerObjectFloatRpc : public PlayerObjectTargetRpc {
public:
    void serialize(Packet& packet) override;

    float value = 0;
};

class PlayerObject::SetBlasterRpc : public PlayerObjectFloatRpc {
    QEL_DECLARE_CLASS(SetBlasterRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

// Registered and runnable; nothing sends it.
class PlayerObject::SetBlasterRechargeRateRpc : public PlayerObjectFloatRpc {
    QEL_DECLARE_CLASS(SetBlasterRechargeRateRpc)
public:
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;
};

class PlayerObject::SetBlasterRechargingRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(SetBlasterRechargingRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bBlasterRecharging = false;
};

class PlayerObject::KickbackRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(KickbackRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _kickbackMagnitude = 0;
    float _kickbackSpeed = 0;
};

class PlayerObject::SetRefPositionRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(SetRefPositionRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 _refPosition{0, 0, 0};
};

// Clients only.
class PlayerObject::SetNotMovingRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(SetNotMovingRpc)
public:
    SetNotMovingRpc() : PlayerObjectTargetRpc(EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 p{0, 0, 0};
    bool bNotMoving = false;
};

// Clients only.
class PlayerObject::SpeechRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(SpeechRpc)
public:
    static constexpr int32_t kMaxText = 256;

    SpeechRpc() : PlayerObjectTargetRpc(EXECONCLIENT) {}
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t textID = 0;
    std::string text;
    double forcedLife = 0;
};

// Registered and runnable; nothing sends it (state entries come through GameObject's).
class PlayerObject::StateChangedRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(StateChangedRpc)
public:
    void execute() override;
};

// Registered and runnable; nothing sends it (collisions come through GameObject's).
class PlayerObject::AreaHitRpc : public PlayerObjectTargetRpc {
    QEL_DECLARE_CLASS(AreaHitRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Skipped when either area is gone.
    void execute() override;

    HitArea* myAreaHit = nullptr;
    HitArea* otherAreaHit = nullptr;
};
