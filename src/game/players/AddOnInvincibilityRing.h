// The ring a ship wears for a few seconds after it respawns: while it exists the ship
// cannot be hit. The server ends it when its time has run out; clients show it
// pulsing around the ship and flashing outwards in its last moments.
#pragma once

#include "game/players/AddOn.h"

class PlayerInfo;
class RingQuad;

class AddOnInvincibilityRing : public AddOn {
    QEL_DECLARE_CLASS(AddOnInvincibilityRing)
public:
    static constexpr int32_t kSegments = 64;
    static constexpr int32_t kSegmentsLowDetail = 32;
    static constexpr float kTextureRepeats = 6.0f;

    // Owns its ring skin on "ring:0".
    AddOnInvincibilityRing();
    ~AddOnInvincibilityRing() override;

    // Counts the time down (never below 0); the server marks the ring dead at 0.
    void tick(double time, double dt) override;
    void netReplicate(Packet& packet) override;
    // The ring's frame is the owner's player number.
    void netPostReplicate() override;

    // Sends the construct call (owner, seconds of invincibility).
    void construct(PlayerInfo* owner, double invincibilityTime);
    void local_construct(PlayerInfo* owner, double invincibilityTime);

    // The two radii and the alpha the ring shows with `t` seconds left.
    struct Look {
        float radius1;
        float radius2;
        int32_t alpha; // -1: the colour stays as it is
    };
    static Look lookAt(double t);

    class ConstructRpc;

    double _invincibilityTime = 0;
    RingQuad* ring = nullptr; // the skin, owned
};
