/*
 * Moves a box at constant velocity on every host and splits the rest by role: the server decides
 * when it is gone, clients turn it and lay the ribbon over it with the same transform. construct
 * sends position, speed, heading and scale; local_construct turns them into a velocity and a size,
 * from which netPostReplicate then sets the coin loot.
 */
#include "game/enemies/Present.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "game/app/Global.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/ParticleBurst.h"

QEL_IMPLEMENT_DYNAMIC(Present)
QEL_IMPLEMENT_DYNAMIC_NAMED(Present::ConstructRpc, Present_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Present::DieRpc, Present_DieRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kHealth = 100;
constexpr int32_t kPoints = 1000;
constexpr float kRadius = 48.0f;

} // namespace

Present::Present() {
    const float r1 = effectRandom();
    // The C generator picks the direction and effectRandom the rate: 0 gives 0.25 radians a
    // second, 1 gives 0.5.
    spinRate = (qelRand() % 2 == 0 ? 1.0f : -1.0f) * (0.25f + 0.25f * r1);
    setSkin(findSkin("present:0"));
    ribbon.setSkin(findSkin("present:1"));
    color = randomBrightColor();
    ribbon.color = randomBrightColor();
    rotation.z = -kPi / 4 + kPi / 2 * effectRandom();
    basePoints = kPoints;
    setLoot(LOOT_POWERUP, 1.0f / 60.0f, 1);
    setLoot(LOOT_GIFT, 1.0f / 30.0f, 1);
    invalidate();
}

Present::~Present() = default;

int32_t Present::coinCount(float s) {
    // The result is truncated: scale 0.5 gives 2.33, so 2 coins, 0.625 gives 3, and 5 needs the
    // full 1.0.
    const float t = std::clamp((s - 0.25f) / 0.75f, 0.0f, 1.0f);
    return int32_t(1 + 4 * t);
}

void Present::construct(const D3DXVECTOR3& at, float speed, float h, float s) {
    ConstructRpc::sendFrom<ConstructRpc>(this, at, speed, h, s);
}

void Present::local_construct(const D3DXVECTOR3& at, float speed, float h, float s) {
    Enemy::local_construct();
    setHealth(kHealth);
    createHitArea(D3DXVECTOR3(0, 10, 0), kRadius * s);
    setHeading(h);
    // direction comes from the heading, so setHeading has to run first.
    velocity = direction * speed;
    position = at;
    invalidate();
    setScaleXY(s);
}

void Present::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    doPlanePoint(packet, velocity);
}

void Present::netPostReplicate() {
    Enemy::netPostReplicate();
    // Set here because the scale is known only after construction or replication; the chance 1.0
    // beats every fraction below one.
    setLoot(LOOT_COINRANDOM, 1.0f, coinCount(scale.x));
}

void Present::tick(double time, double dt) {
    position += velocity * float(dt);
    invalidate();
    {
        NestedBroadcastGuard server;
        // The test of the velocity spares a box still drifting in from outside. Setting bDead
        // directly bypasses die, so there is no puff and no sound.
        if (!server.bSkip && !isOnScreen() && isLeavingField(position, velocity, 0)) bDead = true;
    }
    {
        NestedServerCallGuard client;
        if (!client.bSkip) {
            rotation.z += spinRate * float(dt);
            invalidate();
            ribbon.set(nullptr, &position, &rotation, &scale);
        }
    }
    Enemy::tick(time, dt);
}

void Present::render() {
    Enemy::render();
    ribbon.render();
}

void Present::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    const float s = scale.x;
    addOverEffect(new SmokeBurst(5, position, 10 * s, 100 * s, 0, 2 * kPi, 2.0, 3.0, 2 * s, 5 * s, color));
    playSoundAt(findSound("sleighBells"), position, 0.0f, 0.5f);
}
