#include "engine/net/NetRootObject.h"

#include "engine/net/NetRole.h"

QEL_IMPLEMENT_DYNAMIC(NetRootObject)

void NetRootObject::start() {}

void NetRootObject::server_playerConnected(Node*) {}

void NetRootObject::server_playerDisconnected(Node*) {}

void NetRootObject::netDelete(QelBase* target, QelBase* obj) {
    if (!obj) return;
    if (THEROLE) THEROLE->unregisterObject(obj);
    delete obj;
}
