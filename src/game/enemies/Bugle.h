// The egg drone: a tough enemy that moves under its sequencer facing left or right and
// at regular intervals beeps, flashes and, half a second later, fires a zap across the
// whole field; the first player-side area on the zap line takes 100 damage of type 2.
// Shots that hit it ricochet audibly.
#pragma once

#include <cstdint>

#include "game/enemies/Enemy.h"

class Bugle : public Enemy {
    QEL_DECLARE_CLASS(Bugle)
public:
    enum State : int32_t { STATE_WAITING = 0, STATE_WARNING = 1, STATE_ZAP = 2 };
    static constexpr int32_t kZapDamage = 100;
    static constexpr int32_t kZapDamageType = 2;
    static constexpr double kWarningTime = 0.5;
    // In the bugle's own frame (mirrored with it).
    static constexpr float kMuzzleX = 48.0f;
    static constexpr float kMuzzleY = -15.0f;
    static constexpr float kFlareHeight = 58.0f;

    // Skin, 15000 points, atom loot; the zap as long as the field is wide.
    Bugle();
    ~Bugle() override;

    // The sequencer's position; the warning flare above it; then the Enemy tick.
    void tick(double time, double dt) override;
    // The Enemy fields, the state, the facing and the pause between zaps.
    void netReplicate(Packet& packet) override;
    // The hit areas, then the mirroring by the facing.
    void netPostReplicate() override;
    // 1: beep and flash, zap in 0.5 s; 2: the zap (server), beep again after the pause.
    void onStateEntered() override;
    // The ricochet of a hit that does not kill.
    void onHit(const D3DXVECTOR3& damageLocation, bool bLethal) override;
    // The Enemy death, then (clients) sparks and a small explosion.
    void die(GameObject* fromObject) override;
    // The zap: the server strikes the first player area on the line; clients show it.
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Sender; the delays are rounded as the peers receive them.
    void construct(double initialFireDelay, double interFireDelay, int32_t facingSign);
    void local_construct(double initialFireDelay, double interFireDelay, int32_t facingSign);
    // Server: the zap on that area, on every host.
    void zapArea(HitArea* area);
    void local_zapArea(HitArea* area);

    // The zap's start in the field: the muzzle through the world matrix.
    D3DXVECTOR3 muzzle() const;
    // Server: the first live player-side area the zap line crosses, or null.
    HitArea* findZapTarget() const;

    float beamLength = 0;
    double lastRicochetTime = 0;
    int32_t _facingSign = 1;
    double _interFireDelay = 0;

    class ConstructRpc;
    class AttackRpc;
    class ZapAreaRpc;
    class HitRpc;
    class DieRpc;
    class StateChangedRpc;
};

class Bugle::ConstructRpc : public EnemyConstructCall<Bugle> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    double initialFireDelay = 0;
    double _interFireDelay = 0;
    int32_t _facingSign = 1;
};

class Bugle::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

class Bugle::ZapAreaRpc : public EnemyTargetRpc<Bugle> {
    QEL_DECLARE_CLASS(ZapAreaRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Skipped when the area is unknown here or has no holder.
    void execute() override;

    HitArea* areaHit = nullptr;
};

// Registered for every peer; sent by nothing.
class Bugle::HitRpc : public EnemyHitCall {
    QEL_DECLARE_CLASS(HitRpc)
};

class Bugle::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

// The state-entry body on the target; state changes travel as the GameObject call.
class Bugle::StateChangedRpc : public EnemyTargetRpc<Bugle> {
    QEL_DECLARE_CLASS(StateChangedRpc)
public:
    void execute() override;
};
