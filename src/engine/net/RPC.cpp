/*
 * Decides whether a call travels to the peers and whether its body runs here, by comparing the
 * call's flags with those of the role at work. The role's two execution flags tell which sides run
 * the current body, so a nested call is not sent to a side that makes it itself. executeLocally
 * sets them around execute, and the guards clear one of them for a scope.
 */
#include "engine/net/RPC.h"

#include "engine/core/ErrorManager.h"
#include "engine/net/NetRole.h"

QEL_IMPLEMENT_DYNAMIC(RPC)

namespace {

// Calls are made and run only while a role is at work.
NetRole& roleAtWork() {
    QEL_ASSERT(THEROLE!=NULL);
    return *THEROLE;
}

} // namespace

RPC::RPC(int flags)
    : bExecOnServer(uint8_t(flags & EXECONSERVER ? 1 : 0)), bExecOnClient(uint8_t(flags & EXECONCLIENT ? 1 : 0)),
      bClientMayCall(uint8_t(flags & CLIENTMAYCALL ? 1 : 0)) {}

RPC::~RPC() = default;

void RPC::serialize(Packet&) {}

void RPC::addPropertiesTo(BasicLink*) {}

void RPC::execute() {}

bool RPC::executeRemotely() {
    const NetRole& r = roleAtWork();
    if (!bClientMayCall && r.isClient() && bExecOnServer && !r.bExecutesOnServer)
        QEL_ERROR("Can't call '%s' client-side.", getClass()->name.c_str());
    // Inside a body meant for both sides the server has bExecutesOnClient set, so a nested call is
    // not sent: the clients make it when they run the same body.
    if (r.bServer && bExecOnClient && !r.bExecutesOnClient) return true;
    return bClientMayCall && r.isClient() && bExecOnServer && !r.bExecutesOnServer;
}

void RPC::send() {
    if (executeRemotely()) THEROLE->sendRPC(this);
}

void RPC::enterContext() {
    NetRole& r = roleAtWork();
    // The old flags are kept in the call object, so running the same object again inside its own
    // body would overwrite them.
    savedExecutesOnServer = r.bExecutesOnServer;
    savedExecutesOnClient = r.bExecutesOnClient;
    r.bExecutesOnServer = bExecOnServer;
    r.bExecutesOnClient = bExecOnClient;
}

bool RPC::runsHere() const {
    const NetRole& r = roleAtWork();
    return r.bServer ? bExecOnServer != 0 : bExecOnClient != 0;
}

void RPC::executeLocally() {
    if (!runsHere()) return;
    enterContext();
    execute();
    NetRole& r = roleAtWork();
    r.bExecutesOnServer = savedExecutesOnServer;
    r.bExecutesOnClient = savedExecutesOnClient;
}

NestedBroadcastGuard::NestedBroadcastGuard() {
    NetRole& r = roleAtWork();
    saved = r.bExecutesOnClient;
    bSkip = true;
    if (r.bServer) {
        bSkip = false;
        // With the flag cleared, executeRemotely is true again for calls that run on clients.
        r.bExecutesOnClient = false;
    }
}

NestedBroadcastGuard::~NestedBroadcastGuard() { roleAtWork().bExecutesOnClient = saved; }

NestedServerCallGuard::NestedServerCallGuard() {
    NetRole& r = roleAtWork();
    saved = r.bExecutesOnServer;
    bSkip = true;
    if (r.isClient()) {
        bSkip = false;
        r.bExecutesOnServer = false;
    }
}

NestedServerCallGuard::~NestedServerCallGuard() { roleAtWork().bExecutesOnServer = saved; }
