/*
 * Carries changes to a ship from host to host and applies them on arrival. The same serialize runs
 * on both ends: the target ship goes first, then the arguments in a fixed order, and
 * packet.bWriting tells sending from receiving. Arguments are checked only while reading, after
 * they have been filled in, and a bad one fails the packet. Execute then hands the arguments to
 * the target ship, mostly to its local_ bodies, which change the ship without sending anything
 * further from here. The properties repeat the arguments under their field names.
 */
#include "game/players/PlayerObjectRpc.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "game/objects/HitArea.h"
#include "game/players/PlayerInfo.h"
#include "game/players/Weapon.h"
#include "language/Language.h"

// The nested classes are registered under flat names, with an underscore in place of the scope.
// PlayerObjectFloatRpc has no entry because it is only a base and declares no class of its own.
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::ConstructRpc, PlayerObject_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SetWeaponRpc, PlayerObject_SetWeaponRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SetBlasterRpc, PlayerObject_SetBlasterRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SetBlasterRechargingRpc, PlayerObject_SetBlasterRechargingRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SetBlasterRechargeRateRpc, PlayerObject_SetBlasterRechargeRateRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::KickbackRpc, PlayerObject_KickbackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SetRefPositionRpc, PlayerObject_SetRefPositionRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SetNotMovingRpc, PlayerObject_SetNotMovingRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::SpeechRpc, PlayerObject_SpeechRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::StateChangedRpc, PlayerObject_StateChangedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerObject::AreaHitRpc, PlayerObject_AreaHitRpc)

namespace {

// Looks at x and y only, the part of the vector that doVector2 carries; z has no say in the
// result.
bool isFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Does nothing while writing, so the sender's values go out unchecked. On reading, a single NaN or
// infinity is enough: {1.0, NaN} fails the packet.
void failUnlessFinite(Packet& packet, std::initializer_list<float> values) {
    if (packet.bWriting) return;
    for (float v : values)
        if (!std::isfinite(v)) packet.fail();
}

} // namespace

void PlayerObject::ConstructRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    // Must follow the base serialize, which fills in the target this check looks at.
    failIfBuilt(packet, target);
    packet.doPointer(_owner);
    if (!packet.bWriting && !_owner) packet.fail();
}

void PlayerObject::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
}

void PlayerObject::ConstructRpc::execute() { target->local_construct(_owner); }

void PlayerObject::SetWeaponRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doInt(_weaponType);
    packet.doInt(powerLevel);
    // The level has a lower bound only: type 3 with level 0 passes, while type 3 with level -1 or
    // type 7 with any level fails.
    if (!packet.bWriting && (!Weapon::isValidType(_weaponType) || powerLevel < 0)) packet.fail();
}

void PlayerObject::SetWeaponRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "_weaponType", _weaponType);
    addPropertyInt(list, "powerLevel", powerLevel);
}

void PlayerObject::SetWeaponRpc::execute() { target->local_setWeapon(_weaponType, powerLevel); }

void PlayerObjectFloatRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doFloat16(value);
    // Shared by the charge and the recharge rate, so neither is held to a range here, only to
    // being finite.
    failUnlessFinite(packet, {value});
}

void PlayerObject::SetBlasterRpc::addPropertiesTo(BasicLink* list) { addPropertyFloat(list, "_blaster", value); }
void PlayerObject::SetBlasterRpc::execute() { target->local_setBlaster(value); }

void PlayerObject::SetBlasterRechargeRateRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_blasterRechargeRate", value);
}
// Sets the field directly, since the ship has no local_ body for the rate.
void PlayerObject::SetBlasterRechargeRateRpc::execute() { target->_blasterRechargeRate = value; }

void PlayerObject::SetBlasterRechargingRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doBool(_bBlasterRecharging);
}

void PlayerObject::SetBlasterRechargingRpc::addPropertiesTo(BasicLink* list) {
    addPropertyBool(list, "_bBlasterRecharging", _bBlasterRecharging);
}

void PlayerObject::SetBlasterRechargingRpc::execute() { target->local_setBlasterRecharging(_bBlasterRecharging); }

void PlayerObject::KickbackRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doFloat16(_kickbackMagnitude);
    packet.doFloat16(_kickbackSpeed);
    // Both floats are read before either is judged, so the packet has been consumed in full order
    // by then.
    failUnlessFinite(packet, {_kickbackMagnitude, _kickbackSpeed});
}

void PlayerObject::KickbackRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_kickbackMagnitude", _kickbackMagnitude);
    addPropertyFloat(list, "_kickbackSpeed", _kickbackSpeed);
}

void PlayerObject::KickbackRpc::execute() { target->local_kickback(_kickbackMagnitude, _kickbackSpeed); }

void PlayerObject::SetRefPositionRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doVector2(_refPosition);
    if (!packet.bWriting && !isFinite(_refPosition)) packet.fail();
}

void PlayerObject::SetRefPositionRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_refPosition", _refPosition);
}

void PlayerObject::SetRefPositionRpc::execute() { target->local_setRefPosition(_refPosition); }

void PlayerObject::SetNotMovingRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doVector2(p);
    packet.doBool(bNotMoving);
    if (!packet.bWriting && !isFinite(p)) packet.fail();
}

void PlayerObject::SetNotMovingRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "p", p);
    addPropertyBool(list, "bNotMoving", bNotMoving);
}

// Goes to a virtual method rather than a local_ body, so a subclass of the ship can treat the
// server's position its own way.
void PlayerObject::SetNotMovingRpc::execute() { target->applyServerPosition(p, bNotMoving); }

void PlayerObject::SpeechRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    packet.doInt(textID);
    packet.doUString(text, kMaxText);
    packet.doDouble16(forcedLife);
    // Valid text IDs run from 0 to STRING_MAX - 1. The forced life may be zero or negative, but
    // not NaN or infinite; the text itself is bounded by the kMaxText passed above.
    if (!packet.bWriting && (textID < 0 || textID >= Language::STRING_MAX || !std::isfinite(forcedLife)))
        packet.fail();
}

void PlayerObject::SpeechRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "textID", textID);
    list->append(new PropertyUString("text", 0, &text));
    addPropertyDouble(list, "forcedLife", forcedLife);
}

void PlayerObject::SpeechRpc::execute() { target->local_say(textID, text, forcedLife); }

// Carries no state of its own: the entry code runs for whatever state the ship is in on this host.
void PlayerObject::StateChangedRpc::execute() { target->onStateEntered(); }

void PlayerObject::AreaHitRpc::serialize(Packet& packet) {
    PlayerObjectTargetRpc::serialize(packet);
    // A null area does not fail the packet, unlike a null owner in ConstructRpc; execute tests
    // both pointers instead.
    packet.doPointer(myAreaHit);
    packet.doPointer(otherAreaHit);
}

void PlayerObject::AreaHitRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<HitArea>(list, "myAreaHit", myAreaHit);
    addPropertyPointer<HitArea>(list, "otherAreaHit", otherAreaHit);
}

void PlayerObject::AreaHitRpc::execute() {
    if (myAreaHit && otherAreaHit) target->areaHit(myAreaHit, otherAreaHit);
}
