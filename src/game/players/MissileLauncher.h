// The launcher every ship carries: launches a super missile, or a super mine when the
// alternative super weapon is switched on.
#pragma once

#include "game/players/SuperWeaponLauncher.h"

class MissileLauncher : public SuperWeaponLauncher {
    QEL_DECLARE_CLASS(MissileLauncher)
public:
    MissileLauncher();
    ~MissileLauncher() override;

    // Every host makes the same super weapon under the same id, in the player-bullet
    // layer.
    void local_launch(const D3DXVECTOR3& origin) override;

    // Registered and runnable; nothing sends it.
    class LaunchRpc;
};
