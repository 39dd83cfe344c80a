/*
 * Builds a saucer enemy from one number, its size, which picks scale, health, hit radius and
 * points. construct sends the size in a ConstructRpc and local_construct applies it; netReplicate
 * passes it on, and netPostReplicate, which needs it in place, derives the points. Each tick takes
 * the position from the motion sequencer, animates on clients and ends in Enemy::tick, while
 * attack and die add the bolt, the sparks and the sounds.
 */
#include "game/enemies/FlyingSaucer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/SparkFlare.h"
#include "game/players/BulletEnemy.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(FlyingSaucer)
QEL_IMPLEMENT_DYNAMIC_NAMED(FlyingSaucer::ConstructRpc, FlyingSaucer_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(FlyingSaucer::DieRpc, FlyingSaucer_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(FlyingSaucer::AttackRpc, FlyingSaucer_AttackRpc)

namespace {

constexpr float kPi = 3.14159265358979f;

// Guards the four-entry tables: both packet readers below fail a message whose size is outside 0
// to 3.
bool validSize(int32_t size) { return size >= 0 && size < FlyingSaucer::SIZES; }

int32_t frameCountOf(const Texture* texture) { return texture ? int32_t(texture->skins.size()) : 0; }

} // namespace

FlyingSaucer::FlyingSaucer() {
    attackIntervalMin = 1.0;
    attackIntervalMax = 1.0;
    burstInterval = 0.25;
    setLoot(LOOT_GIFT, 1.0f / 30.0f, 1);
    setLoot(LOOT_POWERUP, 1.0f / 30.0f, 1);
    // One roll against 0.1 decides for all four coins; rollLoot then rolls each coin's type
    // separately.
    setLoot(LOOT_COINRANDOM, 0.1f, 4);
    frames = findTexture("flyingSaucer");
    animPhase = effectRandom();
    if (frameCountOf(frames) > 0) setSkin(frames->skins.front());
    invalidate();
}

FlyingSaucer::~FlyingSaucer() = default;

int32_t FlyingSaucer::burstFor(int32_t planet) { return planet >= 10 ? 3 : planet >= 5 ? 2 : 1; }

// Scale 0.5 gives -0.5, 0.75 gives -0.25 and 1.0 gives 0; the clamp keeps the 1.5 saucer at 0 too.
float FlyingSaucer::enginePitch(float s) { return -0.5f + 0.5f * std::clamp((s - 0.5f) / 0.5f, 0.0f, 1.0f); }

void FlyingSaucer::construct(int32_t sizeOfSaucer) {
    ConstructRpc call;
    call._size = sizeOfSaucer;
    sendCall(call, this);
}

void FlyingSaucer::local_construct(int32_t sizeOfSaucer) {
    Enemy::local_construct();
    // Clamped before it indexes the tables; the largest size then has scale 1.5 and a hit radius
    // of 27.
    size = std::clamp(sizeOfSaucer, 0, SIZES - 1);
    const float s = kScale[size];
    setHealth(planetScaled(kHealthBase[size], kHealthStep));
    createHitArea(D3DXVECTOR3(0, 0, 0), kRadius * s);
    setScaleXY(s);
}

void FlyingSaucer::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    packet.doInt(size);
    if (!packet.bWriting && !validSize(size)) packet.fail();
}

void FlyingSaucer::netPostReplicate() {
    Enemy::netPostReplicate();
    attacksPerBurst = burstFor(currentPlanet());
    basePoints = kPoints[size];
}

void FlyingSaucer::tick(double time, double dt) {
    tickMotion(time, dt);
    if (motionSequencer) set(nullptr, &motionSequencer->absOutputPos, nullptr, nullptr);
    {
        // The inner scope releases the guard before Enemy::tick, which runs on every host.
        NestedServerCallGuard client;
        if (!client.bSkip) {
            // Two cycles a second; fmod wraps the phase below 1, which keeps the frame index
            // inside the list.
            animPhase = float(std::fmod(animPhase + 2 * dt, 1.0));
            const int32_t n = frameCountOf(frames);
            if (n > 0) {
                Skin* frame = frames->skins[size_t(std::max(int32_t(animPhase * float(n - 1)), 0))];
                if (frame != pSkin) setSkin(frame);
            }
            // The hum starts once, when the saucer first shows on this host's screen.
            if (bEngineSoundPending && isOnScreen()) {
                const float p = enginePitch(scale.x);
                playSoundAt(findSound("saucerEngine"), position, p, p);
                bEngineSoundPending = false;
            }
        }
    }
    Enemy::tick(time, dt);
}

void FlyingSaucer::attack(const D3DXVECTOR3& at, int32_t) {
    GameController* gc = GC;
    // Without a controller or a shot layer no bolt is made, but the zap still sounds. The bolt is
    // registered, constructed and post-replicated before it joins the layer, the order the loot
    // pickups follow too.
    if (gc && gc->enemyShotLayer) {
        auto* bolt = new BulletZigZag;
        THEROLE->registerObject(bolt);
        bolt->construct(at, 3 * kPi / 2, zapSpeed);
        bolt->rpc_netPostReplicate();
        bolt->rpc_netPostInitialState();
        gc->enemyShotLayer->rpc_addChild(bolt);
    }
    playSoundAt(findSound("zigzagZap"), position, 0.0f, 0.0f);
}

void FlyingSaucer::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    const float s = scale.x;
    // The burst grows with the saucer: at scale 1.5 the three scaled arguments are 150, 300 and
    // 7.5.
    addOverEffect(new SparkFlare(10, position, 100 * s, 200 * s, 0, 2 * kPi, 0xFF8080FF, 1.0, 5 * s));
    playSoundAt(findSound("explosionSmall"), position, 0.25f, 0.5f);
}

// ---------------------------------------------------------------------------
// Calls

void FlyingSaucer::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<FlyingSaucer>::serialize(packet);
    packet.doInt(_size);
    if (!packet.bWriting && !validSize(_size)) packet.fail();
}

void FlyingSaucer::ConstructRpc::addPropertiesTo(BasicLink* list) { addPropertyInt(list, "_size", _size); }

void FlyingSaucer::ConstructRpc::execute() { target->local_construct(_size); }
