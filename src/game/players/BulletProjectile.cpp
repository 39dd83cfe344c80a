/*
 * Flies the players' straight-moving shots and decides when they end. The three local_construct
 * methods share constructProjectile; after that each tick moves the bullet on every host, while
 * strikes and the end off the screen are decided on the server alone. A hit is passed to areaHit,
 * and the impact overrides add client effects on top of Bullet::impact. The stronger kinds differ
 * only in the values and frames their constructors set. BulletDefault alone changes its speed in
 * flight, so it alone replicates it.
 */
#include "game/players/BulletProjectile.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/players/PlayerInfo.h"

QEL_IMPLEMENT_DYNAMIC(BulletDefault)
QEL_IMPLEMENT_DYNAMIC(BulletDefaultLarge)
QEL_IMPLEMENT_DYNAMIC(BulletFork)
QEL_IMPLEMENT_DYNAMIC(BulletForkLarge)
QEL_IMPLEMENT_DYNAMIC(BulletNeutron)
QEL_IMPLEMENT_DYNAMIC(BulletNeutron2)
QEL_IMPLEMENT_DYNAMIC(BulletNeutron3)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletDefault::ConstructRpc, BulletDefault_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletFork::ConstructRpc, BulletFork_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletNeutron::ConstructRpc, BulletNeutron_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletDefault::ImpactRpc, BulletDefault_ImpactRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BulletNeutron::ImpactRpc, BulletNeutron_ImpactRpc)

namespace {

constexpr float kFullTurn = 6.28318530718f;

// One step along the heading.
void fly(Bullet& bullet, float speed, double dt) {
    // At 512 units/s and a dt of 1/60 s a step is about 8.5 units. The hit test sees only the end
    // of each step, so consider speed and radius together when changing either.
    bullet.position += bullet.direction * float(speed * dt);
    bullet.invalidate();
}

// The first enemy area that the point of the bullet overlaps, or null.
HitArea* enemyAreaAtPoint(const Bullet& bullet, float radius) {
    return firstStrikableArea(enemyAreaList(),
                              [&](HitArea* area) { return area->overlapsPoint(bullet.position, radius); });
}

// Strikes the first enemy area at the point; then, hit or not, leaves the screen.
// The server decides both.
void strikeThenLeave(Bullet& bullet, float radius) {
    NestedBroadcastGuard server;
    if (server.bSkip) return;
    // The strike comes before the screen test, so a bullet that reaches an area in the same step
    // that takes it off the screen still hits. BulletDefault::tick has the opposite order.
    if (HitArea* area = enemyAreaAtPoint(bullet, radius)) bullet.areaHit(area);
    if (!bullet.isOnScreen()) bullet.bDead = true;
}

} // namespace

void constructProjectile(Bullet& bullet, PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    bullet.setOwner(owner);
    bullet.position = position;
    bullet.invalidate();
    bullet.setHeading(heading);
    // The drawn turn is set apart from the heading that steers the flight; BulletLaser, which
    // draws nothing, leaves it out.
    bullet.rotation.z = heading;
    bullet.invalidate();
    Bullet::countShotFired();
}

// ---------------------------------------------------------------------------

BulletDefault::BulletDefault() : BulletDefault("bulletDefault:0") {}

BulletDefault::BulletDefault(const char* frame) {
    damageType = 2;
    damage = 100;
    setSkin(findSkin(frame));
}

BulletDefault::~BulletDefault() = default;

void BulletDefault::tick(double, double dt) {
    // Speed grows before the step, so the step already uses the new value: from 128 with dt 0.1 it
    // becomes 166.4 and the bullet moves 16.64 units. Nothing caps it.
    speed += float(acceleration * dt);
    fly(*this, speed, dt);

    NestedBroadcastGuard server;
    if (server.bSkip) return;
    // Off the screen it ends before any test.
    if (!isOnScreen()) {
        bDead = true;
        return;
    }
    if (HitArea* area = enemyAreaAtPoint(*this, hitRadius)) areaHit(area);
}

