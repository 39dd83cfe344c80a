/*
 * Runs a winged boss from its entrance to its death and gives the variants their numbers. Flight
 * comes from a motion sequencer: local_construct queues the entrance, and tick queues another leg
 * through queueWanderLeg once the sequencer is empty. Each tick turns the sequencer's output and
 * the flap phase into one transform, which invalidate passes on to the six parts. hitWobble ties
 * hits to looks: onHit sets it to 1, the pose functions read it and animateParts lets it fade.
 * tune must have run before local_construct, which reads the health, speed and size it stores.
 */
#include "game/enemies/BossChicken.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/Texture.h"
#include "engine/media/Vector.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/Feather.h"
#include "game/objects/Mover.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/objects/StripSkin.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(BossChicken)
QEL_IMPLEMENT_DYNAMIC(BossChicken1)
QEL_IMPLEMENT_DYNAMIC(BossChicken2)
QEL_IMPLEMENT_DYNAMIC(BossChicken3)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChicken::ConstructRpc, BossChicken_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChicken1::ConstructRpc, BossChicken1_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChicken::HitRpc, BossChicken_HitRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChicken::DieRpc, BossChicken_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChicken::AttackRpc, BossChicken_AttackRpc)

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The legs turn by this share of the wing angle: a wing at 5π/16 (0.98 rad) gives 0.12 rad.
constexpr float kLegSwing = 0.125f;
constexpr float kTangentLength = 200.0f;
constexpr double kFeatherInterval = 0.1;
constexpr double kPluckInterval = 0.5;
// The wing texture the bare wings take their rectangle from.
constexpr const char* kWingTexture = "chickenBossWing";

} // namespace

// The controller or its layer can be absent; then there is nothing to clear.
void clearEnemyShots() {
    GameController* gc = GC;
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->rpc_destroyChildren();
}

// Particle counts and times do not scale by s, only sizes and speeds do: at s = 0.7 there are
// still 20 smoke particles, but 50 and 500 become 35 and 350. The fire keeps its own colour
// whatever the caller passes.
void bossExplosionEffects(const D3DXVECTOR3& p, float s, UColor smokeColour, UColor sparkColour) {
    addOverEffect(new SmokeBurst(20, p, 50 * s, 500 * s, 0, 2 * kPi, 0.25, 0.5, 5 * s, 10 * s, smokeColour));
    addOverEffect(new SparkFlare(20, p, 300 * s, 500 * s, 0, 2 * kPi, sparkColour, 0.4, 5 * s));
    addOverEffect(new ExplosionBurst(10, p, 50 * s, 200 * s, 0, 2 * kPi, 0.3, 0.6, 3 * s, 6 * s, 0xFFFF8080));
    playSoundAt(findSound("explosionBoss"), p, 0, 0);
}

// ---------------------------------------------------------------------------
// BossChicken

BossChicken::BossChicken() {
    body.setSkin(findSkin("chickenBoss:0"));
    for (Renderable& wing : wings) {
        auto* strip = new StripSkin;
        // Effect detail 0 halves the segments of each wing strip.
        strip->segments = effectDetail() != 0 ? 16 : 8;
        strip->setSegments();
        strip->setTextureFrom(textureFrame(findTexture(kWingTexture), 0));
        strip->setOrigin(4);
        wing.setSkin(strip);
        // Each strip is allocated here for one wing, so the wing owns it; the other parts show
        // skins looked up by name.
        wing.bOwnsSkin = true;
    }
    // Mirrored in x, so animateParts can bend both wings with the same angle.
    wings[1].setScale(-1, 1, 1);
    for (Renderable& leg : legs) leg.setSkin(findSkin("chickenBoss:1"));
    legs[1].setScale(-1, 1, 1);
    headFrames = findTexture("chickenBossHead");
    head.setPosition(0, -2, 0);
    firstAttackDelay = 3.0;
    resistantDamageMask = 8;
    vulnerableDamageMask = 2 | 16;
    // Inside a constructor this virtual call stops at BossChicken's version. A derived class with
    // more parts has to call invalidate again in its own constructor.
    invalidate();
}

BossChicken::~BossChicken() = default;

// The cast is unchecked: it relies on the wings keeping the strips the constructor gave them, and
// on i being 0 or 1.
StripSkin* BossChicken::wingSkin(int32_t i) const { return static_cast<StripSkin*>(wings[i].pSkin); }

