/*
 * Drives a boss by its stops instead of by a timer. Each tick follows the sequencer's path; when
 * no path is left, the server sends an attack call from the resting place and queues the next hop.
 * The attack body then creates the beams wherever that call is executed. The spin is a separate
 * matter: clients alone work it out from the heading, and the beams take no account of it.
 */
#include "game/enemies/BossSphereShip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/players/BulletEnemy.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(BossSphereShip)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossSphereShip::ConstructRpc, BossSphereShip_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossSphereShip::AttackRpc, BossSphereShip_AttackRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossSphereShip::HitRpc, BossSphereShip_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossSphereShip::DieRpc, BossSphereShip_DieRpc)

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHopSpeed = 0.25f; // of the path per second: four seconds a hop
constexpr float kSpinPush = 0.05f;
constexpr float kMaxSpin = 2 * kPi;
const D3DXVECTOR3 kAtRest(0, 0, 0);

} // namespace

BossSphereShip::BossSphereShip() {
    setSkin(findSkin("sphereship:0"));
    vulnerableDamageMask = 4;
    basePoints = 75000;
    setLoot(LOOT_POWERUP, 1.0f, 1);
}

BossSphereShip::~BossSphereShip() = default;

void BossSphereShip::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossSphereShip::local_construct() {
    Enemy::local_construct();
    setHealth(START_HEALTH);
    const float fovHeight = float(fieldHeight());
    queueBezierPath(motionSequencer, kHopSpeed, true, D3DXVECTOR3(0, 0.75f * fovHeight, 0), kAtRest,
                    D3DXVECTOR3(0, 0.25f * fovHeight, 0), kAtRest);
    createHitArea(D3DXVECTOR3(0, 0, 0), 80);
}

float BossSphereShip::nextSpinRate(float rate, float heading) {
    // Heading 0 takes 0.05 off the rate, heading pi adds 0.05 and heading pi / 2 leaves it alone.
    // The push is per call, not per second, so from rest a steady heading of 0 takes about 126
    // calls to reach the limit of 2 pi.
    return std::clamp(rate - kSpinPush * std::cos(heading), -kMaxSpin, kMaxSpin);
}

void BossSphereShip::tick(double time, double dt) {
    tickMotion(time, dt);
    if (motionSequencer) {
        const D3DXVECTOR3& at = motionSequencer->absOutputPos;
        setPosition(at.x, at.y, at.z);
    }
    {
        NestedBroadcastGuard server;
        // This runs after setPosition, so the cross starts from the point just reached.
        if (!server.bSkip && motionSequencer && !motionSequencer->firstChild) serverStop();
    }
    {
        NestedServerCallGuard client;
        if (!client.bSkip && motionSequencer) {
            spinRate = nextSpinRate(spinRate, motionSequencer->absOutputHeading);
            rotation.z += spinRate * float(dt);
            invalidate();
        }
    }
    Enemy::tick(time, dt);
}

void BossSphereShip::serverStop() {
    sendStopAttack(position);
    const float r1 = effectRandom();
    const float r2 = effectRandom();
    // For draws from 0 to 1, x runs from -300 to 300 and y from -150 to 200, so the ship also goes
    // below the centre. The attack has already been sent by now, from the point being left.
    const D3DXVECTOR3 target(600 * r2 - 300, 350 * r1 - 150, 0);
    queueBezierPath(motionSequencer, kHopSpeed, true, motionSequencer->absOutputPos, kAtRest, target, kAtRest);
}

void BossSphereShip::sendStopAttack(const D3DXVECTOR3& at) {
    AttackRpc call;
    // As the peers receive it, so the cross starts at one place on every host.
    call._position = quantizedPlanePoint(at);
    // The ship's attack ignores the type, so the value has no effect there.
    call.attackType = 0;
    sendCall(call, static_cast<Enemy*>(this));
}

void BossSphereShip::attack(const D3DXVECTOR3& at, int32_t) {
    GameController* gc = GC;
    for (int32_t i = 0; i < BEAMCOUNT; ++i) {
        auto* beam = new BulletTaperBeamGreen;
        THEROLE->registerObject(beam);
        // The angles are 0, 90, 180 and 270 degrees, whatever the ship's own rotation. That
        // rotation is advanced on clients alone, so using it here could give each host a different
        // cross.
        beam->construct(this, at, float(i) * kPi / 2, kPi / 8, 1.0);
        beam->rpc_netPostReplicate();
        beam->rpc_netPostInitialState();
        if (gc && gc->enemyShotLayer) gc->enemyShotLayer->rpc_addChild(beam);
    }
}

void BossSphereShip::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    ricochetIfDue(lastRicochetTime, damageLocation, bLethal);
}

void BossSphereShip::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    bossExplosionEffects(position, 1.0f, 0xFFFF00FF, 0xFFFF0080);
    if (GameController* gc = GC) gc->shakeScreen(0.12f, 2.5f);
}

void BossSphereShip::ConstructRpc::execute() { target->local_construct(); }
