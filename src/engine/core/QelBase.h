// The base of every engine and game object: a tree node that owns its children, with
// a small state machine, a network object id, the list of weak references pointing at
// it and its entry in the engine root's list of live objects.
#pragma once

#include <cstdint>

#include "engine/core/BasicLink.h"
#include "engine/core/ErrorManager.h" // every object class asserts, logs and formats
#include "engine/core/RuntimeClass.h"

class Context;
class Packet;
class PropertyContainer;
class QelBase;
struct PointerEvent;

// An entry of the engine root's list of live objects. Entries are parts of their
// objects, so a dying list neither deletes them nor leaves a list itself: the object's
// destructor takes its entry out first.
class LiveObjectLink : public BasicLink {
public:
    LiveObjectLink() = default;
    ~LiveObjectLink() override;

    QelBase* owner = nullptr;
};

// The references pointing at an object; dying, it clears every one still in it.
class ReferrerList : public BasicLink {
public:
    ReferrerList() = default;
    ~ReferrerList() override;
};

// The state number of an object with a pending, timed switch to another state.
class StateBase {
public:
    StateBase() = default;
    virtual ~StateBase();
    // Counts the time in state and performs a pending switch when its delay runs out.
    virtual void tick(double time, double dt);
    virtual void onStateChange();
    // "state", "timeInState", "stateLeft" and "stateGoto".
    virtual void addPropertiesTo(BasicLink* list);

    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    int32_t state = 0;
    double timeInState = 0;
    double stateLeft = 0;
    int32_t stateGoto = 0;

    // A delay that is not positive switches at once; a request for the state already
    // pending (or last switched to) is ignored unless forced.
    void setState(int32_t newState, double delay, bool force = false);
    // `state` as a signed variable-length integer, `timeInState` as a 16-bit float.
    void serialize(Packet& packet);
    // A container "StateBase" of the state properties; the caller owns it.
    PropertyContainer* createPropertyContainer();
    // The body of the go-to-state call on every host: a delay of 0 switches everywhere
    // at once; otherwise the server switches (at once or timed) and each client waits
    // for the server's switch to reach it.
    static void gotoState(QelBase* target, int32_t state, double delay);

protected:
    void switchState(int32_t newState);
};

class QelBase : public BasicLink {
    QEL_DECLARE_CLASS(QelBase)
public:
    // Links nothing and joins the engine root's live objects.
    QelBase();
    ~QelBase() override;
    // Through the network delete of the role at work when the object is registered,
    // else at once.
    void destroy() override;

    // The state machine, then the children in order.
    virtual void tick(double time, double dt);
    virtual void render();
    // The match at position `skip` of the subtree, children from the last one first
    // and then the object itself; `skip` is counted down across the whole search.
    virtual QelBase* findUnderPointer(int& skip);
    virtual bool isUnderPointer();
    // The parent chain previews first, the nearest parent last.
    virtual bool previewEvent(PointerEvent& event);
    // The object first, then the parent chain up to the root.
    virtual bool bubbleEvent(PointerEvent& event);
    virtual bool onPreviewEvent(PointerEvent& event);
    virtual bool onEvent(PointerEvent& event);
    virtual bool onBubbleEvent(PointerEvent& event);
    virtual void onQELmodeChange(int oldMode, int newMode);
    virtual void netSerialize(Packet& packet);
    // The registered children as object pointers; subclasses add their own fields after.
    virtual void netReplicate(Packet& packet);
    virtual void netPostReplicate();
    // False while state that only the object's construct (or a copy) sets is missing;
    // a peer's call that would read it then fails its message.
    virtual bool netIsConstructed() const;
    virtual void netPostInitialState();
    virtual void destroyChildren();
    virtual void addChild(QelBase* child);
    virtual void removeChild(QelBase* child);

    // The state machine's hooks, overridden on the object. Subclasses add their own
    // properties after those of their base.
    virtual void onStateChange();
    // "objectUID", then the container of the state properties.
    virtual void addPropertiesTo(BasicLink* list);

    // The state part. Its hooks run the object's onStateChange and addPropertiesTo.
    class ObjectState final : public StateBase {
    public:
        explicit ObjectState(QelBase& object) : object(object) {}
        void onStateChange() override { object.onStateChange(); }
        void addPropertiesTo(BasicLink* list) override { object.addPropertiesTo(list); }

    private:
        QelBase& object;
    };

    ObjectState stateBase{*this};
    bool bVisible = true;
    bool bSkipVisibility = false;
    // The network object id; above 0 while registered with a role.
    int32_t objectUID = -1;
    // The object that keeps this parentless one as a part of its own and destroys it
    // itself, or null. Set and cleared by that holder (a game's held nodes).
    QelBase* heldBy = nullptr;
    ReferrerList referrers;
    LiveObjectLink liveLink;

    bool isValidUID() const { return objectUID > 0; }

    // The object's property tree, named after its class and address; the caller owns it.
    PropertyContainer* createPropertyContainer();

    // The object itself or its nearest ancestor whose class is a Context; fatal when none.
    Context* findContext();

    // Remote calls that change a replicated tree on every host (QelBaseRpc.h). Each
    // sender sends its call as the role rules say and runs it here.
    class DestroyChildrenRpc;
    class AddChildRpc;
    class RemoveChildRpc;
    class NetPostReplicateRpc;
    class NetPostInitialStateRpc;
    class SetStateRpc;
    class GotoStateRpc;
    void rpc_destroyChildren();
    void rpc_addChild(QelBase* obj);
    void rpc_removeChild(QelBase* obj);
    void rpc_netPostReplicate();
    void rpc_netPostInitialState();
    void rpc_setState(int32_t state);
    void rpc_gotoState(int32_t state, double delay);
};
