/*
 * Moves an enemy rock in a straight line at constant velocity while it runs through its frames,
 * until it dies or leaves the field. construct sends the starting values and local_construct
 * derives health, hit area, velocity and animation speed from them. netPostReplicate picks
 * texture, points and loot from type and size, so it must run after both are set.
 */
#include "game/enemies/Asteroid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Texture.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/ParticleBurst.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(Asteroid)
QEL_IMPLEMENT_DYNAMIC_NAMED(Asteroid::ConstructRpc, Asteroid_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Asteroid::DieRpc, Asteroid_DieRpc)

namespace {

constexpr float kPi = 3.14159265358979f;

bool validSize(int32_t size) { return size >= 0 && size < Asteroid::SIZES; }

} // namespace

// A random start keeps asteroids that appear together from turning in step.
Asteroid::Asteroid() { animPhase = effectRandom(); }

Asteroid::~Asteroid() = default;

// Phases from 0 to under 1 give an index inside the texture: with 16 frames, 0.5 gives int(7.5) =
// 7. A single frame gives 0.
int32_t Asteroid::frameAt(float phase, int32_t frameCount) {
    return std::max(int32_t(phase * float(frameCount - 1)), 0);
}

// The values are rounded to their wire precision before the call, so the sender works with the
// same numbers as the receivers and the flights agree.
void Asteroid::construct(int32_t type, const D3DXVECTOR3& at, float speed, float h, int32_t size) {
    ConstructRpc call;
    call._type = type;
    call._position = quantizedPlanePoint(at);
    call._speed = quantizeFloat16(speed);
    call._heading = quantizeFloat16(h);
    call._size = size;
    sendCall(call, this);
}

void Asteroid::local_construct(int32_t type, const D3DXVECTOR3& at, float speed, float h, int32_t size) {
    Enemy::local_construct();
    _type = type;
    // Size indexes the health, scale, points and pitch tables, so it is clamped before the first
    // lookup.
    _size = std::clamp(size, 0, SIZES - 1);
    setHealth(planetScaled(kHealthBase[_size], kHealthBase[_size] / 4));
    const float s = kScale[_size];
    createHitArea(D3DXVECTOR3(0, 0, 0), kRadius * s);
    // The heading must be set before the velocity, which is built from `direction`.
    setHeading(h);
    velocity = direction * speed;
    position = at;
    // The picture is turned at random by up to 45 degrees either way from the heading; the flight
    // follows velocity and is unaffected.
    rotation.z = h + (effectRandom() * kPi / 2 - kPi / 4);
    scale.x = scale.y = s;
    // Faster rocks turn faster: speed 100 gives 0.5 cycles a second, speed 300 gives 1.
    animRate = 0.5f + 0.5f * (speed - 100) / 200;
    invalidate();
}

void Asteroid::netReplicate(Packet& packet) {
    Enemy::netReplicate(packet);
    // Velocity and animation rate are sent because the speed they came from is not kept.
    doPlanePoint(packet, velocity);
    packet.doFloat16(animRate);
    packet.doInt(_type);
    packet.doInt(_size);
    if (!packet.bWriting && !validSize(_size)) packet.fail();
}

void Asteroid::netPostReplicate() {
    Enemy::netPostReplicate();
    frameTexture = findTexture(_type == 0 ? "asteroid" : "asteroidLava");
    basePoints = planetScaled(kPointsBase[_size], kPointsStep);
    const GameController* gc = GC;
    const float g = gc ? gc->waveProgress : 0.0f;
    // The chance grows with the wave's progress, from 1/60 at 0 through 1/45 at 0.5 to 1/30 at 1.
    // Without a controller it stays at 1/60.
    const float pickupChance = 1.0f / (60.0f - 30.0f * g);
    setLoot(LOOT_GIFT, pickupChance, 1);
    setLoot(LOOT_POWERUP, pickupChance, 1);
    setLoot(LOOT_COINRANDOM, 0.1f, _size);
}

void Asteroid::tick(double time, double dt) {
    const D3DXVECTOR3 next = position + velocity * float(dt);
    // The remainder wraps the phase below 1, as frameAt needs: 0.95 + 0.1 becomes 0.05.
    animPhase = float(std::fmod(animPhase + dt * animRate, 1.0));
    const int32_t frames = frameTexture ? int32_t(frameTexture->skins.size()) : 0;
    // Any skin: under the 256 x 256 texture simulation the frames are mosaics.
    Skin* frame = frames > 0 ? frameTexture->skins[size_t(frameAt(animPhase, frames))] : nullptr;
    set(frame, &next, nullptr, nullptr);
    {
        NestedBroadcastGuard server;
        // Both tests are needed: a rock that is off screen but still flying in must survive. The
        // braces end the guard before the base class ticks.
        if (!server.bSkip && !isOnScreen() && isLeavingField(position, velocity, 0)) bDead = true;
    }
    Enemy::tick(time, dt);
}

void Asteroid::die(GameObject* fromObject) {
    Enemy::die(fromObject);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // Burst speeds and particle sizes grow with the rock's scale. A type other than 0 or 1 gets
    // the sound but no burst.
    const float s = scale.x;
    if (_type == 0)
        addOverEffect(new SmokeBurst(5, position, 10 * s, 50 * s, 0, 2 * kPi, 2.0, 3.0, 1.5f * s, 3 * s, 0xFFFFFFFF));
    else if (_type == 1)
        addOverEffect(
            new ExplosionBurst(5, position, 10 * s, 50 * s, 0, 2 * kPi, 2.0, 3.0, 1.5f * s, 3 * s, 0xFFFFFFFF));
    playOneOf("rock", 4, position, kPitchMin[_size], kPitchMax[_size]);
}

// ---------------------------------------------------------------------------
// Calls

void Asteroid::ConstructRpc::serialize(Packet& packet) {
    EnemyConstructCall<Asteroid>::serialize(packet);
    packet.doInt(_type);
    doPlanePoint(packet, _position);
    packet.doFloat16(_speed);
    packet.doFloat16(_heading);
    packet.doInt(_size);
    // Checked on reading only. local_construct clamps as well, which covers sizes passed by local
    // callers.
    if (!packet.bWriting && !validSize(_size)) packet.fail();
}

void Asteroid::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyInt(list, "_type", _type);
    addPropertyVector(list, "_position", _position);
    addPropertyFloat(list, "_speed", _speed);
    addPropertyFloat(list, "_heading", _heading);
    addPropertyInt(list, "_size", _size);
}

void Asteroid::ConstructRpc::execute() { target->local_construct(_type, _position, _speed, _heading, _size); }
