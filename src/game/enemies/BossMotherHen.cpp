/*
 * Keeps a boss's progress in one stage counter, from which her health, the overlay's alpha and the
 * number of bolts all follow. The construct call starts the entry glide and sends stage 0. The
 * tick then carries her along the sequencer's path, and the server queues a new leg when none is
 * left. A depletion arrives at die, which sends the next stage until the last one, where the Enemy
 * death takes over.
 */
#include "game/enemies/BossMotherHen.h"

#include <numbers>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Splat.h"
#include "game/players/BulletEnemy.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(BossMotherHen)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossMotherHen::ConstructRpc, BossMotherHen_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossMotherHen::SetStageRpc, BossMotherHen_SetStageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossMotherHen::HitRpc, BossMotherHen_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossMotherHen::AttackRpc, BossMotherHen_AttackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossMotherHen::DieRpc, BossMotherHen_DieRpc)

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBoltSpeed = 256.0f;
constexpr double kCrackInterval = 0.5;
const D3DXVECTOR3 kAtRest(0, 0, 0);

} // namespace

BossMotherHen::BossMotherHen() {
    setSkin(findSkin("bossMotherHen:0"));
    stageOverlay.setSkin(findSkin("bossMotherHen:1"));
    stageOverlay.color = withAlpha(stageOverlay.color, 0);
    attackIntervalMin = 2.0;
    attackIntervalMax = 2.0;
    resistantDamageMask = 4;
    vulnerableDamageMask = 8 | 16;
    basePoints = 50000;
    setLoot(LOOT_GIFT, 1.0f, 1);
}

BossMotherHen::~BossMotherHen() = default;

// Stage 0 has 500 health and stage 8 has 8500, so the nine stages add up to 40500.
int32_t BossMotherHen::stageHealth(int32_t s) { return 1000 * s + 500; }

// The last stage needs its own case: 32 * 8 is 256, which a uint8_t would wrap to 0 and so hide
// the overlay. Stage 7 gives 224.
uint8_t BossMotherHen::overlayAlpha(int32_t s) { return s >= LASTSTAGE ? 255 : uint8_t(32 * s); }

void BossMotherHen::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossMotherHen::local_construct() {
    Enemy::local_construct();
    const float fovHeight = float(fieldHeight());
    // The top edge is at half the height, so a start at 0.75 lies above the screen and the glide
    // ends midway between centre and top.
    queueBezierPath(motionSequencer, 0.25f, true, D3DXVECTOR3(0, 0.75f * fovHeight, 0), kAtRest,
                    D3DXVECTOR3(0, 0.25f * fovHeight, 0), kAtRest);
    setStage(0);
    createHitArea(D3DXVECTOR3(0, -25, 0), 90);
}

void BossMotherHen::setStage(int32_t s) {
    SetStageRpc call;
    call._bossStage = s;
    sendCall(call, this);
}

void BossMotherHen::local_setStage(int32_t s) {
    stage = s;
    setHealth(stageHealth(s));
    updateOverlay();
}

void BossMotherHen::updateOverlay() { stageOverlay.color = withAlpha(stageOverlay.color, overlayAlpha(stage)); }

void BossMotherHen::tick(double time, double dt) {
    tickMotion(time, dt);
    if (motionSequencer) {
        const D3DXVECTOR3& at = motionSequencer->absOutputPos;
        setPosition(at.x, at.y, at.z);
    }
    stageOverlay.setPosition(position.x, position.y, position.z);
    {
        NestedBroadcastGuard server;
        if (!server.bSkip && motionSequencer && !motionSequencer->firstChild) queueLeg();
    }
    Enemy::tick(time, dt);
}

void BossMotherHen::queueLeg() {
    const float r1 = effectRandom();
    const float r2 = effectRandom();
    // With both draws at 0.5 the target is (0, 100). The path begins at the current output
    // position, so the legs join without a jump.
    const D3DXVECTOR3 target(600 * r2 - 300, 200 * r1, 0);
    queueBezierPath(motionSequencer, 0.35f, true, motionSequencer->absOutputPos, kAtRest, target, kAtRest);
}

void BossMotherHen::render() {
    Enemy::render();
    stageOverlay.render();
}

void BossMotherHen::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doInt(stage);
    // Only a stage being read is checked. Attack fires stage + 1 bolts, so a value out of range
    // would also change the size of the ring.
    if (!packet.bWriting && (stage < 0 || stage > kMaxStageOnWire)) packet.fail();
}

void BossMotherHen::netPostReplicate() {
    Enemy::netPostReplicate();
    updateOverlay();
}

void BossMotherHen::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    NestedServerCallGuard client;
    if (client.bSkip || bLethal) return;
    const double now = enemyClockTime();
    // A sound at 10.0 keeps hits silent up to and including 10.5. Silent hits do not move
    // lastCrackTime, so steady fire cannot hold the sound off.
    if (!(now > lastCrackTime + kCrackInterval)) return;
    playOneOf("yolkCrack", 4, damageLocation, -0.25f, 0.25f);
    lastCrackTime = now;
}

void BossMotherHen::die(GameObject* fromObject) {
    // The return comes before Enemy::die, so a depletion below the last stage only refills her
    // through setStage.
    if (stage < LASTSTAGE) {
        playSoundAt(findSound("eggShellCrack"), position, 0, 0);
        setStage(stage + 1);
        return;
    }
    Enemy::die(fromObject);
    clearEnemyShots();
    NestedServerCallGuard client;
    if (client.bSkip) return;
    addOverEffect(new Splat(position, 1.0f));
    if (GameController* gc = GC) gc->shakeScreen(0.1f, 1.0f);
}

void BossMotherHen::attack(const D3DXVECTOR3& at, int32_t) {
    const int32_t n = stage + 1;
    // One draw turns the whole ring. It is taken before the loop, so the use of netRandom here
    // does not depend on the stage.
    const float offset = THEROLE->netRandom.getF(2 * kPi);
    GameController* gc = GC;
    for (int32_t i = 0; i < n; ++i) {
        auto* bolt = new BulletPurpleBolt;
        THEROLE->registerObject(bolt);
        // At stage 3 four bolts leave 90 degrees apart, all shifted by the same offset.
        bolt->construct(at, 2 * kPi * float(i) / float(n) + offset, kBoltSpeed);
        bolt->rpc_netPostReplicate();
        bolt->rpc_netPostInitialState();
        if (gc && gc->enemyShotLayer) gc->enemyShotLayer->rpc_addChild(bolt);
    }
    playSoundAt(findSound("zap3"), at, 0, 0.1f);
}

void BossMotherHen::ConstructRpc::execute() { target->local_construct(); }
