/*
 * Runs a held beam that picks a target on the server and shows it on clients. With each weapon
 * shot findTarget chooses the nearest area in the cone, sends an impact for it and sends a lock
 * call when the choice has changed. The lock, held in lockedTarget, is the link between the two
 * sides: tickLooks reads it every tick to aim the beam, place the flares and move the sound.
 * Positions stay relative to the ship, so each use goes through worldOrigin, which needs an owner.
 */
#include "game/players/BulletConeBeam.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/media/Interpolated.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Vector.h"
#include "engine/media/VertexBuffer.h"
#include "engine/net/NetRole.h"
#include "game/objects/BeamRenderable.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SoundEmitter.h"
#include "game/players/BulletLaser.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"

QEL_IMPLEMENT_DYNAMIC(BulletConeBeam)
QEL_IMPLEMENT_DYNAMIC(BulletLightning)
QEL_IMPLEMENT_DYNAMIC(BulletPlasma)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletConeBeam::ConstructRpc, BulletConeBeam_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletConeBeam::SetLockedTargetRpc, BulletConeBeam_SetLockedTargetRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletConeBeam::SetFiringRpc, BulletConeBeam_SetFiringRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletConeBeam::ImpactRpc, BulletConeBeam_ImpactRpc)

namespace {

constexpr float kFullTurn = 6.28318530718f;
// No area is that far (squared) from a beam's origin.
constexpr float kFarAway = 100000000.0f;
constexpr uint32_t kDebugCones = 0x100;

BeamRenderable* makeLightning() { return new LightningBeam; }
BeamRenderable* makePlasma() { return new PlasmaBeam; }

D3DXVECTOR3 along(const D3DXVECTOR3& origin, float angle, float distance) {
    return origin + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0) * distance;
}

} // namespace

// Makes a bare beam with no sounds or looks. The kind constructor delegates here, so the wobble
// and the emitter exist for both.
BulletConeBeam::BulletConeBeam()
    : wobble(new InterpolatedValue(0, kWobbleSpeed, true, false)), soundEmitter(new SoundEmitter) {}

BulletConeBeam::BulletConeBeam(int32_t kindDamageType, int32_t kindDamage, const char* missName, const char* hitName,
                               BeamRenderable* (*makeBeam)(), const char* flareFrame)
    : BulletConeBeam() {
    damageType = kindDamageType;
    damage = kindDamage;
    missSound = findSound(missName);
    hitSound = findSound(hitName);
    ClientSoundBlock client;
    // On the server the beam and flares stay null, which tickLooks and render test before touching
    // them.
    if (client.bSkip) return;
    beam = makeBeam();
    append(beam);
    originFlare = new Renderable;
    originFlare->setSkin(findSkin(flareFrame));
    append(originFlare);
    impactFlare = new Renderable;
    impactFlare->setSkin(findSkin(flareFrame));
    append(impactFlare);
}

BulletConeBeam::~BulletConeBeam() {
    delete soundEmitter;
    soundEmitter = nullptr;
    // The target is only referred to, so it is released here, while the emitter and the wobble are
    // owned and deleted.
    lockedTarget.assign(nullptr);
    delete wobble;
    wobble = nullptr;
}

D3DXVECTOR3 BulletConeBeam::worldOrigin() { return shipRelativeOrigin(*this); }

HitArea* BulletConeBeam::getLockedTarget() const { return static_cast<HitArea*>(lockedTarget.target); }

// Thicker beams shift the pitch upwards: thickness 0 gives -0.15, 0.5 gives 0 and 1 gives 0.15.
float BulletConeBeam::pitchOffset() const { return thickness * 0.3f - 0.15f; }

D3DXVECTOR3 BulletConeBeam::shipPosition() {
    PlayerInfo* player = getOwnerOrNull();
    PlayerObject* ship = player ? player->getShip() : nullptr;
    return ship ? ship->position : position;
}

void BulletConeBeam::construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float newConeHeading,
                               float newConeAngle, int32_t damageAmount, float newThickness) {
    ConstructRpc call;
    call._owner = owner;
    call._relPosition = relPosition;
    call._coneHeading = newConeHeading;
    call._coneAngle = newConeAngle;
    call.damageAmount = damageAmount;
    call._thickness = newThickness;
    sendCall(call, this);
}

