/*
 * Moves and times the enemies' shots: bolts that fly straight and end on a hit or off the screen,
 * and taper beams that open, hold and close from a fixed place. Both start with a construct call
 * whose body stores the values on each host. From then on every host advances the shot in its own
 * tick, while the server alone tests the player areas and sets bDead. A taper beam is driven by
 * progress, which decides its angle, whether it can strike and when it ends.
 */
#include "game/players/BulletEnemy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/SoundEmitter.h"
#include "game/objects/TaperQuad.h"

QEL_IMPLEMENT_DYNAMIC(BulletPurpleBolt)
QEL_IMPLEMENT_DYNAMIC(BulletZigZag)
QEL_IMPLEMENT_DYNAMIC(BulletTaperBeam)
QEL_IMPLEMENT_DYNAMIC(BulletTaperBeamGreen)
QEL_IMPLEMENT_DYNAMIC(BulletTaperBeamRed)
QEL_IMPLEMENT_DYNAMIC(BulletTaperBeamYolk)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletPurpleBolt::ConstructRpc, BulletPurpleBolt_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletZigZag::ConstructRpc, BulletZigZag_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletTaperBeam::ConstructRpc, BulletTaperBeam_ConstructRpc)

namespace {

// The first quarter of a beam's life opens it, the last quarter closes it.
constexpr float kOpenEnd = 0.25f;
constexpr float kCloseStart = 0.75f;
// Every mesh after the first is this long, whatever the kind.
constexpr float kMeshLength = 1000.0f;
constexpr float kFirstMeshWidth = 8.0f;
constexpr double kScrollWrap = 256.0;
constexpr double kSoundFade = 0.25;

// Works for any call with these three fields, so the bolt kinds differ only in the call class they
// pass.
template <class Call, class T>
void sendBoltConstruct(T* bolt, const D3DXVECTOR3& position, float heading, float speed) {
    Call call;
    call._relPosition = position;
    call._heading = heading;
    call._speed = speed;
    sendCall(call, bolt);
}

} // namespace

template <class T>
void BoltConstructRpc<T>::serialize(Packet& packet) {
    BulletTargetRpc<T>::serialize(packet);
    doPlanePoint(packet, _relPosition);
    packet.doFloat16(_heading);
    packet.doFloat16(_speed);
    // A NaN speed or heading would spoil the position on the first tick and every one after, so
    // the message fails instead.
    if (!packet.bWriting &&
        !(std::isfinite(_relPosition.x) && std::isfinite(_relPosition.y) && std::isfinite(_heading) && std::isfinite(_speed)))
        packet.fail();
}

template <class T>
void BoltConstructRpc<T>::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_relPosition", _relPosition);
    addPropertyFloat(list, "_heading", _heading);
    addPropertyFloat(list, "_speed", _speed);
}

// The member bodies of the template are defined in this file, so both kinds are instantiated here
// for use elsewhere. A new bolt kind needs a line of its own.
template class BoltConstructRpc<BulletPurpleBolt>;
template class BoltConstructRpc<BulletZigZag>;

// ---------------------------------------------------------------------------

BoltBullet::BoltBullet(const char* frame) { setSkin(findSkin(frame)); }

void BoltBullet::local_construct(const D3DXVECTOR3& newPosition, float newHeading, float newSpeed) {
    position = newPosition;
    invalidate();
    setHeading(newHeading);
    // The heading is also written to rotation.z so that the picture turns with the flight, and
    // invalidate follows because the rotation changed after the first call.
    rotation.z = newHeading;
    invalidate();
    speed = newSpeed;
}

void BoltBullet::tick(double, double dt) {
    // Runs on every host before the guard, so clients move the bolt from its speed and direction
    // without a call for each step.
    position += direction * float(speed * dt);
    invalidate();

    NestedBroadcastGuard server;
    if (server.bSkip) return;
    // Tests the position after this tick's step. The search stops at the first match, so a bolt
    // reports at most one hit per tick.
    HitArea* area = firstStrikableArea(
        playerAreaList(), [&](HitArea* candidate) { return candidate->sweptOverlapsPoint(position, kExtraRadius); });
    if (area) areaHit(area);
    // Ends a bolt that missed; one that struck is ended by impact.
    if (!isOnScreen()) bDead = true;
}

