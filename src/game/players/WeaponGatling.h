// The chaingun, weapon type 3: volleys of straight tracers at the fastest rate,
// whose barrels alternate from volley to volley by a replicated shot counter.
#pragma once

#include <cstdint>

#include "game/players/Weapon.h"
#include "game/players/WeaponRpc.h"

class WeaponGatling : public Weapon {
    QEL_DECLARE_CLASS(WeaponGatling)
public:
    // Type 3: a shot every 0.095 s of held fire at 0.05 of the blaster.
    WeaponGatling();

    // The level's tracers into the player-bullet layer, the kick, the counter; on
    // clients the sound and the muzzle flare.
    void spawnShot(const D3DXVECTOR3& origin) override;
    // The Weapon fields, then shotCounter.
    void netReplicate(Packet& packet) override;

    // The barrel sign (-1 on an even counter, +1 on an odd one) and the spread step
    // (-1, 0, 1, 0 over the counter mod 4) of the next volley.
    int32_t barrelSign() const;
    int32_t spreadStep() const;

    // Volleys spawned by this weapon object.
    int32_t shotCounter = 0;

    class FireRpc;
};

// Registered; nothing sends it (every volley travels in Weapon::FireRpc).
class WeaponGatling::FireRpc : public Weapon::FireRpc {
    QEL_DECLARE_CLASS(FireRpc)
};