void BulletConeBeam::local_construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float newConeHeading,
                                     float newConeAngle, int32_t damageAmount, float newThickness) {
    setOwner(owner);
    position = relPosition;
    invalidate();
    coneHeading = newConeHeading;
    // Replaces the damage the kind's constructor set, so the weapon's power level decides the
    // final amount.
    damage = damageAmount;
    coneAngle = newConeAngle;
    thickness = newThickness;
}

void BulletConeBeam::setFiring(bool b) {
    SetFiringRpc call;
    call._bFiring = b;
    sendCall(call, this);
}

void BulletConeBeam::local_setFiring(bool b) {
    bFiring = b;
    // Dropping the lock matters for the next burst: findTarget sends a lock call only on a change,
    // so with the old lock kept, firing again at the same area would leave the miss loop playing.
    if (!b) lockedTarget.assign(nullptr);
    ClientSoundBlock client;
    if (client.bSkip) return;
    if (bFiring) {
        soundEmitter->play(missSound, shipPosition(), pitchOffset(), 0);
    } else {
        soundEmitter->stop(SoundEmitter::kReplaceFade);
    }
}

void BulletConeBeam::setLockedTarget(HitArea* area) {
    SetLockedTargetRpc call;
    call._lockedTarget = area;
    sendCall(call, this);
}

// Handles both locking and letting go: a null area clears the lock and starts the miss loop.
// Firing is switched on in either case, so a beam that gets a lock call is shown even if its
// firing flag was still off.
void BulletConeBeam::local_setLockedTarget(HitArea* area) {
    lockedTarget.assign(area);
    bFiring = true;
    ClientSoundBlock client;
    if (client.bSkip) return;
    soundEmitter->play(area ? hitSound : missSound, shipPosition(), pitchOffset(), 0);
}

// Works in three steps: choose the nearest strikable area in the cone by its centre, reject it if
// its near edge is out of range, then report the impact and any change of lock. It must run under
// server control, since it sends calls, and needs an owner for worldOrigin.
void BulletConeBeam::findTarget() {
    const D3DXVECTOR3 origin = worldOrigin();
    HitArea* best = nullptr;
    float bestDistanceSquared = kFarAway;
    if (QelBase* list = enemyAreaList()) {
        for (BasicLink* link = list->firstChild; link; link = link->next) {
            HitArea* area = strikableArea(link);
            if (!area || !area->isInsideCone(origin, coneHeading, coneAngle, false)) continue;
            const D3DXVECTOR3 d = area->position - origin;
            const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
            // Strictly nearer: of equally near areas the first in list order wins.
            if (distanceSquared < bestDistanceSquared) {
                best = area;
                bestDistanceSquared = distanceSquared;
            }
        }
    }
    if (best) {
        // The choice went by centres, but the beam stops at the near edge: a centre 300 away with
        // radius 20 gives a distance of 280, and the impact is placed there.
        const D3DXVECTOR3 d = best->position - origin;
        const float angle = std::atan2(d.y, d.x);
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - best->radius;
        // A target must be nearer than the top of the play field is above the origin.
        if (float(viewHeight() / 2) - origin.y <= distance) {
            // With a view 600 high and the origin at y = -200 the limit is 300 + 200 = 500, so an
            // edge 500 or more away is refused. No other area is tried in its place.
            best = nullptr;
        } else {
            ImpactRpc call;
            call.areaHit = best;
            call.impactLocation = along(origin, angle, distance);
            // The impact call targets a Bullet, hence the cast. Its body calls the virtual impact,
            // so the override below still runs.
            sendCall(call, static_cast<Bullet*>(this));
        }
    }
    // The impact goes out with every shot, the lock only on a change; otherwise the hit loop would
    // be started again with each shot. A target refused for range is null by now and so releases
    // the lock too.
    if (best != getLockedTarget()) setLockedTarget(best);
    // Counted whether or not anything was struck, so misses show up against shotsImpacted.
    countShotFired();
}

