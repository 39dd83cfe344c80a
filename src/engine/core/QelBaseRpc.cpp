/*
 * Turns changes to an object's children and state into remote calls and applies them to the
 * target. A sender fills a call object on its own stack and passes it to sendCall with this object
 * as the target. One serialize serves both directions; when reading, the calls that touch the tree
 * also check the received pointers against the local tree and fail the packet on a mismatch.
 * Execute does not repeat those checks, so it must run only after a serialize that did not fail.
 * GotoStateRpc ends in StateBase::gotoState, which separates an immediate switch from a delayed
 * one.
 */
#include "engine/core/QelBaseRpc.h"

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/RPC.h"

QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::DestroyChildrenRpc, QelBase_DestroyChildrenRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::AddChildRpc, QelBase_AddChildRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::RemoveChildRpc, QelBase_RemoveChildRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::NetPostReplicateRpc, QelBase_NetPostReplicateRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::NetPostInitialStateRpc, QelBase_NetPostInitialStateRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::SetStateRpc, QelBase_SetStateRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(QelBase::GotoStateRpc, QelBase_GotoStateRpc)

namespace {

// Climbs from `node` to the top of its tree; a null `node` gives false. With A over B over C, A is
// found from C, but C is not found from A.
bool isSelfOrAncestor(const BasicLink* object, const BasicLink* node) {
    for (const BasicLink* n = node; n; n = n->parent)
        if (n == object) return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Senders

void QelBase::rpc_destroyChildren() {
    DestroyChildrenRpc call;
    sendCall(call, this);
}

void QelBase::rpc_addChild(QelBase* obj) {
    AddChildRpc call;
    call.obj = obj;
    sendCall(call, this);
}

void QelBase::rpc_removeChild(QelBase* obj) {
    RemoveChildRpc call;
    call.obj = obj;
    sendCall(call, this);
}

void QelBase::rpc_netPostReplicate() {
    NetPostReplicateRpc call;
    sendCall(call, this);
}

void QelBase::rpc_netPostInitialState() {
    NetPostInitialStateRpc call;
    sendCall(call, this);
}

void QelBase::rpc_setState(int32_t state) {
    SetStateRpc call;
    call._state = state;
    sendCall(call, this);
}

void QelBase::rpc_gotoState(int32_t state, double delay) {
    GotoStateRpc call;
    call._stateGoto = state;
    call._stateLeft = delay;
    sendCall(call, this);
}

// ---------------------------------------------------------------------------
// Calls

void QelBase::DestroyChildrenRpc::serialize(Packet& packet) {
    QelBaseTargetRpc::serialize(packet);
    // The checks concern received calls only, and without a role or a root there is nobody to ask.
    // The failure test has to come before the loop, which dereferences the target that the base
    // serialize reads.
    if (packet.bWriting || packet.isFailed() || !THEROLE || !THEROLE->root) return;
    for (BasicLink* l = target->firstChild; l; l = l->next) {
        if (!THEROLE->root->mayNetDelete(dynamic_cast<QelBase*>(l))) {
            // One refused child rejects the whole call before execute runs, so the target never
            // loses just some of its children here.
            packet.fail();
            return;
        }
    }
}

void QelBase::DestroyChildrenRpc::execute() { target->destroyChildren(); }

void QelBase::AddChildRpc::serialize(Packet& packet) {
    QelBaseTargetRpc::serialize(packet);
    packet.doPointer2(obj);
    if (packet.bWriting || packet.isFailed()) return;
    // The null test comes first because the later tests dereference obj. The ancestor test keeps
    // the tree free of cycles: with A over B over C, adding A to C would make A its own
    // descendant, and the walk up from C finds A.
    if (!obj || obj->parent || isSelfOrAncestor(obj, target) || obj == THEROLE->root ||
        (THEROLE->root && !THEROLE->root->mayAdopt(obj, target)))
        packet.fail();
}

void QelBase::AddChildRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyPointer("obj", 0, &obj, QelBase::staticClass()));
}

void QelBase::AddChildRpc::execute() { target->addChild(obj); }

void QelBase::RemoveChildRpc::serialize(Packet& packet) {
    QelBaseTargetRpc::serialize(packet);
    packet.doPointer2(obj);
    // The parent comparison below uses this host's tree as it is now, so a child that has already
    // moved elsewhere here fails the packet even if it was the target's child for the sender.
    if (packet.bWriting || packet.isFailed()) return;
    // What a peer may not delete it may not take out either: a fixed part out of its place
    // could go under something that dies.
    if (!obj || obj->parent != target || (THEROLE->root && !THEROLE->root->mayNetDelete(obj))) packet.fail();
}

void QelBase::RemoveChildRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyPointer("obj", 0, &obj, QelBase::staticClass()));
}

void QelBase::RemoveChildRpc::execute() { target->removeChild(obj); }

void QelBase::NetPostReplicateRpc::serialize(Packet& packet) {
    QelBaseTargetRpc::serialize(packet);
    // The failure test stands before netIsConstructed so that the target is not touched after a
    // failed read.
    if (!packet.bWriting && !packet.isFailed() && !target->netIsConstructed()) packet.fail();
}

void QelBase::NetPostReplicateRpc::execute() { target->netPostReplicate(); }

void QelBase::NetPostInitialStateRpc::execute() { target->netPostInitialState(); }

void QelBase::SetStateRpc::serialize(Packet& packet) {
    QelBaseTargetRpc::serialize(packet);
    packet.doInt(_state);
}

void QelBase::SetStateRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyInt("_state", 0, &_state));
}

// stateGoto and stateLeft keep their values, so a later gotoState still compares against the old
// stateGoto.
void QelBase::SetStateRpc::execute() { target->stateBase.state = _state; }

void QelBase::GotoStateRpc::serialize(Packet& packet) {
    QelBaseTargetRpc::serialize(packet);
    packet.doInt(_stateGoto);
    packet.doDouble16(_stateLeft);
}

void QelBase::GotoStateRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyInt("_stateGoto", 0, &_stateGoto));
    list->append(new PropertyDouble("_stateLeft", Property::FLOAT16, &_stateLeft));
}

void QelBase::GotoStateRpc::execute() { StateBase::gotoState(target, _stateGoto, _stateLeft); }

// ---------------------------------------------------------------------------

void StateBase::gotoState(QelBase* target, int32_t state, double delay) {
    StateBase& s = target->stateBase;
    // Only an exact zero switches at once; a negative delay takes the timed path below.
    if (delay == 0) {
        // The comparison is with stateGoto, not state, so repeating the same destination does
        // nothing. As stateGoto is stored before switchState runs, a nested call for the same
        // state also returns here.
        if (s.stateGoto == state) return;
        s.stateGoto = state;
        s.stateLeft = 0;
        s.switchState(state);
        return;
    }
    {
        // The two blocks limit the guards' lifetimes: the broadcast guard is gone before the
        // server call guard is built.
        NestedBroadcastGuard guard;
        if (!guard.bSkip) s.setState(state, delay, false);
    }
    {
        NestedServerCallGuard guard;
        // Tested after setState: if that already made `state` the destination, its stateLeft is
        // left alone.
        if (!guard.bSkip && s.stateGoto != state) {
            s.stateGoto = state;
            s.stateLeft = 999999.0;
        }
    }
}
