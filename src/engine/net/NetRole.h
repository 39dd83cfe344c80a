// One participant of a game, the server role or a client role: it owns the
// replicated object tree and the map from object ids to registered objects, and
// carries the execution flags of the remote-call body running on this host.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/QelBase.h"

class NetRootObject;

class NetRole : public QelBase {
public:
    // Makes itself the role at work.
    explicit NetRole(bool bServer);
    ~NetRole() override;

    bool isServer() const { return bServer; }
    bool isClient() const { return !bServer; }

    // The registered object of an id. A miss is fatal unless `fatal` is false (ids read
    // from peers), which gives null instead.
    QelBase* findObject(int32_t id, bool fatal = true);
    // Removes the object from the map; its objectUID becomes -1. Nothing for null.
    void unregisterObject(QelBase* obj);

    bool bServer;
    // A body that runs on the server / on the clients is executing on this host.
    bool bExecutesOnServer = false;
    bool bExecutesOnClient = false;
    // The object registered with id 1, the role's child.
    NetRootObject* root = nullptr;
    std::map<int32_t, QelBase*> objectMap;
};

// The role at work; null while no role ticks, renders or processes messages.
extern NetRole* THEROLE;
