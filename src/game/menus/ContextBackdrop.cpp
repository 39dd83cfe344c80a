#include "game/menus/ContextBackdrop.h"

#include "game/objects/Starfield.h"

ContextBackdrop::ContextBackdrop() {
    append(new Starfield(false));
}

ContextBackdrop::~ContextBackdrop() = default;

void ContextBackdrop::tickContents(double time, double dt) {
    QelBase::tick(time, dt);
    // The camera only moves while a screen that shows the backdrop ticks it.
    blenderCamera()->restPosition.y += kClimbSpeed * float(dt);
}
