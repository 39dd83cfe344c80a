/*
 * Gives game objects an owner, a dormant flag, a heading and hit areas. Changes of owner and
 * dormancy go out as call objects through sendCall, and the field is written by the call's execute
 * on its target, not by the setter. The areas hang in a list of their own and follow the object
 * through invalidate; the collision check tests them against a list of links to enemy areas and
 * reports contacts by a call that ends in areaHit. Helpers for packets, property lists and
 * client-side sounds close the set.
 */
#include "game/objects/GameObject.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/media/Sound.h"
#include "engine/net/NetRole.h"
#include "game/objects/HitArea.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(GameObject)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameObject::SetOwnerRpc, GameObject_SetOwnerRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameObject::SetDormantRpc, GameObject_SetDormantRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameObject::SetPositionRpc, GameObject_SetPositionRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameObject::StateChangedRpc, GameObject_StateChangedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(GameObject::AreaHitRpc, GameObject_AreaHitRpc)

namespace {

// Points by difficulty 0, 1, 2.
constexpr int32_t kDifficultyFactors[3] = {1, 3, 9};

} // namespace

GameObject::GameObject() {
    // The area list is a part of the object: what is put under an area dies with it.
    hitAreas.heldBy = this;
}

GameObject::~GameObject() {
    // The owner reference is dropped and the areas are destroyed here, while the object they were
    // set up with still has its members.
    owner.assign(nullptr);
    hitAreas.destroyChildren();
}

void GameObject::render() {
    if (bRenderChildrenFirst) {
        QelBase::render();
        Renderable::render();
    } else {
        Renderable::render();
        QelBase::render();
    }
}

// The same code writes and reads, so the order of the do calls is the wire format and must match
// on both ends. Most values pass through locals, and a reader applies them together at the end;
// bDormant and the areas are read in place.
void GameObject::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    PlayerInfo* ownerInfo = getOwnerOrNull();
    packet.doPointer(ownerInfo);
    D3DXVECTOR3 place = position;
    doPlanePoint(packet, place);
    float roll = rotation.z;
    packet.doFloat16(roll);
    D3DXVECTOR3 size = scale;
    doPlanePoint(packet, size);
    float newHeading = heading;
    packet.doFloat16(newHeading);
    packet.doBool(bDormant);
    hitAreas.netReplicate(packet);
    if (packet.bWriting) return;

    owner.assign(ownerInfo);
    const D3DXVECTOR3 newRotation(0, 0, roll);
    // doPlanePoint leaves z at 0 on reading, which suits a place but would flatten a scale.
    size.z = 1;
    set(nullptr, &place, &newRotation, &size);
    // Also rebuilds direction, which is not sent.
    setHeading(newHeading);
}

// Carries the hit areas along with every move. Code that writes position without calling this
// leaves them at the old place.
void GameObject::invalidate() {
    Renderable::invalidate();
    updateHitAreas();
}

void GameObject::onStateChange() {
    // Sent before the StateChangedRpc, whose execute runs onStateEntered, so that the hook follows
    // the state it reacts to.
    rpc_setState(stateBase.state);
    StateChangedRpc call;
    sendCall(call, this);
}

// With basePoints 100, difficulties 0, 1 and 2 give 100, 300 and 900. Needs a game controller, and
// asserts that there is one.
int GameObject::calcPoints() {
    GameController* gc = GC;
    if (!gc) qelAssertFailed("GC!=NULL", QEL_FUNC, __FILE__, __LINE__);
    // A difficulty below 0 would index outside the table just as one above 2.
    if (gc->difficulty > 2) qelAssertFailed("GC->difficulty<=2", QEL_FUNC, __FILE__, __LINE__);
    if (gc->difficulty < 0) qelAssertFailed("GC->difficulty>=0", QEL_FUNC, __FILE__, __LINE__);
    return basePoints * kDifficultyFactors[gc->difficulty];
}

int GameObject::hit(GameObject*, int, int, const D3DXVECTOR3&, HitArea*) { return 0; }

void GameObject::setDormantLocal(bool b) { bDormant = b; }

void GameObject::onStateEntered() {}

void GameObject::areaHit(HitArea*, HitArea*) {}

// Having at least one hit area counts as built; failIfBuilt relies on this to reject a packet for
// an object that has its areas already.
bool GameObject::isBuilt() const { return hitAreas.firstChild != nullptr; }

