/*
 * Creates, moves and detonates the two super weapons. A construct or explode sender fills a call
 * and passes it to sendCall, and the matching local_ body does the work on the hosts it reaches.
 * Only the server decides when a weapon goes off, in tick, and it then marks the weapon dead; the
 * other hosts learn of the blast through the explode call. Both weapons end in superWeaponBlast,
 * which does the damage before the guard that limits the show to clients.
 */
#include "game/players/SuperWeapon.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/FlareBig.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/RingEffect.h"
#include "game/players/Collectible.h"
#include "game/players/PickupCalls.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(SuperMine)
QEL_IMPLEMENT_DYNAMIC(SuperMissile)

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kBlastDamage = 10000;
constexpr int32_t kBlastDamageType = 0;
constexpr float kRingRadius = 800.0f;
constexpr double kRingInnerDelay = 0.25;
constexpr double kRingRate = 1.25;
constexpr double kFlareRate = 6.0;

} // namespace

// The construct call of both super weapons: owner and position.
template <class T>
class SuperWeaponConstructCall : public TargetCall<T> {
public:
    void serialize(Packet& packet) override {
        TargetCall<T>::serialize(packet);
        packet.doPointer(_owner);
        packet.doVector2(_position);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
        addPropertyVector(list, "_position", _position);
    }
    // The target member sits in a base that depends on T, so it is found only through this->. T
    // must offer a local_construct taking an owner and a position.
    void execute() override { this->target->local_construct(_owner, _position); }

    PlayerInfo* _owner = nullptr;
    D3DXVECTOR3 _position{0, 0, 0};
};

// Sends nothing beyond the target, so each host sets off the blast at the position it holds for
// the weapon itself.
template <class T>
class ExplodeCall : public TargetCall<T> {
public:
    void execute() override { this->target->local_explode(); }
};

