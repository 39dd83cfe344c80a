// A rectangle of world units, x0/y0 to x1/y1, drawn filled or outlined in one
// colour through a temporary vertex buffer (debug displays).
#pragma once

#include "engine/media/UColor.h"

struct Rect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    // A triangle strip over the four corners, untextured, with the identity world
    // transform.
    void fill(UColor colour) const;
    // A closed line strip round the four corners, untextured, with the identity
    // world transform.
    void outline(UColor colour) const;
};
