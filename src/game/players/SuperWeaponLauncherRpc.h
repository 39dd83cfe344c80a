// The remote calls of the super-weapon launcher: every host runs them, no client may
// make them.
#pragma once

#include "game/players/PickupCalls.h"
#include "game/players/SuperWeaponLauncher.h"

class SuperWeaponLauncher::SetOwnerRpc : public TargetCall<SuperWeaponLauncher> {
    QEL_DECLARE_CLASS(SetOwnerRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    PlayerInfo* _owner = nullptr;
};

class SuperWeaponLauncher::LaunchRpc : public TargetCall<SuperWeaponLauncher> {
    QEL_DECLARE_CLASS(LaunchRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 origin{0, 0, 0};
};
