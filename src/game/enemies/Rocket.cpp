/*
 * Flies rockets along a motion sequencer and blows them up through one shared call: explode sends
 * an ExplodeRpc and local_explode shows the smoke, so a rocket can explode with or without going
 * through die. The plain rocket follows whatever path its sequencer holds. The homing one runs
 * that same tick first, then on the server lays a single path from the fresh sequencer output and,
 * once the queue is empty, ends itself.
 */
#include "game/enemies/Rocket.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Vector.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/ParticleBurst.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"

QEL_IMPLEMENT_DYNAMIC(Rocket)
QEL_IMPLEMENT_DYNAMIC(RocketHoming)
QEL_IMPLEMENT_DYNAMIC_NAMED(Rocket::ConstructRpc, Rocket_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Rocket::ExplodeRpc, Rocket_ExplodeRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Rocket::DieRpc, Rocket_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(RocketHoming::ConstructRpc, RocketHoming_ConstructRpc)

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadius = 24.0f;
constexpr float kExhaustBehind = 25.0f;

} // namespace

// ---------------------------------------------------------------------------
// Rocket

Rocket::Rocket() {
    setSkin(findSkin("rocket:0"));
    basePoints = kPoints;
    setLoot(LOOT_COINRANDOM, 1.0f, 1);
    invalidate();
}

Rocket::~Rocket() = default;

void Rocket::local_construct() {
    Enemy::local_construct();
    setHealth(planetScaled(100, 200));
    createHitArea(D3DXVECTOR3(0, 0, 0), kRadius);
}

void Rocket::tick(double time, double dt) {
    tickMotion(time, dt);
    if (motionSequencer) set(nullptr, &motionSequencer->absOutputPos, nullptr, nullptr);
    {
        NestedServerCallGuard client;
        if (!client.bSkip && motionSequencer) {
            const float h = motionSequencer->absOutputHeading;
            rotation.z = h;
            invalidate();
            smokeTimer += dt;
            if (smokeTimer >= smokeInterval) {
                // Restarting at zero rather than carrying the remainder limits a tick to one puff:
                // a step of 0.12 seconds still leaves one, not two.
                smokeTimer = 0;
                // Half a turn from the heading: for heading 0 the puff starts 25 units to the left
                // of the rocket and is sent left as well.
                const float back = h + kPi;
                const D3DXVECTOR3 at =
                    motionSequencer->absOutputPos + D3DXVECTOR3(std::cos(back), std::sin(back), 0) * kExhaustBehind;
                addUnderEffect(new ExplosionBurst(1, at, 10, 50, back, kPi / 256, 2.0, 2.0, 1.0f, 2.0f, 0xFFFF8080),
                               true);
            }
            if (bSoundPending) {
                playSoundAt(findSound("rocketSound"), position, -0.25f, 0.25f);
                bSoundPending = false;
            }
        }
    }
    Enemy::tick(time, dt);
}

void Rocket::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    explode();
}

void Rocket::explode() {
    ExplodeRpc call;
    sendCall(call, this);
}

void Rocket::local_explode() {
    NestedServerCallGuard client;
    if (client.bSkip) return;
    addOverEffect(new SmokeBurst(5, position, 20, 100, 0, kPi, 2.0, 2.0, 3.0f, 4.0f, 0xFF606060));
    addOverEffect(new SmokeBurst(5, position, 20, 80, 0, kPi, 2.0, 2.0, 2.0f, 3.0f, 0xFFA0A0A0));
    playSoundAt(findSound("explosionMedium"), position, -0.25f, -0.25f);
    if (GameController* gc = GC) gc->shakeScreen(0.06f, 0.35f);
}

// ---------------------------------------------------------------------------
// RocketHoming

RocketHoming::RocketHoming() = default;

RocketHoming::~RocketHoming() = default;

void RocketHoming::construct(float speed) {
    ConstructRpc call;
    // Rounded to the 16-bit form the packet carries, so the sender and its peers use the same
    // speed.
    call._speed = quantizeFloat16(speed);
    sendCall(call, this);
}

void RocketHoming::local_construct(float speed) {
    Rocket::local_construct();
    _speed = speed;
}

void RocketHoming::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doFloat16(_speed);
}

void RocketHoming::tick(double time, double dt) {
    Rocket::tick(time, dt);
    {
        NestedBroadcastGuard server;
        // A rocket already dead by the end of Rocket::tick is left alone, so it does not explode a
        // second time.
        if (!server.bSkip && motionSequencer && !bDead) {
            // The first tick is kept apart because the path is not laid yet, and an empty queue
            // would look like the end of the flight.
            if (bFirstTick) {
                layPath();
            } else if (!motionSequencer->firstChild) {
                explode();
                // Set directly instead of through die, so the end of the path gives no points.
                bDead = true;
            }
        }
    }
    bFirstTick = false;
}

void RocketHoming::layPath() {
    const MyRootObject* root = currentRootObject();
    const PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
    const PlayerObject* ship = player ? player->getShip() : nullptr;
    // The ship's place is read once, so the path does not follow it afterwards; without a player
    // or a ship the rocket heads for the origin.
    const D3DXVECTOR3 aim = ship ? ship->position : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 from = motionSequencer->absOutputPos;
    const float h = motionSequencer->absOutputHeading;
    const D3DXVECTOR3 d = normalize(aim - from);
    // The curve leaves along the current heading and arrives along the straight line to the ship.
    // From (0, 400) with the ship at (0, 0), d is (0, -1) and the end is (0, -100), past the ship.
    queueBezierPath(motionSequencer, _speed, false, from, D3DXVECTOR3(std::cos(h), std::sin(h), 0) * kTangentLength,
                    aim + d * kOvershoot, d * kTangentLength);
}

// ---------------------------------------------------------------------------
// Calls

void Rocket::ConstructRpc::execute() { target->local_construct(); }

void Rocket::ExplodeRpc::execute() { target->local_explode(); }

void RocketHoming::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<RocketHoming>::serialize(packet);
    packet.doFloat16(_speed);
}

void RocketHoming::ConstructRpc::addPropertiesTo(BasicLink* list) { addPropertyFloat(list, "_speed", _speed); }

void RocketHoming::ConstructRpc::execute() { target->local_construct(_speed); }
