/*
 * Carries each change to a player record between hosts as a call object. serialize is one routine
 * for both directions: it moves the target and then the arguments through the Packet, so the order
 * of its do-calls is the wire format and both ends must share it. Where a call checks its values,
 * it does so on the reading side and refuses by failing the packet. execute then applies the
 * arguments to the target, through a local_ body or straight into a field, and addPropertiesTo
 * lists the same arguments by name.
 */
#include "game/players/PlayerInfoRpc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "game/objects/GameObject.h"
#include "game/players/Weapon.h"

// A qualified name such as PlayerInfo::ConstructRpc cannot form part of one identifier, so each
// nested class also passes a flat name. PlayerInfoIntRpc has no entry: it only serves as a base
// for five of these calls.
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::ConstructRpc, PlayerInfo_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetInputRpc, PlayerInfo_SetInputRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SendChatMessageRpc, PlayerInfo_SendChatMessageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetPointerRpc, PlayerInfo_SetPointerRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetPingRpc, PlayerInfo_SetPingRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetLivesRpc, PlayerInfo_SetLivesRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetExtraLifeRpc, PlayerInfo_SetExtraLifeRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::AddScoreRpc, PlayerInfo_AddScoreRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetScoreRpc, PlayerInfo_SetScoreRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::GiveBonusRpc, PlayerInfo_GiveBonusRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetFoodRpc, PlayerInfo_SetFoodRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(PlayerInfo::SetSuperWeaponCountRpc, PlayerInfo_SetSuperWeaponCountRpc)

namespace {

// A call a client may make, read on the server: the sending host must own the record.
// The server's own calls have no sender.
void requireOwner(Packet& packet, const PlayerInfo* target) {
    // There is nothing to check while writing, on a client, or once the packet has failed. The
    // last case also keeps target from being dereferenced below after a bad read.
    if (packet.bWriting || packet.isFailed() || !THEROLE || !THEROLE->isServer()) return;
    const Node* sender = THEROLE->currentSender();
    if (sender && sender->nodeUID != target->_ownerHostUID) packet.fail();
}

bool isFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void PlayerInfo::ConstructRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doRawDWORD(_ownerHostUID);
    packet.doInt(_playerID);
    packet.doUString(_playerName, kNameLength);
    // Only the reading side goes past this line; a writer sends its values as they stand.
    if (packet.bWriting) return;
    // fail() marks the packet but does not leave the function, so the client test below asks
    // isFailed() again before it touches target.
    if (_playerID < 0 || _playerID > 15) packet.fail();
    // A client builds the ship into the game once: a record outside a game, or one
    // that has its ship, refuses another construct.
    if (THEROLE && !THEROLE->isServer() && !packet.isFailed() && !target->canConstruct()) packet.fail();
}

void PlayerInfo::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyDWORD(list, "_ownerHostUID", _ownerHostUID);
    addPropertyInt(list, "_playerID", _playerID);
    list->append(new PropertyUString("_playerName", 0, &_playerName));
}

void PlayerInfo::ConstructRpc::execute() { target->local_construct(_ownerHostUID, _playerID, _playerName); }

void PlayerInfo::SetInputRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doVector2(_pointerPos);
    packet.doVector2(mousePositionDelta);
    packet.doBool(bFire);
    packet.doBool(bAltFire);
    packet.doInt(lastPressedKey);
    packet.doBytes(&lastPressedAscii, 1);
    packet.doBool(bNotMoving);
    if (packet.bWriting) return;
    // Finiteness has to be tested before the clamp: NaN compares false with both limits, so
    // std::clamp would hand it on unchanged.
    if (!isFinite(_pointerPos) || !isFinite(mousePositionDelta)) packet.fail();
    // A refusal here does not return either. The lines below still run, but they change only this
    // message's fields, not the record.
    requireOwner(packet, target);
    // The loop goes through pointers so that it changes the fields themselves: an x of 5000
    // becomes 4096 and one of -9000 becomes -4096. An excessive coordinate is cut down, not
    // refused.
    for (D3DXVECTOR3* v : {&_pointerPos, &mousePositionDelta}) {
        v->x = std::clamp(v->x, -kMaxCoordinate, kMaxCoordinate);
        v->y = std::clamp(v->y, -kMaxCoordinate, kMaxCoordinate);
    }
    // An unknown key does not fail the message; 312, for example, turns into 0, the value
    // tickInput sends when no key was pressed.
    if (lastPressedKey < 0 || lastPressedKey > 311) lastPressedKey = 0;
}

