// The atom: collecting it raises the ship's weapon power by one level. It drifts
// down and vanishes below the field; one meant for a player glows in that player's
// colour.
#pragma once

#include "game/players/Collectible.h"

class CollectiblePowerUp : public Collectible {
    QEL_DECLARE_CLASS(CollectiblePowerUp)
public:
    CollectiblePowerUp();
    ~CollectiblePowerUp() override;

    void tick(double time, double dt) override;
    // The glow when meant for a player, then the atom.
    void render() override;
    void netReplicate(Packet& packet) override;
    void touched(HitArea* areaTouched) override;

    // Sender.
    void construct(const D3DXVECTOR3& position);
    // Body.
    void local_construct(const D3DXVECTOR3& position);

    class ConstructRpc;
    class TouchedRpc;

    Texture* frameTexture = nullptr; // a resource
    float animPhase = 0;
    Renderable glow;
    D3DXVECTOR3 _velocity{0, 0, 0};
};
