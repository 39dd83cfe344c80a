// Small pieces the remote calls of the pickups, add-ons and super weapons share: a
// call base that writes its typed target first, and the read of a type index that
// refuses a value outside its table (the message is dropped, never fatal).
#pragma once

#include <cstdint>

#include "engine/core/Packet.h"
#include "engine/net/RPC.h"
#include "qelplat/d3dx8.h"

// A call that every host runs and no client may make, on a target of class T.
template <class T>
using TargetCall = TargetRpc<T>;

// The same, run on the clients only (angle corrections).
template <class T>
class ClientTargetCall : public TargetRpc<T> {
public:
    ClientTargetCall() : TargetRpc<T>(RPC::EXECONCLIENT) {}
};

// A type index; a value read outside [0, count) fails the packet.
inline void doTypeIndex(Packet& packet, int32_t& type, int32_t count) {
    packet.doInt(type);
    if (!packet.bWriting && (type < 0 || type >= count)) packet.fail();
}
