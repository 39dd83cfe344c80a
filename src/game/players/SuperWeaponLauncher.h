// The launcher of a ship's super weapons (missiles or mines): created with the ship,
// held by its `launcher` pointer and ticked by the ship's tick. It draws nothing. On
// the server it spends one super weapon per press of alt-fire while the ship is in
// play; the launch then runs on every host.
#pragma once

#include "game/objects/GameObject.h"

class PlayerInfo;

class SuperWeaponLauncher : public GameObject {
    QEL_DECLARE_CLASS(SuperWeaponLauncher)
public:
    SuperWeaponLauncher();
    ~SuperWeaponLauncher() override;

    // The state clock and children, then (server) the launch decision.
    void tick(double time, double dt) override;

    // The launcher's own call, not GameObject's: sends SuperWeaponLauncher::SetOwnerRpc.
    void setOwner(PlayerInfo* owner);
    // Sends the launch call with the origin.
    void launch(const D3DXVECTOR3& origin);
    // The body of the launch call, on every host; nothing here.
    virtual void local_launch(const D3DXVECTOR3& origin);

    class SetOwnerRpc;
    class LaunchRpc;
};
