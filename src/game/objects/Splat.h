// An egg splash on the screen: the white and the yolk pop on with a wet sound,
// wobble for a quarter second, then run down into a drip with a squeak while the
// whole splat slides and falls out of view. A local effect that ends itself.
#pragma once

#include "engine/media/Renderable.h"

class Splat : public Renderable {
public:
    // Scale x and y = size; plays "eggSplat", lower for bigger splats.
    Splat(const D3DXVECTOR3& position, float size);
    ~Splat() override;

    void tick(double time, double dt) override;
    // The white layer, then the yolk; the splat itself has no skin.
    void render() override;
    // Also hands the new world transform to both layers.
    void invalidate() override;

    // The pitch offset of the impact sound: 0 at size 0.5 down to -0.5 at 1.5.
    static float impactPitch(float size);

    static constexpr double kImpactTime = 0.25;
    static constexpr double kSlideTime = 4.75;
    static constexpr double kSqueakTime = 0.5;

    D3DXVECTOR3 velocity{0, 0, 0};
    Renderable white; // "splatWhite:0"
    Renderable yolk;  // "splatYolk:0"
};
