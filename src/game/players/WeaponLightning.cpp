/*
 * Picks the beams for a power level and hands them to the shared beam code. The level becomes a
 * table row through weaponRow, and rebuildBeams gets that row's specs, the cone angle and makeBeam
 * as factory. The constructor sets the rate, heat and type number.
 */
#include "game/players/WeaponLightning.h"

#include "game/players/BulletConeBeam.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponLightning)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponLightning::SetPowerLevelRpc, WeaponLightning_SetPowerLevelRpc)

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kConeAngle = float(kPi / 16);
constexpr float kUp = float(kWeaponHalfPi);
constexpr float kRight = float(kWeaponHalfPi - kPi / 32);
constexpr float kLeft = float(kWeaponHalfPi + kPi / 32);

struct Row {
    int count;
    WeaponBeam::BeamSpec beams[3];
};

constexpr Row one(int32_t damage, float thickness) {
    return {1, {{0, 20, kUp, damage, thickness}}};
}
// Each beam is weaker than the single beam of the row before, but together they are stronger: 2 x
// 245 = 490 after 390.
constexpr Row pair(int32_t damage, float thickness) {
    return {2, {{10, 10, kRight, damage, thickness}, {-10, 10, kLeft, damage, thickness}}};
}

// Indexed by weaponRow.
constexpr Row kRows[kWeaponRowCount] = {
    one(40, 0.5f),
    one(90, 0.6f),
    one(150, 0.7f),
    one(220, 0.8f),
    one(300, 0.9f),
    one(390, 1.0f),
    pair(245, 0.6f),
    pair(300, 0.7f),
    pair(360, 0.8f),
    pair(425, 0.9f),
    pair(495, 1.0f),
    {3, {{0, 20, kUp, 500, 1.0f}, {18, -15, kRight, 500, 1.0f}, {-18, -15, kLeft, 500, 1.0f}}},
};

BulletConeBeam* makeBeam() {
    return new BulletLightning;
}

} // namespace

WeaponLightning::WeaponLightning() {
    fireInterval = 0.2;
    heatPerShot = 0.085f;
    type = TYPE_LIGHTNING;
}

// Level 14 gives row 10, a pair of 495 each. A negative level passes a null table with count 0, so
// kRows is not indexed with -1.
void WeaponLightning::local_setPowerLevel(int32_t level) {
    const int row = weaponRow(level);
    rebuildBeams(level, row < 0 ? nullptr : kRows[row].beams, row < 0 ? 0 : kRows[row].count, kConeAngle,
                 makeBeam);
}