void GameObject::updateHitAreas() {
    for (BasicLink* link = hitAreas.firstChild; link; link = link->next) {
        static_cast<HitArea*>(link)->updatePosition();
    }
}

// A negative delay counts as none.
void GameObject::setState(int32_t state, double delay) { rpc_gotoState(state, delay > 0 ? delay : 0); }

void GameObject::setOwner(PlayerInfo* newOwner) {
    SetOwnerRpc call;
    call._owner = newOwner;
    sendCall(call, this);
}

// For callers that cannot go on without an owner, as it asserts; where there may be none,
// getOwnerOrNull is the one to call.
PlayerInfo* GameObject::getOwner() {
    PlayerInfo* owner2 = getOwnerOrNull();
    if (!owner2) qelAssertFailed("owner2!=NULL", QEL_FUNC, __FILE__, __LINE__);
    return owner2;
}

PlayerInfo* GameObject::getOwnerOrNull() const { return static_cast<PlayerInfo*>(owner.target); }

void GameObject::setDormant(bool b) {
    SetDormantRpc call;
    call._bDormant = b;
    sendCall(call, this);
}

// Keeps direction the unit vector of heading, so the two agree only if heading is changed through
// here; pi / 2 gives about (0, 1, 0).
void GameObject::setHeading(float h) {
    heading = h;
    direction = D3DXVECTOR3(std::cos(h), std::sin(h), 0);
}

// A hidden object is not measured again and answers with the visibility it had last.
bool GameObject::isOnScreen() {
    if (!bHidden) updateVisibility();
    return bVisible;
}

// The order matters: the area is registered and set up before the rpc calls on it, so they deal
// with a known object that has its final place and radius. Joining hitAreas comes last and hands
// the area to this object, whose destructor destroys it.
HitArea* GameObject::createHitArea(const D3DXVECTOR3& relativePos, float radius) {
    auto* area = new HitArea;
    THEROLE->registerObject(area);
    area->setup(this, relativePos, radius);
    area->rpc_netPostReplicate();
    area->rpc_netPostInitialState();
    hitAreas.rpc_addChild(area);
    return area;
}

// An area has one next pointer, already used by hitAreas, so the other list gets a new link object
// that refers to the area.
void GameObject::registerHitAreas(QelBase* list) {
    for (BasicLink* link = hitAreas.firstChild; link; link = link->next) {
        list->append(new HitAreaLink(static_cast<HitArea*>(link)));
    }
}

void GameObject::checkAreaCollisions() {
    if (GameController* gc = GC) checkAreaCollisions(&gc->enemyAreas);
}

void GameObject::checkAreaCollisions(QelBase* enemyAreaList) {
    for (BasicLink* mine = hitAreas.firstChild; mine; mine = mine->next) {
        HitArea* a = static_cast<HitArea*>(mine);
        if (!a->bActive) continue;
        for (BasicLink* link = enemyAreaList->firstChild; link; link = link->next) {
            HitArea* b = static_cast<HitAreaLink*>(link)->getLiveArea();
            // A link may give no area, and such an entry is passed over.
            if (!b || !a->overlapsArea(b)) continue;
            AreaHitRpc call;
            call.myAreaHit = a;
            call.otherAreaHit = b;
            sendCall(call, this);
            // Each own area reports only its first overlap in list order per check, so an object
            // with two active areas sends at most two calls.
            break;
        }
    }
}

// Acts only on a packet being read that has not failed yet; writing without an owner is let
// through.
void failWithoutOwner(Packet& packet, const PlayerInfo* owner) {
    if (!packet.bWriting && !packet.isFailed() && !owner) packet.fail();
}

// The effects multiply: 10 on an area with damageScale 2 starts as 20, one shared immune bit makes
// it 0 for good, and a type that is both resisted and vulnerable gets both factors. Without an
// area the scale is 1.
float GameObject::scaleDamage(float amount, int damageType, const HitArea* hitArea) const {
    float damage = amount * (hitArea ? hitArea->damageScale : 1.0f);
    const uint32_t type = uint32_t(damageType);
    if (type & immuneDamageMask) damage = 0;
    if (type & resistantDamageMask) damage *= kResistantFactor;
    if (type & vulnerableDamageMask) damage *= kVulnerableFactor;
    return damage;
}

// ---------------------------------------------------------------------------

void GameObject::SetOwnerRpc::serialize(Packet& packet) {
    GameObjectTargetRpc::serialize(packet);
    packet.doPointer(_owner);
}

