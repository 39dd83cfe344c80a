/*
 * Drives a boss whose place comes from its motion sequencer and whose looks come from the health
 * it has lost. The construct call queues the entry fall; after that tick copies the sequencer's
 * output to the two sprites, and the server queues another random path once the sequencer has no
 * child left. A hit reaches the look in two ways: through health, read as a damage fraction, and
 * through wobble, which onHit sets and updateLook runs down.
 */
#include "game/enemies/BossYolk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/core/Util.h"
#include "engine/net/NetRole.h"
#include "game/enemies/BossSupport.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Mover.h"
#include "game/objects/RingEffect.h"
#include "game/objects/Splat.h"

QEL_IMPLEMENT_DYNAMIC(BossYolk)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolk::ConstructRpc, BossYolk_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolk::HitRpc, BossYolk_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossYolk::DieRpc, BossYolk_DieRpc)

namespace {

constexpr float kTwoPi = 6.28318530717959f;
constexpr int32_t kPoints = 1000000;
constexpr float kEntryRate = 0.2f;  // the fall takes 5 s
constexpr float kWanderRate = 0.5f; // each wandering path takes 2 s
constexpr float kWanderTangent = 300.0f;
constexpr float kRandScale = 1.0f / 32768.0f;
constexpr uint32_t kUnhurt = 0xFFFFFFFF;
// Read as ARGB, the way from white to this colour lowers the green channel alone, so red, blue and
// opacity stay full.
constexpr uint32_t kDrained = 0xFFFF00FF;

} // namespace

BossYolk::BossYolk() {
    basePoints = kPoints;
    setSkin(findSkin("yolkWhite:0"));
    yolkPart.setSkin(findSkin("yolkYolk:0"));
}

BossYolk::~BossYolk() = default;

float BossYolk::damageFraction() const {
    // With 150000 left of 200000 this gives 0.25. Nothing is clamped, so the result stays within
    // 0..1 as long as health stays within 0..fullHealth.
    return fullHealth > 0 ? float(fullHealth - health) / float(fullHealth) : 0.0f;
}

void BossYolk::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossYolk::local_construct() {
    Enemy::local_construct();
    setHealth(fullHealth);
    // From one screen height above the top edge down to the bottom edge.
    const float halfHeight = float(fieldHeight() / 2);
    auto* entry = new BezierMover;
    THEROLE->registerObject(entry);
    entry->setSpeed(kEntryRate, true);
    entry->rpc_netPostReplicate();
    entry->rpc_netPostInitialState();
    // For a field 600 high the three points lie at y = 900, 300 and -300.
    entry->addPoint(D3DXVECTOR3(0, float(3 * fieldHeight() / 2), 0), D3DXVECTOR3(0, 0, 0));
    entry->addPoint(D3DXVECTOR3(0, halfHeight, 0), D3DXVECTOR3(0, -10, 0));
    entry->addPoint(D3DXVECTOR3(0, -halfHeight, 0), D3DXVECTOR3(0, -300, 0));
    motionSequencer->rpc_addChild(entry);
    createHitArea(D3DXVECTOR3(15, 0, 0), 120);
}

void BossYolk::queueWanderPath() {
    const float r1 = float(qelRand()) * kRandScale;
    const float r2 = float(qelRand()) * kRandScale;
    // The scaled draws r2 and r1 place the target within 350 of the centre in x and 250 in y,
    // whatever the field size. For example r2 = 0.25 and r1 = 0.5 give (-175, 0).
    const D3DXVECTOR3 to(700 * r2 - 350, 500 * r1 - 250, 0);
    const D3DXVECTOR3 from = motionSequencer->absOutputPos;
    const float h = motionSequencer->absOutputHeading;
    D3DXVECTOR3 way = to - from;
    const float length = std::sqrt(way.x * way.x + way.y * way.y);
    // A target equal to the start has no direction; the zero vector avoids a division by zero.
    way = length > 0 ? way / length : D3DXVECTOR3(0, 0, 0);
    // The path leaves along the current heading, so it joins the previous one without a corner,
    // and arrives along the straight line from start to target.
    queueBezierPath(motionSequencer, kWanderRate, true, from, kWanderTangent * D3DXVECTOR3(std::cos(h), std::sin(h), 0),
                    to, kWanderTangent * way);
}

void BossYolk::tick(double time, double dt) {
    tickMotion(time, dt);
    if (motionSequencer) {
        const D3DXVECTOR3 at = motionSequencer->absOutputPos;
        setPosition(at.x, at.y, at.z);
        yolkPart.setPosition(at.x, at.y, at.z);
    }
    {
        NestedBroadcastGuard server;
        // This comes after the position was copied, so the new path starts exactly where the
        // sprites now stand.
        if (!server.bSkip && motionSequencer && !motionSequencer->firstChild) queueWanderPath();
    }
    {
        NestedServerCallGuard client;
        if (!client.bSkip) updateLook(time, dt);
    }
    Enemy::tick(time, dt);
}

void BossYolk::updateLook(double time, double dt) {
    const float f = damageFraction();
    // Wobble loses 1 per second, so the quiver fades out one second after the last hit.
    wobble = std::max(wobble - float(dt), 0.0f);
    const float c = std::cos(16 * float(time));
    const float a = 1 + 0.15f * wobble * c;
    const float b = 1 + 0.07f * wobble * c;
    const float s = 2 - f;
    // Multiplying x by a and dividing y by it squashes the white without changing its area. The
    // factor s shrinks it from 2 when unhurt to 1 when drained; the yolk leaves s out and keeps
    // its size.
    const D3DXVECTOR3 whiteScale(a * s, s / a, s);
    const D3DXVECTOR3 yolkScale(b, 1 / b, 1);
    yolkPart.color = lerpColor(kUnhurt, kDrained, f);
    // The more damage, the faster it may turn.
    const float h = motionSequencer ? motionSequencer->absOutputHeading : 0.0f;
    const float limit = kTwoPi * f;
    // The limit is 0 when unhurt and a quarter turn per second at f = 0.25. std::clamp needs the
    // lower bound not to exceed the upper, so f must not be negative.
    spinRate = std::clamp(spinRate - 0.05f * std::cos(h), -limit, limit);
    D3DXVECTOR3 turn = rotation;
    turn.z += spinRate * float(dt);
    set(nullptr, nullptr, &turn, &whiteScale);
    yolkPart.set(nullptr, nullptr, nullptr, &yolkScale);
}

void BossYolk::render() {
    yolkPart.render();
    Enemy::render();
}

void BossYolk::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    Enemy::onHit(damageLocation, bLethal);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // Setting instead of adding means that rapid hits restart the quiver but never strengthen it.
    wobble = 1.0f;
    if (!bLethal && hitSoundDue(lastBubbleTime))
        playSoundAt(findSound("yolkBubble"), damageLocation, -0.25f, 0.5f);
}

void BossYolk::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    addOverEffect(new RingEffect(position, 0xFFFFFFFF, 800, 0.75, 0.5));
    addOverEffect(new Splat(position, 2.0f));
    bossExplosion(position);
}

void BossYolk::ConstructRpc::execute() { target->local_construct(); }
