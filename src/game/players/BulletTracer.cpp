/*
 * Moves streak-shaped shots and finds what they strike. position is the front of the streak and
 * travelled its distance from the start point; impact distances use the same scale. tick advances
 * both on every host, then the server tests a stretch behind the front, sends SetImpactDistanceRpc
 * at the first strike and ends the tracer once its tail has passed that point or it is off the
 * screen. Clients trim the drawn streak by the same distances. local_construct must run first, as
 * it sets velocity, scale and the side to strike.
 */
#include "game/players/BulletTracer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/MuzzleFlare.h"
#include "game/objects/SegmentedQuad.h"
#include "game/players/PlayerInfo.h"

QEL_IMPLEMENT_DYNAMIC(BulletTracer)
QEL_IMPLEMENT_DYNAMIC(BulletGatling)
QEL_IMPLEMENT_DYNAMIC(BulletGatling2)
QEL_IMPLEMENT_DYNAMIC(BulletGatling3)
QEL_IMPLEMENT_DYNAMIC(BulletThickLaser)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletTracer::ConstructRpc, BulletTracer_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletTracer::SetImpactDistanceRpc, BulletTracer_SetImpactDistanceRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletGatling::ImpactRpc, BulletGatling_ImpactRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletThickLaser::ImpactRpc, BulletThickLaser_ImpactRpc)

namespace {

// A flare where a tracer struck, on clients only.
void flareOnClients(const D3DXVECTOR3& location, UColor colour, float size, double rate) {
    NestedServerCallGuard client;
    if (client.bSkip) return;
    if (QelBase* layer = effectLayer()) layer->append(new MuzzleFlare(location, colour, size, rate, 0));
}

} // namespace

BulletTracer::BulletTracer() {
    // An impact must not end the tracer, because the rest of the streak still has to run into the
    // struck point; tick sets bDead later. Each tracer makes its own quad, since setSpan alters it
    // per shot.
    bDestroyedOnImpact = false;
    bOwnsSkin = true;
    setSkin(new SegmentedQuad);
}

BulletTracer::~BulletTracer() = default;

SegmentedQuad* BulletTracer::streak() const { return static_cast<SegmentedQuad*>(pSkin); }

float BulletTracer::streakLength() const {
    const SegmentedQuad* quad = streak();
    return quad && quad->templateQuad ? quad->templateQuad->width : 0.0f;
}

void BulletTracer::setStreakFrame(const char* frame) {
    streak()->copyFrom(findFrame(frame));
    invalidate();
}

void BulletTracer::tick(double, double dt) {
    travelled += float(speed * dt);
    position += velocity * float(dt);
    invalidate();

    const float length = streakLength();
    {
        NestedBroadcastGuard server;
        if (!server.bSkip) {
            if (!isOnScreen()) bDead = true;
            // Ends once the tail is past the impact: with length 100 and an impact at 300, when
            // travelled exceeds 400.
            if (bImpacted && impactDistance + length < travelled) bDead = true;
            if (!bImpacted) {
                // Only the part of the streak that has left the muzzle takes part.
                const float tested = std::min(hitSegmentFraction * length, travelled);
                // While the streak is still coming out, tested can equal travelled; the tail is
                // then the start point, so nothing behind the muzzle is struck.
                const D3DXVECTOR3 tail = position - direction * tested;
                float distance = 0;
                HitArea* area = firstStrikableArea(bPlayerOwned ? enemyAreaList() : playerAreaList(),
                                                   [&](HitArea* candidate) {
                                                       // Reset per candidate, so that the value left at the
                                                       // end is that of the accepted area and not of a
                                                       // rejected one.
                                                       distance = 0;
                                                       return candidate->intersectsBeam(tail, heading, tested, 0,
                                                                                        &distance);
                                                   });
                if (area) {
                    SetImpactDistanceRpc call;
                    // travelled - tested is the tail's distance from the start, and distance
                    // counts on from the tail: 300 - 50 + 20 puts the impact at 270.
                    call._impactDistance = travelled - tested + distance;
                    sendCall(call, this);
                    reportImpact(area, tail + direction * distance);
                    bImpacted = true;
                }
            }
        }
    }

    NestedServerCallGuard client;
    if (client.bSkip) return;
    // a is the part not yet out of the muzzle: length 100 and travelled 30 give 70, and later it
    // goes below zero. b is the part beyond the impact: travelled 330 against 300 gives 30. A
    // switched-off trim passes 0.
    const float a = bTrimAtMuzzle ? length - travelled : 0.0f;
    const float b = bTrimAtImpact ? travelled - impactDistance : 0.0f;
    streak()->setSpan(a, b);
}

