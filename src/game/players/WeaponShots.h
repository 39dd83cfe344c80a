// What the weapon types share when they make their shots on every host: the row of
// a power level in their tables, the creation pattern of a shot, the kick of the
// ship and the shot sound whose pitch rises with the level.
#pragma once

#include <cstdint>

#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/players/Weapon.h"

class QelBase;

// The shot tables hold twelve rows: levels 0 to 9, then one for 10 to 19 and one for
// 20 and above.
constexpr int kWeaponRowCount = 12;
constexpr double kWeaponHalfPi = 1.5707963267948966;

// The table row of a power level; -1 below level 0 (no shot).
int weaponRow(int32_t level);

// The creation pattern of a shot inside a body every host runs: registered under
// the next id, constructed by `construct`, the post-replicate and post-initial-state
// calls, then made `parent`'s last child. Same ids on every host.
template <class Shot, class Construct> Shot* launchShot(Shot* shot, QelBase* parent, Construct&& construct) {
    THEROLE->registerObject(shot);
    construct(*shot);
    shot->rpc_netPostReplicate();
    shot->rpc_netPostInitialState();
    parent->rpc_addChild(shot);
    return shot;
}

// The spread step of a volley by the shot counter: -1, 0, 1, 0 over the counter
// mod 4 (the chaingun and the fork gun).
int32_t volleySpreadStep(int32_t shotCounter);

// The game's player-bullet layer, or null outside a game.
QelBase* playerBulletLayer();

// A projectile of a shot row: its kind (the weapon's own numbering of its classes),
// its offset from the origin and its heading.
struct ProjectileShot {
    int kind;
    float dx;
    float dy;
    float heading;
};

// The row's projectiles, in row order, into the player-bullet layer: each of the
// class `make` gives for its kind, constructed with the weapon's owner, the origin
// plus its offset and its heading. Nothing outside a game.
template <class Projectile>
void launchProjectiles(Weapon& weapon, const D3DXVECTOR3& origin, const ProjectileShot* shots, int count,
                       Projectile* (*make)(int kind)) {
    QelBase* layer = playerBulletLayer();
    if (!layer || count <= 0)
        return;
    PlayerInfo* shooter = weapon.getOwner();
    for (int i = 0; i < count; ++i) {
        const ProjectileShot& s = shots[i];
        launchShot(make(s.kind), layer, [&](Projectile& p) {
            p.construct(shooter, origin + D3DXVECTOR3(s.dx, s.dy, 0), s.heading);
        });
    }
}
// The ship of the weapon's owner kicked back at speed 4 (nothing without a ship).
void kickOwnerShip(Weapon& weapon, float magnitude);
// The pitch offset of a level: the level mapped from 0..maxLevel onto low..high.
float shotPitch(int32_t level, float low, float high, float maxLevel);
// The sound (fatal when missing) at the origin, at exactly 1 + pitch; silent on the
// server.
void playShotSound(const char* sound, const D3DXVECTOR3& origin, float pitch);
