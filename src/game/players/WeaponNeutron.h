// The neutron gun, weapon type 1: parallel columns of neutron bullets straight up,
// one to five of three strengths by the power level.
#pragma once

#include "game/players/Weapon.h"
#include "game/players/WeaponRpc.h"

class WeaponNeutron : public Weapon {
    QEL_DECLARE_CLASS(WeaponNeutron)
public:
    // Type 1: a shot every 0.35 s of held fire at 0.15 of the blaster.
    WeaponNeutron();

    // The level's bullets into the player-bullet layer, the kick and the sound.
    void spawnShot(const D3DXVECTOR3& origin) override;

    class FireRpc;
};

// Registered; nothing sends it (every shot travels in Weapon::FireRpc).
class WeaponNeutron::FireRpc : public Weapon::FireRpc {
    QEL_DECLARE_CLASS(FireRpc)
};
