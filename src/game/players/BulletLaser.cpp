/*
 * Works out where a laser ray ends and has the beam drawn. local_construct stores a place relative
 * to the ship and a world heading. At each shot findTarget searches the enemy areas, reports the
 * strike and sends a SetImpactRpc, whose execute calls local_setImpact to append a LaserBeam. Both
 * methods compute the world origin anew from the ship's matrix, so the ray follows the ship. An
 * owner has to be set before findTarget runs.
 */
#include "game/players/BulletLaser.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/objects/HitArea.h"
#include "game/objects/LaserBeam.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"

QEL_IMPLEMENT_DYNAMIC(BulletLaser)
QEL_IMPLEMENT_DYNAMIC(BulletLaser2)
QEL_IMPLEMENT_DYNAMIC(BulletLaser3)
QEL_IMPLEMENT_DYNAMIC(BulletLaser4)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletLaser::ConstructRpc, BulletLaser_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletLaser::SetImpactRpc, BulletLaser_SetImpactRpc)

D3DXVECTOR3 shipRelativeOrigin(GameObject& shot) {
    // getOwner is called without a check, so callers need an owner; local_setImpact tests
    // getOwnerOrNull first for this reason.
    PlayerObject* ship = shot.getOwner()->getShip();
    return ship ? transformCoord(shot.position, ship->xform) : shot.position;
}

BulletLaser::BulletLaser() : BulletLaser(4.0f, 100, 0) {}

BulletLaser::BulletLaser(float rayWidth, int32_t damageAmount, int32_t level) : beamLevel(level), width(rayWidth) {
    damageType = 2;
    damage = damageAmount;
}

BulletLaser::~BulletLaser() = default;

// Each kind adds 2 to the width, 100 to the damage and 1 to the level, as in width = 4 + 2 *
// level: level 3 gives 10.
BulletLaser2::BulletLaser2() : BulletLaser(6.0f, 200, 1) {}
BulletLaser2::~BulletLaser2() = default;
BulletLaser3::BulletLaser3() : BulletLaser(8.0f, 300, 2) {}
BulletLaser3::~BulletLaser3() = default;
BulletLaser4::BulletLaser4() : BulletLaser(10.0f, 400, 3) {}
BulletLaser4::~BulletLaser4() = default;

D3DXVECTOR3 BulletLaser::worldOrigin() { return shipRelativeOrigin(*this); }

void BulletLaser::construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float newHeading) {
    sendOwnedShotConstruct<ConstructRpc>(this, owner, relPosition, newHeading);
}

void BulletLaser::local_construct(PlayerInfo* owner, const D3DXVECTOR3& relPosition, float newHeading) {
    setOwner(owner);
    position = relPosition;
    invalidate();
    setHeading(newHeading);
}

void BulletLaser::findTarget() {
    // length is both the limit of the search and its result: it starts at the view height and
    // shrinks to each nearer hit. From 600, areas at 400, 250 and 300 leave it at 250; at equal
    // distance the earlier one stays.
    float length = float(viewHeight());
    float hitHeading = 0;
    const D3DXVECTOR3 origin = worldOrigin();
    HitArea* best = nullptr;
    if (QelBase* list = enemyAreaList()) {
        for (BasicLink* link = list->firstChild; link; link = link->next) {
            HitArea* area = strikableArea(link);
            if (!area) continue;
            float distance = 0;
            float angle = 0;
            // Each test uses the length found so far: a farther area can no longer hit.
            if (area->intersectsBeam(origin, heading, length, width, &distance, &angle) && distance < length) {
                best = area;
                length = distance;
                hitHeading = angle;
            }
        }
    }
    if (best) reportImpact(best, origin + direction * length);

    SetImpactRpc call;
    call.bImpact = best != nullptr;
    // After a miss length is still the view height, so clients draw the beam at full length.
    call.length = length;
    call.impactHeading = hitHeading;
    sendCall(call, this);

    countShotFired();
}

void BulletLaser::local_setImpact(bool, float length, float) {
    // A ray whose player left this host has no origin to draw from.
    if (!getOwnerOrNull()) return;
    QelBase* layer = beamLayer();
    if (!layer) return;
    // Only the length comes from the call; origin and heading are this host's own at the moment of
    // drawing.
    layer->append(new LaserBeam(worldOrigin(), length, heading, beamLevel));
}

// ---------------------------------------------------------------------------

void BulletLaser::SetImpactRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doBool(bImpact);
    packet.doFloat16(length);
    packet.doFloat16(impactHeading);
    if (!packet.bWriting && !(std::isfinite(length) && std::isfinite(impactHeading))) packet.fail();
}

void BulletLaser::SetImpactRpc::addPropertiesTo(BasicLink* list) {
    addPropertyBool(list, "bImpact", bImpact);
    addPropertyFloat(list, "length", length);
    addPropertyFloat(list, "impactHeading", impactHeading);
}

void BulletLaser::SetImpactRpc::execute() { target->local_setImpact(bImpact, length, impactHeading); }
