// A feather thrown from a hit or killed chicken: it flies out to a point in the
// first second, then sinks, swinging wider as it ages, flutters through its frames
// and shrinks away at the end of its life. A local effect that ends itself.
#pragma once

#include "engine/media/Renderable.h"

class Texture;

class Feather : public Renderable {
public:
    // Thrown from position along angle (radians) to that distance; the random draws
    // are life, sway frequency, sway phase, scale, flutter magnitude, flutter sign
    // and frame phase, in this order.
    Feather(const D3DXVECTOR3& position, float angle, float distance);
    ~Feather() override;

    void tick(double time, double dt) override;

    D3DXVECTOR3 start{0, 0, 0};
    D3DXVECTOR3 target{0, 0, 0};
    double life = 1.5;          // seconds
    double swayFrequency = 2;   // radians per second
    double swayPhase = 0;
    float featherScale = 1;
    Texture* frames = nullptr;  // "feather"; a resource
    float flutterSpeed = 1;     // frame phase per second; negative runs backwards
    float framePhase = 0;       // 0 ... 1
};
