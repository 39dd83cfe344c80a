// What a hostile server can send a client of the two-role harness, and how the client
// took it: a call as the server sends it, a copy of an object as a server could write
// it, the network delete of an object, and the client's replica of a server object.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Packet.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"
#include "support/TwoRoleHarness.h"

namespace test {

// The server's calls as it sends them, without running them there; true when the
// client dropped the server for them.
inline bool clientRefuses(TwoRoleHarness& h, const std::function<void()>& send) {
    h.onServer(send);
    return h.stepUntil([&] { return h.client->bPeerFault; }, 64);
}

// A copy of the server object as the server would write it, read by the client's
// replica; true when the read failed and the client dropped the server.
inline bool copyFails(TwoRoleHarness& h, QelBase* serverObject) {
    Packet message;
    THEROLE = h.server;
    h.server->writeCommand(&message, NetRole::CMD_COPYOBJ);
    int32_t uid = serverObject->objectUID;
    message.doUInt(uid);
    serverObject->netReplicate(message);
    message.rewindToRead();
    message.sourceNode = h.clientNode();
    h.client->processMessage(&message);
    THEROLE = nullptr;
    return message.isFailed() && h.client->bPeerFault;
}

// copyFails with `list` (the object or one of its lists) empty while the copy is
// written: the client has linked those children already, and a list naming them again
// would fail the copy for that alone.
inline bool copyWithoutFails(TwoRoleHarness& h, QelBase* serverObject, QelBase& list) {
    QelBase detached;
    while (BasicLink* child = list.firstChild) {
        list.remove(child);
        detached.append(child);
    }
    const bool failed = copyFails(h, serverObject);
    while (BasicLink* child = detached.firstChild) {
        detached.remove(child);
        list.append(child);
    }
    return failed;
}

// The client's replica of a server object, once it has arrived.
template <class T>
T* clientCopy(TwoRoleHarness& h, const QelBase* serverObject) {
    const int32_t uid = serverObject->objectUID;
    h.stepUntil([&] { return h.client->findObject(uid, false) != nullptr; }, 64);
    return dynamic_cast<T*>(h.client->findObject(uid, false));
}

// A new object of the server's, registered and without a parent, once the client has
// its replica.
template <class T>
T* madeOnServer(TwoRoleHarness& h) {
    T* obj = nullptr;
    h.onServer([&] {
        obj = new T;
        THEROLE->registerObject(obj);
    });
    EXPECT_NE(clientCopy<T>(h, obj), nullptr);
    return obj;
}

// Deletes a parentless object of the server's and the client's replica of it, which
// nothing else would (neither is in a tree).
inline void discard(TwoRoleHarness& h, QelBase* serverObject) {
    NetRole* const atWork = THEROLE;
    const int32_t uid = serverObject->objectUID;
    NetRole* const roles[] = {h.server, h.client};
    for (NetRole* role : roles) {
        QelBase* obj = role->findObject(uid, false);
        if (!obj || obj->parent) continue;
        THEROLE = role;
        role->unregisterObject(obj);
        delete obj;
    }
    THEROLE = atWork;
}

// The network delete of `obj`, sent by the role at work.
inline void sendDelete(QelBase* obj) {
    NetRootObject::DeleteRpc call;
    call.target = static_cast<NetRootObject*>(THEROLE->root);
    call.o = obj;
    call.send();
}

// The adoption of `obj` by `parent`, and its removal, sent by the role at work.
inline void sendAdoption(QelBase* parent, QelBase* obj) {
    QelBase::AddChildRpc call;
    call.target = parent;
    call.obj = obj;
    call.send();
}
inline void sendRemoval(QelBase* parent, QelBase* obj) {
    QelBase::RemoveChildRpc call;
    call.target = parent;
    call.obj = obj;
    call.send();
}

} // namespace test
