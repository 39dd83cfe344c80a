// The seeds of the client-message target that a server's own code writes: each
// construct call of the game sent twice, and the sequences that once took a client
// down (a repeat then a delete, a held node's holder deleted, the ship's parts taken
// away, a copy naming another class, the controller's parts moved). Each seed is made
// in a child process on the server just after its join snapshot, so that its ids are
// those a fuzzed client has, and the server stays as it was for the next.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/QelBaseRpc.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetRootObject.h"
#include "engine/net/RPC.h"

namespace fuzz {

// One input as the server writes it: its messages in turn.
class SeedInput {
public:
    explicit SeedInput(NetRole& server) : server_(server), nextStart_(server.nextObjectUID) {
        THEROLE = &server;
        server.outgoing.rewindToWrite();
    }
    // What the server wrote since the last message, as the next message.
    const std::vector<uint8_t>& cut() {
        messages.push_back(take());
        return messages.back();
    }
    // What the server wrote since the last message, left out of the input.
    std::vector<uint8_t> take() {
        Packet& out = server_.outgoing;
        std::vector<uint8_t> bytes(out.buffer, out.buffer + out.getLength());
        out.rewindToWrite();
        lastStart_ = nextStart_;
        nextStart_ = server_.nextObjectUID;
        return bytes;
    }
    // Empty messages: a network tick of frames each.
    void ticks(int n) { messages.resize(messages.size() + size_t(n)); }
    // The last message taken (one of this server's) read back on the server and
    // written again: its spawns when `spawns` holds, the calls whose class `pick`
    // accepts, each after `edit` had it. While it is read, each object it spawned is
    // stood in for by a new one of its class under its id, as a client has it then (a
    // construct call is read against an object not yet constructed). Reading stops at
    // the first copy, which could not be read back without changing the object.
    std::vector<uint8_t> rewrite(const std::vector<uint8_t>& message, bool spawns,
                                 const std::function<bool(const RuntimeClass*)>& pick,
                                 const std::function<void(RPC&)>& edit = {}) {
        Packet in(server_.outgoing.flags, int32_t(message.size()));
        if (!message.empty()) std::memcpy(in.buffer, message.data(), message.size());
        in.cursor = in.buffer + message.size();
        in.rewindToRead();
        Packet& out = server_.outgoing;
        std::vector<std::pair<int32_t, QelBase*>> made;
        int32_t nextId = lastStart_;
        while (!in.isExhausted()) {
            uint8_t bits = 0;
            in.doBit(bits, 0);
            in.doBit(bits, 1);
            RuntimeClass* c = nullptr;
            if (in.isFailed()) break;
            if (bits == NetRole::CMD_SPAWNOBJ) {
                in.doClassID(c);
                if (in.isFailed()) break;
                for (auto it = server_.objectMap.lower_bound(nextId); it != server_.objectMap.end(); ++it) {
                    if (it->second->getClass() != c) continue;
                    made.emplace_back(it->first, it->second);
                    auto* standIn = static_cast<QelBase*>(c->create());
                    standIn->objectUID = it->first;
                    it->second = standIn;
                    nextId = it->first + 1;
                    break;
                }
                if (spawns) {
                    server_.writeCommand(&out, NetRole::CMD_SPAWNOBJ);
                    out.doClassID(c);
                }
                continue;
            }
            if (bits != NetRole::CMD_RPC) break;
            in.doClassID(c, RPC::staticClass());
            if (in.isFailed()) break;
            RPC* call = static_cast<RPC*>(c->create());
            call->serialize(in);
            if (!in.isFailed() && pick(c)) {
                if (edit) edit(*call);
                server_.writeCommand(&out, NetRole::CMD_RPC);
                out.doClassID(c);
                call->serialize(out);
            }
            delete call;
        }
        // The stand-ins stay unregistered (and alive) until the process ends.
        for (const auto& [id, object] : made) {
            server_.objectMap[id]->objectUID = -1;
            server_.objectMap[id] = object;
        }
        Packet& written = server_.outgoing;
        std::vector<uint8_t> bytes(written.buffer, written.buffer + written.getLength());
        written.rewindToWrite();
        return bytes;
    }
    // The construct calls of `message` again, as the next message.
    void constructsAgain(const std::vector<uint8_t>& message) {
        messages.push_back(rewrite(message, false, isConstructCall));
    }
    static bool isConstructCall(const RuntimeClass* c) {
        const std::string& name = c->className;
        const std::string tail = "::ConstructRpc";
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    }
    // The call's argument `name`, an object pointer, set to `value`.
    static void setPointerArgument(RPC& call, const char* name, QelBase* value) {
        PropertyContainer arguments("", 0);
        call.addPropertiesTo(&arguments);
        for (BasicLink* l = arguments.firstChild; l; l = l->next)
            if (auto* p = dynamic_cast<PropertyPointer*>(static_cast<QelBase*>(l)); p && p->name == name)
                p->setValue(value);
    }

