/*
 * Implements the object tree: ticking, rendering, pointer search and network transfer start at a
 * node and recurse through its children, while events climb the parent chain. Each object embeds a
 * small state machine whose hooks lead back to the object, so a timed switch found during a tick
 * ends in the object's own onStateChange. Destruction also runs down the tree, and a registered
 * object goes through the network role instead of being deleted directly.
 */
#include "engine/core/QelBase.h"

#include "engine/core/Context.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"

QEL_IMPLEMENT_DYNAMIC(QelBase)

namespace {

// Written between the properties and the children, so a reader whose property layout differs from
// the writer's notices before it takes stray bits for child pointers.
constexpr uint32_t OBJECT_MARKER = 0xfefdfcfb;

// The cast is unchecked: whatever is linked into an object's child list must itself be a QelBase.
QelBase* asObject(BasicLink* link) { return static_cast<QelBase*>(link); }

// True when `object` is `node` or one of its ancestors.
bool isSelfOrAncestor(const BasicLink* object, const BasicLink* node) {
    // Starting at the node itself makes adopting oneself count as a loop too.
    for (const BasicLink* n = node; n; n = n->parent) {
        if (n == object) return true;
    }
    return false;
}

// The children bit, then the children as object pointers ended by a null pointer.
// Reading links the objects read; an object that is already linked, or whose link
// would close a loop, fails the packet instead (the data comes from a peer).
void transferChildren(QelBase& self, Packet& packet, bool registeredOnly) {
    // The bit tells whether any child exists, not whether one will be sent: with registeredOnly
    // and no registered child, the bit is 1 and only the closing null follows.
    uint8_t hasChildren = self.firstChild ? 1 : 0;
    packet.doBit(hasChildren, 0);
    if (!(hasChildren & 1)) return;
    if (packet.bWriting) {
        for (BasicLink* link = self.firstChild; link; link = link->next) {
            QelBase* child = asObject(link);
            if (registeredOnly && !child->isValidUID()) continue;
            packet.doPointer2(child);
        }
        QelBase* end = nullptr;
        packet.doPointer2(end);
        return;
    }
    for (;;) {
        QelBase* child = nullptr;
        if (!packet.doPointer2(child)) return;
        // The last test lets the role's root veto the adoption; without a role or root it is
        // skipped. Children appended before a failing one stay linked.
        if (child->parent || isSelfOrAncestor(child, &self) ||
            (THEROLE && THEROLE->root && !THEROLE->root->mayAdopt(child, &self))) {
            packet.fail();
            return;
        }
        self.append(child);
    }
}

} // namespace

LiveObjectLink::~LiveObjectLink() {
    // A head that dies with entries still in it lets them go: they belong to their objects.
    for (BasicLink* entry = firstChild; entry; entry = entry->next) entry->parent = nullptr;
    // Entries now have a null parent, which makes ~QelBase skip the removal, so objects may
    // outlive the list head.
    firstChild = nullptr;
    lastChild = nullptr;
    parent = nullptr;
}

// The loop ends only because assign(nullptr) takes the reference out of this list.
ReferrerList::~ReferrerList() {
    while (lastChild) static_cast<ObjectRef*>(lastChild)->assign(nullptr);
}

StateBase::~StateBase() = default;

// With stateLeft 0.5 and ticks of 0.2, the third tick brings it to about -0.1 and switches; the
// overshoot is dropped, as timeInState restarts at 0. The switch comes last so that a new delay
// set by onStateChange is kept.
void StateBase::tick(double, double dt) {
    timeInState += dt;
    if (stateLeft > 0) {
        stateLeft -= dt;
        if (stateLeft <= 0) switchState(stateGoto);
    }
}

void StateBase::onStateChange() {}

void StateBase::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyInt("state", 0, &state));
    list->append(new PropertyDouble("timeInState", Property::FLOAT16, &timeInState));
    list->append(new PropertyDouble("stateLeft", Property::NOTSERIALIZED, &stateLeft));
    list->append(new PropertyInt("stateGoto", Property::NOTSERIALIZED, &stateGoto));
}

PropertyContainer* StateBase::createPropertyContainer() {
    auto* container = new PropertyContainer("StateBase", 0);
    // The qualified call bypasses the override in ObjectState, which would add the whole object's
    // properties, including this container again, and recurse without end.
    StateBase::addPropertiesTo(container);
    return container;
}

void StateBase::setState(int32_t newState, double delay, bool force) {
    // Compares with the requested state, not the current one: repeating a pending request does not
    // restart its delay, while asking for the current state during a pending switch replaces that
    // switch.
    if (stateGoto == newState && !force) return;
    stateGoto = newState;
    stateLeft = delay;
    if (!(delay > 0)) switchState(newState);
}

void StateBase::switchState(int32_t newState) {
    timeInState = 0;
    state = newState;
    onStateChange();
}

