// The base of every projectile and beam in play, the players' shots and the enemies'
// alike: an amount of damage of a damage type, and whether an impact ends the shot.
//
// The hit flow: the server alone decides that a shot struck something. A shot tests
// itself in server-only code and reports the hit once (areaHit or reportImpact);
// every host then runs the same `impact` on the same area, so the struck object's
// `hit` runs everywhere with the shot as its source. Only the server ends shots.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/RPC.h"
#include "game/objects/GameObject.h"

class HitArea;
class PlayerInfo;
class Quad;
class Statistics;

class Bullet : public GameObject {
    QEL_DECLARE_CLASS(Bullet)
public:
    // damageType 0, damage 1, destroyed on impact.
    Bullet();
    ~Bullet() override;

    // The struck area's holder takes `damage` of `damageType`; the server ends a
    // shot destroyed on impact; an owned shot adds 1 to the wave's shotsImpacted.
    // Every host. Kinds that override it call this first.
    virtual void impact(HitArea* areaHit, const D3DXVECTOR3& location);

    // The GameObject hook (own area against an enemy area) stays empty for shots.
    using GameObject::areaHit;
    // Reports a hit found in server-only code: AreaHitRpc, whose body on every host
    // reports the impact at that host's own position of the shot.
    void areaHit(HitArea* area);
    // Reports the impact at a computed place: ImpactRpc (from server-only code it
    // reaches the clients with z = 0).
    void reportImpact(HitArea* area, const D3DXVECTOR3& location);

    // The wave statistics of the game at work, or null outside a game.
    static Statistics* waveStatistics();
    // One more shot fired in the wave (nothing outside a game).
    static void countShotFired();

    int32_t damageType = 0;
    int32_t damage = 1;
    bool bDestroyedOnImpact = true;

    class AreaHitRpc;
    class ImpactRpc;
};

// A shot that no impact ends: the base of the cone beams and the laser rays.
class BulletPersistent : public Bullet {
    QEL_DECLARE_CLASS(BulletPersistent)
public:
    BulletPersistent();
    ~BulletPersistent() override;
};

// The calls of the shots: every host runs them; clients may not make them. T is the
// class the target must be on receipt.
template <class T>
using BulletTargetRpc = TargetRpc<T>;

// The construct call of the shots a player fires from a place (world, or relative to
// the ship for the rays) with a heading: owner, position, heading.
template <class T>
class OwnedShotConstructRpc : public BulletTargetRpc<T> {
public:
    // A position or heading that is not finite fails the message.
    void serialize(Packet& packet) override {
        BulletTargetRpc<T>::serialize(packet);
        packet.doPointer(_owner);
        doPlanePoint(packet, _relPosition);
        packet.doFloat16(_heading);
        if (!packet.bWriting &&
            !(std::isfinite(_relPosition.x) && std::isfinite(_relPosition.y) && std::isfinite(_heading)))
            packet.fail();
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
        addPropertyVector(list, "_relPosition", _relPosition);
        addPropertyFloat(list, "_heading", _heading);
    }
    void execute() override { this->target->local_construct(_owner, _relPosition, _heading); }

    PlayerInfo* _owner = nullptr;
    D3DXVECTOR3 _relPosition{0, 0, 0};
    float _heading = 0;
};

// Sends a shot's construct call of that form.
template <class Call, class T>
void sendOwnedShotConstruct(T* shot, PlayerInfo* owner, const D3DXVECTOR3& position, float heading) {
    Call call;
    call._owner = owner;
    call._relPosition = position;
    call._heading = heading;
    sendCall(call, shot);
}

class Bullet::AreaHitRpc : public BulletTargetRpc<Bullet> {
    QEL_DECLARE_CLASS(AreaHitRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Skipped when the area (or its holder) is unknown on this host.
    void execute() override;

    HitArea* areaHit = nullptr;
};

// The impact of a shot on an area at a place: the body is the target's `impact`. The
// kinds that register impact calls of their own derive from it.
class BulletImpactCallRpc : public BulletTargetRpc<Bullet> {
public:
    // A location that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Skipped when the area (or its holder) is unknown on this host.
    void execute() override;

    HitArea* areaHit = nullptr;
    D3DXVECTOR3 impactLocation{0, 0, 0};
};

class Bullet::ImpactRpc : public BulletImpactCallRpc {
    QEL_DECLARE_CLASS(ImpactRpc)
};

// The area of a link when it can be struck now (it exists, is active and its holder
// is not dormant); null otherwise.
HitArea* strikableArea(BasicLink* link);
// The first strikable area of a list, in list order, for which `test` holds.
template <class Test>
HitArea* firstStrikableArea(QelBase* list, Test&& test) {
    if (!list) return nullptr;
    for (BasicLink* link = list->firstChild; link; link = link->next) {
        HitArea* area = strikableArea(link);
        if (area && test(area)) return area;
    }
    return nullptr;
}
// The game's enemy-area and player-side area lists, or null outside a game.
QelBase* enemyAreaList();
QelBase* playerAreaList();
// The game's effect layer and beam layer, where clients append their local effects;
// null outside a game.
QelBase* effectLayer();
QelBase* beamLayer();
// A texture frame by name ("name:index"); fatal when it is missing.
Quad* findFrame(const char* name);
// The view height of the graphics (600 by default).
int32_t viewHeight();
