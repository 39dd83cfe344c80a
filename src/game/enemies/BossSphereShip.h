// The sphere ship: a spinning sphere of 100000 health that glides in, then hops from
// one random point to the next, four seconds a hop, and fires four green tapered
// beams in a cross whenever it comes to rest. It has no timed attacks. Hits ricochet
// off it; it dies in a purple explosion with a strong shake and, unlike the chicken
// bosses, leaves the shots in flight.
#pragma once

#include <cstdint>

#include "game/enemies/Enemy.h"

class BossSphereShip : public Enemy {
    QEL_DECLARE_CLASS(BossSphereShip)
public:
    static constexpr int32_t START_HEALTH = 100000;
    static constexpr int32_t BEAMCOUNT = 4;

    // Its skin, mask, points and loot; no attack schedule.
    BossSphereShip();
    ~BossSphereShip() override;

    // Motion; on the server the cross and the next hop at every stop; on clients the
    // spin; then the Enemy tick.
    void tick(double time, double dt) override;
    // Clients: a ricochet every 0.5 s at most, never on the killing hit.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // Points and loot, then the explosion on clients.
    void die(GameObject* fromObject) override;
    // Four green beams in a cross from the position (every host alike).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Sender and body.
    void construct();
    void local_construct();
    // Sends the ship's own attack call.
    void sendStopAttack(const D3DXVECTOR3& position);

    // The spin rate after one tick's push for a heading, clamped to one turn a second.
    static float nextSpinRate(float spinRate, float heading);

    double lastRicochetTime = 0;
    float spinRate = 0;

    class ConstructRpc;
    class AttackRpc;
    class HitRpc;
    class DieRpc;

private:
    void serverStop();
};

class BossSphereShip::ConstructRpc : public EnemyConstructCall<BossSphereShip> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

// Sent by the tick at every stop.
class BossSphereShip::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

// Registered for every peer; hits and deaths travel as the Enemy calls.
class BossSphereShip::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class BossSphereShip::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
