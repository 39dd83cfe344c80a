// The egg ship: a heavy enemy that follows its sequencer's path, turned along it, and
// fires bursts of four big eggs out of its back every 3 s. Shots that hit it ricochet.
#pragma once

#include "game/enemies/Enemy.h"

class EggShip : public Enemy {
    QEL_DECLARE_CLASS(EggShip)
public:
    static constexpr float kEggSpeed = 200.0f;
    static constexpr float kLaunchX = -30.0f; // in its own frame: the back

    // Skin, 7000 points, the burst schedule and the coin loot.
    EggShip();
    ~EggShip() override;

    // Placed and turned by the sequencer, then the Enemy tick (the schedule).
    void tick(double time, double dt) override;
    // The ricochet of a hit that does not kill.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // The Enemy death, then (clients) an explosion.
    void die(GameObject* fromObject) override;
    // The server launches a big egg backwards; the pop on clients.
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    void construct();
    void local_construct();

    double lastRicochetTime = 0;

    class ConstructRpc;
    class HitRpc;
    class AttackRpc;
    class DieRpc;
};

class EggShip::ConstructRpc : public EnemyConstructCall<EggShip> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

// Registered for every peer; hits, attacks and deaths travel as the Enemy calls.
class EggShip::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class EggShip::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

class EggShip::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
