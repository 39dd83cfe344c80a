// A game object that belongs to one player and moves with that player's ship, as a
// child of the ship's add-on node; the ship reads its two flags.
#pragma once

#include "game/objects/GameObject.h"

class AddOn : public GameObject {
    QEL_DECLARE_CLASS(AddOn)
public:
    AddOn();
    ~AddOn() override;

    // The ship draws this add-on before its own parts.
    bool bRenderBehindShip = false;
    // While it is one of the ship's add-ons the ship ignores every hit.
    bool bProtectsShip = false;

    // Registered and runnable; nothing sends it.
    class SetOwnerRpc;
};

// What the frying pan and the energy orb share: they circle their owner's ship at a
// fixed radius and spin rate, with one player-side area that makes them vanish when
// it touches an enemy area.
class OrbitingAddOn : public AddOn {
public:
    // The orbit on every host; on the server the periodic angle correction and the
    // collision scan. `rollOffset` turns the sprite against the orbit angle.
    void tickOrbit(double dt, float rollOffset);
    // The angle correction, sent every this many network ticks.
    static constexpr int32_t kAngleCorrectionTicks = 100;

    // Sets the dead flag on the server; the enemy is left alone.
    void areaHit(HitArea* myArea, HitArea* otherArea) override;
    void netReplicate(Packet& packet) override;

    // The orbit fields of the construct call, which runs once (isBuilt).
    void setOrbit(PlayerInfo* owner, float radius, float spinRate, float angleOffset);
    // Sends the class's angle correction.
    virtual void sendAngle() = 0;
    // _angle += spinRate x dt, wrapped into [0, 2 pi).
    static float advanceAngle(float angle, float spinRate, double dt);

    float _radius = 0;
    float _spinRate = 0;
    float _angleOffset = 0;
    float _angle = 0;
};
