// The laser weapon's rays: children of the weapon at a fixed place relative to the
// ship. At every shot a ray looks along its heading for the nearest enemy area,
// strikes it, and tells the clients how long a beam to draw; the ray itself draws
// nothing. No impact ends it; it dies with the weapon's children.
//
// Creation (inside the weapon's power-level body, every host): new kind;
// registerObject; construct(owner, position relative to the ship, world heading);
// rpc_netPostReplicate; rpc_netPostInitialState; the weapon's rpc_addChild.
#pragma once

#include <cstdint>

#include "game/players/Bullet.h"

class Packet;
class PlayerInfo;

class BulletLaser : public BulletPersistent {
    QEL_DECLARE_CLASS(BulletLaser)
public:
    // Width 4, level 0, damage 100 of type 2.
    BulletLaser();
    ~BulletLaser() override;

    void construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float heading);
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float heading);
    // Server only, once per weapon shot: strikes the nearest enemy area on the ray and
    // sends the clients the beam to draw; one more shot fired.
    virtual void findTarget();
    // Clients: a LaserBeam of that length from the ray's origin into the beam layer.
    void local_setImpact(bool bImpact, float length, float impactHeading);

    // The position through the owner's ship's world matrix (fatal without an owner).
    D3DXVECTOR3 worldOrigin();

    int32_t beamLevel = 0;
    float width = 4.0f;

    class ConstructRpc;
    class SetImpactRpc;

protected:
    BulletLaser(float width, int32_t damage, int32_t beamLevel);
};

class BulletLaser2 : public BulletLaser {
    QEL_DECLARE_CLASS(BulletLaser2)
public:
    BulletLaser2(); // width 6, damage 200, level 1
    ~BulletLaser2() override;
};

class BulletLaser3 : public BulletLaser {
    QEL_DECLARE_CLASS(BulletLaser3)
public:
    BulletLaser3(); // width 8, damage 300, level 2
    ~BulletLaser3() override;
};

class BulletLaser4 : public BulletLaser {
    QEL_DECLARE_CLASS(BulletLaser4)
public:
    BulletLaser4(); // width 10, damage 400, level 3
    ~BulletLaser4() override;
};

class BulletLaser::ConstructRpc : public OwnedShotConstructRpc<BulletLaser> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

// Runs on clients only.
class BulletLaser::SetImpactRpc : public BulletTargetRpc<BulletLaser> {
    QEL_DECLARE_CLASS(SetImpactRpc)
public:
    SetImpactRpc() : TargetRpc(EXECONCLIENT) {}
    // A length or heading that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool bImpact = false;
    float length = 0;
    float impactHeading = 0;
};

// The world origin of a shot placed relative to its owner's ship (the ship's world
// matrix applied to its position); the position itself without a ship.
D3DXVECTOR3 shipRelativeOrigin(GameObject& shot);
