// The two super weapons a launcher makes: the missile, which flies to the centre of
// the field and explodes there, and the mine, which explodes where it was laid one
// second later. Either blast deals 10000 damage to every enemy in play and removes
// every enemy shot; clients show a ring, a shake and a sound.
#pragma once

#include <cstdint>

#include "game/objects/Exhaust.h"
#include "game/objects/GameObject.h"

class PlayerInfo;
class Texture;

// The blast both super weapons share, on every host; `ringColour` 0 for none.
void superWeaponBlast(GameObject* weapon, uint32_t ringColour, bool bBurst);

class SuperMine : public GameObject {
    QEL_DECLARE_CLASS(SuperMine)
public:
    static constexpr double kFuse = 1.0;
    static constexpr uint32_t kRingColour = 0xFF00C0FF;

    SuperMine();
    ~SuperMine() override;

    // The server burns the fuse and sets off the blast; then the flare ticks.
    void tick(double time, double dt) override;

    // Senders.
    void construct(PlayerInfo* owner, const D3DXVECTOR3& position);
    void explode();
    // Bodies.
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& position);
    void local_explode();

    class ConstructRpc;
    class ExplodeRpc;

    double fuse = kFuse;
};

class SuperMissile : public GameObject {
    QEL_DECLARE_CLASS(SuperMissile)
public:
    static constexpr float kAcceleration = 150.0f;
    static constexpr float kStartSpeed = 25.0f;
    // Squared distance from the centre within which the missile explodes.
    static constexpr float kBlastZoneSquared = 4096.0f;
    static constexpr uint32_t kRingColour = 0xFFFF8000;

    SuperMissile();
    ~SuperMissile() override;

    // Flies along its heading, faster every second; the server sets off the blast
    // near the centre; clients animate and move the exhaust.
    void tick(double time, double dt) override;
    // The exhaust (clients), then the missile.
    void render() override;
    void netReplicate(Packet& packet) override;

    // Senders.
    void construct(PlayerInfo* owner, const D3DXVECTOR3& position);
    void explode();
    // Bodies.
    void local_construct(PlayerInfo* owner, const D3DXVECTOR3& position);
    void local_explode();

    class ConstructRpc;
    class ExplodeRpc;

    float acceleration = kAcceleration;
    Exhaust exhaust;
    Texture* frameTexture = nullptr; // a resource
    float animPhase = 0;
    float speed = kStartSpeed;
};
