/*
 * Decides when a ship's primary weapon shoots and carries the owner, the power level and each shot
 * to the hosts as remote calls. Each tick, fireTiming turns the owner's fire button into start,
 * stop and shot events and takes the shot's cost from the ship's blaster. A shot goes through fire
 * and FireRpc to spawnShot, which is empty here and left to the weapon types. Subclasses set the
 * interval and the cost in their constructors and may override fire, spawnShot or
 * local_setPowerLevel. The owner has to be set before the power level, because some types build
 * children for that owner.
 */
#include "game/players/Weapon.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "engine/net/RPC.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/WeaponBeam.h"
#include "game/players/WeaponDefault.h"
#include "game/players/WeaponFork.h"
#include "game/players/WeaponGatling.h"
#include "game/players/WeaponLaser.h"
#include "game/players/WeaponLightning.h"
#include "game/players/WeaponNeutron.h"
#include "game/players/WeaponPlasma.h"
#include "game/players/WeaponRpc.h"

QEL_IMPLEMENT_DYNAMIC(Weapon)
QEL_IMPLEMENT_DYNAMIC_NAMED(Weapon::SetOwnerRpc, Weapon_SetOwnerRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Weapon::FireRpc, Weapon_FireRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Weapon::SetPowerLevelRpc, Weapon_SetPowerLevelRpc)

Weapon::Weapon() = default;

Weapon::~Weapon() = default;

// Has to stay in step with the Type enum: a new value needs a case here as well as a higher
// TYPE_COUNT, or isValidType would accept a type that ends in the error below.
Weapon* Weapon::createByType(int32_t type) {
    switch (type) {
    case TYPE_DEFAULT: return new WeaponDefault;
    case TYPE_NEUTRON: return new WeaponNeutron;
    case TYPE_LASER: return new WeaponLaser;
    case TYPE_GATLING: return new WeaponGatling;
    case TYPE_LIGHTNING: return new WeaponLightning;
    case TYPE_PLASMA: return new WeaponPlasma;
    case TYPE_FORK: return new WeaponFork;
    default: QEL_ERROR("Unknown weapon type.");
    }
}

PlayerObject* Weapon::getShip() const {
    // The cast is unchecked and relies on a weapon's owner being a PlayerInfo, which is the type
    // setOwner takes.
    const auto* player = static_cast<const PlayerInfo*>(owner.target);
    return player ? player->getShip() : nullptr;
}

void Weapon::setOwner(PlayerInfo* newOwner) {
    SetOwnerRpc call;
    call._owner = newOwner;
    sendCall(call, this);
}

void Weapon::setPowerLevel(int32_t level) {
    SetPowerLevelRpc call;
    call._powerLevel = level;
    sendCall(call, this);
}

void Weapon::local_setOwner(PlayerInfo* newOwner) {
    // The owner is stored before the level is reset, because a local_setPowerLevel override such
    // as the laser's passes getOwner() to the children it builds.
    GameObject::setOwner(newOwner);
    setPowerLevel(0);
}

void Weapon::local_setPowerLevel(int32_t level) {
    powerLevel = level;
    // The test for a level above 0 keeps the reset in local_setOwner from overwriting the level
    // saved in the profile.
    if (THEROLE->isServer() && level > 0 && THEROLE->gameType == NetRole::GAME_LOCAL)
        theGlobal->profiles->getCurrentProfile().savedPowerLevel = level;
}

void Weapon::tick(double time, double dt) {
    {
        // The inner braces end the guard's life before the base tick, so the state and the
        // children tick on every host, even where the fire timing is skipped.
        NestedBroadcastGuard server;
        if (!server.bSkip) fireTiming(time, dt);
    }
    QelBase::tick(time, dt);
}

