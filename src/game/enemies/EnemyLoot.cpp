// The loot roll of a dying enemy: eleven indices of pickup kinds, each with a chance
// and a count, drawn on the server in index order with the C generator.
#include <algorithm>

#include "engine/core/CRandom.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/enemies/Enemy.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleFood.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"

namespace {

float randomFraction() { return float(qelRand()) * (1.0f / 32768.0f); }

// The food type of each index that drops one kind of food; -1 for the others.
constexpr int32_t kFoodOfIndex[Enemy::LOOTCOUNT] = {-1, -1, 1, -1, -1, -1, 8, 7, 6, -1, 0};
constexpr int32_t kRandomFoods[4] = {2, 3, 4, 5};

// Registered, constructed by `construct` and post-replicated: the creation pattern.
template <class T, class Construct>
T* makePickup(Construct&& construct) {
    auto* item = new T;
    THEROLE->registerObject(item);
    construct(*item);
    item->rpc_netPostReplicate();
    item->rpc_netPostInitialState();
    return item;
}

bool forkUnlocked() {
    return theGlobal && theGlobal->profiles &&
           theGlobal->profiles->getCurrentProfile().isUnlockableActive(ProfileData::UNLOCKABLE_FORKWEAPON);
}

} // namespace

int32_t Enemy::rollGiftType(int32_t planet, bool bForkUnlocked) {
    int32_t n = 2;
    if (planet >= 2) n = 3;
    if (planet >= 3) ++n;
    if (planet >= 4) ++n;
    if (bForkUnlocked && planet >= 5) ++n;
    n = std::min(n, 6);
    return qelRand() % (n + 1);
}

int32_t Enemy::rollCoinType() {
    int32_t type = 0;
    if (randomFraction() < 0.25f) type = 1;
    if (randomFraction() < 0.0625f) type = 2;
    return type;
}

void Enemy::rollLoot() {
    GameController* gc = GC;
    if (!carriedItems || !gc) return;
    const MyRootObject* root = currentRootObject();
    const int32_t players = root ? root->countPlayers() : 0;
    const D3DXVECTOR3 at = position;

    for (int32_t i = 0; i < LOOTCOUNT; ++i) {
        if (!(lootChance[i] > 0)) continue;
        if (!(lootChance[i] > randomFraction())) continue;
        for (int32_t k = 0; k < lootCount[i]; ++k) {
            // Atoms and gifts share the wave's count, which their construct bodies raise.
            const int32_t spawned = gc->waveStats.getPowerupsSpawned();
            switch (i) {
            case LOOT_POWERUP:
                if (spawned < players)
                    carriedItems->rpc_addChild(
                        makePickup<CollectiblePowerUp>([&](CollectiblePowerUp& p) { p.construct(at); }));
                break;
            case LOOT_GIFT:
                if (spawned < 2 * players) {
                    const int32_t type = rollGiftType(gc->planet, forkUnlocked());
                    carriedItems->rpc_addChild(
                        makePickup<CollectibleGift>([&](CollectibleGift& g) { g.construct(type, at); }));
                }
                break;
            case LOOT_NOTHING: break;
            case LOOT_COIN2:
            case LOOT_COINRANDOM: {
                const int32_t type = i == LOOT_COIN2 ? 2 : rollCoinType();
                addCarried(makePickup<CollectibleCoin>([&](CollectibleCoin& c) { c.construct(type, at); }));
                break;
            }
            default: {
                const int32_t type = i == LOOT_FOODRANDOM ? kRandomFoods[qelRand() % 4] : kFoodOfIndex[i];
                addCarried(makePickup<CollectibleFood>([&](CollectibleFood& f) { f.construct(type, at); }));
                break;
            }
            }
        }
        // A success among the first three skips the rest of them.
        if (i <= LOOT_FOOD1) i = LOOT_NOTHING;
    }
}
