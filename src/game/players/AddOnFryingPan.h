// A frying pan that circles its owner's ship, swinging through its frames; it
// vanishes when it touches an enemy area. Nothing in the game creates one yet.
#pragma once

#include "game/players/AddOn.h"

class Texture;

class AddOnFryingPan : public OrbitingAddOn {
    QEL_DECLARE_CLASS(AddOnFryingPan)
public:
    AddOnFryingPan();
    ~AddOnFryingPan() override;

    void tick(double time, double dt) override;
    void netPostReplicate() override;

    // Senders.
    void construct(PlayerInfo* owner, float radius, float spinRate, float angleOffset);
    void setAngle(float angle);
    void sendAngle() override { setAngle(_angle); }
    // Body.
    void local_construct(PlayerInfo* owner, float radius, float spinRate, float angleOffset);

    // The frame for a phase in [0, 1): forward to n - 2 and back within each second.
    static int32_t swingFrame(int32_t frameCount, float phase);

    class ConstructRpc;
    class SetAngleRpc;
    class AreaHitRpc;

    Texture* frameTexture = nullptr; // a resource
    float animPhase = 0;
};
