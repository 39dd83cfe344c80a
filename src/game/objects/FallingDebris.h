// A scrap of a boss's clothing flung up with a spin that falls off the screen under
// gravity. A local effect that ends itself once it is below the view and unseen.
#pragma once

#include "engine/media/Renderable.h"

class FallingPiece : public Renderable {
public:
    // The velocity draws come first, then the spin and last its sign.
    FallingPiece(Skin* skin, const D3DXVECTOR3& position);
    ~FallingPiece() override;

    // No children, no state clock.
    void tick(double time, double dt) override;

    static constexpr float kGravity = 256.0f;

    D3DXVECTOR3 velocity{0, 0, 0};
    float angle = 0;
    float spin = 0; // radians per second
};
