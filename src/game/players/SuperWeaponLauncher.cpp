/*
 * Gives the launcher its owner and its launches through two remote calls. The setOwner and launch
 * methods fill a call object and hand it to sendCall; the call's execute then acts on the target
 * launcher. Launching is driven by tick, which reads the owner's button and stock, takes one super
 * weapon and calls launch with the ship's position. The owner therefore has to be set first, as
 * tick does nothing without one.
 */
#include "game/players/SuperWeaponLauncher.h"

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/RPC.h"
#include "game/players/PickupCalls.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/SuperWeaponLauncherRpc.h"

QEL_IMPLEMENT_DYNAMIC(SuperWeaponLauncher)
QEL_IMPLEMENT_DYNAMIC_NAMED(SuperWeaponLauncher::SetOwnerRpc, SuperWeaponLauncher_SetOwnerRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(SuperWeaponLauncher::LaunchRpc, SuperWeaponLauncher_LaunchRpc)

void SuperWeaponLauncher::SetOwnerRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doPointer(_owner);
}

void SuperWeaponLauncher::SetOwnerRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
}

// The base method is named in full because the launcher's own setOwner hides it and would send
// another SetOwnerRpc instead of storing the owner.
void SuperWeaponLauncher::SetOwnerRpc::execute() { target->GameObject::setOwner(_owner); }

void SuperWeaponLauncher::LaunchRpc::serialize(Packet& packet) {
    TargetRpc::serialize(packet);
    packet.doVector2(origin);
    // The target can be null here, so it is tested before its owner is read.
    if (target) failWithoutOwner(packet, target->getOwnerOrNull());
}

void SuperWeaponLauncher::LaunchRpc::addPropertiesTo(BasicLink* list) { addPropertyVector(list, "origin", origin); }

void SuperWeaponLauncher::LaunchRpc::execute() { target->local_launch(origin); }

SuperWeaponLauncher::SuperWeaponLauncher() = default;

SuperWeaponLauncher::~SuperWeaponLauncher() = default;

void SuperWeaponLauncher::setOwner(PlayerInfo* newOwner) {
    SetOwnerRpc call;
    call._owner = newOwner;
    sendCall(call, this);
}

void SuperWeaponLauncher::launch(const D3DXVECTOR3& origin) {
    LaunchRpc call;
    call.origin = origin;
    sendCall(call, this);
}

void SuperWeaponLauncher::local_launch(const D3DXVECTOR3&) {}

void SuperWeaponLauncher::tick(double time, double dt) {
    QelBase::tick(time, dt);
    NestedBroadcastGuard server;
    if (server.bSkip) return;
    PlayerInfo* player = getOwnerOrNull();
    const PlayerObject* ship = player ? player->getShip() : nullptr;
    // The owner and the ship are both tested before use, since a launcher may tick while it has
    // neither.
    if (!ship || !ship->canFire(true) || !player->bAltFirePressed || player->_superWeaponCount <= 0) return;
    player->setSuperWeaponCount(player->_superWeaponCount - 1);
    launch(ship->position);
}
