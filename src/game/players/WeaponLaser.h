// The laser cannon, weapon type 2: persistent rays (its children, fixed to the
// ship) that strike along their lines once per shot instead of firing bullets. The
// power level decides how many rays there are, where, how angled and how strong.
#pragma once

#include "game/players/Weapon.h"
#include "game/players/WeaponRpc.h"

class WeaponLaser : public Weapon {
    QEL_DECLARE_CLASS(WeaponLaser)
public:
    // Type 2: a shot every 0.35 s of held fire at 0.175 of the blaster.
    WeaponLaser();

    // Server: the fire call (the sound), every ray's test in child order, the kick.
    void fire() override;
    // Clients: the sound only.
    void spawnShot(const D3DXVECTOR3& origin) override;
    // Every host: the level, then the old rays go and the level's rays are built.
    void local_setPowerLevel(int32_t level) override;

    class FireRpc;
    class SetPowerLevelRpc;
};

// Registered; nothing sends them.
class WeaponLaser::FireRpc : public Weapon::FireRpc {
    QEL_DECLARE_CLASS(FireRpc)
};
class WeaponLaser::SetPowerLevelRpc : public Weapon::SetPowerLevelRpc {
    QEL_DECLARE_CLASS(SetPowerLevelRpc)
};
