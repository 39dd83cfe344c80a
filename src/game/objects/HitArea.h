// Collision circles of game objects. A HitArea sits at a position relative to its
// holder and follows it as it moves, turns and scales; the game keeps lists of weak
// links (HitAreaLink) to the areas of each side, which bullets, beams, pickups and the
// ship scan with the tests below. An area is replicated (it has an object id) and is a
// child of its holder's `hitAreas` node.
#pragma once

#include <cstdint>

#include "engine/core/ObjectRef.h"
#include "engine/core/QelBase.h"
#include "engine/net/RPC.h"
#include "qelplat/d3dx8.h"

class GameObject;
class Packet;

class HitArea : public QelBase {
    QEL_DECLARE_CLASS(HitArea)
public:
    // The most points a swept test samples along an area's way in one update.
    static constexpr int MAXSAMPLES = 1024;

    HitArea();
    ~HitArea() override;

    // The tree, holder, bActive, bPrimary, relativePos (x, y), radius, damageScale (raw),
    // position (x, y); reading sets previousPosition to the received position, and fails
    // on a circle no test could use or a holder mayBeHolder refuses.
    void netReplicate(Packet& packet) override;
    // previousPosition = position; position = relativePos through the holder's matrix.
    virtual void updatePosition();

    // A holder a peer may give the area: none, or the object whose area list has it
    // (the area dies with it).
    bool mayBeHolder(const GameObject* obj) const;
    // The replicated set-up of holder, relative position and radius.
    void setup(GameObject* holder, const D3DXVECTOR3& relativePos, float radius);
    void setActive(bool bActive);
    void setPrimary(bool bPrimary);
    // The holder's hit with this area as the struck one; the area must have a holder.
    int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location);

    // (radius + extra)^2 > distance^2: touching does not overlap.
    bool overlapsPoint(const D3DXVECTOR3& point, float extra) const;
    // The point test along the way from position back towards previousPosition,
    // sampled at least once per diameter (at most MAXSAMPLES times).
    bool sweptOverlapsPoint(const D3DXVECTOR3& point, float extra) const;
    // This area's swept way against the other area at its current position.
    bool overlapsArea(const HitArea* other) const;
    // Inside the wedge of half-angle coneAngle/2 around `angle` from origin; with
    // bSweep also when the centre crossed the axis since the last update.
    bool isInsideCone(const D3DXVECTOR3& origin, float angle, float coneAngle, bool bSweep) const;
    // The beam from origin along angle, length long and width wide, crosses the circle;
    // optionally where along the beam and the direction it is thrown back.
    bool intersectsBeam(const D3DXVECTOR3& origin, float angle, float length, float width,
                        float* outDistance = nullptr, float* outAngle = nullptr) const;
    // The circle "debugCircle:0" in a colour by the flags, and a scale other than 1.
    void renderDebug();
    // The debug colour by the flags and the engine's frame counter.
    uint32_t debugColor(int32_t frameCounter) const;

    D3DXVECTOR3 position{0, 0, 0};
    float radius = 0;
    bool bActive = true;
    bool bPrimary = false;
    float damageScale = 1.0f;
    D3DXVECTOR3 previousPosition{0, 0, 0};
    GameObject* holder = nullptr;
    D3DXVECTOR3 relativePos{0, 0, 0};

    class SetupRpc;
    class SetActiveRpc;
    class SetPrimaryRpc;
    class SetDamageScaleRpc;
};

// One entry of an area list: a weak reference to an area, emptied when it dies.
class HitAreaLink : public QelBase {
public:
    explicit HitAreaLink(HitArea* area = nullptr);
    ~HitAreaLink() override;

    // The area, or null once it has died.
    HitArea* getArea() const;
    // The area when it exists, is active and its holder is not dormant; else null.
    HitArea* getLiveArea() const;

    ObjectRef area{this};
};

// The calls of HitArea: every host runs them; clients may not make them.
using HitAreaTargetRpc = TargetRpc<HitArea>;

class HitArea::SetupRpc : public HitAreaTargetRpc {
    QEL_DECLARE_CLASS(SetupRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    GameObject* _holder = nullptr;
    D3DXVECTOR3 _relativePos{0, 0, 0};
    float _radius = 0;
};

class HitArea::SetActiveRpc : public HitAreaTargetRpc {
    QEL_DECLARE_CLASS(SetActiveRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bActive = true;
};

class HitArea::SetPrimaryRpc : public HitAreaTargetRpc {
    QEL_DECLARE_CLASS(SetPrimaryRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bPrimary = false;
};

// Registered and runnable; nothing sends it.
class HitArea::SetDamageScaleRpc : public HitAreaTargetRpc {
    QEL_DECLARE_CLASS(SetDamageScaleRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    float _damageScale = 1.0f;
};
