#include "game/objects/TimedCamera.h"

#include <algorithm>

TimedCamera::TimedCamera() = default;

TimedCamera::~TimedCamera() = default;

void TimedCamera::tick(double /*time*/, double dt) {
    if (progress >= 1.0f)
        return;
    elapsed += dt;
    // A move without duration is there at once (elapsed / 0 would give no number).
    progress = duration > 0 ? float(std::clamp(elapsed / duration, 0.0, 1.0)) : 1.0f;
}