void BulletDefault::netReplicate(Packet& packet) {
    Bullet::netReplicate(packet);
    // A host that gets the bullet in mid-flight needs the present speed to go on in step. Raw
    // bytes can hold any bit pattern, hence the test after reading.
    packet.doBytes(&speed, int32_t(sizeof speed));
    if (!packet.bWriting && !std::isfinite(speed)) packet.fail();
}

void BulletDefault::impact(HitArea* areaHit, const D3DXVECTOR3& location) {
    Bullet::impact(areaHit, location);
    NestedServerCallGuard client;
    if (client.bSkip || effectDetail() < 1) return;
    if (QelBase* layer = effectLayer()) layer->append(new SparkFlare(3, location, 50, 100, 0, kFullTurn, 0, 2.0, 0.4f));
}

void BulletDefault::construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    sendOwnedShotConstruct<ConstructRpc>(this, owner, position, heading);
}

void BulletDefault::local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    constructProjectile(*this, owner, position, heading);
}

BulletDefaultLarge::BulletDefaultLarge() : BulletDefault("bulletDefault:1") {
    // The base constructor has already set radius 6 and damage 100; these lines replace them,
    // while speed, acceleration and damage type stay.
    hitRadius = 10.0f;
    damage = 200;
}

BulletDefaultLarge::~BulletDefaultLarge() = default;

// ---------------------------------------------------------------------------

BulletFork::BulletFork() : BulletFork("bulletFork:0") {}

BulletFork::BulletFork(const char* frame) {
    damageType = 16;
    damage = 300;
    setSkin(findSkin(frame));
}

BulletFork::~BulletFork() = default;

void BulletFork::tick(double, double dt) {
    fly(*this, speed, dt);
    strikeThenLeave(*this, kHitRadius);
}

void BulletFork::construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    sendOwnedShotConstruct<ConstructRpc>(this, owner, position, heading);
}

void BulletFork::local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    constructProjectile(*this, owner, position, heading);
}

// Only frame and damage differ: the hit radius is a class constant of 8 and the speed stays 512.
BulletForkLarge::BulletForkLarge() : BulletFork("bulletFork:1") { damage = 450; }

BulletForkLarge::~BulletForkLarge() = default;

// ---------------------------------------------------------------------------

BulletNeutron::BulletNeutron() : BulletNeutron("bulletNeutron:0", 175, 3.0f, 512.0f) {}

// Takes the four values in which the kinds differ; damage type 8 is common to them.
BulletNeutron::BulletNeutron(const char* frame, int32_t damageAmount, float radius, float newSpeed)
    : hitRadius(radius), speed(newSpeed) {
    damageType = 8;
    damage = damageAmount;
    setSkin(findSkin(frame));
}

BulletNeutron::~BulletNeutron() = default;

void BulletNeutron::tick(double, double dt) {
    fly(*this, speed, dt);
    strikeThenLeave(*this, hitRadius);
}

void BulletNeutron::impact(HitArea* areaHit, const D3DXVECTOR3& location) {
    Bullet::impact(areaHit, location);
    NestedServerCallGuard client;
    if (client.bSkip || effectDetail() < 1) return;
    QelBase* layer = effectLayer();
    if (!layer) return;
    // Drawn only after the guard, detail and layer tests, so effectRandom is not called when no
    // spray will appear.
    const float angle = effectRandom() * kFullTurn;
    layer->append(new ParticleSpray(1, location, 50, 100, angle, kFullTurn, 1.0, 0xFF80FF00));
}

void BulletNeutron::construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    sendOwnedShotConstruct<ConstructRpc>(this, owner, position, heading);
}

void BulletNeutron::local_construct(PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    constructProjectile(*this, owner, position, heading);
}

BulletNeutron2::BulletNeutron2() : BulletNeutron("bulletNeutron:1", 300, 5.0f, 544.0f) {}
BulletNeutron2::~BulletNeutron2() = default;

BulletNeutron3::BulletNeutron3() : BulletNeutron("bulletNeutron:2", 500, 8.0f, 576.0f) {}
BulletNeutron3::~BulletNeutron3() = default;
