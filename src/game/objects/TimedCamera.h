// One camera move: a position to reach, with a 0-to-1 progress counted over a
// duration after a delay, and the easing curve along which a blending camera
// approaches it. The move itself moves no camera.
#pragma once

#include <cstdint>

#include "engine/core/Camera.h"

class TimedCamera : public Camera {
public:
    // Curve 5 (sine in-out), one second, no delay, nothing elapsed.
    TimedCamera();
    ~TimedCamera() override;

    // While progress < 1: elapsed += dt, progress = elapsed / duration clamped to
    // [0, 1]. The blending camera calls it once the delay has run out; no children,
    // no state clock.
    void tick(double time, double dt) override;

    static constexpr int32_t kDefaultCurve = 5;

    int32_t curve = kDefaultCurve; // an interpolation curve 0 ... 8
    double duration = 1.0;         // seconds
    double elapsed = 0;
    float progress = 0;            // 0 ... 1
    double delay = 0;              // seconds before the move starts
};
