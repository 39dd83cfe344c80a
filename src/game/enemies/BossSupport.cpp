/*
 * Gives bosses a rate limit for hit sounds, a client-side death effect and pickups placed by draws
 * from netRandom. Both drops register the pickup, construct it at a drawn point and only then hand
 * it to the collectible layer.
 */
#include "game/enemies/BossSupport.h"

#include <cstdint>

#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/session/GameController.h"

namespace {

constexpr double kHitSoundInterval = 0.5;
constexpr float kShakeMagnitude = 0.12f;
constexpr float kShakeDuration = 2.5f;

D3DXVECTOR3 abovePoint() {
    NetRandom& random = THEROLE->netRandom;
    // On a field 600 high a draw of 0.1 gives 1.15 * 300 = 345, which is 45 above the top edge.
    const float a = random.getF(0.25f) + 1.05f;
    const float b = random.getF(1.8f) - 0.9f;
    return D3DXVECTOR3(b * float(fieldWidth()) * 0.5f, a * float(fieldHeight()) * 0.5f, 0);
}

template <class T>
void intoPickupLayer(T* pickup) {
    pickup->rpc_netPostReplicate();
    pickup->rpc_netPostInitialState();
    if (GameController* gc = GC; gc && gc->collectibleLayer) gc->collectibleLayer->rpc_addChild(pickup);
}

} // namespace

bool hitSoundDue(double& lastTime) {
    const double now = enemyClockTime();
    // A refused call leaves lastTime alone, so steady hits cannot push the next sound back.
    if (!(now > lastTime + kHitSoundInterval)) return false;
    lastTime = now;
    return true;
}

void bossExplosion(const D3DXVECTOR3& position) {
    NestedServerCallGuard client;
    if (client.bSkip) return;
    playSoundAt(findSound("explosionBoss"), position, 0, 0);
    if (GameController* gc = GC) gc->shakeScreen(kShakeMagnitude, kShakeDuration);
}

void dropPowerUpAbove() {
    auto* atom = new CollectiblePowerUp;
    THEROLE->registerObject(atom);
    atom->construct(abovePoint());
    intoPickupLayer(atom);
}

void dropGiftAbove() {
    auto* gift = new CollectibleGift;
    THEROLE->registerObject(gift);
    // Drawn into a local first: as two arguments of construct, the place and the type could be
    // drawn in either order.
    const D3DXVECTOR3 at = abovePoint();
    gift->construct(int32_t(THEROLE->netRandom.getI(7)), at);
    intoPickupLayer(gift);
}
