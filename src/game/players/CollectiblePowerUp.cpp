/*
 * Spawns, moves and draws a falling pickup that raises the weapon power of the ship touching it.
 * construct sends a ConstructRpc whose body, local_construct, sets the position and the starting
 * velocity; tick then carries the fall on and refreshes the frame and glow that render draws. A
 * touch call ends in touched, which upgrades the weapon, gives the bonuses and counts the pickup.
 */
#include "game/players/CollectiblePowerUp.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/players/CollectibleRpc.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(CollectiblePowerUp)

class CollectiblePowerUp::ConstructRpc : public TargetCall<CollectiblePowerUp> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override {
        TargetRpc::serialize(packet);
        packet.doVector2(_position);
    }
    void addPropertiesTo(BasicLink* list) override { addPropertyVector(list, "_position", _position); }
    void execute() override { target->local_construct(_position); }

    D3DXVECTOR3 _position{0, 0, 0};
};

class CollectiblePowerUp::TouchedRpc : public Collectible::TouchedRpc {
    QEL_DECLARE_CLASS(TouchedRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(CollectiblePowerUp::ConstructRpc, CollectiblePowerUp_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CollectiblePowerUp::TouchedRpc, CollectiblePowerUp_TouchedRpc)

CollectiblePowerUp::CollectiblePowerUp() {
    frameTexture = findTexture("atom");
    animPhase = float(qelRand()) * (1.0f / 32768.0f);
    glow.setSkin(findSkin("circleBlur:1"));
    setSkin(frameTexture->skins.empty() ? nullptr : frameTexture->skins[0]);
}

CollectiblePowerUp::~CollectiblePowerUp() = default;

void CollectiblePowerUp::construct(const D3DXVECTOR3& newPosition) {
    ConstructRpc call;
    call._position = newPosition;
    sendCall(call, this);
}

void CollectiblePowerUp::local_construct(const D3DXVECTOR3& newPosition) {
    position = newPosition;
    invalidate();
    _velocity = fallVelocity();
    if (GameController* gc = GC) gc->waveStats.addPowerupsSpawned(1);
}

void CollectiblePowerUp::netReplicate(Packet& packet) {
    Collectible::netReplicate(packet);
    // The velocity travels with the base's state because tick hands it to fall on the receiving
    // host too.
    packet.doVector2(_velocity);
}

void CollectiblePowerUp::tick(double time, double dt) {
    Collectible::tick(time, dt);
    fall(_velocity, dt);
    NestedServerCallGuard client;
    // The fall above runs whatever this guard says; the animation and the glow are what it skips.
    if (client.bSkip) return;
    // Wraps the phase so that it stays below 1: 0.95 plus a dt of 0.10 gives 0.05.
    animPhase = float(std::fmod(double(animPhase) + dt, 1.0));
    showFrame(*this, frameTexture, animFrame(frameTexture, animPhase));
    if (PlayerInfo* meantFor = getMeantFor()) {
        glow.color = meantFor->playerID2color();
        glow.position = position;
        glow.invalidate();
    }
}

void CollectiblePowerUp::render() {
    if (getMeantFor()) glow.render();
    Renderable::render();
}

void CollectiblePowerUp::touched(HitArea* areaTouched) {
    Collectible::touched(areaTouched);
    PlayerInfo* player = areaTouched->holder->getOwnerOrNull();
    PlayerObject* ship = player ? player->getShip() : nullptr;
    if (ship && ship->weapon) {
        // At powerLevel 2 the weapon is set again with its own type at level 3, and
        // BONUS_FIREPOWER with parameter 3 is worth (3 + 10) * 100 = 1300 points.
        const int32_t level = ship->weapon->powerLevel + 1;
        ship->setWeapon(ship->weapon->type, level);
        player->giveBonus(BONUS_FIREPOWER, level);
        // Tested for equality, so a pickup that takes the level past the maximum does not earn
        // this bonus again.
        if (level == kMaxPowerLevel) player->giveBonus(BONUS_MAXPOWER, 0);
        playSoundAt(findSound("powerupWeaponSound"), position, 0.0f, 0.0f);
    }
    // Counts the pickup even when there was no ship or weapon to upgrade.
    if (GameController* gc = GC) gc->waveStats.addPowerupsCollected(1);
}
