// The shared part of the remote calls of the movers and the sequencer: they run on the
// server and on every client, and write their target of class T first.
#pragma once

#include "engine/core/Packet.h"
#include "engine/net/RPC.h"

template <class T>
class MotionCallRpc : public RPC {
public:
    MotionCallRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override { serializeTarget(packet, target); }

    T* target = nullptr;
};

// Sends the call as the role rules say, then runs it here.
template <class Call, class T>
void makeMotionCall(Call& call, T* target) {
    call.target = target;
    call.send();
    call.executeLocally();
}
