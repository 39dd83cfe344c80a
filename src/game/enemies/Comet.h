// A tough comet (300 health, 1000 points in every star system) that crosses the field
// in a straight line, spinning, with a flickering tail drawn on clients, and bursts
// into sparks when destroyed. It never attacks; it keeps a margin of twice its skin
// width beyond the field before it counts as gone.
#pragma once

#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyHelpers.h"

class Renderable;

class Comet : public Enemy {
    QEL_DECLARE_CLASS(Comet)
public:
    static constexpr int32_t kHealth = 300;
    static constexpr float kRadius = 100.0f; // times the scale

    // Skin, points, loot, spin and tail phase (cosmetic); the tail on clients only.
    Comet();
    ~Comet() override;

    // Flies (every host); the server removes one that left; clients spin and place
    // the tail.
    void tick(double time, double dt) override;
    // The Enemy fields, then the velocity.
    void netReplicate(Packet& packet) override;
    // The Enemy death, then (clients) a spark flare and a rock sound.
    void die(GameObject* fromObject) override;

    // Sender; the values are rounded as the peers receive them.
    void construct(const D3DXVECTOR3& position, float speed, float heading, float scale);
    void local_construct(const D3DXVECTOR3& position, float speed, float heading, float scale);

    float spinRate = 0;
    float tailPhase = 0;
    Renderable* tail = nullptr; // a child; null on the server
    D3DXVECTOR3 velocity{0, 0, 0};

    class ConstructRpc;
    class DieRpc;
};

class Comet::ConstructRpc : public FlightConstructCall<Comet> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class Comet::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
