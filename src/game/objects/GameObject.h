// The base of everything that takes part in play (ship, weapons, bullets, pickups,
// add-ons, super weapons, enemies): a drawable with a dormant flag, damage-type masks,
// base points scaled by the difficulty, collision circles, a weak link to the owning
// player record, a heading, and the remote calls that replicate its state changes.
//
// Creating a replicated game object, on the server only or inside a body every host
// runs: new, THEROLE->registerObject(obj), the class's construct call, then
// rpc_netPostReplicate, rpc_netPostInitialState and the parent's rpc_addChild.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ObjectRef.h"
#include "engine/core/QelBase.h"
#include "engine/media/Renderable.h"
#include "engine/net/RPC.h"
#include "qelplat/d3dx8.h"

class HitArea;
class NetRole;
class Packet;
class PlayerInfo;
class PropertyContainer;
class Sound;

class GameObject : public Renderable {
    QEL_DECLARE_CLASS(GameObject)
public:
    GameObject();
    // Releases the owner link, then the areas, then the drawable part.
    ~GameObject() override;

    // The object and its children, children first with bRenderChildrenFirst.
    void render() override;
    // The tree, owner, position (x, y), roll, scale (x, y), heading, bDormant, areas.
    // Subclasses call it first and append their own fields.
    void netReplicate(Packet& packet) override;
    // The transform and bounds, then every area follows (updateHitAreas).
    void invalidate() override;
    // Replicates the state just entered and runs onStateEntered on every host.
    void onStateChange() override;

    // basePoints times 1, 3 or 9 by the game's difficulty.
    virtual int calcPoints();
    // The damage hook; the default ignores the hit and returns 0.
    virtual int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location,
                    HitArea* hitArea);
    virtual void setDormantLocal(bool bDormant);
    // Runs on every host after a state change.
    virtual void onStateEntered();
    // One of this object's areas overlaps an enemy area (every host).
    virtual void areaHit(HitArea* myArea, HitArea* otherArea);
    // Whether the object holds what its construct call makes (its hit areas here; the
    // subclasses add their parts), from that call or from a copy. A construct of such
    // an object would make them twice: fatal in our own code, and a peer's fails the
    // message (failIfBuilt).
    virtual bool isBuilt() const;

    // HitArea::updatePosition of every area, in child order.
    void updateHitAreas();
    // The replicated timed state change; a delay that is not positive switches at once.
    void setState(int32_t state, double delay);
    void setOwner(PlayerInfo* owner);
    // Fatal without an owner: callers test `owner.target` first.
    PlayerInfo* getOwner();
    // The owner, or null.
    PlayerInfo* getOwnerOrNull() const;
    void setDormant(bool bDormant);
    // heading = h; direction = (cos h, sin h, 0). Does not turn the sprite.
    void setHeading(float h);
    // Visibility against the camera (not recomputed for a hidden object).
    bool isOnScreen();
    // A new area of this object by the creation pattern (registered under the next
    // id, set up, post-replicated, added to `hitAreas`). Only inside a body that every
    // host runs, such as a construct call: each host makes its own copy under one id.
    HitArea* createHitArea(const D3DXVECTOR3& relativePos, float radius);
    // One HitAreaLink per own area, appended to `list` in area order.
    void registerHitAreas(QelBase* list);
    // Server-side scan of the own active areas against the game's enemy-area list;
    // each area reports the first enemy area it overlaps through AreaHitRpc.
    void checkAreaCollisions();
    // The same scan against any list of HitAreaLinks.
    void checkAreaCollisions(QelBase* enemyAreaList);

    bool bDormant = false;
    bool bRenderChildrenFirst = false;
    uint32_t immuneDamageMask = 0;    // damage x 0
    uint32_t resistantDamageMask = 0; // damage x 0.85
    uint32_t vulnerableDamageMask = 0; // damage x 1.25
    int32_t basePoints = 0;
    // Children are the HitAreas; the node itself is never registered.
    QelBase hitAreas;
    // A PlayerInfo, cleared when the record dies.
    ObjectRef owner{this};
    float heading = 0;
    D3DXVECTOR3 direction{0, 0, 0};

    // The damage multipliers of the three masks, applied by the subclasses' hit.
    static constexpr float kResistantFactor = 0.85f;
    static constexpr float kVulnerableFactor = 1.25f;
    // amount x the area's scale, then 0 / x 0.85 / x 1.25 by the masks, each test on its
    // own in this order.
    float scaleDamage(float amount, int damageType, const HitArea* hitArea) const;

    class SetOwnerRpc;
    class SetDormantRpc;
    class SetPositionRpc;
    class StateChangedRpc;
    class AreaHitRpc;
};

// The calls of GameObject: every host runs them; clients may not make them.
using GameObjectTargetRpc = TargetRpc<GameObject>;

class GameObject::SetOwnerRpc : public GameObjectTargetRpc {
    QEL_DECLARE_CLASS(SetOwnerRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    PlayerInfo* _owner = nullptr;
};

class GameObject::SetDormantRpc : public GameObjectTargetRpc {
    QEL_DECLARE_CLASS(SetDormantRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    bool _bDormant = false;
};

// Registered and runnable; nothing sends it.
class GameObject::SetPositionRpc : public GameObjectTargetRpc {
    QEL_DECLARE_CLASS(SetPositionRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 _position{0, 0, 0};
};

class GameObject::StateChangedRpc : public GameObjectTargetRpc {
    QEL_DECLARE_CLASS(StateChangedRpc)
public:
    void execute() override;
};

class GameObject::AreaHitRpc : public GameObjectTargetRpc {
    QEL_DECLARE_CLASS(AreaHitRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Skipped when either area is gone (an id unknown to this host arrives as null).
    void execute() override;

    HitArea* myAreaHit = nullptr;
    HitArea* otherAreaHit = nullptr;
};

// A block of sound code. On the server it is skipped; on a client the role's
// bExecutesOnServer is cleared for its lifetime. With no role at work (screens outside
// a game) it runs as on a client.
class ClientSoundBlock {
public:
    ClientSoundBlock();
    ~ClientSoundBlock();
    ClientSoundBlock(const ClientSoundBlock&) = delete;
    ClientSoundBlock& operator=(const ClientSoundBlock&) = delete;

    bool bSkip = false;

private:
    NetRole* role;
    uint8_t saved = 0;
};

// Plays the sound once with its own pitch range, on roles other than the server.
void playSoundClientSide(Sound* sound);
// Plays the sound once on a new channel panned from position.x at the frequency factor
// 1 + pitchMin + (pitchMax - pitchMin) * rand()/32768, on roles other than the server.
void playSoundAt(Sound* sound, const D3DXVECTOR3& position, float pitchMin, float pitchMax);

// The read side of a construct call that makes parts: a received one for an object
// that holds them already (isBuilt) fails the packet.
void failIfBuilt(Packet& packet, const GameObject* target);

// A received call without an owner fails the packet: for the calls whose bodies look
// the owner up (getOwner is fatal without one).
void failWithoutOwner(Packet& packet, const PlayerInfo* owner);

// A point of the play field as two 16-bit floats (x, y). Writing leaves the variable
// as it is (the sender keeps its own precision and depth); reading sets z to 0.
void doPlanePoint(Packet& packet, D3DXVECTOR3& v);
// A remote-call argument that is a vector: a container of x and y as 16-bit floats
// (z is not sent), appended to `list`.
PropertyContainer* addPropertyVector(BasicLink* list, const std::string& name, D3DXVECTOR3& member);