void BulletConeBeam::impact(HitArea* areaHit, const D3DXVECTOR3& location) {
    Bullet::impact(areaHit, location);
    ClientSoundBlock client;
    if (client.bSkip || effectDetail() < 1) return;
    // The layer is tested first, so no burst is created that nothing would take.
    if (QelBase* layer = effectLayer()) layer->append(new GlintBurst(2, location, 50, 75, 0, kFullTurn, 0xFFFFFFFF, 2.0));
}

void BulletConeBeam::tick(double time, double dt) {
    wobble->tick(time, dt);
    {
        ClientSoundBlock client;
        if (!client.bSkip) tickLooks(dt);
    }
    // Calls QelBase directly, passing over the classes in between. The looks are set first, so the
    // base tick sees this tick's placement.
    QelBase::tick(time, dt);
}

// Places everything anew each tick: common sizes and visibility first, then either the locked
// branch, which returns early, or the free beam along the cone.
void BulletConeBeam::tickLooks(double) {
    // A bare beam has no looks; a beam whose player left this host has no origin.
    if (!beam || !originFlare || !impactFlare || !getOwnerOrNull()) return;
    // Makes the flares flicker: for thickness 1 a random value of 0 gives a size of 0.75 and a
    // value of 1 gives 3. Both flares share the size within a tick.
    const float w = thickness * 3.0f * (effectRandom() * 0.75f + 0.25f);
    const D3DXVECTOR3 flareScale(w, w, 1);
    // Only the width is scaled; the length is handed to setBeam.
    const D3DXVECTOR3 beamScale(1, thickness, 1);
    beam->bHidden = !bFiring;
    originFlare->bHidden = !bFiring;
    // Hidden by default and shown again in the locked branch, so a lost target cannot leave its
    // flare behind.
    impactFlare->bHidden = true;

    const D3DXVECTOR3 origin = worldOrigin();
    originFlare->set(nullptr, &origin, nullptr, &flareScale);

    if (HitArea* target = getLockedTarget()) {
        const D3DXVECTOR3 d = target->position - origin;
        // Measured again every tick from the target's present position, so the drawn beam follows
        // a moving target between the weapon's shots.
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - target->radius;
        const float angle = std::atan2(d.y, d.x);
        if (wobble->t >= 1) {
            // The beam bends toward the outer side of the ship it sits on.
            const float u = effectRandom();
            // With u = 0.25 a beam on the left gets -0.75, one on the right 0.25, and one in the
            // middle -0.5, which may fall to either side.
            const float bend = position.x < 0 ? u - 1.0f : position.x > 0 ? u : 2.0f * u - 1.0f;
            wobble->setTarget(bend, kWobbleSpeed);
        }
        beam->setBeam(distance, wobble->value, true);
        const D3DXVECTOR3 rotationToTarget(0, 0, angle);
        beam->set(nullptr, &origin, &rotationToTarget, &beamScale);
        impactFlare->bHidden = false;
        const D3DXVECTOR3 struck = along(origin, angle, distance);
        impactFlare->set(nullptr, &struck, nullptr, &flareScale);
        soundEmitter->setPosition(target->position.x, target->position.y, target->position.z);
        return;
    }

    // Without a lock the beam runs straight along the cone's heading, as long as the view is high,
    // and does not bend.
    beam->setBeam(float(viewHeight()), 0, false);
    const D3DXVECTOR3 rotationAlongCone(0, 0, coneHeading);
    beam->set(nullptr, &origin, &rotationAlongCone, &beamScale);
    // The lock can also be cleared without a lock call, as in local_setFiring. Comparing the
    // playing sound below starts the miss loop once instead of on every tick.
    const D3DXVECTOR3 ship = shipPosition();
    soundEmitter->setPosition(ship.x, ship.y, ship.z);
    // The target was just lost: back to the miss loop.
    if (hitSound && soundEmitter->getPlayingSound() == hitSound)
        soundEmitter->play(missSound, ship, pitchOffset(), 0);
}

