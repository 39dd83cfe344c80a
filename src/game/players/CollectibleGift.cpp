/*
 * Lets a gift box with a separate bow drift down at constant velocity until it is collected or
 * leaves the field. The type chosen at construction sets both colours and the weapon handed over.
 * Since the velocity never changes after launch, there is no motion message as coin and food have.
 * Collection reads the ship's present weapon to decide between a switch and a higher level.
 */
#include "game/players/CollectibleGift.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/players/CollectibleRpc.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(CollectibleGift)

const CollectibleGift::Colours CollectibleGift::kColours[kTypes] = {
    {0xFFC00000, 0xFFFF4000}, {0xFF00C000, 0xFF80FF00}, {0xFFFF8000, 0xFFFFFF00}, {0xFF0040FF, 0xFF0080FF},
    {0xFF00C0C0, 0xFFC0FFFF}, {0xFFC000C0, 0xFFFF80FF}, {0xFF808080, 0xFF404040},
};

class CollectibleGift::ConstructRpc : public TypedConstructCall<CollectibleGift, kTypes> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class CollectibleGift::TouchedRpc : public Collectible::TouchedRpc {
    QEL_DECLARE_CLASS(TouchedRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleGift::ConstructRpc, CollectibleGift_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleGift::TouchedRpc, CollectibleGift_TouchedRpc)

CollectibleGift::CollectibleGift() {
    frameTexture = findTexture("giftbox");
    bowTexture = findTexture("giftbow");
    animPhase = float(qelRand()) * (1.0f / 32768.0f);
    setSkin(frameTexture->skins.empty() ? nullptr : frameTexture->skins[0]);
}

CollectibleGift::~CollectibleGift() = default;

void CollectibleGift::construct(int32_t weaponType, const D3DXVECTOR3& newPosition) {
    sendTypedConstruct<ConstructRpc>(this, weaponType, newPosition);
}

void CollectibleGift::local_construct(int32_t weaponType, const D3DXVECTOR3& newPosition) {
    position = newPosition;
    invalidate();
    _type = weaponType;
    // Takes a single draw from the shared netRandom; adding or removing one would shift every
    // later draw from that generator.
    _velocity = fallVelocity();
    if (GameController* gc = GC) gc->waveStats.addPowerupsSpawned(1);
}

void CollectibleGift::netReplicate(Packet& packet) {
    Collectible::netReplicate(packet);
    doTypeIndex(packet, _type, kTypes);
    packet.doVector2(_velocity);
}

void CollectibleGift::netPostReplicate() {
    if (_type < 0 || _type >= kTypes) QEL_ERROR("Unknown type.");
    color = kColours[_type].box;
    bow.color = kColours[_type].bow;
}

void CollectibleGift::tick(double time, double dt) {
    Collectible::tick(time, dt);
    fall(_velocity, dt);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    animPhase = float(std::fmod(double(animPhase) + dt, 1.0));
    // One index, computed from the box texture, serves both pictures and keeps them in step. If
    // the bow texture lacks that frame, showFrame leaves the bow's skin as it is.
    const int32_t frame = animFrame(frameTexture, animPhase);
    showFrame(*this, frameTexture, frame);
    showFrame(bow, bowTexture, frame);
    // The bow is a plain member with its own position, so it has to be copied after fall has moved
    // the box, or the bow would trail behind.
    bow.position = position;
    bow.invalidate();
}

void CollectibleGift::render() {
    Renderable::render();
    bow.render();
}

void CollectibleGift::touched(HitArea* areaTouched) {
    Collectible::touched(areaTouched);
    PlayerInfo* player = areaTouched->holder->getOwnerOrNull();
    PlayerObject* ship = player ? player->getShip() : nullptr;
    if (ship && ship->weapon) {
        const Weapon* weapon = ship->weapon;
        int32_t level = weapon->powerLevel;
        // A ship with type 2 at level 19 that takes type 2 reaches 20 and earns the bonus; from
        // level 20 it would not earn it again. Taking type 5 at level 7 keeps the 7 for the new
        // weapon.
        if (_type == weapon->type) {
            ++level;
            if (level == kMaxPowerLevel) player->giveBonus(BONUS_MAXPOWER, 0);
        }
        ship->setWeapon(_type, level);
        player->giveBonus(BONUS_WEAPONSWITCH, _type);
        playSoundAt(findSound("switchWeaponSound"), position, 0.0f, 0.0f);
    }
    // Stands outside the ship test, so a gift taken by an area without a ship or weapon is counted
    // as well.
    if (GameController* gc = GC) gc->waveStats.addPowerupsCollected(1);
}
