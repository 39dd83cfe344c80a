// The seven remote calls of every object, which change a replicated tree in the same
// way on the server and on every client: destroy the children, add or remove a
// child, the two post-replication hooks, set the state and go to a state.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "engine/net/RPC.h"

// The part the seven share: the object acted on, sent first. Not a class of its own.
using QelBaseTargetRpc = TargetRpc<QelBase>;

class QelBase::DestroyChildrenRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(DestroyChildrenRpc)
public:
    // A received call fails the message when the root may not lose one of the
    // children (NetRootObject::mayNetDelete).
    void serialize(Packet& packet) override;
    void execute() override;
};

class QelBase::AddChildRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(AddChildRpc)
public:
    // A received child must be unlinked, neither the root nor the target or one of
    // its ancestors, and one the root lets be adopted (NetRootObject::mayAdopt), or
    // the message fails.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    QelBase* obj = nullptr;
};

class QelBase::RemoveChildRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(RemoveChildRpc)
public:
    // A received child must be a child of the target that the root lets a peer delete
    // (NetRootObject::mayNetDelete), or the message fails.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    QelBase* obj = nullptr;
};

class QelBase::NetPostReplicateRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(NetPostReplicateRpc)
public:
    // A received call fails the message when the target is not constructed yet
    // (QelBase::netIsConstructed): its post-replicate reads what the construct sets.
    void serialize(Packet& packet) override;
    void execute() override;
};

class QelBase::NetPostInitialStateRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(NetPostInitialStateRpc)
public:
    void execute() override;
};

class QelBase::SetStateRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(SetStateRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    // Writes `state` only: no switch, no onStateChange.
    void execute() override;

    int32_t _state = 0;
};

class QelBase::GotoStateRpc : public QelBaseTargetRpc {
    QEL_DECLARE_CLASS(GotoStateRpc)
public:
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    int32_t _stateGoto = 0;
    double _stateLeft = 0;
};
