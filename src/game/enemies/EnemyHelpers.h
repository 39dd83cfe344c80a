// What the enemies of the straight-flying and the shooting kinds share: the test that
// an off-screen flyer is leaving the play field, the throttled ricochet of armoured
// enemies, and the small steps of their construct calls and client effects.
#pragma once

#include <cstdint>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "game/enemies/Enemy.h"
#include "qelplat/d3dx8.h"

class QelBase;

// True when `position` lies beyond the play field's half size plus `margin` on a side
// and `velocity` does not bring it back on that side (a zero component counts as
// leaving). The halves are the integer halves of the graphics' field size.
bool isLeavingField(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float margin);

// On a client, for a hit that does not kill, more than 0.5 s of engine time after the
// last one: one of the three ricochet sounds at the place; `lastRicochetTime` becomes
// now. Nothing on the server.
void ricochetIfDue(double& lastRicochetTime, const D3DXVECTOR3& location, bool bLethal);

// Seconds of the engine's time keeper (0 without one).
double enemyClockTime();

// The graphics' play-field size (800 x 600 without graphics).
int32_t fieldWidth();
int32_t fieldHeight();

// Appends a local effect to the game's over-effect layer (deletes it without a game).
void addOverEffect(QelBase* effect);
void addUnderEffect(QelBase* effect, bool bFront = false);

// One of "<prefix>1" .. "<prefix><n>" (C generator) at the place with the pitch range.
void playOneOf(const char* prefix, int n, const D3DXVECTOR3& at, float pitchMin, float pitchMax);

// A float as a 16-bit float on the wire; a read value that is not finite fails the
// packet.
void doWireFloat(Packet& packet, float& value);
void doWireDouble(Packet& packet, double& value);
// A play-field point as two 16-bit floats; a read one that is not finite fails.
void doWirePoint(Packet& packet, D3DXVECTOR3& point);

// The construct call of the enemies that fly straight from a point: "_position",
// "_speed", "_heading" and "_scale", 16-bit floats on the wire. Each such enemy
// registers its own named copy.
template <class T>
class FlightConstructCall : public EnemyConstructCall<T> {
public:
    void serialize(Packet& packet) override {
        EnemyConstructCall<T>::serialize(packet);
        doPlanePoint(packet, _position);
        packet.doFloat16(_speed);
        packet.doFloat16(_heading);
        packet.doFloat16(_scale);
    }
    void addPropertiesTo(BasicLink* list) override {
        addPropertyVector(list, "_position", _position);
        addPropertyFloat(list, "_speed", _speed);
        addPropertyFloat(list, "_heading", _heading);
        addPropertyFloat(list, "_scale", _scale);
    }
    void execute() override { this->target->local_construct(_position, _speed, _heading, _scale); }

    // Sends the call with the values rounded as the peers receive them, so that the
    // server's body works with the same ones.
    template <class Call>
    static void sendFrom(T* target, const D3DXVECTOR3& position, float speed, float heading, float scale) {
        Call call;
        call._position = quantizedPlanePoint(position);
        call._speed = quantizeFloat16(speed);
        call._heading = quantizeFloat16(heading);
        call._scale = quantizeFloat16(scale);
        sendCall(call, target);
    }

    D3DXVECTOR3 _position{0, 0, 0};
    float _speed = 0;
    float _heading = 0;
    float _scale = 0;
};
