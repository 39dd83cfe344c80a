// The base of a game's replicated root object (object id 1), under which every
// replicated object hangs: the server role's hooks for the start of the game and for
// players joining and leaving, and the two calls that act on the whole game, seeding
// every host's shared generator and the network delete, the only way a replicated
// object dies.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "engine/core/RuntimeClass.h"
#include "engine/net/RPC.h"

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

    // QelBase's properties, then the role at work's next object id (unsigned).
    void addPropertiesTo(BasicLink* list) override;

    // Whether a peer's message may delete `obj` (a network delete, or a destroy of its
    // parent's children) or take it out of its parent: the root never dies so, and a game
    // adds the objects it holds as fixed parts. A refused call fails the message.
    virtual bool mayNetDelete(const QelBase* obj) const;
    // Whether a peer's message may make `obj`, which has no parent, a child of `parent`:
    // a game refuses the parentless objects it holds, which would die with a parent, and
    // an object that `parent` would die with through them.
    virtual bool mayAdopt(const QelBase* obj, const QelBase* parent) const;

    // Every host's shared generator restarts from `seed`.
    void netSeed(uint32_t seed);
    // Unregisters `obj` and deletes it on every host; `target` is the root of the role
    // at work. A client may do this only inside a body that runs on the server.
    static void netDelete(QelBase* target, QelBase* obj);

    class SeedRpc : public RPC {
        QEL_DECLARE_CLASS(SeedRpc)
    public:
        SeedRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        NetRootObject* target = nullptr;
        uint32_t seed = 0;
    };

    class DeleteRpc : public RPC {
        QEL_DECLARE_CLASS(DeleteRpc)
    public:
        DeleteRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
        void serialize(Packet& packet) override;
        void addPropertiesTo(BasicLink* list) override;
        void execute() override;

        NetRootObject* target = nullptr;
        QelBase* o = nullptr;
    };
};
