// The software mouse pointer that the screen stack draws above every screen: a
// sprite at the pointer of the context it is ticked in, whose frames of the texture
// "mousePointer" run from released to pressed while a mouse button is held.
#pragma once

#include "engine/media/Renderable.h"

class Texture;

class MousePointer : public Renderable {
public:
    // Frame 0 of "mousePointer"; fatal when the texture is not registered.
    MousePointer();
    ~MousePointer() override;

    // Follows the pointer and ramps the press level; no children, no state clock.
    void tick(double time, double dt) override;

    // The press level moves this much per second.
    static constexpr float kPressRate = 8.0f;

    Texture* frames = nullptr; // not owned: a resource
    float pressLevel = 0;      // 0 released ... 1 pressed
};
