// A second client of the session harness's server that takes in a join snapshot as
// its first message, as a client joining a running game does: the server's own, or one
// written while the test has changed a server object.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Packet.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/Node.h"
#include "engine/net/RPC.h"
#include "game/session/GameClient.h"
#include "game/session/MyRootObject.h"
#include "support/TwoRoleHarness.h"

namespace test {

// A client's replica goes as a delete from the server takes it there.
inline void deleteAsServerDoes(NetRole& client, QelBase* replica) {
    NetRootObject::DeleteRpc call;
    call.target = client.root;
    call.o = replica;
    NetRole* const previous = THEROLE;
    THEROLE = &client;
    call.executeLocally();
    THEROLE = previous;
}

class JoiningClient {
public:
    JoiningClient() {
        client = std::make_unique<GameClient>(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "late", 0);
        Packet request;
        request.address = NetAddress(NetAddress::LOCALHOST, 4000);
        node = client->addNode(&request, "Server");
    }
    ~JoiningClient() {
        NetRole* const previous = THEROLE;
        THEROLE = client.get();
        client.reset();
        THEROLE = previous;
    }
    JoiningClient(const JoiningClient&) = delete;
    JoiningClient& operator=(const JoiningClient&) = delete;

    // The server's join snapshot as the first message; true when the client took it in
    // (it did not drop the server).
    bool join(NetRole& server) {
        Packet snapshot;
        NetRole* previous = THEROLE;
        THEROLE = &server;
        const bool written = server.writeFullState(&snapshot);
        THEROLE = previous;
        return written && process(snapshot);
    }
    // A snapshot whose copy of `last` comes after every other, written while `change`
    // holds: when that copy fails, the rest of the tree is linked already and goes with
    // the client.
    bool joinWith(NetRole& server, const QelBase* last, const std::function<void()>& change,
                  const std::function<void()>& undo) {
        Packet snapshot;
        NetRole* previous = THEROLE;
        THEROLE = &server;
        change();
        for (const auto& [id, o] : server.objectMap) {
            server.writeCommand(&snapshot, NetRole::CMD_SPAWNNAMED);
            RuntimeClass* c = o->getClass();
            snapshot.doClassID(c);
            int32_t uid = id;
            snapshot.doUInt(uid);
        }
        auto copy = [&](QelBase* o) {
            server.writeCommand(&snapshot, NetRole::CMD_COPYOBJ);
            int32_t uid = o->objectUID;
            snapshot.doUInt(uid);
            o->netReplicate(snapshot);
        };
        for (const auto& [id, o] : server.objectMap)
            if (o != last) copy(o);
        copy(const_cast<QelBase*>(last));
        undo();
        THEROLE = previous;
        return process(snapshot);
    }
    // The client's replica of a server object that is in no tree goes, as a delete from
    // the server takes it.
    void remove(const QelBase* serverObject) {
        deleteAsServerDoes(*client, client->findObject(serverObject->objectUID, false));
    }
    // A later message, as the server writes it with `write` (the server is the role at
    // work meanwhile); true when the client took it in.
    bool receive(NetRole& server, const std::function<void(Packet&)>& write) {
        Packet message;
        NetRole* previous = THEROLE;
        THEROLE = &server;
        write(message);
        THEROLE = previous;
        return process(message);
    }

    // A call as the server sends it, alone in a message.
    bool receiveCall(NetRole& server, RPC& call) {
        return receive(server, [&](Packet& message) {
            server.writeCommand(&message, NetRole::CMD_RPC);
            RuntimeClass* c = call.getClass();
            message.doClassID(c);
            call.serialize(message);
        });
    }

    template <class T>
    T* find(const QelBase* serverObject) const {
        return dynamic_cast<T*>(client->findObject(serverObject->objectUID, false));
    }
    MyRootObject* root() const { return dynamic_cast<MyRootObject*>(client->root); }

    std::unique_ptr<GameClient> client;
    Node* node = nullptr;

private:
    bool process(Packet& message) {
        message.rewindToRead();
        message.sourceNode = node;
        NetRole* previous = THEROLE;
        client->processMessage(&message);
        THEROLE = previous;
        return !client->bPeerFault;
    }
};

} // namespace test
