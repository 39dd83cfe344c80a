// Tracers: a streak of fixed length (the width of its image frame) that flies
// straight, strikes the first area its leading part touches, and flies on into the
// target while the part beyond the impact is cut away, until the whole streak has
// gone in. It strikes at most once. The gatling gun fires them at the enemies; the
// enemies' tentacle laser guns fire the thick laser (no owner) at the players.
//
// Creation (inside a body every host runs): new kind; registerObject; construct(owner
// or null, position, heading, speed); rpc_netPostReplicate; rpc_netPostInitialState;
// rpc_addChild into the player-bullet layer (owned) or the enemy-shot layer.
#pragma once

#include <cstdint>

#include "game/players/Bullet.h"

class Packet;
class PlayerInfo;
class SegmentedQuad;

class BulletTracer : public Bullet {
    QEL_DECLARE_CLASS(BulletTracer)
public:
    // Not ended by its impact; an owned SegmentedQuad skin without a frame.
    BulletTracer();
    ~BulletTracer() override;

    // Flies (every host); on the server ends or strikes; on clients trims the streak.
    void tick(double time, double dt) override;
    // The GameObject fields, then velocity (x, y), impactDistance, travelled, speed.
    void netReplicate(Packet& packet) override;

    void construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading, float speed);
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading, float speed);

    // The streak's skin, and its length (the frame's width; 0 without a frame).
    SegmentedQuad* streak() const;
    float streakLength() const;

    bool bTrimAtMuzzle = true;
    bool bTrimAtImpact = true;
    float hitSegmentFraction = 0.8f;
    float thickness = 1.0f;
    bool bImpacted = false;
    bool bPlayerOwned = false;
    D3DXVECTOR3 velocity{0, 0, 0};
    float impactDistance = 99999.0f;
    float travelled = 0;
    float speed = 0;

    class ConstructRpc;
    class SetImpactDistanceRpc;

protected:
    // Copies the frame into the streak's skin.
    void setStreakFrame(const char* frame);
};

class BulletGatling : public BulletTracer {
    QEL_DECLARE_CLASS(BulletGatling)
public:
    // "bulletGatling:1", damage 50 of type 2, thickness 0.5, grows out of the muzzle.
    BulletGatling();
    ~BulletGatling() override;

    // Bullet::impact, then a white flare on clients at high detail.
    void impact(HitArea* areaHit, const D3DXVECTOR3& location) override;

    class ImpactRpc;
};

class BulletGatling2 : public BulletGatling {
    QEL_DECLARE_CLASS(BulletGatling2)
public:
    // Damage 75, thickness 0.85.
    BulletGatling2();
    ~BulletGatling2() override;
};

class BulletGatling3 : public BulletGatling {
    QEL_DECLARE_CLASS(BulletGatling3)
public:
    // Damage 125, thickness 1.
    BulletGatling3();
    ~BulletGatling3() override;
};

class BulletThickLaser : public BulletTracer {
    QEL_DECLARE_CLASS(BulletThickLaser)
public:
    // "thickLaser:0" with the base's damage 1 of type 0.
    BulletThickLaser();
    ~BulletThickLaser() override;

    // Bullet::impact, then a green flare on clients at any detail.
    void impact(HitArea* areaHit, const D3DXVECTOR3& location) override;

    class ImpactRpc;
};

class BulletTracer::ConstructRpc : public BulletTargetRpc<BulletTracer> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // Values that are not finite fail the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    PlayerInfo* _owner = nullptr;
    D3DXVECTOR3 _position{0, 0, 0};
    float _heading = 0;
    float _speed = 0;
};

class BulletTracer::SetImpactDistanceRpc : public BulletTargetRpc<BulletTracer> {
    QEL_DECLARE_CLASS(SetImpactDistanceRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _impactDistance = 0;
};

// Registered and runnable; nothing sends them.
class BulletGatling::ImpactRpc : public BulletImpactCallRpc {
    QEL_DECLARE_CLASS(ImpactRpc)
};
class BulletThickLaser::ImpactRpc : public BulletImpactCallRpc {
    QEL_DECLARE_CLASS(ImpactRpc)
};
