// The lightning frier, weapon type 4: one to three lightning beams by the power
// level.
#pragma once

#include "game/players/WeaponBeam.h"

class WeaponLightning : public WeaponBeam {
    QEL_DECLARE_CLASS(WeaponLightning)
public:
    // Type 4: a shot every 0.2 s of held fire at 0.085 of the blaster.
    WeaponLightning();

    // Every host: the level's lightning beams.
    void local_setPowerLevel(int32_t level) override;

    class SetPowerLevelRpc;
};

// Registered; nothing sends it.
class WeaponLightning::SetPowerLevelRpc : public Weapon::SetPowerLevelRpc {
    QEL_DECLARE_CLASS(SetPowerLevelRpc)
};
