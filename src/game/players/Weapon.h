// The primary weapon of a ship. On the server it decides when the ship fires: it
// watches the owner's fire button, applies its type's fire interval, lets a fresh
// press fire early at half cost and charges the ship's blaster for every shot. A shot
// is one remote call whose body, `spawnShot`, runs on every host and creates the same
// bullets there. The ship holds its weapon by pointer, ticks and draws it, and
// replaces it for every change of type or power level.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"

class Packet;
class PlayerInfo;
class PlayerObject;

class Weapon : public GameObject {
    QEL_DECLARE_CLASS(Weapon)
public:
    enum Type : int32_t {
        TYPE_DEFAULT = 0,
        TYPE_NEUTRON = 1,
        TYPE_LASER = 2,
        TYPE_GATLING = 3,
        TYPE_LIGHTNING = 4,
        TYPE_PLASMA = 5,
        TYPE_FORK = 6,
        TYPE_COUNT = 7
    };
    static constexpr double kTapDelay = 0.1;

    Weapon();
    ~Weapon() override;

    // The fire timing on the server, then the weapon's state and children.
    void tick(double time, double dt) override;
    void netReplicate(Packet& packet) override;

    // One shot: the fire call with the ship's position.
    virtual void fire();
    virtual void startFiring();
    virtual void stopFiring();
    // The body of the fire call, on every host: the bullets of the power level.
    virtual void spawnShot(const D3DXVECTOR3& origin);
    virtual void local_setPowerLevel(int32_t level);

    // A new weapon of the type's class: unregistered, without owner, power level -1.
    // A type outside 0..6 is fatal.
    static Weapon* createByType(int32_t type);
    static bool isValidType(int32_t type) { return type >= 0 && type < TYPE_COUNT; }

    // Senders of the remote calls. Setting the owner resets the power level to 0.
    void setOwner(PlayerInfo* owner);
    void setPowerLevel(int32_t level);
    void local_setOwner(PlayerInfo* owner);

    // The owner's ship, or null.
    PlayerObject* getShip() const;

    class SetOwnerRpc;
    class FireRpc;
    class SetPowerLevelRpc;

    int32_t type = TYPE_COUNT;
    double fireInterval = 1.0;
    double tapDelay = kTapDelay;
    double lastShotTime = 0.0;
    double heldTime = 0.0;
    float heatPerShot = 0.0f;
    bool bFiring = false;
    int32_t powerLevel = -1;

private:
    // Steps 1 to 7 of the tick, on the server: whether and what this tick shoots.
    void fireTiming(double time, double dt);
};