void BoltBullet::netReplicate(Packet& packet) {
    Bullet::netReplicate(packet);
    packet.doFloat16(speed);
    if (!packet.bWriting && !std::isfinite(speed)) packet.fail();
}

BulletPurpleBolt::BulletPurpleBolt() : BoltBullet("bulletPurpleBolt:0") {}
BulletPurpleBolt::~BulletPurpleBolt() = default;

void BulletPurpleBolt::construct(const D3DXVECTOR3& position, float heading, float newSpeed) {
    sendBoltConstruct<ConstructRpc>(this, position, heading, newSpeed);
}

BulletZigZag::BulletZigZag() : BoltBullet("bulletZigZag:0") {}
BulletZigZag::~BulletZigZag() = default;

void BulletZigZag::construct(const D3DXVECTOR3& position, float heading, float newSpeed) {
    sendBoltConstruct<ConstructRpc>(this, position, heading, newSpeed);
}

// ---------------------------------------------------------------------------

BulletTaperBeam::BulletTaperBeam() : soundEmitter(new SoundEmitter) {
    // No impact ends the beam, so it can strike again on later ticks; its life ends in tick.
    bDestroyedOnImpact = false;
    bSkipVisibility = true;
    // Each beam of a kind gets a mesh of its own, which tick reshapes, so the skin cannot be
    // shared and belongs to the beam.
    bOwnsSkin = true;
}

BulletTaperBeam::BulletTaperBeam(const char* frame, const char* sound, float kindNearWidth, float kindScrollSpeed,
                                 float kindBeamLength)
    : BulletTaperBeam() {
    beamSound = findSound(sound);
    nearWidth = kindNearWidth;
    scrollSpeed = kindScrollSpeed;
    beamLength = kindBeamLength;
    auto* quad = new TaperQuad;
    quad->setTextureFrom(findFrame(frame));
    quad->bTexCoordsFromPosition = true;
    quad->buildLinear(kMeshLength, kFirstMeshWidth, kFirstMeshWidth);
    quad->setOrigin(4);
    setSkin(quad);
}

BulletTaperBeam::~BulletTaperBeam() {
    enemyOwner.assign(nullptr);
    delete soundEmitter;
    soundEmitter = nullptr;
}

// The cast relies on the kind constructor having set a TaperQuad as the skin. A bare beam has
// none, so callers that may meet one test for null.
TaperQuad* BulletTaperBeam::mesh() const { return static_cast<TaperQuad*>(pSkin); }

// Opens fast and settles gently, holds, then closes fast at first and slowly at the end. With a
// spread of 0.4, p = 0.125 gives s = 0.5 and an angle of 0.3, p = 0.5 gives the full 0.4, and p =
// 0.875 gives r = 0.5 and 0.1.
float BulletTaperBeam::openingAngle(float beamSpread, float p) {
    if (p < kOpenEnd) {
        const float s = std::clamp(p / kOpenEnd, 0.0f, 1.0f);
        return beamSpread * (1 - (1 - s) * (1 - s));
    }
    if (p <= kCloseStart) return beamSpread;
    const float r = std::clamp((p - kCloseStart) / (1 - kCloseStart), 0.0f, 1.0f);
    return beamSpread * (1 - r) * (1 - r);
}

// Both ends count, and at both the angle is already or still the full spread, so a beam never
// strikes while it is partly open.
bool BulletTaperBeam::isActiveAt(float p) { return p >= kOpenEnd && p <= kCloseStart; }

