// The hero's ship as one small faceted model, so that every picture of it (the bank
// poses in play, the turning views of the cutscenes) shows the same ship. Drawn with
// cairo, centred on (cx, cy) of the current user space, y down, with its ink outline.
#pragma once

#include <cairo.h>

namespace datagen {

// Seen from above, nose up; bank 0 is level, 1 a full bank to the right.
void drawShipBanked(cairo_t* cr, double cx, double cy, double bank, double scale = 1.0);

// Seen from the side a little from above, lit from above, nose along `heading`
// (radians, 0 to the right, π/2 up); the mirrored half of a turn matches it.
void drawShipTurned(cairo_t* cr, double cx, double cy, double heading, double scale = 1.0);

} // namespace datagen