// Reading sets the state directly: onStateChange does not run and a pending switch stays as it
// was.
void StateBase::serialize(Packet& packet) {
    packet.doInt(state);
    float t = static_cast<float>(timeInState);
    packet.doFloat16(t);
    // Copied back only when reading, so that writing does not round the sender's own time.
    if (!packet.bWriting) timeInState = t;
}

QelBase::QelBase() {
    liveLink.owner = this;
    // An object built before the engine root exists joins no list, and its destructor then finds
    // no parent to leave.
    if (theQel) theQel->liveObjects.append(&liveLink);
}

QelBase::~QelBase() {
    if (isValidUID() && THEROLE) {
        QEL_ERROR("Deletion of registered object %d is not allowed (use NETDELETE instead).",
                  objectUID);
    }
    while (lastChild) lastChild->destroy();
    if (liveLink.parent) liveLink.parent->remove(&liveLink);
    // The members then clear the references to this object (their owners are told), and
    // the link part leaves the parent's list.
}

void QelBase::destroy() {
    if (isValidUID() && THEROLE) {
        NetRootObject::netDelete(THEROLE->root, this);
        return;
    }
    // Nothing may touch the object after this, so it must have been allocated with new.
    delete this;
}

void QelBase::tick(double time, double dt) {
    // Runs before the iterator is made, so children added by a state change are ticked in this
    // same pass.
    stateBase.tick(time, dt);
    for (ObjectListIterator it(this, ObjectListIterator::DESTROY); !it.done; it.next()) {
        asObject(it.current)->tick(time, dt);
    }
}

void QelBase::render() {
    for (ObjectListIterator it(this, ObjectListIterator::DESTROY); !it.done; it.next()) {
        asObject(it.current)->render();
    }
}

// The last child is asked first because it renders last. If the children A and B and their parent
// all match, skip 0 gives B, 1 gives A and 2 the parent. A found object comes back with skip
// already negative, so every level above passes it on; the caller must set skip anew for another
// search.
QelBase* QelBase::findUnderPointer(int& skip) {
    for (ObjectListIterator it(this, ObjectListIterator::BACKWARDS); !it.done; it.next()) {
        QelBase* found = asObject(it.current)->findUnderPointer(skip);
        if (found && --skip < 0) return found;
    }
    if (isUnderPointer() && --skip < 0) return this;
    return nullptr;
}

bool QelBase::isUnderPointer() { return false; }

bool QelBase::previewEvent(PointerEvent& event) {
    // Recursing before the own hook makes the root preview first, and a true from an ancestor
    // keeps the event from everything below it.
    if (parent && asObject(parent)->previewEvent(event)) return true;
    return onPreviewEvent(event);
}

bool QelBase::bubbleEvent(PointerEvent& event) {
    if (onBubbleEvent(event)) return true;
    return parent && asObject(parent)->bubbleEvent(event);
}

bool QelBase::onPreviewEvent(PointerEvent&) { return false; }

bool QelBase::onEvent(PointerEvent&) { return false; }

bool QelBase::onBubbleEvent(PointerEvent&) { return false; }

void QelBase::onQELmodeChange(int, int) {}

void QelBase::netSerialize(Packet& packet) {
    PropertyContainer* properties = createPropertyContainer();
    properties->serialize(packet);
    delete properties;
    if (packet.flags & Packet::FLAG_CLASSIDS) {
        uint32_t marker = OBJECT_MARKER;
        packet.doRawDWORD(marker);
        if (!packet.bWriting && marker != OBJECT_MARKER) {
            qelAssertFailed("marker==0xfefdfcfb", QEL_FUNC, __FILE__, __LINE__);
        }
    }
    // The filter matters only to the writer; the reader takes pointers until the closing null.
    transferChildren(*this, packet, packet.bWriting && (packet.flags & Packet::FLAG_DEFAULT));
}

void QelBase::netReplicate(Packet& packet) { transferChildren(*this, packet, true); }

void QelBase::netPostReplicate() {}

bool QelBase::netIsConstructed() const { return true; }

void QelBase::netPostInitialState() {}

void QelBase::destroyChildren() {
    while (lastChild) lastChild->destroy();
}

void QelBase::addChild(QelBase* child) { append(child); }

void QelBase::removeChild(QelBase* child) { remove(child); }

void QelBase::onStateChange() {}

void QelBase::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyInt("objectUID", Property::NOTSERIALIZED | Property::SKIPPED, &objectUID));
    list->append(stateBase.createPropertyContainer());
}

PropertyContainer* QelBase::createPropertyContainer() {
    // The address is cut to 32 bits, so the name is a label for people and not a unique key.
    std::string name = getClass()->name +
        format(" (%08lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    auto* container = new PropertyContainer(name, 0);
    addPropertiesTo(container);
    return container;
}

Context* QelBase::findContext() {
    for (BasicLink* node = this; node; node = node->parent) {
        QelBase* object = asObject(node);
        if (object->getClass()->isA(Context::staticClass())) return static_cast<Context*>(object);
    }
    // This must not return, since no value follows it.
    QEL_ERROR("Could not find any Context object.");
}