void PlayerInfo::SetInputRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_pointerPos", _pointerPos);
    addPropertyVector(list, "mousePositionDelta", mousePositionDelta);
    addPropertyBool(list, "bFire", bFire);
    addPropertyBool(list, "bAltFire", bAltFire);
    addPropertyInt(list, "lastPressedKey", lastPressedKey);
    // The cast changes only the pointer's type; both types occupy the same single byte.
    list->append(new PropertyBYTE("lastPressedAscii", 0, reinterpret_cast<uint8_t*>(&lastPressedAscii)));
    addPropertyBool(list, "bNotMoving", bNotMoving);
}

void PlayerInfo::SetInputRpc::execute() {
    target->local_setInput(_pointerPos, mousePositionDelta, bFire, bAltFire, lastPressedKey, lastPressedAscii,
                           bNotMoving);
}

// The clean-up loop compares each byte as uint8_t because plain char may be signed: 0xC3 would
// then read as -61, count as below 0x20 and be blanked, which would break multi-byte text. As it
// is, bytes from 0x80 up pass unchanged.
void PlayerInfo::SendChatMessageRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doUString(message, kChatLength);
    if (packet.bWriting) return;
    requireOwner(packet, target);
    // Line breaks, the font's escape code and the bubble's line mark are not the
    // sender's to give.
    for (char& c : message)
        if (uint8_t(c) < 0x20 || c == 0x7F || c == '|') c = ' ';
}

void PlayerInfo::SendChatMessageRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyUString("message", 0, &message));
}

void PlayerInfo::SendChatMessageRpc::execute() { target->local_sendChatMessage(message); }

void PlayerInfo::SetPointerRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doVector2(p);
    if (!packet.bWriting && !isFinite(p)) packet.fail();
}

void PlayerInfo::SetPointerRpc::addPropertiesTo(BasicLink* list) { addPropertyVector(list, "p", p); }

// Writes the field directly, so the per-frame bookkeeping of local_setInput (summed delta, fire
// edges, lastInputFrame) stays untouched.
void PlayerInfo::SetPointerRpc::execute() { target->_pointerPos = p; }

void PlayerInfo::SetPingRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doFloat16(_ping);
}

void PlayerInfo::SetPingRpc::addPropertiesTo(BasicLink* list) { addPropertyFloat(list, "_ping", _ping); }

void PlayerInfo::SetPingRpc::execute() { target->_ping = _ping; }

// The five calls built on this class do not override serialize, so their wire form is the same:
// the target, then one int. Only the class of the call says which field the number is meant for.
void PlayerInfoIntRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doInt(value);
}

// The property carries the name of the record's field, although the call itself stores the number
// in value.
void PlayerInfo::SetLivesRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_lives", value); }
void PlayerInfo::SetLivesRpc::execute() { target->local_setLives(value); }

void PlayerInfo::AddScoreRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "amount", value); }
void PlayerInfo::AddScoreRpc::execute() { target->local_addScore(value); }

void PlayerInfo::SetScoreRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_score", value); }
// An absolute score goes straight into the record, while AddScoreRpc passes its amount through
// local_addScore.
void PlayerInfo::SetScoreRpc::execute() { target->_score = value; }

void PlayerInfo::SetFoodRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_food", value); }
void PlayerInfo::SetFoodRpc::execute() { target->local_setFood(value); }

void PlayerInfo::SetSuperWeaponCountRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "_superWeaponCount", value);
}
void PlayerInfo::SetSuperWeaponCountRpc::execute() { target->local_setSuperWeaponCount(value); }

void PlayerInfo::SetExtraLifeRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doInt(_nextExtraLife);
    packet.doInt(_extraLifeStep);
    if (!packet.bWriting && _extraLifeStep <= 0) packet.fail();
}

void PlayerInfo::SetExtraLifeRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "_nextExtraLife", _nextExtraLife);
    addPropertyInt(list, "_extraLifeStep", _extraLifeStep);
}

void PlayerInfo::SetExtraLifeRpc::execute() { target->local_setExtraLife(_nextExtraLife, _extraLifeStep); }

void PlayerInfo::GiveBonusRpc::serialize(Packet& packet) {
    PlayerInfoTargetRpc::serialize(packet);
    packet.doInt(bonusEnum);
    packet.doInt(parameter);
    if (packet.bWriting) return;
    // The parameter has to be a weapon type only for BONUS_WEAPONSWITCH, so it is checked for that
    // kind alone; with the other kinds, whatever int arrives is passed on to local_giveBonus.
    if (bonusEnum < 0 || bonusEnum >= BONUS_COUNT || (bonusEnum == BONUS_WEAPONSWITCH && !Weapon::isValidType(parameter)))
        packet.fail();
}

void PlayerInfo::GiveBonusRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "bonusEnum", bonusEnum);
    addPropertyInt(list, "parameter", parameter);
}

void PlayerInfo::GiveBonusRpc::execute() { target->local_giveBonus(bonusEnum, parameter); }
