/*
 * Turns a power level into a fan of bullets taken from a fixed table. When the fire call reaches
 * spawnShot, weaponRow picks the row for the level, launchProjectiles creates its bullets through
 * makeBullet, and the kick and the sound follow. Rows are put together from small constexpr
 * helpers, one for each place in the fan, so a place is moved in one spot for all the rows that
 * use it.
 */
#include "game/players/WeaponDefault.h"

#include "game/players/BulletProjectile.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponDefault)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponDefault::FireRpc, WeaponDefault_FireRpc)

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int S = 0; // BulletDefault
constexpr int L = 1; // BulletDefaultLarge

// The turn is in radians and is added to straight ahead: innerRight's -pi/32 is 5.625 degrees to
// the right, outerRight's -pi/16 is 11.25.
constexpr float heading(double turn) {
    return float(kWeaponHalfPi + turn);
}

// The places of the fan from level 3 on; a smaller heading turns to the right.
constexpr ProjectileShot centre(int kind) {
    return {kind, 0, 0, heading(0)};
}
constexpr ProjectileShot innerRight(int kind) {
    return {kind, 10, -5, heading(-kPi / 32)};
}
constexpr ProjectileShot innerLeft(int kind) {
    return {kind, -10, -5, heading(kPi / 32)};
}
constexpr ProjectileShot outerRight(int kind) {
    return {kind, 20, -10, heading(-kPi / 16)};
}
constexpr ProjectileShot outerLeft(int kind) {
    return {kind, -20, -10, heading(kPi / 16)};
}
// Starts at the same place as the outer bullet and differs only in its turn, 16.875 degrees
// against 11.25, so the two part as they fly.
constexpr ProjectileShot extraRight(int kind) {
    return {kind, 20, -10, heading(-3 * kPi / 32)};
}
constexpr ProjectileShot extraLeft(int kind) {
    return {kind, -20, -10, heading(3 * kPi / 32)};
}

// The array is sized for the widest row; the count says how many entries are real. The rest are
// zero-filled and would pass for small bullets, so a wrong count shows up as stray shots or
// missing ones.
struct Row {
    int count;
    ProjectileShot shots[7];
};

// Indexed by weaponRow.
constexpr Row kRows[kWeaponRowCount] = {
    {1, {centre(S)}},
    {2, {{S, 7, 0, heading(0)}, {S, -7, 0, heading(0)}}},
    {3, {centre(S), {S, 10, -5, heading(0)}, {S, -10, -5, heading(0)}}},
    {3, {centre(S), innerRight(S), innerLeft(S)}},
    {3, {centre(L), innerRight(S), innerLeft(S)}},
    {5, {centre(S), innerRight(S), innerLeft(S), outerRight(S), outerLeft(S)}},
    {5, {centre(L), innerRight(S), innerLeft(S), outerRight(S), outerLeft(S)}},
    {5, {centre(S), innerRight(L), innerLeft(L), outerRight(S), outerLeft(S)}},
    {5, {centre(L), innerRight(L), innerLeft(L), outerRight(S), outerLeft(S)}},
    {5, {centre(S), innerRight(L), innerLeft(L), outerRight(L), outerLeft(L)}},
    {5, {centre(L), innerRight(L), innerLeft(L), outerRight(L), outerLeft(L)}},
    {7, {centre(L), innerRight(L), innerLeft(L), outerRight(L), outerLeft(L), extraRight(L), extraLeft(L)}},
};

BulletDefault* makeBullet(int kind) {
    return kind == L ? new BulletDefaultLarge : new BulletDefault;
}

} // namespace

WeaponDefault::WeaponDefault() {
    fireInterval = 0.25;
    heatPerShot = 0.125f;
    type = TYPE_DEFAULT;
}

void WeaponDefault::spawnShot(const D3DXVECTOR3& origin) {
    // A negative row means there are no bullets to launch, but the kick and the sound still
    // happen.
    if (const int row = weaponRow(powerLevel); row >= 0)
        launchProjectiles(*this, origin, kRows[row].shots, kRows[row].count, makeBullet);
    kickOwnerShip(*this, -16.0f);
    playShotSound("defaultWeaponSound", origin, shotPitch(powerLevel, -0.25f, 0.25f, 10.0f));
}
