// The least replicated root object a game must give the roles, a plain replicated
// tree node with a state, and a server role that roots its game in the former; all
// for tests. Their class records exist only in test programs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/Util.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/Server.h"

namespace test {

// A class record for a class that only tests have, with a factory. Its registered
// name starts with '~', which sorts after every row of the class table, so the table's
// class indices stay what they are in the program.
inline RuntimeClass* registerTestClass(const char* registeredName, RuntimeClass* parent, ClassFactory factory) {
    RuntimeClassManager* manager = RuntimeClassManager::getInstance();
    if (RuntimeClass* known = manager->findByName(registeredName)) return known;
    manager->ownedRecords.push_back(
        std::make_unique<RuntimeClass>(*manager, stringHash(registeredName), registeredName, parent, factory));
    RuntimeClass* record = manager->ownedRecords.back().get();
    record->className = registeredName + 1;
    record->wantsFactory = true;
    manager->buildClassArray();
    return record;
}

// Inside the body of a class that only tests have: its class record under
// registeredName (made on first use, with a factory) and getClass.
#define TEST_CLASS_RECORD(Cls, registeredName, Base)                                                 \
    static RuntimeClass* staticClass() {                                                             \
        static RuntimeClass* record = ::test::registerTestClass(registeredName, Base::staticClass(), \
                                                                []() -> void* { return new Cls; });  \
        return record;                                                                               \
    }                                                                                                \
    RuntimeClass* getClass() const override { return staticClass(); }

// The game's root object at its least: after the replicated children, three object
// pointers of its own and, last, the next object id of the role at work, so that a
// client continues the server's numbering. A joining player reseeds every host's
// shared generator from the C library generator.
class TestRootObject : public NetRootObject {
public:
    TEST_CLASS_RECORD(TestRootObject, "~TestRootObject", NetRootObject)

    void netReplicate(Packet& packet) override {
        NetRootObject::netReplicate(packet);
        for (QelBase*& p : pointers) packet.doPointer2(p);
        int32_t next = THEROLE->nextObjectUID;
        packet.doUInt(next);
        // A failed read yields 0: the counter keeps its value and the peer is dropped.
        if (!packet.bWriting && !packet.isFailed() && next > 0) THEROLE->nextObjectUID = next;
    }
    void netPostInitialState() override { ++postInitialStates; }
    void start() override { ++starts; }
    void server_playerConnected(Node*) override {
        ++playersConnected;
        netSeed(qelRandBits32());
    }
    void server_playerDisconnected(Node*) override { ++playersDisconnected; }

    QelBase* pointers[3] = {};
    int32_t postInitialStates = 0;
    int32_t starts = 0;
    int32_t playersConnected = 0;
    int32_t playersDisconnected = 0;
};

// A replicated tree node: the children, then its state, so that a joining client sees
// the states of the objects that were there before it.
class TestNode : public QelBase {
public:
    TEST_CLASS_RECORD(TestNode, "~TestNode", QelBase)

    void netReplicate(Packet& packet) override {
        QelBase::netReplicate(packet);
        stateBase.serialize(packet);
    }
    void netPostInitialState() override { ++postInitialStates; }

    int32_t postInitialStates = 0;
};

// The records exist before any role counts the classes or sends an index.
inline const bool kTestClassesRegistered [[maybe_unused]] =
    (TestRootObject::staticClass(), TestNode::staticClass(), true);

class TestServer : public Server {
public:
    using Server::Server;
    NetRootObject* createRootObject() override { return new TestRootObject; }
    TestRootObject* testRoot() const { return static_cast<TestRootObject*>(root); }
};

// On the role at work (the server, outside any call body): a new node registered,
// its post-replication calls made and linked under `parent`, as game code creates
// every replicated object.
inline TestNode* spawnTestNode(QelBase* parent) {
    auto* node = new TestNode;
    THEROLE->registerObject(node);
    node->rpc_netPostReplicate();
    node->rpc_netPostInitialState();
    parent->rpc_addChild(node);
    return node;
}

} // namespace test
