/*
 * Moves an add-on around its owner's ship and keeps the hosts in step. setOrbit() stores the orbit
 * once; then each tickOrbit() advances the angle and derives rotation and position from it. Where
 * the broadcast guard lets it through, the tick also sends the angle at intervals and scans for
 * collisions, which can end in areaHit().
 */
#include "game/players/AddOn.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "game/players/PickupCalls.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"

QEL_IMPLEMENT_DYNAMIC(AddOn)

class AddOn::SetOwnerRpc : public TargetCall<AddOn> {
    QEL_DECLARE_CLASS(SetOwnerRpc)
public:
    void serialize(Packet& packet) override {
        TargetRpc::serialize(packet);
        packet.doPointer(_owner);
    }
    void addPropertiesTo(BasicLink* list) override { addPropertyPointer<PlayerInfo>(list, "_owner", _owner); }
    void execute() override { target->owner.assign(_owner); }

    PlayerInfo* _owner = nullptr;
};

QEL_IMPLEMENT_DYNAMIC_NAMED(AddOn::SetOwnerRpc, AddOn_SetOwnerRpc)

AddOn::AddOn() = default;

AddOn::~AddOn() = default;

namespace {
constexpr float kTwoPi = 6.28318531f;
} // namespace

// With angle 6.2, rate 2 and dt 0.1 the sum 6.4 wraps to about 0.117. A result that is not finite
// restarts at 0, since the angle is fed back each tick and would never recover.
float OrbitingAddOn::advanceAngle(float angle, float spinRate, double dt) {
    angle += spinRate * float(dt);
    if (!std::isfinite(angle)) return 0;
    // Far outside one turn the steps below would take too long, or never end.
    if (std::fabs(angle) > 4 * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle < 0) angle += kTwoPi;
    while (angle >= kTwoPi) angle -= kTwoPi;
    return angle;
}

// Must run before the hit area is created, because the assertion rejects an add-on that is already
// built. _angle is left as it is.
void OrbitingAddOn::setOrbit(PlayerInfo* newOwner, float radius, float spinRate, float angleOffset) {
    QEL_ASSERT(!isBuilt());
    setOwner(newOwner);
    _spinRate = spinRate;
    _angleOffset = angleOffset;
    _radius = radius;
}

void OrbitingAddOn::tickOrbit(double dt, float rollOffset) {
    _angle = advanceAngle(_angle, _spinRate, dt);
    const float a = _angleOffset + _angle;
    rotation.z = a + rollOffset;
    invalidate();
    // A peer can leave the add-on without an owner: then it circles the origin.
    const PlayerInfo* player = getOwnerOrNull();
    const PlayerObject* ship = player ? player->getShip() : nullptr;
    const D3DXVECTOR3 centre = ship ? ship->position : D3DXVECTOR3(0, 0, 0);
    position = centre + D3DXVECTOR3(std::cos(a), std::sin(a), 0) * _radius;
    invalidate();

    NestedBroadcastGuard server;
    if (server.bSkip) return;
    const NetRole* role = THEROLE;
    if (role->bNetTick && role->netTickCount % kAngleCorrectionTicks == 0) sendAngle();
    // Comes after the move, so the scan sees this tick's position.
    checkAreaCollisions();
}

void OrbitingAddOn::areaHit(HitArea*, HitArea*) {
    if (THEROLE && THEROLE->isServer()) bDead = true;
}

// Unlike the construct call this carries the current _angle, so a peer that receives the object
// midway starts at the right point of the orbit.
void OrbitingAddOn::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    packet.doFloat16(_spinRate);
    packet.doFloat16(_angle);
    packet.doFloat16(_angleOffset);
    packet.doFloat16(_radius);
}
