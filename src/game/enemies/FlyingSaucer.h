// The flying saucer in four sizes: it crosses the screen along its wave's path,
// hums once when it first comes into view and fires zig-zag bolts straight down in
// bursts of one, two (star system 5 on) or three (star system 10 on) every second. No
// hit reaction; it dies with sparks and a small explosion.
#pragma once

#include <cstdint>

#include "game/enemies/Enemy.h"

class Texture;

class FlyingSaucer : public Enemy {
    QEL_DECLARE_CLASS(FlyingSaucer)
public:
    static constexpr int32_t SIZES = 4;
    static constexpr float kScale[SIZES] = {0.5f, 0.75f, 1.0f, 1.5f};
    static constexpr int32_t kHealthBase[SIZES] = {100, 200, 300, 400};
    static constexpr int32_t kHealthStep = 100;
    static constexpr int32_t kPoints[SIZES] = {3000, 4000, 5000, 6000};
    static constexpr float kRadius = 18.0f; // times the scale

    // Bolt speed, the schedule, the loot and a random animation phase (cosmetic).
    FlyingSaucer();
    ~FlyingSaucer() override;

    // Motion; on clients the animation and the engine sound; then the Enemy tick.
    void tick(double time, double dt) override;
    // The Enemy fields, then the size.
    void netReplicate(Packet& packet) override;
    // The hit areas, the bolts per burst by star system and the points by size.
    void netPostReplicate() override;
    // The Enemy death, then (clients) sparks and a small explosion.
    void die(GameObject* fromObject) override;
    // A zig-zag bolt straight down (every host).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    void construct(int32_t size);
    void local_construct(int32_t size);

    // Bolts per burst in a star system.
    static int32_t burstFor(int32_t planet);
    // The engine sound's pitch offset for a saucer of that scale.
    static float enginePitch(float scale);

    float zapSpeed = 256.0f;
    bool bEngineSoundPending = true;
    int32_t size = 0;
    Texture* frames = nullptr; // a resource
    float animPhase = 0;

    class ConstructRpc;
    class DieRpc;
    class AttackRpc;
};

class FlyingSaucer::ConstructRpc : public EnemyConstructCall<FlyingSaucer> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // A size outside 0..3 fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _size = 0;
};

// Registered for every peer; deaths and attacks travel as the Enemy calls.
class FlyingSaucer::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

class FlyingSaucer::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};
