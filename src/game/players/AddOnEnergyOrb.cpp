/*
 * Bends a textured strip to the curve of its orbit and sends it round the owner's ship.
 * construct() sends a call whose execution runs local_construct() on the target; a peer that gets
 * the object by replication goes through netPostReplicate() instead. Both paths shape the strip
 * from _radius, so that field must be set first. Motion, angle correction and collisions come from
 * the shared orbit code.
 */
#include "game/players/AddOnEnergyOrb.h"

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/net/NetRole.h"
#include "game/objects/StripSkin.h"
#include "game/players/AddOnCalls.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(AddOnEnergyOrb)

namespace {

constexpr float kHalfPi = 1.57079633f;
// The middle of the left edge.
constexpr int kLeftMiddle = 4;

// The orb's frame; the plain energy streak stands in when no "energyPull2" is loaded.
const Quad* orbFrame() {
    // The false marks this lookup as one that may fail; the null check then picks the other frame.
    QelBase* frame = theQel->resourceManager->find("energyPull2:0", false);
    if (!frame) frame = theQel->resourceManager->find("energyPull:0");
    return static_cast<const Quad*>(frame);
}

} // namespace

class AddOnEnergyOrb::ConstructRpc : public OrbitConstructCall<AddOnEnergyOrb> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class AddOnEnergyOrb::SetAngleRpc : public SetAngleCall<AddOnEnergyOrb> {
    QEL_DECLARE_CLASS(SetAngleRpc)
};
class AddOnEnergyOrb::AreaHitRpc : public AddOnAreaHitCall<AddOnEnergyOrb> {
    QEL_DECLARE_CLASS(AreaHitRpc)
};

// The second name keeps this class apart from the other add-ons' nested classes, which are also
// called ConstructRpc.
QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnEnergyOrb::ConstructRpc, AddOnEnergyOrb_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnEnergyOrb::SetAngleRpc, AddOnEnergyOrb_SetAngleRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnEnergyOrb::AreaHitRpc, AddOnEnergyOrb_AreaHitRpc)

AddOnEnergyOrb::AddOnEnergyOrb() {
    strip = new StripSkin;
    strip->segments = kSegments;
    strip->setSegments();
    strip->setTextureFrom(orbFrame());
    pSkin = strip;
    bOwnsSkin = true;
}

AddOnEnergyOrb::~AddOnEnergyOrb() = default;

void AddOnEnergyOrb::construct(PlayerInfo* newOwner, float radius, float spinRate, float angleOffset) {
    ConstructRpc call;
    call.set(newOwner, radius, spinRate, angleOffset);
    sendCall(call, this);
}

void AddOnEnergyOrb::setAngle(float angle) {
    SetAngleRpc call;
    call._angle = angle;
    sendCall(call, this);
}

// Width over radius is the angle in radians that an arc of the strip's length spans: width 64 on
// radius 128 gives 0.5.
void AddOnEnergyOrb::shapeStrip() {
    // A zero radius would bend the strip without end: it stays flat.
    strip->setParameter(_radius != 0 ? strip->width / _radius : 0);
    strip->setOrigin(kLeftMiddle);
}

void AddOnEnergyOrb::local_construct(PlayerInfo* newOwner, float radius, float spinRate, float angleOffset) {
    setOrbit(newOwner, radius, spinRate, angleOffset);
    shapeStrip();
    // The strip has to be bent by now, because mapPoint() places the hit area on the curved shape.
    createHitArea(strip->mapPoint(D3DXVECTOR3(0, 0, 0)), 32);
    NestedBroadcastGuard server;
    if (!server.bSkip) bHidden = true;
}

void AddOnEnergyOrb::netPostReplicate() {
    if (GameController* gc = GC) registerHitAreas(&gc->playerAreas);
    shapeStrip();
}

// The quarter turn lays the strip along the tangent: at orbit angle 0 it is rotated by 90 degrees.
void AddOnEnergyOrb::tick(double, double dt) { tickOrbit(dt, kHalfPi); }
