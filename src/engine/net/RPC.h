// A remote call: one operation on one target object with its arguments, which knows
// on which hosts it runs. The host that makes a call sends it to its peers when the
// role rules say so, then runs its body here when it is meant for this host; a
// receiving host rebuilds it from the message and runs it there. The scoped guards
// let a block inside a body reach the peers after all.
#pragma once

#include <cstdint>

#include "engine/core/Packet.h"
#include "engine/core/RuntimeClass.h"

class BasicLink;

class RPC {
    QEL_DECLARE_ROOT_CLASS(RPC)
public:
    // Flag bits.
    enum Flags : int { EXECONSERVER = 1, EXECONCLIENT = 2, CLIENTMAYCALL = 4 };

    explicit RPC(int flags = 0);
    // Received calls are deleted through this base by the role.
    virtual ~RPC();

    // Writes or reads the target and the arguments.
    virtual void serialize(Packet& packet);
    // One property per argument, named after it.
    virtual void addPropertiesTo(BasicLink* list);
    // The body.
    virtual void execute();

    // Whether this host must send the call; a client making a server call that
    // clients may not make, outside a body that runs on the server, is fatal.
    bool executeRemotely();
    // Into the role's outgoing message when executeRemotely says so.
    void send();
    // Saves the role's execution flags and sets them to the call's.
    void enterContext();
    // Runs the body when the call is meant for this host, with the call's flags as the
    // role's execution flags, and restores them afterwards.
    void executeLocally();
    // True when this host runs the body.
    bool runsHere() const;

    uint8_t bExecOnServer;
    uint8_t bExecOnClient;
    uint8_t bClientMayCall;
    uint8_t savedExecutesOnServer = 0;
    uint8_t savedExecutesOnClient = 0;

protected:
    // The target as an object pointer. A received call whose target is null or not an
    // object of the owner class T fails the message, so no body sees such a target.
    template <class T>
    static void serializeTarget(Packet& packet, T*& target) {
        packet.doPointer(target);
        if (!packet.bWriting && !target) packet.fail();
    }
};

// The base of the calls on one class of target: the target goes first on the wire,
// and a received call whose target is not an object of class T fails the message.
template <class T>
class TargetRpc : public RPC {
public:
    explicit TargetRpc(int flags = EXECONSERVER | EXECONCLIENT) : RPC(flags) {}
    void serialize(Packet& packet) override { serializeTarget(packet, target); }

    T* target = nullptr;
};

// The sender's half of a call: out to the peers as the role rules say, then its body
// here when it is meant for this host.
template <class Call, class Target>
void sendCall(Call& call, Target* target) {
    call.target = target;
    call.send();
    call.executeLocally();
}

// A block that runs on the server only, from which remote calls reach the clients
// even inside a body that the clients run too.
class NestedBroadcastGuard {
public:
    NestedBroadcastGuard();
    ~NestedBroadcastGuard();
    NestedBroadcastGuard(const NestedBroadcastGuard&) = delete;
    NestedBroadcastGuard& operator=(const NestedBroadcastGuard&) = delete;

    // The role's bExecutesOnClient as it was.
    uint8_t saved;
    // True on a client: the block is not for this host.
    uint8_t bSkip;
};

// A block that runs on clients only, from which client-callable calls reach the
// server even inside a body that the server runs too.
class NestedServerCallGuard {
public:
    NestedServerCallGuard();
    ~NestedServerCallGuard();
    NestedServerCallGuard(const NestedServerCallGuard&) = delete;
    NestedServerCallGuard& operator=(const NestedServerCallGuard&) = delete;

    // The role's bExecutesOnServer as it was.
    uint8_t saved;
    // True on the server: the block is not for this host.
    uint8_t bSkip;
};