void BulletTracer::netReplicate(Packet& packet) {
    Bullet::netReplicate(packet);
    // These let a host that gets the tracer in mid-flight go on moving and trimming it. Reading
    // and writing share this order.
    doPlanePoint(packet, velocity);
    packet.doFloat16(impactDistance);
    packet.doFloat16(travelled);
    packet.doFloat16(speed);
    if (!packet.bWriting && !(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(travelled) &&
                              std::isfinite(speed)))
        packet.fail();
}

void BulletTracer::construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading, float newSpeed) {
    ConstructRpc call;
    call._owner = owner;
    call._position = position;
    call._heading = heading;
    call._speed = newSpeed;
    sendCall(call, this);
}

void BulletTracer::local_construct(PlayerInfo* owner, const D3DXVECTOR3& newPosition, float newHeading,
                                   float newSpeed) {
    setOwner(owner);
    // Without an owner the shot counts as an enemy's, and tick tests the player areas. The owner
    // has to be set before this line.
    bPlayerOwned = getOwnerOrNull() != nullptr;
    setHeading(newHeading);
    position = newPosition;
    invalidate();
    speed = newSpeed;
    velocity = direction * speed;
    rotation.z = newHeading;
    invalidate();
    // thickness comes from the kind's constructor and scales only the height; x stays 1, so that
    // streakLength matches the drawn length.
    scale = D3DXVECTOR3(1, thickness, 1);
    invalidate();
    // Every tracer counts, the enemies' thick lasers too.
    countShotFired();
}

// ---------------------------------------------------------------------------

BulletGatling::BulletGatling() {
    damageType = 2;
    damage = 50;
    thickness = 0.5f;
    bTrimAtMuzzle = false;
    setStreakFrame("bulletGatling:1");
}

BulletGatling::~BulletGatling() = default;

void BulletGatling::impact(HitArea* areaHit, const D3DXVECTOR3& location) {
    Bullet::impact(areaHit, location);
    if (effectDetail() >= 1) flareOnClients(location, 0xFFFFFFFF, 1.0f, 6.0);
}

BulletGatling2::BulletGatling2() {
    // Replaces the 50 and 0.5 set by BulletGatling; frame, damage type and untrimmed muzzle stay.
    damage = 75;
    thickness = 0.85f;
}

BulletGatling2::~BulletGatling2() = default;

BulletGatling3::BulletGatling3() {
    damage = 125;
    thickness = 1.0f;
}

BulletGatling3::~BulletGatling3() = default;

BulletThickLaser::BulletThickLaser() { setStreakFrame("thickLaser:0"); }

BulletThickLaser::~BulletThickLaser() = default;

void BulletThickLaser::impact(HitArea* areaHit, const D3DXVECTOR3& location) {
    Bullet::impact(areaHit, location);
    flareOnClients(location, 0xFF00FF00, 3.0f, 0.75);
}

// ---------------------------------------------------------------------------

void BulletTracer::ConstructRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(_owner);
    doPlanePoint(packet, _position);
    packet.doFloat16(_heading);
    packet.doFloat16(_speed);
    if (!packet.bWriting &&
        !(std::isfinite(_position.x) && std::isfinite(_position.y) && std::isfinite(_heading) && std::isfinite(_speed)))
        packet.fail();
}

void BulletTracer::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
    addPropertyVector(list, "_position", _position);
    addPropertyFloat(list, "_heading", _heading);
    addPropertyFloat(list, "_speed", _speed);
}

void BulletTracer::ConstructRpc::execute() { target->local_construct(_owner, _position, _heading, _speed); }

void BulletTracer::SetImpactDistanceRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doFloat16(_impactDistance);
    // Only NaN is refused; an infinite distance passes.
    if (!packet.bWriting && std::isnan(_impactDistance)) packet.fail();
}

void BulletTracer::SetImpactDistanceRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_impactDistance", _impactDistance);
}

// Stores the distance and no more; tick trims or ends the streak by it.
void BulletTracer::SetImpactDistanceRpc::execute() { target->impactDistance = _impactDistance; }
