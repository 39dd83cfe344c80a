// The ion blaster, weapon type 0: a fan of default bullets that widens from one
// bullet at level 0 to seven at level 20, small ones turning large as it rises.
#pragma once

#include "game/players/Weapon.h"
#include "game/players/WeaponRpc.h"

class WeaponDefault : public Weapon {
    QEL_DECLARE_CLASS(WeaponDefault)
public:
    // Type 0: a shot every 0.25 s of held fire at 0.125 of the blaster.
    WeaponDefault();

    // The level's bullets into the player-bullet layer, the kick and the sound.
    void spawnShot(const D3DXVECTOR3& origin) override;

    class FireRpc;
};

// Registered; nothing sends it (every shot travels in Weapon::FireRpc).
class WeaponDefault::FireRpc : public Weapon::FireRpc {
    QEL_DECLARE_CLASS(FireRpc)
};
