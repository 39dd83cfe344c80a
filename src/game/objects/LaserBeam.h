// The short-lived textured ray of a laser shot, with a flare at each end: red for the
// player's laser, green for the bugle's zap. It fades out in 0.2 s and ends itself.
// A local effect that owns the quad it draws.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"

class LaserBeam : public Renderable {
public:
    // The red beam: "laser" frame `level` (also the width), "flareSmall:2" flares.
    LaserBeam(const D3DXVECTOR3& position, float length, float angle, int32_t level);
    ~LaserBeam() override;

    // Scrolls the texture, flickers and shrinks the flares, fades the beam, then the
    // flares and the state clock.
    void tick(double time, double dt) override;
    // The beam, then its flares.
    void render() override;

    float widthFactor = 0.5f;         // (level + 1) x 0.5
    Renderable* startFlare = nullptr; // child
    Renderable* endFlare = nullptr;   // child

    static constexpr double kLife = 0.2;

protected:
    LaserBeam(const D3DXVECTOR3& position, float length, float angle, int32_t level, const char* textureName,
              const char* flareSkinName, UColor flareColour);
};

// The green beam: "laserGreen", with green "flareSmall:0" flares.
class LaserBeamGreen : public LaserBeam {
public:
    LaserBeamGreen(const D3DXVECTOR3& position, float length, float angle, int32_t level);

    static constexpr UColor kFlareColour = 0xFF00FF00;
};
