// The player's ship: the game object that flies under its record's input, carries the
// primary weapon, the super-weapon launcher and the add-ons, holds the blaster charge
// the weapon spends, collides with enemies, explodes when hit, loses a life and comes
// back with a short invincibility. Its life is a cycle of five states that every host
// runs in step; it also shows the player's speech bubble.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/Interpolated.h"
#include "engine/media/Renderable.h"
#include "game/objects/Exhaust.h"
#include "game/objects/GameObject.h"
#include "game/objects/SpeechBubble.h"

class HitArea;
class MissileLauncher;
class Packet;
class PlayerInfo;
class Texture;
class Weapon;

class PlayerObject : public GameObject {
    QEL_DECLARE_CLASS(PlayerObject)
public:
    // The ship states.
    enum ShipState : int32_t {
        STATE_WAITING = 1,
        STATE_ARRIVING = 2,
        STATE_PLAYING = 3,
        STATE_DESTROYED = 4,
        STATE_OUTOFLIVES = 5
    };
    static constexpr float kBlasterRechargeRate = 0.35f;
    static constexpr float kHitRadius = 18.0f;
    static constexpr double kInvincibilityTime = 3.0;
    static constexpr float kRespawnKick = -256.0f;
    static constexpr float kBankRate = 4.0f;

    // The rectangle the reference position stays in (y upwards).
    struct FlightBounds {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
    };

    // Unconstructed: the sprites, the exhaust and the bubble on their resources.
    PlayerObject();
    // The add-on node, the weapon and the launcher go with the ship.
    ~PlayerObject() override;

    void tick(double time, double dt) override;
    void render() override;
    // A read fails unless the ship may hold the add-on node, weapon and launcher it
    // names (MyRootObject::mayHold); the first area is held as the main one.
    void netReplicate(Packet& packet) override;
    void netPostReplicate() override;
    int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location,
            HitArea* hitArea) override;
    void onStateEntered() override;
    void areaHit(HitArea* myArea, HitArea* otherArea) override;
    // Also the weapon, the launcher and the add-on node.
    bool isBuilt() const override;

    // The weapon type and power level of a saved game (both types alike).
    virtual void serializeWeapon(int32_t type, Packet& packet);
    // A saved weapon taken over: the level capped by the profile's saved power level.
    void applySavedWeapon(int32_t weaponType, int32_t powerLevel);
    virtual void local_say(int32_t textID, const std::string& text, double forcedLife);
    // The server's reference position as it reaches a client.
    virtual void applyServerPosition(const D3DXVECTOR3& p, bool bNotMoving);

    // Senders of the remote calls.
    void construct(PlayerInfo* owner);
    void setWeapon(int32_t type, int32_t powerLevel);
    void setBlaster(float charge);
    void setBlasterRecharging(bool b);
    void kickback(float magnitude, float speed);
    void setRefPosition(const D3DXVECTOR3& p);
    void say(int32_t textID, const std::string& text, double forcedLife);

    // Bodies.
    void local_construct(PlayerInfo* owner);
    void local_setWeapon(int32_t type, int32_t powerLevel);
    void local_setBlaster(float charge);
    void local_setBlasterRecharging(bool b);
    void local_kickback(float magnitude, float speed);
    void local_setRefPosition(const D3DXVECTOR3& p);

    // In play and either ignoring the blaster or not recharging.
    bool canFire(bool bIgnoreRecharging) const;
    // An add-on protects the ship (the invincibility ring).
    bool isProtected() const;
    void clampToBounds();
    // The vertical displacement of the kickback now.
    D3DXVECTOR3 kickbackOffset() const;
    // The power level a death leaves: max(L - 5, L / 2).
    static int32_t powerAfterDeath(int32_t level);

    class ConstructRpc;
    class SetWeaponRpc;
    class SetBlasterRpc;
    class SetBlasterRechargingRpc;
    class SetBlasterRechargeRateRpc;
    class KickbackRpc;
    class SetRefPositionRpc;
    class SetNotMovingRpc;
    class SpeechRpc;
    class StateChangedRpc;
    class AreaHitRpc;

    float _blaster = 1.0f;
    float _blasterRechargeRate = kBlasterRechargeRate;
    bool _bBlasterRecharging = false;
    Weapon* weapon = nullptr;
    FlightBounds flightBounds;
    Renderable bodySprite;
    MissileLauncher* launcher = nullptr;
    QelBase* addOns = nullptr;
    ExhaustSpaceship exhaust;
    Renderable wingGlowLeft;
    Renderable wingGlowRight;
    Renderable predictionMarker;
    float bank = 0;
    Texture* shipTexture = nullptr; // a resource
    D3DXVECTOR3 _refPosition{0, 0, 0};
    InterpolatedVector remotePosition{0, 20.0f, true};
    float _kickbackSpeed = 0;
    float kickbackFraction = 0;
    float _kickbackMagnitude = 0;
    SpeechBubble speechBubble{0};

private:
    // The owner record, or null.
    PlayerInfo* player() const;
    void serverTick();
    void clientTick(double time, double dt);
    void serverMove();
    void clientMove(double dt);
    // The space backdrop's hyperspace level, 0 to 1.
    float hyperspaceLevel() const;
    void colorizeByPlayer();
    void computeFlightBounds();
    void setAreasActive(bool active);
    void destroyAddOns();
};