    std::vector<std::vector<uint8_t>> messages;

private:
    NetRole& server_;
    // The next object ids when the last message taken began and when the next begins.
    int32_t lastStart_ = 0;
    int32_t nextStart_;
};

// The server's call as it sends it, without running it there.
template <class Call, class Target, class Fill>
void sendOnly(Target* target, Fill&& fill) {
    Call call;
    call.target = target;
    fill(call);
    call.send();
}

inline void sendDelete(QelBase* obj) {
    sendOnly<NetRootObject::DeleteRpc>(static_cast<NetRootObject*>(THEROLE->root),
                                       [&](NetRootObject::DeleteRpc& c) { c.o = obj; });
}
inline void sendAddChild(QelBase* parent, QelBase* child) {
    sendOnly<QelBase::AddChildRpc>(parent, [&](QelBase::AddChildRpc& c) { c.obj = child; });
}
inline void sendRemoveChild(QelBase* parent, QelBase* child) {
    sendOnly<QelBase::RemoveChildRpc>(parent, [&](QelBase::RemoveChildRpc& c) { c.obj = child; });
}

// A copy of `obj` as the server writes one.
inline void sendCopy(QelBase* obj) {
    NetRole& role = *THEROLE;
    role.writeCommand(&role.outgoing, NetRole::CMD_COPYOBJ);
    int32_t uid = obj->objectUID;
    role.outgoing.doUInt(uid);
    obj->netReplicate(role.outgoing);
}

// The objects registered from id `first` on, as a join snapshot delivers them: each
// spawned in id order, then each copied. A server copies an object only there, onto
// one the client has just spawned (no children, no held nodes yet).
inline void sendAsSnapshot(int32_t first) {
    NetRole& role = *THEROLE;
    const auto from = role.objectMap.lower_bound(first);
    for (auto it = from; it != role.objectMap.end(); ++it) {
        role.writeCommand(&role.outgoing, NetRole::CMD_SPAWNOBJ);
        RuntimeClass* c = it->second->getClass();
        role.outgoing.doClassID(c);
    }
    for (auto it = from; it != role.objectMap.end(); ++it) sendCopy(it->second);
}

// An object as the game makes one: registered under the next id, its construct call,
// the two post calls, then a child of `parent` (when given).
template <class T, class Construct>
T* make(QelBase* parent, Construct&& construct) {
    auto* object = new T;
    THEROLE->registerObject(object);
    construct(*object);
    object->rpc_netPostReplicate();
    object->rpc_netPostInitialState();
    if (parent) parent->rpc_addChild(object);
    return object;
}

struct SeedScript {
    std::string name;
    std::function<void(SeedInput&)> write;
};

// Each script in a child process of its own on `server`, its input written to
// `folder`/<name>; false when a script did not end (its name is printed).
template <class Join>
bool writeSeedScripts(NetRole& server, const std::vector<SeedScript>& scripts, const char* folder, Join&& join) {
    bool ok = true;
    for (const SeedScript& script : scripts) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            SeedInput input(server);
            script.write(input);
            if (server.outgoing.getLength()) input.cut();
            const std::vector<uint8_t> bytes = join(input.messages);
            const std::string path = std::string(folder) + "/" + script.name;
            FILE* f = std::fopen(path.c_str(), "wb");
            if (f) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
            _exit(f ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "seed %s: not written\n", script.name.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace fuzz
