// The base of the pickups a ship collects by flying into them (coins, food, gifts,
// power-ups). The server tests the touch against the player-side areas; the
// collection then runs on every host through TouchedRpc and credits the toucher's
// player record. A pickup may be meant for one player only.
//
// Creating one, in code that runs on the server: new, THEROLE->registerObject(obj),
// the kind's construct(...), rpc_netPostReplicate, rpc_netPostInitialState, then
// (optionally setMeantFor, and) the layer's rpc_addChild.
#pragma once

#include <cstdint>

#include "engine/core/ObjectRef.h"
#include "game/objects/GameObject.h"

class HitArea;
class Packet;
class PlayerInfo;
class Texture;

class Collectible : public GameObject {
    QEL_DECLARE_CLASS(Collectible)
public:
    // Share of the bounds radius that counts for the touch test.
    static constexpr float kCollisionSensitivity = 0.75f;
    // The power level at which a pickup gives the "Max power!" bonus.
    static constexpr int32_t kMaxPowerLevel = 20;

    Collectible();
    ~Collectible() override;

    // The server's touch test only: no state clock, no children.
    void tick(double time, double dt) override;
    void netReplicate(Packet& packet) override;
    // The collection, on every host: points to the toucher's record, then (server)
    // the dead flag. Kinds call it first.
    virtual void touched(HitArea* areaTouched);

    // Senders.
    void setMeantFor(PlayerInfo* player);
    void local_setMeantFor(PlayerInfo* player);

    // The record meant to collect this pickup, or null for anyone.
    PlayerInfo* getMeantFor() const;
    // The first player-side area that touches the pickup now, or null; with the
    // server's rules (live, primary, and the meant-for player's).
    HitArea* findTouchingArea();

    class TouchedRpc;
    class SetMeantForRpc;

    // A PlayerInfo; empty: any player.
    ObjectRef _meantFor{this};

protected:
    // The construct body of coin and food: the type, then the launch velocity from two
    // NetRandom draws (angle, then speed), drawn before the pickup is placed.
    void burstFrom(int32_t& typeField, D3DXVECTOR3& velocityField, int32_t type, const D3DXVECTOR3& at);
    // The server's correction of coin and food, on every host.
    void takeMotion(D3DXVECTOR3& velocityField, const D3DXVECTOR3& at, const D3DXVECTOR3& velocity);
    // The fall velocity of gift and power-up: one NetRandom draw.
    static D3DXVECTOR3 fallVelocity();
    // The server's side and floor rules of coin and food; true when a correction must
    // be sent (bounced or landed, and not dead).
    bool bounceOffField(D3DXVECTOR3& velocity);
    // The straight fall of gift and power-up; the server ends the pickup once it is
    // below the field and out of sight.
    void fall(const D3DXVECTOR3& velocity, double dt);
};

// The frame of `texture` for an animation phase in [0, 1): truncate((n - 1) x phase),
// so frames 0 to n - 2 each show for 1 / (n - 1) of a cycle.
int32_t animFrame(const Texture* texture, float phase);
// Sets the skin to frame `index` of `texture` when it differs, then invalidates; true
// when it changed.
bool showFrame(Renderable& target, const Texture* texture, int32_t index);
