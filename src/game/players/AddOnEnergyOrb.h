// An energy orb bent along the circle it travels around its owner's ship; it
// vanishes when it touches an enemy area. Nothing in the game creates one yet.
#pragma once

#include "game/players/AddOn.h"

class StripSkin;

class AddOnEnergyOrb : public OrbitingAddOn {
    QEL_DECLARE_CLASS(AddOnEnergyOrb)
public:
    static constexpr int32_t kSegments = 8;

    // Owns its strip skin.
    AddOnEnergyOrb();
    ~AddOnEnergyOrb() override;

    void tick(double time, double dt) override;
    void netPostReplicate() override;

    // Senders.
    void construct(PlayerInfo* owner, float radius, float spinRate, float angleOffset);
    void setAngle(float angle);
    void sendAngle() override { setAngle(_angle); }
    // Body.
    void local_construct(PlayerInfo* owner, float radius, float spinRate, float angleOffset);

    class ConstructRpc;
    class SetAngleRpc;
    class AreaHitRpc;

    StripSkin* strip = nullptr; // the skin, owned

private:
    // Bends the strip along the orbit and anchors it at its left edge's middle.
    void shapeStrip();
};