void BossChicken::construct(float initialX) {
    ConstructRpc call;
    // The peers receive a 16-bit value: the server flies in from the same place.
    call.initialX = quantizeFloat16(initialX);
    sendCall(call, this);
}

void BossChicken::local_construct(float initialX) {
    Enemy::local_construct();
    const float fovHeight = float(fieldHeight());
    const D3DXVECTOR3 down(0, -kTangentLength, 0);
    // Start and end share one x and both tangents point down, so the entrance is a straight
    // descent: in a field 800 high, from y 600 to y 200.
    queueBezierPath(motionSequencer, flightSpeed, false, D3DXVECTOR3(initialX, 0.75f * fovHeight, 0), down,
                    D3DXVECTOR3(initialX, 0.25f * fovHeight, 0), down);
    setHealth(startHealth);
    // Drawn from the same generator as attack's values, so an extra draw on one host would shift
    // its later eggs.
    flapPhase = THEROLE->netRandom.getF(1.0f);
    // One large area below the centre and one on each side. Only the radii are multiplied by size
    // here: at 0.7 they are 35 and 22.4.
    createHitArea(D3DXVECTOR3(0, -32, 0), 50 * size);
    createHitArea(D3DXVECTOR3(64, 0, 0), 32 * size);
    createHitArea(D3DXVECTOR3(-64, 0, 0), 32 * size);
}

// Stays near 1. The flap adds at most 1/32; the wobble term swings twice while the wobble falls
// from 1 to 0 and is zero at both ends, so a hit neither starts nor stops with a jump.
float BossChicken::breathingFactor(float phase, float wobble) {
    return 1 + std::cos(2 * kPi * phase) / 32 + 0.05f * wobble * std::sin(4 * kPi * wobble);
}

// Heading 0 leans by -π/16, heading π by +π/16, and flying straight up or down gives 0.
float BossChicken::leanAngle(float h) { return kPi / 16 - (kPi / 8) * (std::cos(h) + 1) / 2; }

// Without a wobble the angle runs from 5π/16 at phase 0 to -π/4 at phase 0.5. A hit adds a fast
// tremble of up to 0.25 rad.
float BossChicken::wingAngle(float phase, float wobble, double time) {
    return (0.5f * std::cos(2 * kPi * phase) + 0.5f) * 9 * kPi / 16 - kPi / 4 +
           0.25f * wobble * float(std::cos(64 * time));
}

// The factor 1.25 holds the last face until the wobble drops below about 0.8. With 5 frames, a
// wobble of 0.5 gives 0.625 * 4 = 2.5, so frame 2. The outer max keeps a count of 0 from giving a
// negative index.
int32_t BossChicken::headFrame(float wobble, int32_t frameCount) {
    const float v = std::clamp(1.25f * wobble, 0.0f, 1.0f);
    return std::max(int32_t(v * float(frameCount - 1)), 0);
}

void BossChicken::tick(double time, double dt) {
    tickMotion(time, dt);
    {
        // An empty sequencer means the last leg is over. The guard leaves the random choice of the
        // next one to the server.
        NestedBroadcastGuard server;
        if (!server.bSkip && motionSequencer && !motionSequencer->firstChild) queueWanderLeg();
    }
    const float h = motionSequencer ? motionSequencer->absOutputHeading : 0.0f;
    if (motionSequencer) basePosition = motionSequencer->absOutputPos;
    // A full flap takes 2 seconds; the remainder keeps the phase below 1.
    flapPhase = float(std::fmod(double(flapPhase) + 0.5 * dt, 1.0));
    const float b = breathingFactor(flapPhase, hitWobble);
    const float c = std::cos(2 * kPi * flapPhase);
    // The bob goes into a copy, so the replicated basePosition stays free of it. At phase 0 the
    // wing angle peaks and the boss sits 16 lower.
    const D3DXVECTOR3 at = basePosition + D3DXVECTOR3(0, -16 * c, 0);
    const D3DXVECTOR3 turn(0, 0, leanAngle(h));
    // Width times b and height divided by b keep the area constant: b = 1.031 gives about 1.031 by
    // 0.970.
    const D3DXVECTOR3 stretch(size * b, size / b, 1);
    set(nullptr, &at, &turn, &stretch);
    {
        NestedServerCallGuard client;
        if (!client.bSkip) animateParts(time, dt);
    }
    Enemy::tick(time, dt);
}

