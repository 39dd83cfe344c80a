// Debug lines in world coordinates for the motion and path drawing: a line or a
// polyline whose colour runs from one end to the other.
#pragma once

#include "engine/media/UColor.h"
#include "qelplat/d3dx8.h"

// Nothing without a graphics device.
void drawDebugPolyline(const D3DXVECTOR3* points, int count, UColor first, UColor last);
void drawDebugLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, UColor first, UColor last);
