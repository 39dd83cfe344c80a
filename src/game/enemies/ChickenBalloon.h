// A chicken under a bunch of balloons. Each time its health runs out it loses a
// balloon and gets fresh health; with the last one gone it drops out of its path and
// falls spinning below the field, where it is lost unless shot first. It sways, drops
// eggs and is worth more than a plain chicken.
#pragma once

#include <cstdint>

#include "engine/media/Interpolated.h"
#include "game/enemies/Enemy.h"

class ChickenBalloon : public Enemy {
    QEL_DECLARE_CLASS(ChickenBalloon)
public:
    // Stages 0..4 have balloons; stage 5 falls.
    static constexpr int32_t MAXSTAGE = 5;
    // A killing hit that overshoots by this much or more kills at any stage.
    static constexpr int32_t kOverkill = 1000;

    // The skin and the loot (food only).
    ChickenBalloon();
    ~ChickenBalloon() override;

    // Motion with the hurt bounce, the sway or the spin, then the Enemy tick.
    void tick(double time, double dt) override;
    // The Enemy fields, the stage and the sway phase.
    void netReplicate(Packet& packet) override;
    // The egg schedule, the points and the stage skin.
    void netPostReplicate() override;
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // A balloon lost, or (falling, or a large overshoot) the death.
    void die(GameObject* fromObject) override;
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Senders.
    void construct(int32_t startingStage);
    void setStage(int32_t stage);
    // Bodies.
    void local_construct(int32_t startingStage);
    void local_setStage(int32_t stage);

    // The body skin numbered by the stage.
    void updateStageSkin();
    // The pop sound's pitch offset at a stage 0..3.
    static float popPitch(int32_t stage);

    int32_t _enemyStage = 0;
    float swingPhase = 0;
    double lastPluckTime = 0;
    InterpolatedValue hurtOffset;

    class ConstructRpc;
    class SetStageRpc;
    class AttackRpc;
    class HitRpc;
    class DieRpc;
};

class ChickenBalloon::ConstructRpc : public EnemyConstructCall<ChickenBalloon> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // A starting stage outside 0..4 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t startingStage = 0;
};

class ChickenBalloon::SetStageRpc : public EnemyTargetRpc<ChickenBalloon> {
    QEL_DECLARE_CLASS(SetStageRpc)
public:
    // A stage outside 0..5 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _enemyStage = 0;
};

// Registered for every peer; sent as the Enemy calls.
class ChickenBalloon::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

class ChickenBalloon::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class ChickenBalloon::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