void BossChicken::queueWanderLeg() {
    const float r1 = effectRandom();
    const float r2 = effectRandom();
    // In a box with bottom 0 and top 300, r1 = 0.25 and r2 = 0.5 give the target (0, 75).
    const D3DXVECTOR3 target(targetLeft + r2 * (targetRight - targetLeft),
                             targetBottom + r1 * (targetTop - targetBottom), 0);
    const float h = motionSequencer->absOutputHeading;
    const D3DXVECTOR3 from = motionSequencer->absOutputPos;
    // The first tangent follows the current heading, so the new leg joins the old one without a
    // kink; the last points along the straight line to the target.
    queueBezierPath(motionSequencer, flightSpeed, false, from,
                    kTangentLength * D3DXVECTOR3(std::cos(h), std::sin(h), 0), target,
                    kTangentLength * normalize(target - from));
}

void BossChicken::animateParts(double time, double dt) {
    const float w = wingAngle(flapPhase, hitWobble, time);
    for (int32_t i = 0; i < 2; ++i) wingSkin(i)->setParameter(w);
    // Opposite signs, because the second leg is mirrored by its scale and the pair should swing
    // symmetrically.
    legs[0].rotation.z = -kLegSwing * w;
    legs[1].rotation.z = kLegSwing * w;
    for (Renderable& leg : legs) leg.invalidate();
    const int32_t frameCount = headFrames ? int32_t(headFrames->skins.size()) : 0;
    if (frameCount > 0) head.setSkin(headFrames->skins[size_t(headFrame(hitWobble, frameCount))]);
    // A full wobble fades in half a second and stops at exactly 0.
    hitWobble = std::max(0.0f, hitWobble - 2 * float(dt));
}

void BossChicken::render() {
    for (Renderable& wing : wings) wing.render();
    for (Renderable& leg : legs) leg.render();
    body.render();
    head.render();
    Enemy::render();
}

void BossChicken::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    doWirePoint(packet, basePosition);
    doWireFloat(packet, flapPhase);
    // Brings a received phase back below 1 and drops its sign: -2.25 becomes 0.25.
    if (!packet.bWriting) flapPhase = float(std::fmod(std::fabs(double(flapPhase)), 1.0));
}

void BossChicken::invalidate() {
    // Comes first because the loop hands out xform. A new part must join this list, or it would
    // not follow the boss.
    GameObject::invalidate();
    for (Renderable* part : {&wings[0], &wings[1], &legs[0], &legs[1], &body, &head}) part->setPostXform(xform);
}

void BossChicken::onHit(const D3DXVECTOR3& damageLocation, bool bLethal) {
    NestedServerCallGuard client;
    if (client.bSkip) return;
    hitWobble = 1.0f;
    const double now = enemyClockTime();
    if (now > lastFeatherTime + kFeatherInterval) {
        // The angle from the centre to the hit. Feathers get a random angle in the half circle
        // opposite to it: a hit on the right (a = 0) gives π/2 to 3π/2.
        const float a = std::atan2(damageLocation.y - position.y, damageLocation.x - position.x);
        const int n = effectDetail() != 0 ? qelRand() % 3 : qelRand() % 2;
        for (int i = 0; i < n; ++i) {
            const float r1 = effectRandom();
            const float r2 = effectRandom();
            addOverEffect(new Feather(damageLocation, a + kPi / 2 + kPi * r2, 50 + 150 * r1));
        }
        // The wait restarts even when the random count n was 0.
        lastFeatherTime = now;
    }
    if (!bLethal && now > lastPluckTime + kPluckInterval) {
        playOneOf("chickPluck", 6, damageLocation, -0.25f, -0.1f);
        lastPluckTime = now;
    }
}

void BossChicken::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    // Stands before the client guard, so hosts that skip the effects still clear the shots.
    clearEnemyShots();
    NestedServerCallGuard client;
    if (client.bSkip) return;
    bossExplosionEffects(position, size, 0xFFFFFFFF, 0);
    playSoundAt(findSound("chickBossDie"), position, 0, 0);
    if (GameController* gc = GC) gc->shakeScreen(0.05f, 2.0f);
}

void BossChicken::attack(const D3DXVECTOR3& at, int32_t) {
    NetRandom& random = THEROLE->netRandom;
    // The egg starts up to 50 to either side and 0 to 50 below the point, times size. The three
    // draws (x, y, speed) must keep their order on every host, or the eggs would differ.
    const float dx = random.getF(100) - 50;
    const float dy = random.getF(50) - 50;
    const D3DXVECTOR3 start(at.x + size * dx, at.y + size * dy, at.z);
    const float speed = eggSpeedMin + random.getF(eggSpeedMax - eggSpeedMin);
    launchEgg(start, -kPi / 2, speed, true, false);
    playSoundAt(findSound("eggDrop"), at, -0.25f, 0.25f);
}

