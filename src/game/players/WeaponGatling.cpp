/*
 * Fires volleys of parallel tracers whose starting places shift from one volley to the next. In
 * spawnShot the power level picks a table row, while shotCounter yields a barrel sign and a spread
 * step that offset turns into positions. The counter is the only state that links one volley to
 * the next, so hosts draw the same pattern only while their counters agree. For that reason each
 * spawnShot advances it and netReplicate carries it.
 */
#include "game/players/WeaponGatling.h"

#include "engine/core/Packet.h"
#include "game/objects/MuzzleFlare.h"
#include "game/players/Bullet.h"
#include "game/players/BulletTracer.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponGatling)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponGatling::FireRpc, WeaponGatling_FireRpc)

namespace {

constexpr float kSpeed = 1000.0f;

// The barrel places; their x depends on the volley's barrel sign and spread step.
enum Place { SINGLE, CENTRE, INNER_LEFT, INNER_RIGHT, OUTER_LEFT, OUTER_RIGHT };

// The tier picks the bullet class in makeTracer and the place picks the position in offset, so a
// row can mix strengths freely.
struct Tracer {
    int tier; // 1 BulletGatling, 2 BulletGatling2, 3 BulletGatling3
    Place place;
};

struct Row {
    int count;
    Tracer tracers[5];
};

// Indexed by weaponRow.
constexpr Row kRows[kWeaponRowCount] = {
    {1, {{1, SINGLE}}},
    {2, {{1, INNER_LEFT}, {1, INNER_RIGHT}}},
    {3, {{1, CENTRE}, {1, INNER_LEFT}, {1, INNER_RIGHT}}},
    {4, {{1, INNER_LEFT}, {1, INNER_RIGHT}, {1, OUTER_LEFT}, {1, OUTER_RIGHT}}},
    {4, {{2, INNER_LEFT}, {1, INNER_RIGHT}, {1, OUTER_LEFT}, {1, OUTER_RIGHT}}},
    {4, {{2, INNER_LEFT}, {2, INNER_RIGHT}, {1, OUTER_LEFT}, {1, OUTER_RIGHT}}},
    {4, {{2, INNER_LEFT}, {2, INNER_RIGHT}, {2, OUTER_LEFT}, {1, OUTER_RIGHT}}},
    {4, {{2, INNER_LEFT}, {2, INNER_RIGHT}, {2, OUTER_LEFT}, {2, OUTER_RIGHT}}},
    {4, {{3, INNER_LEFT}, {2, INNER_RIGHT}, {2, OUTER_LEFT}, {2, OUTER_RIGHT}}},
    {4, {{3, INNER_LEFT}, {3, INNER_RIGHT}, {2, OUTER_LEFT}, {2, OUTER_RIGHT}}},
    {4, {{3, INNER_LEFT}, {3, INNER_RIGHT}, {3, OUTER_LEFT}, {3, OUTER_RIGHT}}},
    {5, {{3, INNER_LEFT}, {3, INNER_RIGHT}, {3, OUTER_LEFT}, {3, OUTER_RIGHT}, {3, CENTRE}}},
};

// The sign s moves the pairs in and out: with s = -1 the inner tracers start at x = -8 and 8 and
// the outer ones at -16 and 16; with s = 1 they start at -12 and 12, and at -20 and 20. A single
// tracer jumps between -10 and 10, and the centre one uses w to move through -2, 0, 2, 0.
D3DXVECTOR3 offset(Place place, int32_t s, int32_t w) {
    switch (place) {
    case SINGLE:
        return {float(10 * s), 10, 0};
    case CENTRE:
        return {float(2 * w), 10, 0};
    case INNER_LEFT:
        return {float(-10 - 2 * s), 10, 0};
    case INNER_RIGHT:
        return {float(10 + 2 * s), 10, 0};
    case OUTER_LEFT:
        return {float(-18 - 2 * s), -15, 0};
    case OUTER_RIGHT:
        return {float(18 + 2 * s), -15, 0};
    }
    // Reached only by a value outside the enum, as each Place returns above.
    return {0, 0, 0};
}

BulletTracer* makeTracer(int tier) {
    switch (tier) {
    case 2:
        return new BulletGatling2;
    case 3:
        return new BulletGatling3;
    default:
        return new BulletGatling;
    }
}

} // namespace

WeaponGatling::WeaponGatling() {
    fireInterval = 0.095;
    heatPerShot = 0.05f;
    type = TYPE_GATLING;
}

int32_t WeaponGatling::barrelSign() const {
    // The lowest bit is 0 or 1, which becomes -1 or 1: counter 6 gives -1, counter 7 gives 1.
    return 2 * (shotCounter & 1) - 1;
}

int32_t WeaponGatling::spreadStep() const {
    return volleySpreadStep(shotCounter);
}

void WeaponGatling::spawnShot(const D3DXVECTOR3& origin) {
    // Both values are read before the counter moves on, so the whole volley shares one sign and
    // one step.
    const int32_t s = barrelSign();
    const int32_t w = spreadStep();
    const int row = weaponRow(powerLevel);
    QelBase* layer = playerBulletLayer();
    // Without a row or a layer no tracer is made, but the rest still runs, so the counter does not
    // fall behind on such a host.
    if (row >= 0 && layer) {
        PlayerInfo* shooter = getOwner();
        for (int i = 0; i < kRows[row].count; ++i) {
            const Tracer& t = kRows[row].tracers[i];
            launchShot(makeTracer(t.tier), layer, [&](BulletTracer& b) {
                b.construct(shooter, origin + offset(t.place, s, w), float(kWeaponHalfPi), kSpeed);
            });
        }
    }
    kickOwnerShip(*this, -8.0f);
    // Has to stay above the guard's early return: below it, a host that skips the sound and the
    // flare would never advance its counter.
    ++shotCounter;

    NestedServerCallGuard client;
    if (client.bSkip)
        return;
    playShotSound("gatlingSound", origin, shotPitch(powerLevel, 0.0f, 0.5f, 5.0f));
    if (QelBase* flares = beamLayer())
        flares->append(new MuzzleFlare(origin, UColor(0xFF0080FFu), 2.0f, 12.0, 0));
}

void WeaponGatling::netReplicate(Packet& packet) {
    Weapon::netReplicate(packet);
    // Comes after the Weapon fields, and gives a receiving host the sender's place in the
    // alternation.
    packet.doInt(shotCounter);
}
