// Engine exhausts that live inside their owner, which moves them and calls their
// tick and render: `Exhaust`, a stream of fading puffs (the super missile), and
// `ExhaustSpaceship`, the ship's flickering flame in its player colour with soft puffs
// behind it. The puffs are a fixed pool owned by the exhaust, not children of it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/media/Renderable.h"

// One puff of an Exhaust; the engine's tick and render.
class ExhaustParticle : public Renderable {
public:
    ExhaustParticle();

    float age = 0;  // 0 ... 1
    float size = 1; // the puff's scale in x and y
    D3DXVECTOR3 velocity{0, 0, 0};
    float rate = 4; // age per second
};

class Exhaust : public QelBase {
public:
    static constexpr int32_t kParticles = 20;

    // Every puff on "exhaust:0", never culled, then primed.
    Exhaust();
    ~Exhaust() override;

    // Every puff respawned, then given a random age so the stream starts staggered.
    void prime();
    // Moves and fades the puffs; no children, no state clock.
    void tick(double time, double dt) override;
    // The puffs in pool order.
    void render() override;

    D3DXVECTOR3 origin{0, 0, 0}; // set by the owner
    float heading = 0;           // radians: the way the puffs travel
    float spreadWidth = 8.0f;    // the band the puffs start in, across the heading
    float speed = 100.0f;        // units per second
    std::array<ExhaustParticle, kParticles> particles;
    int32_t count = kParticles;

private:
    void respawn(ExhaustParticle& particle);
};

// One soft puff behind a ship's flame; the engine's tick and render.
class ExhaustSpaceshipParticle : public Renderable {
public:
    ExhaustSpaceshipParticle();

    float age = 0;
    uint8_t startAlpha = 0;
    D3DXVECTOR3 start{0, 0, 0};
    D3DXVECTOR3 end{0, 0, 0};
    float lifeRate = 1.3f; // age per second
    bool bActive = false;  // drawn only once it has been respawned
};

class ExhaustSpaceship : public Renderable {
public:
    static constexpr int32_t kParticles = 10;
    static constexpr float kDefaultLength = 16.0f;

    // Player colour 0, then the puffs: never culled, on "circleBlur:4", each with a
    // random age, respawned and then made inactive.
    ExhaustSpaceship();
    ~ExhaustSpaceship() override;

    // The flame shows frame colorIndex of "exhaustSpaceship"; 4 or more is fatal.
    void colorizeExhaust(int32_t colorIndex);
    // A boost (intensity above 1) also lengthens the flame.
    void setIntensity(float newLength, float newIntensity);
    // Every puff inactive (the ship's respawn).
    void reset();
    // Flicker of the flame; the puffs move only at detail 1 or more. No children,
    // no state clock; `time` is the tick's absolute time.
    void tick(double time, double dt) override;
    // The flame, then each active puff in pool order.
    void render() override;

    std::array<ExhaustSpaceshipParticle, kParticles> particles;
    int32_t count = kParticles;
    float widthScale = 1.0f;  // the flame's x scale before flicker
    float lengthScale = 1.0f; // the flame's y scale before flicker: length / skin height
    float length = kDefaultLength;
    float travel = 60.0f; // how far a puff goes in its life
    float intensity = 1.0f;

private:
    void respawn(ExhaustSpaceshipParticle& particle);
};
