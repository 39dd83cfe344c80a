// The base of the two beam weapons (lightning and plasma). They spawn nothing per
// shot: their children are cone beams fixed to the ship, switched on while fire is
// held, each striking once per weapon shot.
#pragma once

#include "game/players/Weapon.h"
#include "game/players/WeaponRpc.h"

class BulletConeBeam;

class WeaponBeam : public Weapon {
    QEL_DECLARE_CLASS(WeaponBeam)
public:
    WeaponBeam();

    // Server: every beam strikes in child order, then the kick. No fire call.
    void fire() override;
    // Server: the start and stop calls.
    void startFiring() override;
    void stopFiring() override;
    // Every host: every beam on or off.
    virtual void local_startFiring();
    virtual void local_stopFiring();

    class StartFiringRpc;
    class StopFiringRpc;

    // One beam of a row: its place relative to the ship, cone heading, damage and
    // thickness.
    struct BeamSpec {
        float dx;
        float dy;
        float coneHeading;
        int32_t damage;
        float thickness;
    };

protected:
    // Every host: the base level, the old beams destroyed, then the row's beams of
    // the kind `make` allocates, with the cone angle, as the weapon's children.
    void rebuildBeams(int32_t level, const BeamSpec* row, int count, float coneAngle,
                      BulletConeBeam* (*make)());

private:
    void setBeamsFiring(bool b);
};

// The beam weapons' calls: only the target travels; a target that is not a beam
// weapon fails the message. Every host runs them; no client may make them.
using WeaponBeamTargetRpc = TargetRpc<WeaponBeam>;

class WeaponBeam::StartFiringRpc : public WeaponBeamTargetRpc {
    QEL_DECLARE_CLASS(StartFiringRpc)
public:
    void execute() override;
};

class WeaponBeam::StopFiringRpc : public WeaponBeamTargetRpc {
    QEL_DECLARE_CLASS(StopFiringRpc)
public:
    void execute() override;
};
