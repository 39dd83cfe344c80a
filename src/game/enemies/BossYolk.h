// The last enemy of the game: the yolk released when the yolk shell bursts. It falls
// through the whole field and then wanders on random curved paths, deadly to touch; it
// has no weapon. On clients it is an egg white with a yolk on top that quivers when
// hit, shrinks and turns magenta as it loses health, and spins faster and faster.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"
#include "game/enemies/Enemy.h"

class BossYolk : public Enemy {
    QEL_DECLARE_CLASS(BossYolk)
public:
    static constexpr int32_t kFullHealth = 200000;

    // Points, the white's skin, the yolk part.
    BossYolk();
    ~BossYolk() override;

    // Motion; on the server a new path whenever the last one ended; on clients the
    // quiver, the shrink, the tint and the spin.
    void tick(double time, double dt) override;
    // The yolk, then the white.
    void render() override;
    // Clients: the quiver, and a bubble sound at most every 0.5 s but not when lethal.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // Points, then (clients) the ring, the splat, the sound and the shake.
    void die(GameObject* fromObject) override;

    void construct();
    void local_construct();

    // (full - health) / full.
    float damageFraction() const;

    int32_t fullHealth = kFullHealth;
    double lastBubbleTime = 0;
    float spinRate = 0;
    float wobble = 0;
    Renderable yolkPart;

    class ConstructRpc;
    class HitRpc;
    class DieRpc;

private:
    // Server: the next wandering path.
    void queueWanderPath();
    // Clients: the look from the damage fraction.
    void updateLook(double time, double dt);
};

class BossYolk::ConstructRpc : public EnemyConstructCall<BossYolk> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class BossYolk::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class BossYolk::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
