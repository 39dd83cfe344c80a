// Untextured draws with the colours of their vertices. Without a texture, stage 0
// reads an opaque white texel, so a stage left selecting the texture alone (as a
// white, opaque Renderable leaves it) would paint every such draw white.
#pragma once

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"

// Stage 0 modulates the white texel with the vertex colour; nothing during the
// alpha pass of a screenshot, which sets its own stages.
inline void useVertexColours() {
    QelGraphics* graphics = theQel->graphics;
    if (!graphics || graphics->bAlphaCapture || !graphics->dxDevice)
        return;
    graphics->dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    graphics->dxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}