void GameObject::SetOwnerRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
}

void GameObject::SetOwnerRpc::execute() { target->owner.assign(_owner); }

void GameObject::SetDormantRpc::serialize(Packet& packet) {
    GameObjectTargetRpc::serialize(packet);
    packet.doBool(_bDormant);
}

void GameObject::SetDormantRpc::addPropertiesTo(BasicLink* list) {
    addPropertyBool(list, "_bDormant", _bDormant);
}

void GameObject::SetDormantRpc::execute() { target->setDormantLocal(_bDormant); }

void GameObject::SetPositionRpc::serialize(Packet& packet) {
    GameObjectTargetRpc::serialize(packet);
    packet.doVector2(_position);
}

void GameObject::SetPositionRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_position", _position);
}

void GameObject::SetPositionRpc::execute() {
    target->position = _position;
    // Without this the hit areas would stay where the object was before.
    target->invalidate();
}

void GameObject::StateChangedRpc::execute() { target->onStateEntered(); }

void GameObject::AreaHitRpc::serialize(Packet& packet) {
    GameObjectTargetRpc::serialize(packet);
    packet.doPointer(myAreaHit);
    packet.doPointer(otherAreaHit);
}

void GameObject::AreaHitRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<HitArea>(list, "myAreaHit", myAreaHit);
    addPropertyPointer<HitArea>(list, "otherAreaHit", otherAreaHit);
}

void GameObject::AreaHitRpc::execute() {
    // Lets areaHit rely on both areas being there; a call with either one null is dropped.
    if (!myAreaHit || !otherAreaHit) return;
    target->areaHit(myAreaHit, otherAreaHit);
}

// ---------------------------------------------------------------------------

void failIfBuilt(Packet& packet, const GameObject* target) {
    // A null target is passed over here, so this check alone does not prove that the target was
    // found.
    if (!packet.bWriting && !packet.isFailed() && target && target->isBuilt()) packet.fail();
}

void doPlanePoint(Packet& packet, D3DXVECTOR3& v) {
    packet.doFloat16(v.x);
    packet.doFloat16(v.y);
    // z is not sent. The writer's vector keeps its own, and a reader's becomes 0, so callers that
    // need another z must set it afterwards.
    if (!packet.bWriting) v.z = 0;
}

// Groups the vector's three parts under one name, with z listed but not serialized. The z property
// points into member, so the vector must outlive the list.
PropertyContainer* addPropertyVector(BasicLink* list, const std::string& name, D3DXVECTOR3& member) {
    auto* container = new PropertyContainer(name, 0);
    addPropertyFloat(container, "x", member.x);
    addPropertyFloat(container, "y", member.y);
    container->append(new PropertyFloat("z", Property::NOTSERIALIZED, &member.z));
    list->append(container);
    return container;
}

// While the block lives, bExecutesOnServer is 0, so calls made meanwhile are not marked to run on
// the server. On a server the role is left as it is and bSkip is set, which users must test before
// they play anything.
ClientSoundBlock::ClientSoundBlock() : role(THEROLE) {
    if (!role) return;
    if (role->isServer()) {
        bSkip = true;
        return;
    }
    saved = role->bExecutesOnServer;
    role->bExecutesOnServer = 0;
}

ClientSoundBlock::~ClientSoundBlock() {
    // Mirrors the constructor: saved holds a value only if there was a role and it was no server.
    // Nested blocks unwind in reverse order, so the outermost puts the first value back.
    if (role && !bSkip) role->bExecutesOnServer = saved;
}

void playSoundClientSide(Sound* sound) {
    ClientSoundBlock block;
    if (block.bSkip) return;
    sound->play();
}

// Plays through a channel of its own, so pan and pitch are set on that and not on the shared
// sound. The random draw comes after the skip test, so a server takes none.
void playSoundAt(Sound* sound, const D3DXVECTOR3& position, float pitchMin, float pitchMax) {
    ClientSoundBlock block;
    if (block.bSkip) return;
    SoundChannel channel(sound);
    channel.setPanFromX(position);
    const float r = float(qelRand()) * (1.0f / 32768.0f);
    // With pitchMin -0.1 and pitchMax 0.1 the value runs from 0.9 to just under 1.1; two zeros
    // give exactly 1.
    channel.setFrequency(1 + pitchMin + (pitchMax - pitchMin) * r, 0);
    channel.play();
}
