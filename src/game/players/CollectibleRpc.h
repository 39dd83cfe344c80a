// The remote calls of the pickups' base: every host runs them, no client may make
// them. Each kind registers a touch call of its own with the same argument and body.
#pragma once

#include "engine/core/Property.h"
#include "game/objects/HitArea.h"
#include "game/players/Collectible.h"
#include "game/players/PickupCalls.h"
#include "game/players/PlayerInfo.h"

class Collectible::TouchedRpc : public TargetCall<Collectible> {
    QEL_DECLARE_CLASS(TouchedRpc)
public:
    void serialize(Packet& packet) override {
        TargetRpc::serialize(packet);
        packet.doPointer(areaTouched);
        // A gift's touch switches to its type: none before its construct.
        if (!packet.bWriting && !packet.isFailed() && !target->netIsConstructed()) packet.fail();
    }
    void addPropertiesTo(BasicLink* list) override { addPropertyPointer<HitArea>(list, "areaTouched", areaTouched); }
    // An area this host no longer knows arrives as null: nothing to collect with.
    void execute() override {
        if (areaTouched && areaTouched->holder) target->touched(areaTouched);
    }

    HitArea* areaTouched = nullptr;
};

class Collectible::SetMeantForRpc : public TargetCall<Collectible> {
    QEL_DECLARE_CLASS(SetMeantForRpc)
public:
    void serialize(Packet& packet) override {
        TargetRpc::serialize(packet);
        packet.doPointer(_meantFor);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyPointer<PlayerInfo>(list, "_meantFor", _meantFor);
    }
    void execute() override { target->local_setMeantFor(_meantFor); }

    PlayerInfo* _meantFor = nullptr;
};

// Position and velocity together: the server's correction of coin and food after
// a bounce.
template <class T>
class SetMotionCall : public TargetCall<T> {
public:
    void serialize(Packet& packet) override {
        TargetCall<T>::serialize(packet);
        packet.doVector2(_position);
        packet.doVector2(_velocity);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyVector(list, "_position", _position);
        addPropertyVector(list, "_velocity", _velocity);
    }
    void execute() override { this->target->local_setMotion(_position, _velocity); }

    D3DXVECTOR3 _position{0, 0, 0};
    D3DXVECTOR3 _velocity{0, 0, 0};
};

// The construct call of the kinds with a type: the type (refused outside its table)
// and the position.
template <class T, int32_t Types>
class TypedConstructCall : public TargetCall<T> {
public:
    void serialize(Packet& packet) override {
        TargetCall<T>::serialize(packet);
        doTypeIndex(packet, _type, Types);
        packet.doVector2(_position);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyInt(list, "_type", _type);
        addPropertyVector(list, "_position", _position);
    }
    void execute() override { this->target->local_construct(_type, _position); }

    int32_t _type = 0;
    D3DXVECTOR3 _position{0, 0, 0};
};

// The senders of those two calls.
template <class Call, class T>
void sendTypedConstruct(T* target, int32_t type, const D3DXVECTOR3& position) {
    Call call;
    call._type = type;
    call._position = position;
    sendCall(call, target);
}
template <class Call, class T>
void sendMotion(T* target, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity) {
    Call call;
    call._position = position;
    call._velocity = velocity;
    sendCall(call, target);
}
