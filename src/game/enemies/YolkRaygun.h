// A gun of the yolk-shell boss, its barrel pointing down: it slides back and forth in
// its own stretch of the boss's frame, bobbing with its horizontal position, and every
// few seconds stops, charges and fires a yolk beam straight down. It has no health, so
// shots never harm it; it leaves play with the boss (a member of the boss's group).
#pragma once

#include <cstdint>

#include "game/enemies/Enemy.h"

class YolkRaygun : public Enemy {
    QEL_DECLARE_CLASS(YolkRaygun)
public:
    enum State : int32_t { STATE_IDLE = 0, STATE_MOVE = 1, STATE_CHARGE = 2, STATE_FIRE = 3, STATE_REST = 4 };
    static constexpr float kHeight = 150.0f;     // of its stretch in the boss's frame
    static constexpr float kMoveSpeed = 150.0f;  // units per second, ticked twice
    static constexpr float kBobDepth = 110.0f;
    static constexpr double kChargeTime = 1.0;
    static constexpr double kRestTime = 1.5;

    YolkRaygun();
    ~YolkRaygun() override;

    // The sequencer twice; the bobbing position; the server ends a move; Enemy tick.
    void tick(double time, double dt) override;
    // The Enemy fields, the state and the stretch.
    void netReplicate(Packet& packet) override;
    // The cycle: move, charge, fire, rest (every host).
    void onStateEntered() override;
    // The yolk beam straight down (every host).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Sender; the bounds are rounded as the peers receive them.
    void construct(float movementXmin, float movementXmax);
    void local_construct(float movementXmin, float movementXmax);

    // Where the gun hangs for a sequencer output.
    static D3DXVECTOR3 bobbed(const D3DXVECTOR3& output);

    float _movementXmin = 0;
    float _movementXmax = 0;

    class ConstructRpc;
    class AttackRpc;
    class StateChangedRpc;
};

class YolkRaygun::ConstructRpc : public EnemyConstructCall<YolkRaygun> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _movementXmin = 0;
    float _movementXmax = 0;
};

class YolkRaygun::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};

// The state-entry body on the target; state changes travel as the GameObject call.
class YolkRaygun::StateChangedRpc : public EnemyTargetRpc<YolkRaygun> {
    QEL_DECLARE_CLASS(StateChangedRpc)
public:
    void execute() override;
};