// With an interval of 0.25, a cost of 0.125 and ticks of 0.1 s, a fresh press fires at once for
// 0.0625. Held on, heldTime grows to 0.1, 0.2 and 0.3, and the third tick fires for 0.125.
// heldTime then restarts at 0, so the extra 0.05 s is dropped and real intervals round up to whole
// ticks.
void Weapon::fireTiming(double time, double dt) {
    const bool wasFiring = bFiring;
    float cost = heatPerShot;
    // Cleared first and set again only by the branches below, so a lost ship or owner, a ship that
    // may not fire and a released button all end the firing the same way.
    bFiring = false;
    bool shoot = false;
    PlayerObject* ship = getShip();
    const auto* player = static_cast<const PlayerInfo*>(owner.target);
    // A press that comes too soon after the last shot leaves bFiring false and is tried again on
    // the next tick. With a tapDelay of 0.1 and a last shot at 2.0, a button pressed at 2.05 has
    // to stay down until the time reaches 2.1.
    if (ship && player && ship->canFire(false) && player->bFire) {
        if (wasFiring) {
            bFiring = true;
            heldTime += dt;
            shoot = heldTime >= fireInterval;
        } else if (lastShotTime + tapDelay <= time) {
            // A fresh press fires at once, at half the cost.
            bFiring = true;
            heldTime = 0;
            shoot = true;
            cost /= 2;
        }
    }
    // Starting comes before the shot of the same tick, so a beam weapon sends its start call
    // before its beams strike.
    if (!wasFiring && bFiring) startFiring();
    if (wasFiring && !bFiring) stopFiring();
    // Only the branches under the ship test set shoot, so the ship is not null past this line.
    if (!shoot) return;
    // The charge is not tested: the ship's own rule turns an empty blaster into recharging.
    ship->setBlaster(ship->_blaster - cost);
    fire();
    lastShotTime = time;
    heldTime = 0;
}

void Weapon::fire() {
    PlayerObject* ship = getShip();
    if (!ship) return;
    FireRpc call;
    // The position is taken once, by the sender, so that hosts spawn the shot from the same point
    // even if their own copies of the ship differ.
    call.origin = ship->position;
    sendCall(call, this);
}

void Weapon::startFiring() {}

void Weapon::stopFiring() {}

void Weapon::spawnShot(const D3DXVECTOR3&) {}

void Weapon::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    // Subclasses append their own fields after these, so a change of order or type here shifts
    // everything that follows in the packet.
    packet.doInt(powerLevel);
    packet.doFloat16(heatPerShot);
}

// ---------------------------------------------------------------------------
// Calls

void Weapon::SetOwnerRpc::serialize(Packet& packet) {
    WeaponTargetRpc::serialize(packet);
    packet.doPointer(_owner);
    // The body sets the power level, which a beam builds for its owner.
    failWithoutOwner(packet, _owner);
}

void Weapon::SetOwnerRpc::addPropertiesTo(BasicLink* list) { addPropertyPointer<PlayerInfo>(list, "_owner", _owner); }

void Weapon::SetOwnerRpc::execute() { target->local_setOwner(_owner); }

void Weapon::FireRpc::serialize(Packet& packet) {
    WeaponTargetRpc::serialize(packet);
    packet.doVector2(origin);
    // The check follows doVector2 because reading is what fills the origin. It is for received
    // packets alone; a NaN or infinite coordinate fails the message.
    if (!packet.bWriting && !(std::isfinite(origin.x) && std::isfinite(origin.y))) packet.fail();
    if (target) failWithoutOwner(packet, target->getOwnerOrNull());
}

void Weapon::FireRpc::addPropertiesTo(BasicLink* list) { addPropertyVector(list, "origin", origin); }

void Weapon::FireRpc::execute() { target->spawnShot(origin); }

void Weapon::SetPowerLevelRpc::serialize(Packet& packet) {
    WeaponTargetRpc::serialize(packet);
    packet.doInt(_powerLevel);
    // A received level has to be 0 or more; the -1 of a new weapon is a starting value and is not
    // accepted from a message.
    if (!packet.bWriting && _powerLevel < 0) packet.fail();
    if (target) failWithoutOwner(packet, target->getOwnerOrNull());
}

void Weapon::SetPowerLevelRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_powerLevel", _powerLevel); }

void Weapon::SetPowerLevelRpc::execute() { target->local_setPowerLevel(_powerLevel); }
