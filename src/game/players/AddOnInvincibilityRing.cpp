/*
 * Draws a pulsing ring around the owner's ship for as long as the invincibility time lasts. The
 * remaining time is the one clock: every tick counts it down, and lookAt() turns it into radii and
 * alpha without further state. Hosts count down on their own, but the dead flag is set only where
 * the broadcast guard allows it. The ship is protected through the flag set in the constructor.
 */
#include "game/players/AddOnInvincibilityRing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/QuadFrame.h"
#include "game/objects/RingQuad.h"
#include "game/players/PickupCalls.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"

QEL_IMPLEMENT_DYNAMIC(AddOnInvincibilityRing)

namespace {
// The last stretch of the ring's time, in which it flashes outwards and fades.
constexpr double kFlashTime = 3.14159265358979 / 8;
} // namespace

class AddOnInvincibilityRing::ConstructRpc : public TargetCall<AddOnInvincibilityRing> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void serialize(Packet& packet) override {
        TargetRpc::serialize(packet);
        packet.doPointer(_owner);
        packet.doDouble16(_invincibilityTime);
        failWithoutOwner(packet, _owner);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
        addPropertyDouble(list, "_invincibilityTime", _invincibilityTime);
    }
    void execute() override { target->local_construct(_owner, _invincibilityTime); }

    PlayerInfo* _owner = nullptr;
    double _invincibilityTime = 0;
};

QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnInvincibilityRing::ConstructRpc, AddOnInvincibilityRing_ConstructRpc)

AddOnInvincibilityRing::AddOnInvincibilityRing() {
    bProtectsShip = true;
    ring = new RingQuad(effectDetail() != 0 ? kSegments : kSegmentsLowDetail);
    ring->setTextureFrom(findFrame("ring:0"), kTextureRepeats);
    pSkin = ring;
    bOwnsSkin = true;
}

AddOnInvincibilityRing::~AddOnInvincibilityRing() = default;

void AddOnInvincibilityRing::construct(PlayerInfo* newOwner, double invincibilityTime) {
    ConstructRpc call;
    call._owner = newOwner;
    call._invincibilityTime = invincibilityTime;
    sendCall(call, this);
}

// There is no check for an earlier construct: a further call replaces the owner and restarts the
// time.
void AddOnInvincibilityRing::local_construct(PlayerInfo* newOwner, double invincibilityTime) {
    setOwner(newOwner);
    _invincibilityTime = invincibilityTime;
    NestedBroadcastGuard server;
    if (!server.bSkip) bHidden = true;
}

// The constructor can only use frame 0, as the owner is not known there. With 4 frames, player 5
// gets frame 1; a negative number leaves a negative remainder, which the max below turns into 0.
void AddOnInvincibilityRing::netPostReplicate() {
    const PlayerInfo* player = getOwnerOrNull();
    Texture* texture = findTexture("ring");
    const int32_t frames = int32_t(texture->skins.size());
    // Player numbers beyond the texture's frames share them.
    const int32_t frame = player && frames > 0 ? player->_playerID % frames : 0;
    ring->setTextureFrom(quadFrame(texture, std::max(frame, 0)), kTextureRepeats);
}

AddOnInvincibilityRing::Look AddOnInvincibilityRing::lookAt(double t) {
    const float c = float(0.5 + 0.5 * std::cos(8 * t));
    if (t > kFlashTime) return {50 + 50 * c, 25 * c, -1};
    return {50 + 800 * c, 400 * c, int32_t(255 * t / kFlashTime)};
}

void AddOnInvincibilityRing::tick(double, double dt) {
    _invincibilityTime = std::max(0.0, _invincibilityTime - dt);
    {
        // The inner scope ends this guard before the client guard below is made. A host that may
        // not set bDead stays at time 0, where the ring's alpha is 0, until it is removed.
        NestedBroadcastGuard server;
        if (!server.bSkip && _invincibilityTime <= 0) bDead = true;
    }
    NestedServerCallGuard client;
    if (client.bSkip) return;
    const Look look = lookAt(_invincibilityTime);
    ring->build(look.radius1, look.radius2);
    if (look.alpha >= 0) color = withAlpha(color, uint8_t(std::clamp(look.alpha, 0, 255)));
    // A peer can leave the ring without an owner: then it stays where it is.
    const PlayerInfo* player = getOwnerOrNull();
    if (const PlayerObject* ship = player ? player->getShip() : nullptr) position = ship->position;
    invalidate();
}

void AddOnInvincibilityRing::netReplicate(Packet& packet) {
    GameObject::netReplicate(packet);
    // Sends the time that is left, not the full span, so a peer that receives the ring late ends
    // it with the others.
    packet.doDouble16(_invincibilityTime);
}
