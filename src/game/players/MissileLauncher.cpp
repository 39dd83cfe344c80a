/*
 * Fires a player's super weapon as a missile or a mine, chosen at launch by a switch in the
 * current profile. local_launch picks the class, and deploy takes the new object through
 * registration, construction and replication before it joins playerShotLayer. Without a controller
 * or that layer nothing is launched.
 */
#include "game/players/MissileLauncher.h"

#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/objects/EffectSupport.h"
#include "game/players/SuperWeapon.h"
#include "game/players/SuperWeaponLauncherRpc.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(MissileLauncher)

class MissileLauncher::LaunchRpc : public SuperWeaponLauncher::LaunchRpc {
    QEL_DECLARE_CLASS(LaunchRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(MissileLauncher::LaunchRpc, MissileLauncher_LaunchRpc)

namespace {

// The switch that lays mines instead of firing missiles.
constexpr int kAlternativeSuperUnlockable = 5;

bool minesOn() {
    // Without the global object or its profiles the answer is false, so missiles are fired.
    return theGlobal && theGlobal->profiles &&
           theGlobal->profiles->getCurrentProfile().isUnlockableActive(kAlternativeSuperUnlockable);
}

// The creation pattern of a super weapon into the player-bullet layer.
template <class Weapon>
void deploy(Weapon* weapon, PlayerInfo* owner, const D3DXVECTOR3& origin, QelBase* layer) {
    // Registration comes first because the steps after it make remote calls on the object.
    THEROLE->registerObject(weapon);
    weapon->construct(owner, origin);
    weapon->rpc_netPostReplicate();
    weapon->rpc_netPostInitialState();
    layer->rpc_addChild(weapon);
}

} // namespace

MissileLauncher::MissileLauncher() = default;

MissileLauncher::~MissileLauncher() = default;

void MissileLauncher::local_launch(const D3DXVECTOR3& origin) {
    GameController* gc = GC;
    if (!gc || !gc->playerShotLayer) return;
    PlayerInfo* player = getOwner();
    if (minesOn()) {
        deploy(new SuperMine, player, origin, gc->playerShotLayer);
        // Returning here keeps the missile's launch sound off the mines.
        return;
    }
    deploy(new SuperMissile, player, origin, gc->playerShotLayer);
    playSoundAt(findSound("missileLaunch"), origin, 0.0f, 0.25f);
}
