/*
 * Carries a shot's hit from the server's test to the struck object on every host. The call sent by
 * areaHit comes back through reportImpact with the shot's own position, and the call sent by
 * reportImpact ends in impact, which passes on the damage, may end the shot and counts it. The
 * calls drop a hit whose area or holder is gone. The lookups at the end give shots the game's
 * lists, layers and statistics, and return null when no game is running, so callers test before
 * use.
 */
#include "game/players/Bullet.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(Bullet)
QEL_IMPLEMENT_DYNAMIC(BulletPersistent)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bullet::AreaHitRpc, Bullet_AreaHitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Bullet::ImpactRpc, Bullet_ImpactRpc)

namespace {

// An area that can take a hit on this host: a holder must be there to pass it on.
bool canTakeHit(const HitArea* area) { return area && area->holder; }

} // namespace

Bullet::Bullet() = default;
Bullet::~Bullet() = default;

void Bullet::impact(HitArea* areaHit, const D3DXVECTOR3& location) {
    // Tested again because impact can be called without going through the calls' own test. Without
    // a usable area the damage is left out, but the shot may still end and be counted.
    if (canTakeHit(areaHit)) areaHit->hit(this, damage, damageType, location);
    {
        // The guard covers this block alone, so the count below runs outside it.
        NestedBroadcastGuard server;
        if (!server.bSkip && bDestroyedOnImpact) bDead = true;
    }
    if (getOwnerOrNull()) {
        if (Statistics* stats = waveStatistics()) ++stats->shotsImpacted;
    }
}

void Bullet::areaHit(HitArea* area) {
    AreaHitRpc call;
    call.areaHit = area;
    sendCall(call, this);
}

void Bullet::reportImpact(HitArea* area, const D3DXVECTOR3& location) {
    ImpactRpc call;
    call.areaHit = area;
    call.impactLocation = location;
    sendCall(call, this);
}

Statistics* Bullet::waveStatistics() {
    GameController* gc = GC;
    return gc ? &gc->waveStats : nullptr;
}

void Bullet::countShotFired() {
    if (Statistics* stats = waveStatistics()) ++stats->shotsFired;
}

BulletPersistent::BulletPersistent() { bDestroyedOnImpact = false; }
BulletPersistent::~BulletPersistent() = default;

// ---------------------------------------------------------------------------

void Bullet::AreaHitRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(areaHit);
}

void Bullet::AreaHitRpc::addPropertiesTo(BasicLink* list) { addPropertyPointer<HitArea>(list, "areaHit", areaHit); }

void Bullet::AreaHitRpc::execute() {
    // An area that died on this host before the call arrived comes as null.
    if (!canTakeHit(areaHit)) return;
    // The position is read on the host that runs this body, so the message carries just the area.
    target->reportImpact(areaHit, target->position);
}

void BulletImpactCallRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(areaHit);
    doPlanePoint(packet, impactLocation);
    // Checked on reading only: a NaN or infinite coordinate must not reach the struck object's
    // hit.
    if (!packet.bWriting && !(std::isfinite(impactLocation.x) && std::isfinite(impactLocation.y))) packet.fail();
}

void BulletImpactCallRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<HitArea>(list, "areaHit", areaHit);
    addPropertyVector(list, "impactLocation", impactLocation);
}

void BulletImpactCallRpc::execute() {
    if (!canTakeHit(areaHit)) return;
    target->impact(areaHit, impactLocation);
}

// ---------------------------------------------------------------------------

HitArea* strikableArea(BasicLink* link) { return static_cast<HitAreaLink*>(link)->getLiveArea(); }

QelBase* enemyAreaList() {
    GameController* gc = GC;
    return gc ? &gc->enemyAreas : nullptr;
}

QelBase* playerAreaList() {
    GameController* gc = GC;
    return gc ? &gc->playerAreas : nullptr;
}

QelBase* effectLayer() {
    GameController* gc = GC;
    return gc ? gc->overEffectLayer : nullptr;
}

QelBase* beamLayer() {
    GameController* gc = GC;
    return gc ? gc->weaponEffectLayer : nullptr;
}

// The 600 fallback keeps range tests working on a host without graphics: half of it gives a top
// edge of 300.
int32_t viewHeight() { return theQel && theQel->graphics ? theQel->graphics->fovHeight : 600; }

Quad* findFrame(const char* name) {
    // The cast also turns a skin of another type into null, so the assertion catches that as well
    // as a missing name.
    auto* frame = dynamic_cast<Quad*>(findSkin(name));
    QEL_ASSERT(frame!=NULL);
    return frame;
}
