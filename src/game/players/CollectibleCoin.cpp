/*
 * Runs a coin from its random burst to its collection. The construct message sets type and
 * velocity, and netPostReplicate then derives points, colour and size from the type. Every tick
 * applies gravity, while the server alone decides bounces and sends the resulting motion; the
 * spinning frames are left to clients.
 */
#include "game/players/CollectibleCoin.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/players/CollectibleRpc.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(CollectibleCoin)

const CollectibleCoin::TypeRule CollectibleCoin::kTypeRules[kTypes] = {
    {100, 0xFFCE6504, 0.6f},
    {1000, 0xFFC0C0C0, 0.8f},
    {10000, 0xFFFAD156, 1.0f},
};

class CollectibleCoin::ConstructRpc : public TypedConstructCall<CollectibleCoin, kTypes> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class CollectibleCoin::SetMotionRpc : public SetMotionCall<CollectibleCoin> {
    QEL_DECLARE_CLASS(SetMotionRpc)
};

class CollectibleCoin::TouchedRpc : public Collectible::TouchedRpc {
    QEL_DECLARE_CLASS(TouchedRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleCoin::ConstructRpc, CollectibleCoin_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleCoin::SetMotionRpc, CollectibleCoin_SetMotionRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleCoin::TouchedRpc, CollectibleCoin_TouchedRpc)

CollectibleCoin::CollectibleCoin() {
    frameTexture = findTexture("coin");
    // A draw of 16384 gives phase 0.5. The draw comes from qelRand and not from the shared
    // netRandom, because the phase affects only the picture.
    animPhase = float(qelRand()) * (1.0f / 32768.0f);
    setSkin(frameTexture->skins.empty() ? nullptr : frameTexture->skins[0]);
}

CollectibleCoin::~CollectibleCoin() = default;

void CollectibleCoin::construct(int32_t type, const D3DXVECTOR3& newPosition) {
    sendTypedConstruct<ConstructRpc>(this, type, newPosition);
}

void CollectibleCoin::setMotion(const D3DXVECTOR3& newPosition, const D3DXVECTOR3& velocity) {
    sendMotion<SetMotionRpc>(this, newPosition, velocity);
}

void CollectibleCoin::local_construct(int32_t type, const D3DXVECTOR3& newPosition) {
    burstFrom(_type, _velocity, type, newPosition);
    if (GameController* gc = GC) gc->waveStats.addCoinsSpawned(1);
}

void CollectibleCoin::local_setMotion(const D3DXVECTOR3& newPosition, const D3DXVECTOR3& velocity) {
    takeMotion(_velocity, newPosition, velocity);
}

void CollectibleCoin::netReplicate(Packet& packet) {
    Collectible::netReplicate(packet);
    // The type follows the base fields and precedes the velocity; reading and writing share this
    // code, so the order stays the same on both sides.
    doTypeIndex(packet, _type, kTypes);
    packet.doVector2(_velocity);
}

void CollectibleCoin::netPostReplicate() {
    // _type starts at kTypes, so a coin that never received a type stops here instead of reading
    // past the rule table.
    if (_type < 0 || _type >= kTypes) QEL_ERROR("Unknown type.");
    const TypeRule& rule = kTypeRules[_type];
    basePoints = rule.basePoints;
    color = rule.color;
    if (rule.scale != 1.0f) setScale(rule.scale, rule.scale, scale.z);
}

void CollectibleCoin::tick(double time, double dt) {
    Collectible::tick(time, dt);
    // Velocity changes before position: from rest, a dt of 0.25 gives a y speed of -64 and a move
    // of -16.
    _velocity += acceleration * float(dt);
    position += _velocity * float(dt);
    invalidate();
    {
        NestedBroadcastGuard server;
        // bounceOffField has already changed _velocity here, so the message carries the motion
        // after the bounce.
        if (!server.bSkip && bounceOffField(_velocity)) setMotion(position, _velocity);
    }
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // The phase wraps at 1: 0.9 plus a dt of 0.25 gives 0.15.
    animPhase = float(std::fmod(double(animPhase) + dt, 1.0));
    showFrame(*this, frameTexture, animFrame(frameTexture, animPhase));
}

void CollectibleCoin::touched(HitArea* areaTouched) {
    Collectible::touched(areaTouched);
    playSoundAt(findSound("coinSound"), position, 0.0f, 0.3f);
    if (GameController* gc = GC) gc->waveStats.addCoinsCollected(1);
}
