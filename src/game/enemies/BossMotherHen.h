// The mother hen: a boss of nine stages that glides in, then moves between random
// points of the upper field and every two seconds fires a ring of purple bolts, one
// bolt more for each stage reached. Each depletion below the last stage cracks her
// further (a sound and a more opaque overlay) and brings more health; the ninth kills
// her with a splat and a shake, and every enemy shot in flight vanishes.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"
#include "game/enemies/BossStageCall.h"
#include "game/enemies/Enemy.h"

class BossMotherHen : public Enemy {
    QEL_DECLARE_CLASS(BossMotherHen)
public:
    static constexpr int32_t LASTSTAGE = 8;
    static constexpr int32_t kMaxStageOnWire = LASTSTAGE;

    // Her skins, the two-second attack, masks, points and loot.
    BossMotherHen();
    // The overlay, then the Enemy part.
    ~BossMotherHen() override;

    // Motion and the server's next leg, then the Enemy tick.
    void tick(double time, double dt) override;
    // The hen, then the crack overlay.
    void render() override;
    // The Enemy fields, then the stage.
    void netReplicate(Packet& packet) override;
    // The hit areas, then the overlay of the replicated stage.
    void netPostReplicate() override;
    // Clients: a crack sound every 0.5 s at most, never on a depleting hit.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // Below the last stage the next stage; at the last the real death.
    void die(GameObject* fromObject) override;
    // A ring of stage + 1 bolts with a random turn (every host alike).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Sender and bodies.
    void construct();
    void local_construct();
    void setStage(int32_t s);
    void local_setStage(int32_t s);
    void updateOverlay();

    // 1000 x s + 500.
    static int32_t stageHealth(int32_t s);
    // The overlay's alpha at a stage.
    static uint8_t overlayAlpha(int32_t s);

    double lastCrackTime = 0;
    int32_t stage = 0;
    Renderable stageOverlay;

    class ConstructRpc;
    class SetStageRpc;
    class HitRpc;
    class AttackRpc;
    class DieRpc;

private:
    void queueLeg();
};

class BossMotherHen::ConstructRpc : public EnemyConstructCall<BossMotherHen> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class BossMotherHen::SetStageRpc : public BossStageCall<BossMotherHen> {
    QEL_DECLARE_CLASS(SetStageRpc)
};

// Registered for every peer; hits, attacks and deaths travel as the Enemy calls.
class BossMotherHen::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class BossMotherHen::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

class BossMotherHen::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
