// A server role and a client role side by side without a transport: what one role
// gathered in its outgoing message is handed to the other's message processing as
// one message, the way its network tick would. Remote calls of known flags record
// where their bodies ran and with which execution flags.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/RuntimeClass.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/RPC.h"
#include "support/TestRoot.h"
#include "support/TestRootObject.h"

namespace test {

// One body run: on which side, and the role's execution flags inside it.
struct BodyRun {
    std::string call;
    bool onServer;
    bool executesOnServer;
    bool executesOnClient;
    int32_t argument;
};

inline std::vector<BodyRun>& bodyLog() {
    static std::vector<BodyRun> log;
    return log;
}

// A call of fixed flags with a target and an action its body runs (the action of
// the call made on this host; received calls have none).
template <int F>
class ProbeRpc : public RPC {
public:
    TEST_CLASS_RECORD(ProbeRpc<F>, name(), RPC)
    static const char* name() {
        static const std::string n = "~ProbeRpc" + std::to_string(F);
        return n.c_str();
    }

    ProbeRpc() : RPC(F) {}
    void serialize(Packet& packet) override {
        serializeTarget(packet, target);
        packet.doInt(argument);
    }
    void execute() override {
        bodyLog().push_back({name(), THEROLE->bServer, bool(THEROLE->bExecutesOnServer),
                             bool(THEROLE->bExecutesOnClient), argument});
        lastSender() = THEROLE->currentSender();
        lastArgument() = argument;
        if (action) action();
    }
    // Sent as the rules say, then run here.
    void make() {
        send();
        executeLocally();
    }
    static Node*& lastSender() {
        static Node* n = nullptr;
        return n;
    }
    static int32_t& lastArgument() {
        static int32_t a = 0;
        return a;
    }

    QelBase* target = nullptr;
    int32_t argument = 0;
    std::function<void()> action;
};

inline const bool kProbeClassesRegistered [[maybe_unused]] =
    (ProbeRpc<2>::staticClass(), ProbeRpc<3>::staticClass(), ProbeRpc<5>::staticClass(), true);

// Makes a call of these flags on the role at work, with `action` as its body.
inline void makeProbe(int flags, QelBase* target, std::function<void()> action = {}, int32_t argument = 0) {
    auto go = [&](auto call) {
        call.target = target;
        call.argument = argument;
        call.action = std::move(action);
        call.make();
    };
    switch (flags) {
    case 2: go(ProbeRpc<2>{}); break;
    case 3: go(ProbeRpc<3>{}); break;
    case 5: go(ProbeRpc<5>{}); break;
    default: FAIL() << "no probe of flags " << flags;
    }
}

// Writes a message command by command, also what no role would write.
struct MessageWriter {
    void command(int c) {
        uint8_t bits = uint8_t(c);
        p.doBit(bits, 0);
        p.doBit(bits, 1);
    }
    void cls(RuntimeClass* c) { p.doClassID(c); }
    void id(uint32_t v) { p.doUInt(v); }
    Packet p;
};

// A reading copy of a written packet; the caller deletes it.
inline Packet* copyForReading(const Packet& written) {
    auto* p = new Packet(Packet::FLAG_DEFAULT, written.getLength());
    p->doBytes(written.buffer, written.getLength());
    p->rewindToRead();
    return p;
}

class RoleFixture {
public:
    RoleFixture() {
        server = new NetRole(true);
        client = new NetRole(false);
        THEROLE = nullptr;
        bodyLog().clear();
    }
    ~RoleFixture() {
        THEROLE = nullptr;
        delete client;
        delete server;
        THEROLE = nullptr;
    }
    RoleFixture(const RoleFixture&) = delete;
    RoleFixture& operator=(const RoleFixture&) = delete;

    // Runs f with `role` at work.
    static void on(NetRole* role, const std::function<void()>& f) {
        NetRole* previous = THEROLE;
        THEROLE = role;
        f();
        THEROLE = previous;
    }
    void onServer(const std::function<void()>& f) { on(server, f); }
    void onClient(const std::function<void()>& f) { on(client, f); }

    // What `from` gathered, processed by `to` as one message from `sender`; `from`'s
    // outgoing is emptied as by its network tick.
    void deliver(NetRole* from, NetRole* to, Node* sender = nullptr) {
        Packet* m = copyForReading(from->outgoing);
        m->sourceNode = sender;
        from->outgoing.rewindToWrite();
        on(to, [&] { to->processMessage(m); });
        delete m;
    }
    void toClient() { deliver(server, client); }
    void toServer(Node* sender = nullptr) { deliver(client, server, sender); }

    // A server with a root object (id 1), and a client that holds the same through
    // the join snapshot.
    void startGame() {
        onServer([&] { server->registerObject(new TestRootObject, 1); });
        server->outgoing.rewindToWrite();
        join();
    }
    void join() {
        Packet snapshot;
        on(server, [&] { server->writeFullState(&snapshot); });
        Packet* m = copyForReading(snapshot);
        on(client, [&] { client->processMessage(m); });
        delete m;
    }

    TestRoot engine;
    NetRole* server = nullptr;
    NetRole* client = nullptr;
};

} // namespace test
