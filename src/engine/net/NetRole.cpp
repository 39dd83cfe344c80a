#include "engine/net/NetRole.h"

#include "engine/core/ErrorManager.h"

NetRole* THEROLE = nullptr;

NetRole::NetRole(bool bServer) : bServer(bServer) { THEROLE = this; }

NetRole::~NetRole() {
    // The tree dies without the network delete: no role is at work any more.
    if (THEROLE == this) THEROLE = nullptr;
    objectMap.clear();
}

QelBase* NetRole::findObject(int32_t id, bool fatal) {
    auto it = objectMap.find(id);
    if (it != objectMap.end()) return it->second;
    if (fatal) QEL_ERROR("Could not find object ID %d", id);
    return nullptr;
}

void NetRole::unregisterObject(QelBase* o) {
    if (!o) return;
    QEL_ASSERT(o->isValidUID());
    objectMap.erase(o->objectUID);
    o->objectUID = -1;
}
