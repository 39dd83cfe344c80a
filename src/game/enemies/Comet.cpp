/*
 * Flies a comet in a straight line at constant speed until it is shot or has left the field.
 * local_construct fixes the heading, velocity and size, and tick then advances the position from
 * them on each host. The server alone decides that the comet has left, while clients spin the
 * body, flicker the tail and show the burst of its death.
 */
#include "game/enemies/Comet.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Skin.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/SparkFlare.h"

QEL_IMPLEMENT_DYNAMIC(Comet)
QEL_IMPLEMENT_DYNAMIC_NAMED(Comet::ConstructRpc, Comet_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Comet::DieRpc, Comet_DieRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
constexpr int32_t kPoints = 1000;
constexpr float kTailScale = 2.6f;
constexpr float kTailOffset = 60.0f;

} // namespace

Comet::Comet() {
    const float r = effectRandom();
    // The remainder is 0 or 1, so the sign is -1 or 1 and comets spin either way.
    const float sign = float(2 * (qelRand() % 2) - 1);
    spinRate = sign * (0.25f + 0.25f * r);
    tailPhase = effectRandom() * kTwoPi;
    setSkin(findSkin("comet:0"));
    basePoints = kPoints;
    setLoot(LOOT_POWERUP, 0.02f, 1);
    setLoot(LOOT_COINRANDOM, 1.0f, 1);
    // The tail is drawn by clients only; the server's comet has none.
    if (THEROLE && THEROLE->isClient()) {
        tail = new Renderable;
        tail->setSkin(findSkin("cometTail:0"));
        append(tail);
    }
    invalidate();
}

Comet::~Comet() = default;

void Comet::construct(const D3DXVECTOR3& at, float speed, float h, float s) {
    ConstructRpc::sendFrom<ConstructRpc>(this, at, speed, h, s);
}

void Comet::local_construct(const D3DXVECTOR3& at, float speed, float h, float s) {
    Enemy::local_construct();
    setHealth(kHealth);
    createHitArea(D3DXVECTOR3(0, 0, 0), kRadius * s);
    // The heading must be set before the next line, which builds the velocity from direction.
    setHeading(h);
    velocity = direction * speed;
    position = at;
    // Only the drawn body gets this extra angle and the later spin; the tail is turned by heading
    // and stays in line with the flight.
    rotation.z = h + kPi / 8;
    scale.x = scale.y = s;
    invalidate();
}

void Comet::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    // The receiver needs the velocity, because its own tick moves the comet on from there.
    doPlanePoint(packet, velocity);
}

void Comet::tick(double time, double dt) {
    position += velocity * float(dt);
    invalidate();
    {
        NestedBroadcastGuard server;
        if (!server.bSkip && !isOnScreen()) {
            // The margin grows with the drawn size: a skin 100 wide at scale 0.5 gives 100 units.
            // Without a skin it is 0.
            const float margin = 2 * (pSkin ? pSkin->width : 0.0f) * scale.x;
            if (isLeavingField(position, velocity, margin)) bDead = true;
        }
    }
    {
        NestedServerCallGuard client;
        if (!client.bSkip) {
            rotation.z += spinRate * float(dt);
            invalidate();
            // At 64 radians per second the tail pulses about ten times a second, its length
            // varying by 10 percent either way.
            tailPhase += 64 * float(dt);
            while (tailPhase >= kTwoPi) tailPhase -= kTwoPi;
            while (tailPhase < 0) tailPhase += kTwoPi;
            if (tail) {
                // At scale 1 this is 2.6, which puts the tail 156 units from the comet's centre
                // along its direction.
                const float l = kTailScale * scale.x;
                const D3DXVECTOR3 at = position + direction * (kTailOffset * l);
                const D3DXVECTOR3 turn(0, 0, heading);
                const D3DXVECTOR3 size(l * (1 + 0.1f * std::cos(tailPhase)), l, 1);
                tail->set(nullptr, &at, &turn, &size);
            }
        }
    }
    Enemy::tick(time, dt);
}

void Comet::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    const float s = scale.x;
    // The flare grows with the comet, and detail 0 halves the sparks from 20 to 10.
    addOverEffect(new SparkFlare(effectDetail() != 0 ? 20 : 10, position, 50 * s, 300 * s, 0, kTwoPi, 0xFFC040FF, 1.0,
                                 6 * s));
    playOneOf("rock", 4, position, 0.5f, 1.0f);
}
