/*
 * Fires a fixed pattern of neutron bullets for each shot. The weapon's current power level selects
 * a row of the table, and launchProjectiles creates that row's bullets through makeBullet, which
 * turns the kind number into a class. The ship's kick and the sound follow.
 */
#include "game/players/WeaponNeutron.h"

#include "game/players/BulletProjectile.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponNeutron)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponNeutron::FireRpc, WeaponNeutron_FireRpc)

namespace {

// The three strengths.
constexpr int N1 = 1;
constexpr int N2 = 2;
constexpr int N3 = 3;
constexpr float kUp = float(kWeaponHalfPi);

constexpr ProjectileShot at(int kind, float dx, float dy) {
    return {kind, dx, dy, kUp};
}

struct Row {
    int count;
    // Five slots fit the widest row. Shorter rows leave the rest zeroed, so count has to match the
    // number of shots written.
    ProjectileShot shots[5];
};

// Indexed by weaponRow; every bullet flies straight up, a pair right first.
constexpr Row kRows[kWeaponRowCount] = {
    {1, {at(N1, 0, 0)}},
    {1, {at(N2, 0, 0)}},
    {2, {at(N1, 10, -5), at(N1, -10, -5)}},
    {3, {at(N2, 0, 0), at(N1, 14, -5), at(N1, -14, -5)}},
    {3, {at(N1, 0, 0), at(N2, 14, -5), at(N2, -14, -5)}},
    {3, {at(N2, 0, 0), at(N2, 14, -5), at(N2, -14, -5)}},
    {3, {at(N3, 0, 0), at(N2, 14, -5), at(N2, -14, -5)}},
    {3, {at(N2, 0, 0), at(N3, 14, -5), at(N3, -14, -5)}},
    {5, {at(N3, 0, 5), at(N2, 14, -5), at(N2, -14, -5), at(N1, 24, -10), at(N1, -24, -10)}},
    {5, {at(N3, 0, 5), at(N2, 14, -5), at(N2, -14, -5), at(N2, 24, -10), at(N2, -24, -10)}},
    {5, {at(N3, 0, 5), at(N3, 14, -5), at(N3, -14, -5), at(N2, 24, -10), at(N2, -24, -10)}},
    {5, {at(N3, 0, 5), at(N3, 14, -5), at(N3, -14, -5), at(N3, 26, -10), at(N3, -26, -10)}},
};

// Any kind other than N2 or N3 gives the basic bullet, so a new strength needs its own case here.
BulletNeutron* makeBullet(int kind) {
    switch (kind) {
    case N2:
        return new BulletNeutron2;
    case N3:
        return new BulletNeutron3;
    default:
        return new BulletNeutron;
    }
}

} // namespace

WeaponNeutron::WeaponNeutron() {
    fireInterval = 0.35;
    heatPerShot = 0.15f;
    type = TYPE_NEUTRON;
}

// A level below 0 launches no bullets, yet the kick and the sound still come. Level 5 lies midway
// in 0 to 10, so its pitch offset is 0.
void WeaponNeutron::spawnShot(const D3DXVECTOR3& origin) {
    if (const int row = weaponRow(powerLevel); row >= 0)
        launchProjectiles(*this, origin, kRows[row].shots, kRows[row].count, makeBullet);
    kickOwnerShip(*this, -16.0f);
    playShotSound("greenWeaponSound", origin, shotPitch(powerLevel, -0.25f, 0.25f, 10.0f));
}
