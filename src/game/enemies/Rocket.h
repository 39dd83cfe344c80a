// Rockets: small enemies that fly along their sequencer's path, pointing along it,
// trailing exhaust puffs, and blow up in smoke when they die. The homing rocket (the
// only kind the waves make) lays its own path on its first tick, from where it is
// along its heading to 100 units beyond a random player's ship, and explodes without
// points at its end. Rockets harm players by contact only.
#pragma once

#include "game/enemies/Enemy.h"

class Rocket : public Enemy {
    QEL_DECLARE_CLASS(Rocket)
public:
    static constexpr int32_t kPoints = 2500;

    // Skin, points and the coin loot; no attack schedule.
    Rocket();
    ~Rocket() override;

    // Motion; on clients the roll, the exhaust and the launch sound; the Enemy tick.
    void tick(double time, double dt) override;
    // The Enemy death, then the explosion on every host.
    void die(GameObject* fromObject) override;

    void local_construct();
    // Server: the explosion on every host.
    void explode();
    // Clients: two smoke bursts, the sound and a screen shake.
    void local_explode();

    bool bSoundPending = true;
    double smokeTimer = 0;
    double smokeInterval = 0.05;

    class ConstructRpc;
    class ExplodeRpc;
    class DieRpc;
};

class RocketHoming : public Rocket {
    QEL_DECLARE_CLASS(RocketHoming)
public:
    static constexpr float kOvershoot = 100.0f;
    static constexpr float kTangentLength = 200.0f;

    RocketHoming();
    ~RocketHoming() override;

    // The rocket's tick; on the server the path on the first tick, the end of it later.
    void tick(double time, double dt) override;
    // The Enemy fields, then the speed.
    void netReplicate(Packet& packet) override;

    // Sender; the speed is rounded as the peers receive it.
    void construct(float speed);
    void local_construct(float speed);

    bool bFirstTick = true;
    float _speed = 0;

    class ConstructRpc;

private:
    // Server: the path toward a random player's ship (the origin without one).
    void layPath();
};

// Registered for every peer; no plain rocket is made.
class Rocket::ConstructRpc : public EnemyConstructCall<Rocket> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class Rocket::ExplodeRpc : public EnemyTargetRpc<Rocket> {
    QEL_DECLARE_CLASS(ExplodeRpc)
public:
    void execute() override;
};

class Rocket::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

class RocketHoming::ConstructRpc : public EnemyConstructCall<RocketHoming> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _speed = 0;
};
