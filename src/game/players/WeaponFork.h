// The utensil poker, weapon type 6: a fan of forks that widens with the power
// level and opens and closes from volley to volley (the shot counter of the
// chaingun: closed, one step, two steps, one step).
#pragma once

#include <cstdint>

#include "game/players/Weapon.h"
#include "game/players/WeaponRpc.h"

class WeaponFork : public Weapon {
    QEL_DECLARE_CLASS(WeaponFork)
public:
    // Type 6: a shot every 0.3 s of held fire at 0.125 of the blaster.
    WeaponFork();

    // The level's forks into the player-bullet layer, the kick, the counter, the
    // sound.
    void spawnShot(const D3DXVECTOR3& origin) override;
    // The Weapon fields, then shotCounter.
    void netReplicate(Packet& packet) override;

    // The spread step of the next volley: -1, 0, 1, 0 over the counter mod 4.
    int32_t spreadStep() const;

    // Volleys spawned by this weapon object.
    int32_t shotCounter = 0;

    class FireRpc;
};

// Registered; nothing sends it (every volley travels in Weapon::FireRpc).
class WeaponFork::FireRpc : public Weapon::FireRpc {
    QEL_DECLARE_CLASS(FireRpc)
};
