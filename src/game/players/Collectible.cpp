/*
 * Carries the shared path of the pickups, from launch to collection. Each tick the server looks
 * for a player area close enough to the pickup and sends TouchedRpc, and touched then pays the
 * points and marks the pickup dead. The protected helpers supply two kinds of motion: a burst with
 * bounces, which the server corrects by message, and a straight fall that needs no correction. An
 * optional reference limits collection to one player.
 */
#include "game/players/Collectible.h"

#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/HitArea.h"
#include "game/players/CollectibleRpc.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(Collectible)

namespace {
constexpr float kTwoPi = 6.28318531f;
} // namespace

// The explicit names include the outer class because coin, food and gift each nest a TouchedRpc of
// their own.
QEL_IMPLEMENT_DYNAMIC_NAMED(Collectible::TouchedRpc, Collectible_TouchedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Collectible::SetMeantForRpc, Collectible_SetMeantForRpc)

Collectible::Collectible() { collisionSensitivity = kCollisionSensitivity; }

Collectible::~Collectible() = default;

// The cast is unchecked, so only a PlayerInfo may be stored in _meantFor.
PlayerInfo* Collectible::getMeantFor() const { return static_cast<PlayerInfo*>(_meantFor.target); }

void Collectible::setMeantFor(PlayerInfo* player) {
    SetMeantForRpc call;
    call._meantFor = player;
    sendCall(call, this);
}

void Collectible::local_setMeantFor(PlayerInfo* player) { _meantFor.assign(player); }

HitArea* Collectible::findTouchingArea() {
    GameController* gc = GC;
    if (!gc) return nullptr;
    // A bounds radius of 20 gives a reach of 15, so a ship has to overlap the pickup visibly
    // before it counts.
    const float r = boundsRadius * collisionSensitivity;
    PlayerInfo* meantFor = getMeantFor();
    for (BasicLink* link = gc->playerAreas.firstChild; link; link = link->next) {
        HitArea* area = static_cast<HitAreaLink*>(link)->getLiveArea();
        if (!area || !area->bPrimary) continue;
        // With a meant-for player set, an area without a holder is passed over too, since its
        // owner cannot be matched.
        if (meantFor && (!area->holder || area->holder->getOwnerOrNull() != meantFor)) continue;
        if (area->overlapsPoint(position, r)) return area;
    }
    return nullptr;
}

void Collectible::tick(double, double) {
    NestedBroadcastGuard server;
    if (server.bSkip) return;
    if (HitArea* area = findTouchingArea()) {
        TouchedRpc call;
        call.areaTouched = area;
        sendCall(call, this);
    }
}

void Collectible::touched(HitArea* areaTouched) {
    PlayerInfo* player = areaTouched->holder->getOwnerOrNull();
    if (player && basePoints > 0) player->addScore(basePoints);
    if (THEROLE && THEROLE->isServer()) bDead = true;
}

void Collectible::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    PlayerInfo* meantFor = getMeantFor();
    // When reading, doPointer fills the local variable, which must then go through assign; when
    // writing, the reference stays untouched.
    packet.doPointer(meantFor);
    if (!packet.bWriting) _meantFor.assign(meantFor);
}

int32_t animFrame(const Texture* texture, float phase) {
    // With 9 skins, phase 0.5 gives 8 x 0.5 = 4 and phase 0.99 gives 7.92, cut to 7. A missing
    // texture or a single skin gives 0.
    const int32_t n = texture ? int32_t(texture->skins.size()) : 0;
    if (n <= 1) return 0;
    return int32_t(float(n - 1) * phase);
}

bool showFrame(Renderable& target, const Texture* texture, int32_t index) {
    if (!texture || index < 0 || size_t(index) >= texture->skins.size()) return false;
    Skin* skin = texture->skins[size_t(index)];
    // An unchanged frame returns early, which spares the invalidation on ticks where the animation
    // has not moved on.
    if (target.pSkin == skin) return false;
    target.setSkin(skin);
    target.invalidate();
    return true;
}

void Collectible::burstFrom(int32_t& typeField, D3DXVECTOR3& velocityField, int32_t type, const D3DXVECTOR3& at) {
    typeField = type;
    NetRandom& random = THEROLE->netRandom;
    const float angle = random.getF(kTwoPi);
    const float speed = random.getF(200.0f) + 100.0f;
    position = at;
    invalidate();
    velocityField = D3DXVECTOR3(std::cos(angle) * speed, std::sin(angle) * speed, 0);
}

void Collectible::takeMotion(D3DXVECTOR3& velocityField, const D3DXVECTOR3& at, const D3DXVECTOR3& velocity) {
    position = at;
    invalidate();
    velocityField = velocity;
}

D3DXVECTOR3 Collectible::fallVelocity() {
    return D3DXVECTOR3(0, -(THEROLE->netRandom.getF(50.0f) + 50.0f), 0);
}

namespace {

int32_t fovWidth() { return theQel->graphics ? theQel->graphics->fovWidth : 800; }
int32_t fovHeight() { return theQel->graphics ? theQel->graphics->fovHeight : 600; }

} // namespace

// Reverses the velocity but never moves the pickup back inside. The velocity sign in each test
// therefore matters: a pickup still outside but already heading back is not turned again on the
// next tick.
bool Collectible::bounceOffField(D3DXVECTOR3& velocity) {
    constexpr float kFloor = -250.0f;
    constexpr float kLandingDamping = 0.5f;
    constexpr float kRestSpeed = 50.0f;
    const float w = float(fovWidth() / 2);
    bool bounced = false;
    bool landed = false;
    if (position.x < -w && velocity.x < 0) {
        velocity.x = std::fabs(velocity.x);
        bounced = true;
    }
    if (position.x > w && velocity.x > 0) {
        velocity.x = -std::fabs(velocity.x);
        bounced = true;
    }
    if (position.y < kFloor && velocity.y < 0) {
        velocity.y = std::fabs(velocity.y);
        velocity *= kLandingDamping;
        // Landing at (100, -200) leaves (50, 100) and the pickup bounces on. Landing at y speed
        // -90 leaves 45, under the limit, so it dies and no correction is sent.
        if (velocity.y < kRestSpeed) bDead = true;
        landed = true;
    }
    return (bounced || landed) && !bDead;
}

void Collectible::fall(const D3DXVECTOR3& velocity, double dt) {
    position += velocity * float(dt);
    invalidate();
    NestedBroadcastGuard server;
    // The field is centred on zero, so a height of 600 puts the lower limit at -300. The
    // isOnScreen test keeps a pickup that is still partly visible alive.
    if (!server.bSkip && position.y < -float(fovHeight() / 2) && !isOnScreen()) bDead = true;
}
