/*
 * Carries the game controller's calls between hosts. One serialize method per call both writes and
 * reads the fields, so the order of its lines is the wire format, with the target ahead of the
 * arguments. After that, execute passes the fields to the matching local_ method of the target,
 * which does the work. Values are checked only while reading; a bad one marks the packet failed,
 * and the remaining fields are still read.
 */
#include "game/session/GameControllerRpc.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "game/objects/GameObject.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

// A new call class needs its own line here to match the QEL_DECLARE_CLASS in its body. The second
// argument is a flat name because the nested class name contains :: and cannot be a single
// identifier.
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::ConstructRpc, GameController_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::StateRpc, GameController_StateRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::DamageRpc, GameController_DamageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::MusicRpc, GameController_MusicRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::DurationRpc, GameController_DurationRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::ShakeRpc, GameController_ShakeRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::ZoneRpc, GameController_ZoneRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::MessageRpc, GameController_MessageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameController::HostMessageRpc, GameController_HostMessageRpc)

namespace {

// Every call but the construct uses what the construct made: one for a controller
// without its parts fails the message.
void serializeBuiltTarget(Packet& packet, GameController*& target) {
    packet.doPointer(target);
    // Failing does not return to the caller early, so target may still be null after this. Code
    // that dereferences it during a read must test isFailed first, as StateRpc does.
    if (!packet.bWriting && (!target || !target->netIsConstructed())) packet.fail();
}

// The numbers have a gap (1, 2, 3, 8, 9), so a plain range test would let 4 to 7 through; the list
// itself is searched.
bool isMessenger(int32_t n) {
    for (int32_t m : GameController::MESSENGERS)
        if (m == n) return true;
    return false;
}

// A peer's float that the bodies would use must be a number.
void requireFinite(Packet& packet, float value) {
    if (!packet.bWriting && !std::isfinite(value)) packet.fail();
}

// Messenger, text key, text and duration, shared by the two message calls. Peer
// values that name no messenger or no text fail the message.
void serializeMessage(Packet& packet, int32_t& messengerI, int32_t& textID, std::string& message,
                      float& duration) {
    packet.doInt(messengerI);
    packet.doInt(textID);
    // Shortens the caller's own string, since message is a reference to the call's field. The
    // limit is the one passed to doUString below, so writer and reader agree on it.
    if (packet.bWriting) message = truncateUtf8(message, GameController::MessageRpc::MAXMESSAGE);
    packet.doUString(message, GameController::MessageRpc::MAXMESSAGE);
    packet.doFloat16(duration);
    // Text 0 is accepted and STRING_MAX is the first number refused.
    if (!packet.bWriting && (!isMessenger(messengerI) || textID < 0 || textID >= Language::STRING_MAX))
        packet.fail();
    requireFinite(packet, duration);
}

void addMessageProperties(BasicLink* list, int32_t& messengerI, int32_t& textID, std::string& message,
                          float& duration) {
    addPropertyInt(list, "messengerI", messengerI);
    addPropertyInt(list, "textID", textID);
    list->append(new PropertyUString("message", 0, &message));
    addPropertyFloat(list, "duration", duration);
}

} // namespace

void GameController::ConstructRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    // The plain serializeTarget is used because a controller awaiting its construct has no parts
    // yet, and the built check would refuse it. isFailed is tested before holdsParts so that a
    // target that could not be read is not dereferenced.
    if (!packet.bWriting && !packet.isFailed() && target->holdsParts()) packet.fail();
}

void GameController::ConstructRpc::execute() { target->local_construct(); }

void GameController::StateRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    // No state travels in this call. canEnterState judges what the controller already holds, so
    // the state and counters must have reached this host beforehand.
    if (!packet.bWriting && !packet.isFailed() && !target->canEnterState()) packet.fail();
}

void GameController::StateRpc::execute() { target->local_onStateChange(); }

void GameController::DamageRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    packet.doPointer(fromObject);
    packet.doInt(amount);
    packet.doInt(damageType);
    packet.doVector2(damageLocation);
}

void GameController::DamageRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer(list, "fromObject", fromObject);
    addPropertyInt(list, "amount", amount);
    addPropertyInt(list, "damageType", damageType);
    addPropertyVector(list, "damageLocation", damageLocation);
}

void GameController::DamageRpc::execute() { target->local_damage(fromObject, amount, damageType, damageLocation); }

void GameController::MusicRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    packet.doInt(_currentMusic);
    // musicEnum2SoundStream is fatal above 7, so a peer's 8 has to be stopped here, as a failed
    // message.
    if (!packet.bWriting && (_currentMusic < 0 || _currentMusic >= GameController::MUSICCOUNT)) packet.fail();
}

void GameController::MusicRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_currentMusic", _currentMusic); }

void GameController::MusicRpc::execute() { target->local_setMusic(_currentMusic); }

void GameController::DurationRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    packet.doFloat16(duration);
    requireFinite(packet, duration);
}

void GameController::DurationRpc::addPropertiesTo(BasicLink* list) { addPropertyFloat(list, "duration", duration); }

// Despite its general name, this call stands only for the music fade-out; another timed action
// needs a class of its own.
void GameController::DurationRpc::execute() { target->local_fadeOutMusic(duration); }

void GameController::ShakeRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    packet.doFloat16(_shakeMagnitude);
    packet.doFloat16(_shakeDuration);
    requireFinite(packet, _shakeMagnitude);
    requireFinite(packet, _shakeDuration);
}

void GameController::ShakeRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_shakeMagnitude", _shakeMagnitude);
    addPropertyFloat(list, "_shakeDuration", _shakeDuration);
}

void GameController::ShakeRpc::execute() { target->local_shakeScreen(_shakeMagnitude, _shakeDuration); }

void GameController::ZoneRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    packet.doVector2(center);
    packet.doFloat16(radius);
    packet.doBool(bIsSafeZone);
    requireFinite(packet, center.x);
    requireFinite(packet, center.y);
    requireFinite(packet, radius);
}

void GameController::ZoneRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "center", center);
    addPropertyFloat(list, "radius", radius);
    addPropertyBool(list, "bIsSafeZone", bIsSafeZone);
}

void GameController::ZoneRpc::execute() { target->local_showZone(center, radius, bIsSafeZone); }

void GameController::MessageRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    serializeMessage(packet, messengerI, textID, message, duration);
}

void GameController::MessageRpc::addPropertiesTo(BasicLink* list) {
    addMessageProperties(list, messengerI, textID, message, duration);
}

void GameController::MessageRpc::execute() { target->local_setMessage(messengerI, textID, message, duration); }

void GameController::HostMessageRpc::serialize(Packet& packet) {
    serializeBuiltTarget(packet, target);
    // Not checked on reading: an id that matches no host is no error, and execute then does
    // nothing.
    packet.doRawDWORD(hostUID);
    serializeMessage(packet, messengerI, textID, message, duration);
}

void GameController::HostMessageRpc::addPropertiesTo(BasicLink* list) {
    addPropertyDWORD(list, "hostUID", hostUID);
    addMessageProperties(list, messengerI, textID, message, duration);
}

void GameController::HostMessageRpc::execute() {
    // The receiver does the filtering: with hostUID 5, a host whose role has id 7 runs this and
    // shows nothing. Without a role there is no id to compare, so the message is dropped.
    if (THEROLE && THEROLE->hostUID == hostUID) target->local_setMessage(messengerI, textID, message, duration);
}
