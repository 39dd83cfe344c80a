// The remote calls of the weapon: every host runs them, no client may make them. The
// weapon types register fire and power-level calls of their own with the same fields
// and bodies (they derive from these).
#pragma once

#include <cstdint>

#include "engine/net/RPC.h"
#include "game/players/Weapon.h"

using WeaponTargetRpc = TargetRpc<Weapon>;

class Weapon::SetOwnerRpc : public WeaponTargetRpc {
    QEL_DECLARE_CLASS(SetOwnerRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    PlayerInfo* _owner = nullptr;
};

class Weapon::FireRpc : public WeaponTargetRpc {
    QEL_DECLARE_CLASS(FireRpc)
public:
    // An origin that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 origin{0, 0, 0};
};

class Weapon::SetPowerLevelRpc : public WeaponTargetRpc {
    QEL_DECLARE_CLASS(SetPowerLevelRpc)
public:
    // A negative level fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _powerLevel = 0;
};
