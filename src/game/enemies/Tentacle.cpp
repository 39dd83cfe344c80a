/*
 * Draws and aims a flexible arm with a gun near its tip. The sequencer gives the root; converge
 * sets a target, from which bendValue curves the strip and aimAngle turns the gun. Each tick works
 * outward from root to strip to gun, and the object's own position ends up at the gun. sendFire
 * sends a call that runs fire when it executes, and the four gun classes differ in skin, muzzle
 * distance and shot.
 */
#include "game/enemies/Tentacle.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/MuzzleFlare.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/StripSkin.h"
#include "game/players/BulletEnemy.h"
#include "game/players/BulletTracer.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(Tentacle)
QEL_IMPLEMENT_DYNAMIC(TentacleLaserGun)
QEL_IMPLEMENT_DYNAMIC(TentacleBeamGun)
QEL_IMPLEMENT_DYNAMIC(TentacleEggGun)
QEL_IMPLEMENT_DYNAMIC(TentacleBoltGun)
QEL_IMPLEMENT_DYNAMIC_NAMED(Tentacle::ConstructRpc, Tentacle_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Tentacle::ConvergeRpc, Tentacle_ConvergeRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Tentacle::FireRpc, Tentacle_FireRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(TentacleLaserGun::FireRpc, TentacleLaserGun_FireRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(TentacleBeamGun::FireRpc, TentacleBeamGun_FireRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(TentacleEggGun::FireRpc, TentacleEggGun_FireRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(TentacleBoltGun::FireRpc, TentacleBoltGun_FireRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
// The sinusoidal ease-in-out of the bend and the aim, one move per second by default.
constexpr int32_t kEaseInOut = 5;
constexpr float kDefaultRate = 1.0f;
// The strip's body anchor: the middle of its left edge, at the tentacle's root.
constexpr int kLeftMiddle = 4;
// How far short of the strip's end the gun sits.
constexpr float kGunInset = 10.0f;

float quantized(float v) { return quantizeFloat16(v); }

} // namespace

Tentacle::Tentacle()
    : bendValue(kEaseInOut, kDefaultRate, true, false), aimAngle(kEaseInOut, kDefaultRate, true, true) {
    // netPostReplicate makes the strip with new and hands its pointer to the body, so the body has
    // to own it.
    tentacleBody.bOwnsSkin = true;
}

Tentacle::~Tentacle() = default;

// Null until netPostReplicate has run. The cast relies on tentacleBody holding no other kind of
// skin.
StripSkin* Tentacle::strip() const { return static_cast<StripSkin*>(tentacleBody.pSkin); }

// tick moves position to the gun, so the root must come from the sequencer; position is only the
// fallback without one.
D3DXVECTOR3 Tentacle::basePosition() const { return motionSequencer ? motionSequencer->absOutputPos : position; }

// Heading 0 with k at 75 gives a point 75 units along x from the origin; heading pi / 2 gives one
// as far along y.
D3DXVECTOR3 Tentacle::muzzle(const D3DXVECTOR3& origin, float heading, float k) {
    return origin + k * D3DXVECTOR3(std::cos(heading), std::sin(heading), 0);
}

// ---------------------------------------------------------------------------
// Construction and replication

void Tentacle::construct(const D3DXVECTOR3& relPosition, float rest, bool bLongBody) {
    ConstructRpc call;
    // Rounded here to what the packet can carry, so that the sender applies the same values as its
    // peers; converge and sendFire do likewise.
    call.relPosition = quantizedPlanePoint(relPosition);
    call._refRotation = quantized(rest);
    call._bLong = bLongBody;
    sendCall(call, this);
}

void Tentacle::local_construct(const D3DXVECTOR3& relPosition, float rest, bool bLongBody) {
    Enemy::local_construct();
    restRotation = rest;
    bLong = bLongBody;
    motionSequencer->setRelOutput(relPosition, 0, 1.0f);
    createHitArea(D3DXVECTOR3(-16, 0, 0), kAreaRadius);
}

void Tentacle::netPostReplicate() {
    Enemy::netPostReplicate();
    // A repeated call keeps the strip it already has. The build waits for this step because bLong,
    // which picks the texture, is known only after construction or replication.
    if (tentacleBody.pSkin) return;
    auto* body = new StripSkin;
    body->segments = effectDetail() != 0 ? kStripSegments : kStripSegmentsLowDetail;
    body->setSegments();
    body->setTextureFrom(findFrame(bLong ? "tentacle:0" : "tentacle:1"));
    body->setOrigin(kLeftMiddle);
    tentacleBody.setSkin(body);
}

void Tentacle::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doBool(bLong);
    packet.doFloat16(restRotation);
    packet.doVector2(targetLocation);
    // Only x and y travel, so a reader clears z itself.
    if (!packet.bWriting) targetLocation.z = 0;
    // Both moves travel too, so a peer that receives the tentacle halfway through a bend can go on
    // from there.
    bendValue.netReplicate(packet);
    aimAngle.netReplicate(packet);
}

// ---------------------------------------------------------------------------
// Reaching and aiming

void Tentacle::converge(const D3DXVECTOR3& target, float convergeSpeed) {
    ConvergeRpc call;
    call._targetLocation = quantizedPlanePoint(target);
    call.convergeSpeed = quantized(convergeSpeed);
    sendCall(call, this);
}

void Tentacle::local_converge(const D3DXVECTOR3& target, float convergeSpeed) {
    bendValue.speed = convergeSpeed;
    aimAngle.speed = convergeSpeed;
    targetLocation = target;
    const D3DXVECTOR3 base = basePosition();
    // The bend is measured from the rest direction: with rest at -pi / 2 and a target 100 right of
    // and 100 below the root, a is -pi / 4 and the bend is pi / 4 in size.
    const float a = std::atan2(target.y - base.y, target.x - base.x);
    // Both restart from where they are, so nothing jumps.
    bendValue.setTarget(angleDifference(restRotation, a), 0);
    aimAngle.setTarget(a, 0);
}

void Tentacle::tick(double time, double dt) {
    tickMotion(time, dt);
    bendValue.tick(time, dt);
    // The gun moves as the strip bends, so the angle to the target changes even when the target
    // does not. position still holds the place from before this tick's own set call below.
    aimAngle.retarget(std::atan2(targetLocation.y - position.y, targetLocation.x - position.x));
    aimAngle.tick(time, dt);

    StripSkin* body = strip();
    // The bend goes in before local2world, which has to find the end of the strip as it is bent
    // now.
    if (body) body->setParameter(bendValue.value);
    const D3DXVECTOR3 base = basePosition();
    const D3DXVECTOR3 bodyTurn(0, 0, restRotation);
    tentacleBody.set(nullptr, &base, &bodyTurn, nullptr);

    D3DXVECTOR3 gun = base;
    // For a strip 200 wide local x is 90, ten short of the half width. Without a strip the gun
    // stays at the root.
    if (body) tentacleBody.local2world(gun, D3DXVECTOR3(body->width / 2 - kGunInset, 0, 0));
    const D3DXVECTOR3 gunTurn(0, 0, aimAngle.value);
    set(nullptr, &gun, &gunTurn, nullptr);
    Enemy::tick(time, dt);
}

void Tentacle::render() {
    // The strip goes first so that the gun is drawn over its end.
    tentacleBody.render();
    Enemy::render();
}

// ---------------------------------------------------------------------------
// Firing

void Tentacle::sendFire(const D3DXVECTOR3& origin, float heading) {
    FireRpc call;
    call.origin = quantizedPlanePoint(origin);
    call._heading = quantized(heading);
    sendCall(call, this);
}

// A tentacle without a gun class takes the call and does nothing.
void Tentacle::fire(const D3DXVECTOR3&, float) {}

// The shot is constructed before the post-replicate step because such steps can derive values from
// constructed fields, and it joins the layer last. The caller's construct supplies the arguments
// that differ by shot type.
template <class T, class Construct>
T* Tentacle::launchShot(Construct&& construct) {
    auto* shot = new T;
    THEROLE->registerObject(shot);
    construct(*shot);
    shot->rpc_netPostReplicate();
    shot->rpc_netPostInitialState();
    if (GameController* gc = GC; gc && gc->enemyShotLayer) gc->enemyShotLayer->rpc_addChild(shot);
    return shot;
}

TentacleLaserGun::TentacleLaserGun() { setSkin(findSkin("lasergun:0")); }
TentacleLaserGun::~TentacleLaserGun() = default;

void TentacleLaserGun::fire(const D3DXVECTOR3& origin, float heading) {
    const D3DXVECTOR3 at = muzzle(origin, heading, 75);
    launchShot<BulletThickLaser>([&](BulletThickLaser& laser) { laser.construct(nullptr, at, heading, 200); });
    {
        NestedServerCallGuard client;
        if (!client.bSkip && effectDetail() >= 1)
            addOverEffect(new ParticleSpray(10, at, 50, 100, heading, kPi, 1.0, 0xFF40FF00));
    }
    playSoundAt(findSound("zap2"), origin, 0, 0.1f);
}

TentacleBeamGun::TentacleBeamGun() { setSkin(findSkin("lasergun:1")); }
TentacleBeamGun::~TentacleBeamGun() = default;

void TentacleBeamGun::fire(const D3DXVECTOR3& origin, float heading) {
    const D3DXVECTOR3 at = muzzle(origin, heading, 84);
    launchShot<BulletTaperBeamRed>(
        [&](BulletTaperBeamRed& beam) { beam.construct(this, at, heading, kPi / 16, 1.0); });
    NestedServerCallGuard client;
    if (!client.bSkip) addOverEffect(new MuzzleFlare(at, 0xFFFF0000, 1.5f, 1.0, 0));
}

TentacleEggGun::TentacleEggGun() { setSkin(findSkin("lasergun:2")); }
TentacleEggGun::~TentacleEggGun() = default;

void TentacleEggGun::fire(const D3DXVECTOR3& origin, float heading) {
    launchEgg(muzzle(origin, heading, 20), heading, 200, false, true);
    playSoundAt(findSound("tubePop"), origin, 0, 0.5f);
}

TentacleBoltGun::TentacleBoltGun() { setSkin(findSkin("lasergun:4")); }
TentacleBoltGun::~TentacleBoltGun() = default;

void TentacleBoltGun::fire(const D3DXVECTOR3& origin, float heading) {
    const D3DXVECTOR3 at = muzzle(origin, heading, 60);
    launchShot<BulletPurpleBolt>([&](BulletPurpleBolt& bolt) { bolt.construct(at, heading, 384); });
    {
        // The guard's own block ends before the sound, so the sound call is reached on every host.
        NestedServerCallGuard client;
        if (!client.bSkip) addOverEffect(new MuzzleFlare(at, 0xFF8000FF, 1.0f, 2.0, 0));
    }
    playSoundAt(findSound("zap3"), origin, 0, 0.1f);
}

// ---------------------------------------------------------------------------
// Calls

void Tentacle::ConstructRpc::serialize(Packet& packet) {
    // The same calls read and write, so their order is the wire format: base fields first, then
    // point, angle and flag.
    EnemyConstructCall<Tentacle>::serialize(packet);
    doWirePoint(packet, relPosition);
    doWireFloat(packet, _refRotation);
    packet.doBool(_bLong);
}

void Tentacle::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "relPosition", relPosition);
    addPropertyFloat(list, "_refRotation", _refRotation);
    addPropertyBool(list, "_bLong", _bLong);
}

void Tentacle::ConstructRpc::execute() { target->local_construct(relPosition, _refRotation, _bLong); }

void Tentacle::ConvergeRpc::serialize(Packet& packet) {
    EnemyTargetRpc<Tentacle>::serialize(packet);
    doWirePoint(packet, _targetLocation);
    doWireFloat(packet, convergeSpeed);
}

void Tentacle::ConvergeRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_targetLocation", _targetLocation);
    addPropertyFloat(list, "convergeSpeed", convergeSpeed);
}

void Tentacle::ConvergeRpc::execute() { target->local_converge(_targetLocation, convergeSpeed); }

void TentacleFireCall::serialize(Packet& packet) {
    EnemyTargetRpc<Tentacle>::serialize(packet);
    doWirePoint(packet, origin);
    doWireFloat(packet, _heading);
}

void TentacleFireCall::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "origin", origin);
    addPropertyFloat(list, "_heading", _heading);
}

// Called through the base type, this reaches the fire of the actual gun class, or the empty one.
void TentacleFireCall::execute() { target->fire(origin, _heading); }
