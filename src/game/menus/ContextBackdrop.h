// The moving star backdrop behind the front-end screens: an endless starfield whose
// camera climbs slowly while a screen that shows it is on top. The game object owns
// the one instance; it is never stacked, only set as the screens' `front`.
#pragma once

#include "game/menus/ContextBlender.h"

class ContextBackdrop : public ContextBlender {
public:
    // The blender with one plain starfield.
    ContextBackdrop();
    ~ContextBackdrop() override;

    // The starfield, then the camera's rest position up by 16 units a second.
    void tickContents(double time, double dt) override;

    static constexpr float kClimbSpeed = 16.0f;
};
