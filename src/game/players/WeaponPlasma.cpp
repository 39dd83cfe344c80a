/*
 * Gives the plasma weapon its one beam, chosen by power level. The level becomes a row, and
 * rebuildBeams receives that single spec with the cone angle and the factory for plasma beams.
 */
#include "game/players/WeaponPlasma.h"

#include "game/players/BulletConeBeam.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponPlasma)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponPlasma::SetPowerLevelRpc, WeaponPlasma_SetPowerLevelRpc)

namespace {

constexpr float kConeAngle = float(3.141592653589793 / 8);

// The one beam of each row, at (0, 20) straight up.
constexpr WeaponBeam::BeamSpec beam(int32_t damage, float thickness) {
    return {0, 20, float(kWeaponHalfPi), damage, thickness};
}

// Indexed by weaponRow.
constexpr WeaponBeam::BeamSpec kRows[kWeaponRowCount] = {
    beam(200, 0.3f),  beam(400, 0.4f),   beam(550, 0.5f),  beam(700, 0.6f),
    beam(800, 0.7f),  beam(900, 0.75f),  beam(1000, 0.8f), beam(1100, 0.85f),
    beam(1200, 0.9f), beam(1300, 0.95f), beam(1400, 1.0f), beam(1600, 1.25f),
};

BulletConeBeam* makeBeam() {
    return new BulletPlasma;
}

} // namespace

WeaponPlasma::WeaponPlasma() {
    fireInterval = 0.2;
    heatPerShot = 0.13f;
    type = TYPE_PLASMA;
}

void WeaponPlasma::local_setPowerLevel(int32_t level) {
    const int row = weaponRow(level);
    // The address of one spec serves as an array of length 1. Level 12 uses row 10, damage 1400 at
    // thickness 1.0; a negative level passes null and 0.
    rebuildBeams(level, row < 0 ? nullptr : &kRows[row], row < 0 ? 0 : 1, kConeAngle, makeBeam);
}
