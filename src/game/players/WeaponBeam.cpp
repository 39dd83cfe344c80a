/*
 * Keeps a set of cone beams as children of the weapon and drives them in place of spawned bullets.
 * A level change rebuilds the set through rebuildBeams; start and stop travel as calls that switch
 * the beams, and fire makes each one look for a target. All three find the beams by walking the
 * child list, so there is no separate list to keep up to date.
 */
#include "game/players/WeaponBeam.h"

#include "engine/net/RPC.h"
#include "game/players/BulletConeBeam.h"
#include "game/players/WeaponShots.h"

QEL_IMPLEMENT_DYNAMIC(WeaponBeam)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponBeam::StartFiringRpc, WeaponBeam_StartFiringRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(WeaponBeam::StopFiringRpc, WeaponBeam_StopFiringRpc)

WeaponBeam::WeaponBeam() = default;

void WeaponBeam::rebuildBeams(int32_t level, const BeamSpec* row, int count, float coneAngle,
                              BulletConeBeam* (*make)()) {
    // The base version is named in full, so that an override which calls rebuildBeams is not
    // entered again.
    Weapon::local_setPowerLevel(level);
    // The old beams go first, otherwise each level change would add a row on top of the last. With
    // a count of 0 or less the weapon is left without beams.
    rpc_destroyChildren();
    if (count <= 0)
        return;
    PlayerInfo* shooter = getOwner();
    for (int i = 0; i < count; ++i) {
        const BeamSpec& b = row[i];
        launchShot(make(), this, [&](BulletConeBeam& beam) {
            beam.construct(shooter, D3DXVECTOR3(b.dx, b.dy, 0), b.coneHeading, coneAngle, b.damage,
                           b.thickness);
        });
    }
}

void WeaponBeam::fire() {
    // Children of other kinds are passed over by the cast. Weapon::fire is not called, so no
    // FireRpc is sent and spawnShot does not run.
    for (BasicLink* child = firstChild; child; child = child->next)
        if (auto* beam = dynamic_cast<BulletConeBeam*>(child))
            beam->findTarget();
    kickOwnerShip(*this, -8.0f);
}

void WeaponBeam::startFiring() {
    StartFiringRpc call;
    sendCall(call, this);
}

void WeaponBeam::stopFiring() {
    StopFiringRpc call;
    sendCall(call, this);
}

void WeaponBeam::local_startFiring() {
    setBeamsFiring(true);
}

void WeaponBeam::local_stopFiring() {
    setBeamsFiring(false);
}

void WeaponBeam::setBeamsFiring(bool b) {
    for (BasicLink* child = firstChild; child; child = child->next)
        if (auto* beam = dynamic_cast<BulletConeBeam*>(child))
            beam->setFiring(b);
}

void WeaponBeam::StartFiringRpc::execute() {
    target->local_startFiring();
}

void WeaponBeam::StopFiringRpc::execute() {
    target->local_stopFiring();
}