// ---------------------------------------------------------------------------
// Variants

void setLootTable(Enemy& enemy, std::initializer_list<LootEntry> entries) {
    for (const LootEntry& e : entries) enemy.setLoot(e.index, e.chance, e.count);
}

void BossChicken::tune(const Tuning& t) {
    basePoints = t.points;
    startHealth = t.health;
    flightSpeed = t.speed;
    eggSpeedMin = t.eggSpeedMin;
    eggSpeedMax = t.eggSpeedMax;
    size = t.size;
    targetBottom = t.targetBottom;
    firstAttackDelay = t.firstAttackDelay;
    attackIntervalMin = t.attackIntervalMin;
    attackIntervalMax = t.attackIntervalMax;
}

BossChicken1::BossChicken1() {
    // Positional, in Tuning's order: 10000 points, 50000 health, flight speed 60, egg speeds 50 to
    // 150, size 1, box bottom 0, first egg after 6 s, then one every 3 to 10 s.
    tune({10000, 50000, 60, 50, 150, 1.0f, 0, 6.0, 3.0, 10.0});
    setLootTable(*this, {{LOOT_FOOD8, 1.0f, 1}, {LOOT_FOOD7, 1.0f, 1}, {LOOT_FOOD6, 1.0f, 1},
                         {LOOT_FOODRANDOM, 1.0f, 5}, {LOOT_FOOD0, 1.0f, 10}});
}

BossChicken1::~BossChicken1() = default;

void BossChicken1::construct(float initialX) {
    // This names the variant's own nested call, whose target is a BossChicken1. The base sender
    // would run the base local_construct, without cry or shake, as neither method is virtual.
    ConstructRpc call;
    call.initialX = quantizeFloat16(initialX);
    sendCall(call, this);
}

void BossChicken1::local_construct(float initialX) {
    BossChicken::local_construct(initialX);
    playSoundClientSide(findSound("chickBossCry"));
    if (GameController* gc = GC) gc->shakeScreen(0.025f, 2.0f);
}

BossChicken2::BossChicken2() {
    tune({100000, 60000, 80, 50, 200, 1.0f, -100, 3.0, 0.25, 1.5});
    setLootTable(*this, {{LOOT_GIFT, 1.0f, 1}, {LOOT_FOOD8, 1.0f, 1}, {LOOT_FOOD7, 1.0f, 1}, {LOOT_FOOD6, 1.0f, 1},
                         {LOOT_FOODRANDOM, 1.0f, 1}, {LOOT_FOOD0, 1.0f, 5}});
}

BossChicken2::~BossChicken2() = default;

BossChicken3::BossChicken3() {
    // Less health than the second variant, but smaller and faster.
    tune({100000, 40000, 100, 50, 250, 0.7f, -100, 3.0, 0.5, 2.0});
    setLootTable(*this, {{LOOT_POWERUP, 0.5f, 1}, {LOOT_GIFT, 1.0f, 1}, {LOOT_FOOD7, 1.0f, 1}, {LOOT_FOOD6, 1.0f, 1},
                         {LOOT_FOODRANDOM, 1.0f, 1}, {LOOT_FOOD0, 1.0f, 3}});
}

BossChicken3::~BossChicken3() = default;

// ---------------------------------------------------------------------------
// Calls and shared steps

template <class T>
void BossChickenConstructCall<T>::serialize(Packet& packet) {
    EnemyConstructCall<T>::serialize(packet);
    doWireFloat(packet, initialX);
}

template <class T>
void BossChickenConstructCall<T>::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "initialX", initialX);
}

// The template bodies live in this .cpp, so each boss type that uses the call needs a line here to
// link.
template class BossChickenConstructCall<BossChicken>;
template class BossChickenConstructCall<BossChicken1>;

void launchEgg(const D3DXVECTOR3& position, float heading, float speed, bool bBigEndian, bool bBig) {
    auto* egg = new Egg;
    // The egg is registered first, then constructed and given its post calls, and joins the layer
    // last, when it is complete.
    THEROLE->registerObject(egg);
    egg->construct(position, heading, speed, bBigEndian, bBig);
    egg->rpc_netPostReplicate();
    egg->rpc_netPostInitialState();
    GameController* gc = GC;
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->rpc_addChild(egg);
}
