// The beams of the lightning and plasma guns: children of the weapon at a fixed
// place relative to the ship. While fire is held, every weapon shot strikes the
// nearest enemy area inside a cone in front of the beam (decided on the server by
// findTarget) and the clients draw a crackling or glowing beam to it. No impact
// ends a beam; it dies with the weapon's children.
//
// Creation (inside the weapon's power-level body, every host): new kind;
// registerObject; construct(owner, position relative to the ship, cone heading,
// cone angle, damage, thickness); rpc_netPostReplicate; rpc_netPostInitialState;
// the weapon's rpc_addChild.
#pragma once

#include <cstdint>

#include "engine/core/ObjectRef.h"
#include "game/players/Bullet.h"

class BeamRenderable;
class InterpolatedValue;
class Packet;
class PlayerInfo;
class Renderable;
class Sound;
class SoundEmitter;

class BulletConeBeam : public BulletPersistent {
    QEL_DECLARE_CLASS(BulletConeBeam)
public:
    BulletConeBeam();
    // Lets the sound fade out over 0.25 s.
    ~BulletConeBeam() override;

    // The wobble (every host); on clients the beam, flares and sound follow.
    void tick(double time, double dt) override;
    // The GameObject render; with debug bit 0x100 on clients, the cone.
    void render() override;
    // The GameObject fields, then coneHeading, coneAngle, bFiring, damage, thickness.
    void netReplicate(Packet& packet) override;
    // Bullet::impact, then glints on clients at high detail.
    void impact(HitArea* areaHit, const D3DXVECTOR3& location) override;
    // Server only, once per weapon shot: strikes the nearest enemy area in the cone,
    // locks on or off when the choice changes; one more shot fired.
    virtual void findTarget();

    void construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float coneHeading, float coneAngle,
                   int32_t damageAmount, float thickness);
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float coneHeading, float coneAngle,
                         int32_t damageAmount, float thickness);
    void setFiring(bool b);
    void local_setFiring(bool b);
    void setLockedTarget(HitArea* area);
    void local_setLockedTarget(HitArea* area);

    // The position through the owner's ship's world matrix (fatal without an owner).
    D3DXVECTOR3 worldOrigin();
    HitArea* getLockedTarget() const;

    // Local children, made on clients only (null on the server).
    BeamRenderable* beam = nullptr;
    Renderable* originFlare = nullptr;
    Renderable* impactFlare = nullptr;
    Sound* missSound = nullptr;
    Sound* hitSound = nullptr;
    float thickness = 0;
    InterpolatedValue* wobble = nullptr; // owned
    ObjectRef lockedTarget{this};        // a HitArea
    SoundEmitter* soundEmitter = nullptr; // owned
    float coneHeading = 0;
    float coneAngle = 0;
    bool bFiring = false;

    static constexpr float kWobbleSpeed = 20.0f;

    class ConstructRpc;
    class SetLockedTargetRpc;
    class SetFiringRpc;
    class ImpactRpc;

protected:
    // A kind: its damage, sounds and, on clients, beam and flares.
    BulletConeBeam(int32_t damageType, int32_t damage, const char* missSound, const char* hitSound,
                   BeamRenderable* (*makeBeam)(), const char* flareFrame);

private:
    // Pitch of the loops by the thickness.
    float pitchOffset() const;
    // The owner's ship's position, or the beam's origin without a ship.
    D3DXVECTOR3 shipPosition();
    void tickLooks(double dt);
};

class BulletLightning : public BulletConeBeam {
    QEL_DECLARE_CLASS(BulletLightning)
public:
    // Damage 10 of type 4, a LightningBeam.
    BulletLightning();
    ~BulletLightning() override;
};

class BulletPlasma : public BulletConeBeam {
    QEL_DECLARE_CLASS(BulletPlasma)
public:
    // Damage 100 of type 8, a PlasmaBeam.
    BulletPlasma();
    ~BulletPlasma() override;
};

class BulletConeBeam::ConstructRpc : public BulletTargetRpc<BulletConeBeam> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // Values that are not finite fail the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    PlayerInfo* _owner = nullptr;
    D3DXVECTOR3 _relPosition{0, 0, 0};
    float _coneHeading = 0;
    float _coneAngle = 0;
    int32_t damageAmount = 0;
    float _thickness = 0;
};

class BulletConeBeam::SetLockedTargetRpc : public BulletTargetRpc<BulletConeBeam> {
    QEL_DECLARE_CLASS(SetLockedTargetRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    HitArea* _lockedTarget = nullptr;
};

class BulletConeBeam::SetFiringRpc : public BulletTargetRpc<BulletConeBeam> {
    QEL_DECLARE_CLASS(SetFiringRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bFiring = false;
};

class BulletConeBeam::ImpactRpc : public BulletImpactCallRpc {
    QEL_DECLARE_CLASS(ImpactRpc)
};