void BulletTaperBeam::tick(double, double dt) {
    // timeFactor is the share of its life the beam passes per second: at 0.5 it lasts 2 seconds
    // and can strike from 0.5 s to 1.5 s.
    progress += float(timeFactor * dt);
    const float angle = openingAngle(spread, progress);
    {
        NestedBroadcastGuard server;
        if (!server.bSkip) {
            if (isActiveAt(progress)) {
                HitArea* area = firstStrikableArea(playerAreaList(), [&](HitArea* candidate) {
                    return candidate->isInsideCone(position, heading, angle, true);
                });
                if (area) areaHit(area);
            }
            // The enemy that fired must still be there; a beam constructed with a null enemy ends
            // on its first server tick.
            if (progress >= 1 || !enemyOwner.target) {
                bDead = true;
                return;
            }
        }
    }

    NestedServerCallGuard client;
    // From here on it is picture only, and a bare beam has no mesh to reshape.
    if (client.bSkip || !mesh()) return;
    TaperQuad* quad = mesh();
    // The wrap keeps the offset small, so it does not lose float precision over time: 250 plus 256
    // * 0.05 is 262.8, which becomes 6.8.
    quad->texOffset.x = float(std::fmod(double(quad->texOffset.x) + scrollSpeed * dt, kScrollWrap));
    // The near end keeps its width while the far end follows the angle: 0.3 gives about 296, and 0
    // closes it to a point.
    quad->buildLinear(kMeshLength, nearWidth, kMeshLength * std::sin(angle));
}

void BulletTaperBeam::netReplicate(Packet& packet) {
    Bullet::netReplicate(packet);
    packet.doFloat16(spread);
    // Sent along so that a host receiving the beam in mid-life shows the right opening instead of
    // starting from closed.
    packet.doFloat16(progress);
    packet.doDouble16(timeFactor);
    if (!packet.bWriting && !(std::isfinite(spread) && std::isfinite(progress) && std::isfinite(timeFactor)))
        packet.fail();
}

void BulletTaperBeam::construct(GameObject* enemy, const D3DXVECTOR3& origin, float newHeading, float newSpread,
                                double newTimeFactor) {
    ConstructRpc call;
    call._enemyOwner = enemy;
    call.origin = origin;
    call._heading = newHeading;
    call._spread = newSpread;
    call._timeFactor = newTimeFactor;
    sendCall(call, this);
}

void BulletTaperBeam::local_construct(GameObject* enemy, const D3DXVECTOR3& origin, float newHeading,
                                      float newSpread, double newTimeFactor) {
    enemyOwner.assign(enemy);
    position = origin;
    invalidate();
    setHeading(newHeading);
    rotation.z = newHeading;
    invalidate();
    spread = newSpread;
    timeFactor = newTimeFactor;
    if (beamSound) soundEmitter->play(beamSound, origin, 0, kSoundFade);
}

BulletTaperBeamGreen::BulletTaperBeamGreen()
    : BulletTaperBeam("taperBeamGreen:0", "greenBeamSound", 8.0f, 256.0f, 1000.0f) {}
BulletTaperBeamGreen::~BulletTaperBeamGreen() = default;

BulletTaperBeamRed::BulletTaperBeamRed() : BulletTaperBeam("taperBeamRed:0", "redBeamSound", 8.0f, 256.0f, 1000.0f) {
    // Only the red beam's first mesh takes the kind's length.
    mesh()->buildLinear(beamLength, kFirstMeshWidth, kFirstMeshWidth);
    mesh()->setOrigin(4);
}
BulletTaperBeamRed::~BulletTaperBeamRed() = default;

BulletTaperBeamYolk::BulletTaperBeamYolk()
    : BulletTaperBeam("taperBeamYolk:0", "yolkBeamSound", 30.0f, 512.0f, 600.0f) {}
BulletTaperBeamYolk::~BulletTaperBeamYolk() = default;

// ---------------------------------------------------------------------------

void BulletTaperBeam::ConstructRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(_enemyOwner);
    doPlanePoint(packet, origin);
    packet.doFloat16(_heading);
    packet.doFloat16(_spread);
    packet.doDouble16(_timeFactor);
    // A NaN timeFactor would make progress NaN, and the test for progress reaching 1 would then
    // never end the beam.
    if (!packet.bWriting && !(std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(_heading) &&
                              std::isfinite(_spread) && std::isfinite(_timeFactor)))
        packet.fail();
}

void BulletTaperBeam::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<GameObject>(list, "_enemyOwner", _enemyOwner);
    addPropertyVector(list, "origin", origin);
    addPropertyFloat(list, "_heading", _heading);
    addPropertyFloat(list, "_spread", _spread);
    addPropertyDouble(list, "_timeFactor", _timeFactor);
}

void BulletTaperBeam::ConstructRpc::execute() {
    target->local_construct(_enemyOwner, origin, _heading, _spread, _timeFactor);
}
