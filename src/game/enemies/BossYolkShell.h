// The first form of the final boss: a huge egg-shell surface that sinks from above
// until its lower part fills the top of the play field, carrying four yolk ray-guns as
// its members. It must be broken five times: each break refills its health and sends
// a swarm of wandering chickens with gifts and power-ups; the fifth releases the yolk.
//
// The construct, stage and die bodies run on every host and draw only from NetRandom,
// so every host builds the same stages, pickups and chickens.
#pragma once

#include <cstdint>

#include "game/enemies/BossStageCall.h"
#include "game/enemies/EnemyGroup.h"

class BossYolkShell : public EnemyGroup {
    QEL_DECLARE_CLASS(BossYolkShell)
public:
    static constexpr int32_t kLastStage = 4;
    static constexpr int32_t kMaxStageOnWire = kLastStage;
    static constexpr int32_t kStageHealth = 80000;

    // Points, skin, thirty random coins; counts in the statistics; not ended by empty.
    BossYolkShell();
    ~BossYolkShell() override;

    // The Enemy fields, then the stage.
    void netReplicate(Packet& packet) override;
    // Clients: a crack sound at most every 0.5 s, none on the killing hit.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // A break: the next stage; the fifth: power-ups, the yolk, then the real death.
    void die(GameObject* fromObject) override;

    // Sender and bodies.
    void construct();
    void local_construct();
    void setStage(int32_t stage);
    void local_setStage(int32_t stage);

    int32_t bossStage = 0;
    double lastCrackTime = 0;

    class ConstructRpc;
    class SetStageRpc;
    class HitRpc;
    class DieRpc;
};

class BossYolkShell::ConstructRpc : public EnemyConstructCall<BossYolkShell> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

// A stage outside 0..4 fails the message.
class BossYolkShell::SetStageRpc : public BossStageCall<BossYolkShell> {
    QEL_DECLARE_CLASS(SetStageRpc)
};

// Registered for every peer; hits and deaths travel as the Enemy calls.
class BossYolkShell::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class BossYolkShell::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