void BulletConeBeam::render() {
    GameObject::render();
    if (!theQel || !(uint32_t(theQel->debugLevel) & kDebugCones) || !theQel->graphics || !beam) return;
    ClientSoundBlock client;
    if (client.bSkip) return;
    // A temporary Renderable serves as the cone's coordinate frame: its position is the one
    // tickLooks last gave the beam, and local2world turns the corners into world places.
    Renderable frame;
    frame.bSkipVisibility = true;
    const D3DXVECTOR3 frameRotation(0, 0, coneHeading);
    frame.set(nullptr, &beam->position, &frameRotation, nullptr);
    // coneAngle is the whole opening, split evenly about the heading: 0.5 draws edges at +0.25 and
    // -0.25, each 400 long.
    const float half = coneAngle / 2;
    const D3DXVECTOR3 corners[3] = {D3DXVECTOR3(0, 0, 0), along(D3DXVECTOR3(0, 0, 0), half, 400),
                                    along(D3DXVECTOR3(0, 0, 0), -half, 400)};
    const UColor colours[3] = {0x2000FFFF, 0x40FFFFFF, 0x40FFFFFF};
    // The corners are already in world coordinates, so a world transform left over from earlier
    // drawing would move them a second time.
    theQel->graphics->resetWorldTransform();
    VertexBuffer strip(3);
    for (int i = 0; i < 3; ++i) {
        D3DXVECTOR3 p;
        frame.local2world(p, corners[i]);
        strip.pVertices[i] = Vertex{p.x, p.y, p.z, colours[i], 0.0f, 0.0f};
    }
    strip.upload();
    strip.draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
}

// The same body writes and reads, so the order of the fields is the message format and both ends
// must agree on it. The lock is not among the fields added here; it travels in its own call.
void BulletConeBeam::netReplicate(Packet& packet) {
    Bullet::netReplicate(packet);
    packet.doFloat16(coneHeading);
    packet.doFloat16(coneAngle);
    packet.doBool(bFiring);
    packet.doInt(damage);
    packet.doFloat16(thickness);
    if (!packet.bWriting && !(std::isfinite(coneHeading) && std::isfinite(coneAngle) && std::isfinite(thickness)))
        packet.fail();
}

// ---------------------------------------------------------------------------

BulletLightning::BulletLightning()
    : BulletConeBeam(4, 10, "lightningMiss", "lightningHit", makeLightning, "flareSmall:1") {}
BulletLightning::~BulletLightning() = default;

BulletPlasma::BulletPlasma() : BulletConeBeam(8, 100, "plasmaMiss", "plasmaHit", makePlasma, "flareSmall:0") {}
BulletPlasma::~BulletPlasma() = default;

// ---------------------------------------------------------------------------

void BulletConeBeam::ConstructRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(_owner);
    doPlanePoint(packet, _relPosition);
    packet.doFloat16(_coneHeading);
    packet.doFloat16(_coneAngle);
    packet.doInt(damageAmount);
    packet.doFloat16(_thickness);
    // The angles and thickness feed the cone test and the drawing on every later tick, so a bad
    // value is refused before local_construct can store it.
    if (!packet.bWriting && !(std::isfinite(_relPosition.x) && std::isfinite(_relPosition.y) &&
                              std::isfinite(_coneHeading) && std::isfinite(_coneAngle) && std::isfinite(_thickness)))
        packet.fail();
}

void BulletConeBeam::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
    addPropertyVector(list, "_relPosition", _relPosition);
    addPropertyFloat(list, "_coneHeading", _coneHeading);
    addPropertyFloat(list, "_coneAngle", _coneAngle);
    addPropertyInt(list, "damageAmount", damageAmount);
    addPropertyFloat(list, "_thickness", _thickness);
}

void BulletConeBeam::ConstructRpc::execute() {
    target->local_construct(_owner, _relPosition, _coneHeading, _coneAngle, damageAmount, _thickness);
}

void BulletConeBeam::SetLockedTargetRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(_lockedTarget);
}

void BulletConeBeam::SetLockedTargetRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<HitArea>(list, "_lockedTarget", _lockedTarget);
}

// A null area is not skipped here, unlike in the impact call, because null is how findTarget lets
// go of a target.
void BulletConeBeam::SetLockedTargetRpc::execute() { target->local_setLockedTarget(_lockedTarget); }

void BulletConeBeam::SetFiringRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doBool(_bFiring);
}

void BulletConeBeam::SetFiringRpc::addPropertiesTo(BasicLink* list) { addPropertyBool(list, "_bFiring", _bFiring); }

void BulletConeBeam::SetFiringRpc::execute() { target->local_setFiring(_bFiring); }
