/*
 * Keeps laser rays as children of the weapon and strikes with them instead of creating bullets for
 * each shot. Setting the power level throws the old rays away and builds the row of the new level.
 * On a shot, fire first sends the base fire call, whose spawnShot here only plays the sound, and
 * then has each ray find its target. The rays thus have to exist before the first shot, which
 * means an owner and a level must have been set.
 */
#include "game/players/WeaponLaser.h"

#include "game/players/BulletLaser.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponLaser)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponLaser::FireRpc, WeaponLaser_FireRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponLaser::SetPowerLevelRpc, WeaponLaser_SetPowerLevelRpc)

namespace {

constexpr double kPi = 3.141592653589793;

// A ray of a row: its strength 1 to 4, its place relative to the ship and heading.
struct Ray {
    // Picks the class in makeRay and has no other use here.
    int strength;
    float dx;
    float dy;
    float heading;
};

constexpr float heading(double turn) {
    return float(kWeaponHalfPi + turn);
}
constexpr Ray centre(int strength) {
    return {strength, 0, 12, heading(0)};
}
constexpr Ray innerRight(int strength) {
    return {strength, 10, 5, heading(-kPi / 128)};
}
constexpr Ray innerLeft(int strength) {
    return {strength, -10, 5, heading(kPi / 128)};
}
constexpr Ray outerRight(int strength) {
    return {strength, 20, -10, heading(-kPi / 64)};
}
constexpr Ray outerLeft(int strength) {
    return {strength, -20, -10, heading(kPi / 64)};
}

// The twelve rows climb in three groups of four: the centre ray goes from strength 1 to 4, then an
// inner pair does the same beside a full centre, then an outer pair beside a full inner one. Row
// 5, for example, has an inner pair of strength 2 and a centre of 4.
struct Row {
    int count;
    Ray rays[5];
};

// Indexed by weaponRow; the side pairs come before the centre ray.
constexpr Row kRows[kWeaponRowCount] = {
    {1, {centre(1)}},
    {1, {centre(2)}},
    {1, {centre(3)}},
    {1, {centre(4)}},
    {3, {innerRight(1), innerLeft(1), centre(4)}},
    {3, {innerRight(2), innerLeft(2), centre(4)}},
    {3, {innerRight(3), innerLeft(3), centre(4)}},
    {3, {innerRight(4), innerLeft(4), centre(4)}},
    {5, {outerRight(1), outerLeft(1), innerRight(4), innerLeft(4), centre(4)}},
    {5, {outerRight(2), outerLeft(2), innerRight(4), innerLeft(4), centre(4)}},
    {5, {outerRight(3), outerLeft(3), innerRight(4), innerLeft(4), centre(4)}},
    {5, {outerRight(4), outerLeft(4), innerRight(4), innerLeft(4), centre(4)}},
};

BulletLaser* makeRay(int strength) {
    switch (strength) {
    case 2:
        return new BulletLaser2;
    case 3:
        return new BulletLaser3;
    case 4:
        return new BulletLaser4;
    // Strength 1 is made here, along with any value that has no case of its own.
    default:
        return new BulletLaser;
    }
}

} // namespace

WeaponLaser::WeaponLaser() {
    fireInterval = 0.35;
    heatPerShot = 0.175f;
    type = TYPE_LASER;
}

void WeaponLaser::local_setPowerLevel(int32_t level) {
    Weapon::local_setPowerLevel(level);
    // The old rays are destroyed before the row is looked up, so a level without a row leaves the
    // weapon with no rays rather than with those of the last level.
    rpc_destroyChildren();
    const int row = weaponRow(level);
    if (row < 0)
        return;
    PlayerInfo* shooter = getOwner();
    for (int i = 0; i < kRows[row].count; ++i) {
        const Ray& r = kRows[row].rays[i];
        // The parent is the weapon itself, not a bullet layer; that is how fire finds the rays and
        // how the next level change removes them.
        launchShot(makeRay(r.strength), this,
                   [&](BulletLaser& ray) { ray.construct(shooter, D3DXVECTOR3(r.dx, r.dy, 0), r.heading); });
    }
}

void WeaponLaser::fire() {
    Weapon::fire();
    for (BasicLink* child = firstChild; child; child = child->next)
        if (auto* ray = dynamic_cast<BulletLaser*>(child))
            ray->findTarget();
    // The kick is given here and not in spawnShot, so it happens where fire runs and not on each
    // host that receives the call.
    kickOwnerShip(*this, -8.0f);
}

void WeaponLaser::spawnShot(const D3DXVECTOR3& origin) {
    NestedServerCallGuard client;
    if (client.bSkip)
        return;
    playShotSound("laserWeaponSound", origin, shotPitch(powerLevel, -0.25f, 0.25f, 10.0f));
}
