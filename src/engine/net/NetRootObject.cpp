/*
 * Supplies the root object's permissive defaults and the two calls that act on the whole game. The
 * senders build a call on the stack and pass it to sendCall, which may send it to the peers and
 * then runs execute here. On a receiving host serialize fills the call in first, and a delete that
 * the root refuses fails the packet at that point.
 */
#include "engine/net/NetRootObject.h"

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/net/NetRole.h"

QEL_IMPLEMENT_DYNAMIC(NetRootObject)
QEL_IMPLEMENT_DYNAMIC_NAMED(NetRootObject::SeedRpc, NetRootObject_SeedRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(NetRootObject::DeleteRpc, NetRootObject_DeleteRpc)

void NetRootObject::start() {}

void NetRootObject::server_playerConnected(Node*) {}

void NetRootObject::server_playerDisconnected(Node*) {}

bool NetRootObject::mayNetDelete(const QelBase* obj) const { return obj != this; }

bool NetRootObject::mayAdopt(const QelBase*, const QelBase*) const { return true; }

void NetRootObject::addPropertiesTo(BasicLink* list) {
    QelBase::addPropertiesTo(list);
    // The property points into the role that is at work now, so the list must not be used after
    // that role is gone.
    if (THEROLE) list->append(new PropertyInt("THEROLE->nextObjectUID", Property::UNSIGNED, &THEROLE->nextObjectUID));
}

void NetRootObject::netSeed(uint32_t seed) {
    SeedRpc call;
    call.seed = seed;
    sendCall(call, this);
}

void NetRootObject::netDelete(QelBase* target, QelBase* obj) {
    DeleteRpc call;
    call.o = obj;
    sendCall(call, static_cast<NetRootObject*>(target));
}

void NetRootObject::SeedRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doRawDWORD(seed);
}

void NetRootObject::SeedRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyDWORD("seed", 0, &seed));
}

void NetRootObject::SeedRpc::execute() { THEROLE->netRandom.seed(seed); }

void NetRootObject::DeleteRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doPointer2(o);
    // The root dies only with its role, and the game's fixed parts with their game.
    if (!packet.bWriting && o && (o == THEROLE->root || (THEROLE->root && !THEROLE->root->mayNetDelete(o))))
        packet.fail();
}

void NetRootObject::DeleteRpc::addPropertiesTo(BasicLink* list) {
    list->append(new PropertyPointer("o", 0, &o, QelBase::staticClass()));
}

void NetRootObject::DeleteRpc::execute() {
    // serialize lets a null o through, so a call that names no object ends here without effect.
    if (!o) return;
    // The role must let go of the object while it still exists; after the delete its pointer would
    // dangle.
    THEROLE->unregisterObject(o);
    delete o;
}
