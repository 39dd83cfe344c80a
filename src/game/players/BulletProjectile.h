// The projectiles of the blaster, the neutron gun and the fork gun: sprites that fly
// straight from the ship, strike the first enemy area they touch and vanish, or
// leave the screen. The default bullet starts slow and accelerates; the fork and the
// neutron bullets fly at a constant speed. Each family has stronger kinds for higher
// power levels, which use their family's construct call.
//
// Creation, inside the weapon's fire body (every host): new kind; registerObject;
// construct(owner, position, heading); rpc_netPostReplicate; rpc_netPostInitialState;
// the player-bullet layer's rpc_addChild.
#pragma once

#include <cstdint>

#include "game/players/Bullet.h"

class Packet;
class PlayerInfo;

// Owner, position and turn of a new projectile, and one more shot fired (every host).
void constructProjectile(Bullet& bullet, PlayerInfo* owner, const D3DXVECTOR3& position, float heading);

class BulletDefault : public Bullet {
    QEL_DECLARE_CLASS(BulletDefault)
public:
    // Damage 100 of type 2, radius 6, 128 units/s gaining 384 per second.
    BulletDefault();
    ~BulletDefault() override;

    // Accelerates and flies (every host); on the server leaves or strikes.
    void tick(double time, double dt) override;
    // The GameObject fields, then `speed` as its four raw bytes.
    void netReplicate(Packet& packet) override;
    // Bullet::impact, then sparks on clients at high detail.
    void impact(HitArea* areaHit, const D3DXVECTOR3& location) override;

    void construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading);
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading);

    float hitRadius = 6.0f;
    float acceleration = 384.0f;
    float speed = 128.0f;

    class ConstructRpc;
    class ImpactRpc;

protected:
    // The kind's frame of "bulletDefault".
    explicit BulletDefault(const char* frame);
};

class BulletDefaultLarge : public BulletDefault {
    QEL_DECLARE_CLASS(BulletDefaultLarge)
public:
    // Damage 200, radius 10.
    BulletDefaultLarge();
    ~BulletDefaultLarge() override;
};

class BulletFork : public Bullet {
    QEL_DECLARE_CLASS(BulletFork)
public:
    // Damage 300 of type 16 at 512 units/s.
    BulletFork();
    ~BulletFork() override;

    // Flies (every host); on the server strikes, then leaves.
    void tick(double time, double dt) override;

    void construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading);
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading);

    static constexpr float kHitRadius = 8.0f;
    float speed = 512.0f;

    class ConstructRpc;

protected:
    explicit BulletFork(const char* frame);
};

class BulletForkLarge : public BulletFork {
    QEL_DECLARE_CLASS(BulletForkLarge)
public:
    // Damage 450.
    BulletForkLarge();
    ~BulletForkLarge() override;
};

class BulletNeutron : public Bullet {
    QEL_DECLARE_CLASS(BulletNeutron)
public:
    // Damage 175 of type 8, radius 3, 512 units/s.
    BulletNeutron();
    ~BulletNeutron() override;

    // Flies (every host); on the server strikes, then leaves.
    void tick(double time, double dt) override;
    // Bullet::impact, then a spray on clients at high detail.
    void impact(HitArea* areaHit, const D3DXVECTOR3& location) override;

    void construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading);
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading);

    float hitRadius = 3.0f;
    float speed = 512.0f;

    class ConstructRpc;
    class ImpactRpc;

protected:
    BulletNeutron(const char* frame, int32_t damage, float hitRadius, float speed);
};

class BulletNeutron2 : public BulletNeutron {
    QEL_DECLARE_CLASS(BulletNeutron2)
public:
    // Damage 300, radius 5, 544 units/s.
    BulletNeutron2();
    ~BulletNeutron2() override;
};

class BulletNeutron3 : public BulletNeutron {
    QEL_DECLARE_CLASS(BulletNeutron3)
public:
    // Damage 500, radius 8, 576 units/s.
    BulletNeutron3();
    ~BulletNeutron3() override;
};

class BulletDefault::ConstructRpc : public OwnedShotConstructRpc<BulletDefault> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class BulletFork::ConstructRpc : public OwnedShotConstructRpc<BulletFork> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class BulletNeutron::ConstructRpc : public OwnedShotConstructRpc<BulletNeutron> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
// Registered and runnable; nothing sends them.
class BulletDefault::ImpactRpc : public BulletImpactCallRpc {
    QEL_DECLARE_CLASS(ImpactRpc)
};
class BulletNeutron::ImpactRpc : public BulletImpactCallRpc {
    QEL_DECLARE_CLASS(ImpactRpc)
};
