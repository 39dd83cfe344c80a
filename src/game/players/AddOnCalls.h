// The remote calls the frying pan and the energy orb share in form: the construct
// call of an orbit, the clients' angle correction and the registered area-hit call.
#pragma once

#include "engine/core/Property.h"
#include "game/objects/HitArea.h"
#include "game/players/AddOn.h"
#include "game/players/PickupCalls.h"
#include "game/players/PlayerInfo.h"

// A received one for an add-on that holds its hit area already fails the message.
template <class T>
class OrbitConstructCall : public TargetCall<T> {
public:
    void set(PlayerInfo* owner, float radius, float spinRate, float angleOffset) {
        _owner = owner;
        _radius = radius;
        _spinRate = spinRate;
        _angleOffset = angleOffset;
    }
    void serialize(Packet& packet) override {
        TargetCall<T>::serialize(packet);
        failIfBuilt(packet, this->target);
        packet.doPointer(_owner);
        packet.doFloat16(_radius);
        packet.doFloat16(_spinRate);
        packet.doFloat16(_angleOffset);
        failWithoutOwner(packet, _owner);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyPointer<PlayerInfo>(list, "_owner", _owner);
        addPropertyFloat(list, "_radius", _radius);
        addPropertyFloat(list, "_spinRate", _spinRate);
        addPropertyFloat(list, "_angleOffset", _angleOffset);
    }
    void execute() override { this->target->local_construct(_owner, _radius, _spinRate, _angleOffset); }

    PlayerInfo* _owner = nullptr;
    float _radius = 0;
    float _spinRate = 0;
    float _angleOffset = 0;
};

template <class T>
class SetAngleCall : public ClientTargetCall<T> {
public:
    void serialize(Packet& packet) override {
        ClientTargetCall<T>::serialize(packet);
        packet.doFloat16(_angle);
    }
    void addPropertiesTo(BasicLink* list) override { addPropertyFloat(list, "_angle", _angle); }
    void execute() override { this->target->_angle = _angle; }

    float _angle = 0;
};

// Registered and runnable; the add-ons' area hits arrive through GameObject's call.
template <class T>
class AddOnAreaHitCall : public TargetCall<T> {
public:
    void serialize(Packet& packet) override {
        TargetCall<T>::serialize(packet);
        packet.doPointer(myAreaHit);
        packet.doPointer(otherAreaHit);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyPointer<HitArea>(list, "myAreaHit", myAreaHit);
        addPropertyPointer<HitArea>(list, "otherAreaHit", otherAreaHit);
    }
    void execute() override {
        if (myAreaHit && otherAreaHit) this->target->areaHit(myAreaHit, otherAreaHit);
    }

    HitArea* myAreaHit = nullptr;
    HitArea* otherAreaHit = nullptr;
};
