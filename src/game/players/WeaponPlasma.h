// The plasma rifle, weapon type 5: one wide plasma beam whose damage and thickness
// grow with the power level.
#pragma once

#include "game/players/WeaponBeam.h"

class WeaponPlasma : public WeaponBeam {
    QEL_DECLARE_CLASS(WeaponPlasma)
public:
    // Type 5: a shot every 0.2 s of held fire at 0.13 of the blaster.
    WeaponPlasma();

    // Every host: the level's plasma beam.
    void local_setPowerLevel(int32_t level) override;

    class SetPowerLevelRpc;
};

// Registered; nothing sends it.
class WeaponPlasma::SetPowerLevelRpc : public Weapon::SetPowerLevelRpc {
    QEL_DECLARE_CLASS(SetPowerLevelRpc)
};
