#include "game/players/WeaponFork.h"

#include "engine/core/Packet.h"
#include "game/players/BulletProjectile.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponFork)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponFork::FireRpc, WeaponFork_FireRpc)

namespace {

constexpr double kStep = 3.141592653589793 / 64; // one turn step of the fan
constexpr int F = 0;                             // BulletFork
constexpr int L = 1;                             // BulletForkLarge

// A fork of a row: its heading is pi/2 + turns steps times the fan's opening, so a
// negative count turns to the right.
struct Fork {
    int kind;
    float dx;
    float dy;
    int turns;
};

constexpr Fork centre(int kind) {
    return {kind, 0, 0, 0};
}
constexpr Fork innerRight(int kind, int turns) {
    return {kind, 10, -5, -turns};
}
constexpr Fork innerLeft(int kind, int turns) {
    return {kind, -10, -5, turns};
}
constexpr Fork outerRight(int kind) {
    return {kind, 20, -10, -4};
}
constexpr Fork outerLeft(int kind) {
    return {kind, -20, -10, 4};
}

struct Row {
    int count;
    Fork forks[7];
};

// Indexed by weaponRow; in a pair the right fork first.
constexpr Row kRows[kWeaponRowCount] = {
    // The single fork turns by the spread step itself (see spawnShot).
    {1, {{F, 0, 0, 1}}},
    {2, {{F, 7, 0, -1}, {F, -7, 0, 1}}},
    {3, {centre(F), innerRight(F, 1), innerLeft(F, 1)}},
    {3, {centre(F), innerRight(F, 2), innerLeft(F, 2)}},
    {3, {centre(L), innerRight(F, 2), innerLeft(F, 2)}},
    {5, {centre(F), innerRight(F, 2), innerLeft(F, 2), outerRight(F), outerLeft(F)}},
    {5, {centre(L), innerRight(F, 2), innerLeft(F, 2), outerRight(F), outerLeft(F)}},
    {5, {centre(F), innerRight(L, 2), innerLeft(L, 2), outerRight(F), outerLeft(F)}},
    {5, {centre(L), innerRight(L, 2), innerLeft(L, 2), outerRight(F), outerLeft(F)}},
    {5, {centre(F), innerRight(L, 2), innerLeft(L, 2), outerRight(L), outerLeft(L)}},
    {5, {centre(L), innerRight(L, 2), innerLeft(L, 2), outerRight(L), outerLeft(L)}},
    {7,
     {centre(L),
      innerRight(L, 2),
      innerLeft(L, 2),
      outerRight(L),
      outerLeft(L),
      {F, 30, -15, -6},
      {F, -30, -15, 6}}},
};

BulletFork* makeFork(int kind) {
    return kind == L ? new BulletForkLarge : new BulletFork;
}

} // namespace

WeaponFork::WeaponFork() {
    fireInterval = 0.3;
    heatPerShot = 0.125f;
    type = TYPE_FORK;
}

int32_t WeaponFork::spreadStep() const {
    return volleySpreadStep(shotCounter);
}

void WeaponFork::spawnShot(const D3DXVECTOR3& origin) {
    const int32_t w = spreadStep();
    if (const int row = weaponRow(powerLevel); row >= 0) {
        // The fan opens 0, 1, 2, 1 steps; the single fork of level 0 swings by w.
        const int opening = row == 0 ? w : 1 + w;
        ProjectileShot shots[7];
        const Row& r = kRows[row];
        for (int i = 0; i < r.count; ++i) {
            const Fork& f = r.forks[i];
            shots[i] = {f.kind, f.dx, f.dy, float(kWeaponHalfPi + kStep * f.turns * opening)};
        }
        launchProjectiles(*this, origin, shots, r.count, makeFork);
    }
    kickOwnerShip(*this, -16.0f);
    ++shotCounter;
    playShotSound("forkWeaponSound", origin, shotPitch(powerLevel, -0.25f, 0.25f, 10.0f));
}

void WeaponFork::netReplicate(Packet& packet) {
    Weapon::netReplicate(packet);
    packet.doInt(shotCounter);
}