// These four classes add no behaviour; they give each template instance a class that can be
// declared and registered by name.
class SuperMine::ConstructRpc : public SuperWeaponConstructCall<SuperMine> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class SuperMine::ExplodeRpc : public ExplodeCall<SuperMine> {
    QEL_DECLARE_CLASS(ExplodeRpc)
};
class SuperMissile::ConstructRpc : public SuperWeaponConstructCall<SuperMissile> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class SuperMissile::ExplodeRpc : public ExplodeCall<SuperMissile> {
    QEL_DECLARE_CLASS(ExplodeRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(SuperMine::ConstructRpc, SuperMine_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(SuperMine::ExplodeRpc, SuperMine_ExplodeRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(SuperMissile::ConstructRpc, SuperMissile_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(SuperMissile::ExplodeRpc, SuperMissile_ExplodeRpc)

namespace {

// The creation bookkeeping both share: owner, place and the wave's count of super
// weapons used.
void placeSuperWeapon(GameObject* weapon, PlayerInfo* owner, const D3DXVECTOR3& position) {
    weapon->setOwner(owner);
    weapon->position = position;
    // Direct writes to position or rotation are followed by invalidate throughout this code; keep
    // the pair together when adding another.
    weapon->invalidate();
    // Without a game controller the weapon is still placed and only the count is skipped.
    if (GameController* gc = GC) gc->waveStats.addMissilesUsed(1);
}

} // namespace

void superWeaponBlast(GameObject* weapon, uint32_t ringColour, bool bBurst) {
    GameController* gc = GC;
    if (!gc) return;
    // A copy, so the damage, the effects and the sound all share one point whatever happens to the
    // weapon meanwhile.
    const D3DXVECTOR3 at = weapon->position;
    gc->damage(weapon, kBlastDamage, kBlastDamageType, at);
    if (gc->enemyShotLayer) gc->enemyShotLayer->rpc_destroyChildren();

    // Everything below is display only. Damage and shot removal stay above, or a host that skips
    // here would miss them.
    NestedServerCallGuard client;
    if (client.bSkip) return;
    const int32_t detail = effectDetail();
    // At detail 0 the ring is dropped and the missile's burst shrinks from 40 to 10, while the
    // shake and the sound remain at any detail.
    if (detail >= 1 && gc->overEffectLayer)
        gc->overEffectLayer->append(new RingEffect(at, ringColour, kRingRadius, kRingInnerDelay, kRingRate));
    if (bBurst && gc->overEffectLayer)
        gc->overEffectLayer->append(
            new ExplosionBurst(detail != 0 ? 40 : 10, at, 50, 500, 0, 2 * kPi, 1.0, 1.5, 4, 10, 0xFFFFFFFF));
    gc->shakeScreen(0.15f, 0.75f);
    playSoundAt(findSound("explosionMissile"), at, 0.0f, 0.25f);
}

// ---------------------------------------------------------------------------
// Mine

SuperMine::SuperMine() = default;

SuperMine::~SuperMine() = default;

void SuperMine::construct(PlayerInfo* newOwner, const D3DXVECTOR3& newPosition) {
    ConstructRpc call;
    call._owner = newOwner;
    call._position = newPosition;
    sendCall(call, this);
}

void SuperMine::explode() {
    ExplodeRpc call;
    sendCall(call, this);
}

void SuperMine::local_construct(PlayerInfo* newOwner, const D3DXVECTOR3& newPosition) {
    // Placed ahead of the guard, because the server needs the position for the blast as well.
    placeSuperWeapon(this, newOwner, newPosition);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    if (effectDetail() >= 1) append(new FlareBig(position, kFlareRate));
    playSoundAt(findSound("superMine"), position, 0.0f, 0.0f);
}

void SuperMine::local_explode() { superWeaponBlast(this, kRingColour, false); }

void SuperMine::tick(double time, double dt) {
    {
        NestedBroadcastGuard server;
        if (!server.bSkip) {
            fuse -= dt;
            // With ticks of 0.25 s the fuse goes 0.75, 0.5, 0.25, 0 and the mine blows on the
            // fourth. Testing bDead keeps a further tick from setting off a second blast.
            if (fuse <= 0 && !bDead) {
                explode();
                bDead = true;
            }
        }
    }
    // Named directly, so the children tick but any tick of GameObject's own is bypassed.
    QelBase::tick(time, dt);
}

// ---------------------------------------------------------------------------
// Missile

SuperMissile::SuperMissile() {
    frameTexture = findTexture("superMissile");
    // A texture without skins gives a null skin instead of an index past the end.
    setSkin(frameTexture->skins.empty() ? nullptr : frameTexture->skins[0]);
    exhaust.spreadWidth = 16;
    exhaust.speed = 0;
}

SuperMissile::~SuperMissile() = default;

void SuperMissile::construct(PlayerInfo* newOwner, const D3DXVECTOR3& newPosition) {
    ConstructRpc call;
    call._owner = newOwner;
    call._position = newPosition;
    sendCall(call, this);
}

void SuperMissile::explode() {
    ExplodeRpc call;
    sendCall(call, this);
}

void SuperMissile::local_construct(PlayerInfo* newOwner, const D3DXVECTOR3& newPosition) {
    placeSuperWeapon(this, newOwner, newPosition);
    // The angle from the missile to the centre: from (0, -300) it is atan2(300, 0), or pi/2,
    // straight up. Subtracting from 0 keeps a zero positive, so a missile laid at the centre gets
    // heading 0. The heading is set once here; tick does not steer.
    const float h = std::atan2(0 - position.y, 0 - position.x);
    setHeading(h);
    rotation.z = h;
    invalidate();
    // The origin is set before prime, so the exhaust starts from the missile's place.
    exhaust.origin = position;
    exhaust.prime();
}

void SuperMissile::local_explode() { superWeaponBlast(this, kRingColour, true); }

void SuperMissile::tick(double time, double dt) {
    // Speed is raised before the move: from 25, a tick of 0.1 s gives 40 and a step of 4 units.
    // This runs on every host, outside the guards.
    speed += acceleration * float(dt);
    position += direction * (speed * float(dt));
    invalidate();
    {
        NestedBroadcastGuard server;
        // Compares squares to avoid a root; 4096 is 64 squared. At (30, 40) the sum is 2500 and
        // the missile explodes, while at exactly 64 units it does not yet.
        if (!server.bSkip && !bDead &&
            position.x * position.x + position.y * position.y + position.z * position.z < kBlastZoneSquared) {
            explode();
            bDead = true;
        }
    }
    {
        NestedServerCallGuard client;
        if (!client.bSkip) {
            // Three animation cycles a second, wrapped below 1: a phase of 0.9 plus 0.1 s becomes
            // 0.2.
            animPhase = float(std::fmod(double(animPhase) + 3 * dt, 1.0));
            showFrame(*this, frameTexture, animFrame(frameTexture, animPhase));
            // Done after the move, so the exhaust sits 13 units behind the missile's new position;
            // adding pi to the heading below makes it stream backwards.
            local2world(exhaust.origin, D3DXVECTOR3(-13, 0, 0));
            exhaust.speed = speed;
            exhaust.heading = heading + kPi;
            exhaust.tick(time, dt);
        }
    }
    QelBase::tick(time, dt);
}

void SuperMissile::render() {
    {
        NestedServerCallGuard client;
        if (!client.bSkip) exhaust.render();
    }
    GameObject::render();
}

void SuperMissile::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    // Speed grows in flight, so a host receiving the missile midway needs the current value, not
    // the starting 25. The animation phase is left out, as it only affects display.
    packet.doFloat16(speed);
}
