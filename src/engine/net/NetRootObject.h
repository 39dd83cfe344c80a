// The base of a game's replicated root object (object id 1), under which every
// replicated object hangs; the network delete is the only way a replicated object dies.
#pragma once

#include "engine/core/QelBase.h"
#include "engine/core/RuntimeClass.h"

class Node;

class NetRootObject : public QelBase {
    QEL_DECLARE_CLASS(NetRootObject)
public:
    NetRootObject() = default;

    // The game starts its session.
    virtual void start();
    // A client has joined and received its snapshot.
    virtual void server_playerConnected(Node* node);
    // A client is leaving.
    virtual void server_playerDisconnected(Node* node);

    // Unregisters `obj` from the role at work and deletes it; `target` is that role's root.
    static void netDelete(QelBase* target, QelBase* obj);
};
