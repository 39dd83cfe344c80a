#include "engine/core/Rect.h"

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/VertexBuffer.h"

namespace {

// Draws the corners untextured in world units; the buffer hands the colour to the
// texture factor when the device colours through it.
void drawCorners(const float (*corners)[2], int count, int primitiveType, UColor colour) {
    QelGraphics* graphics = theQel ? theQel->graphics : nullptr;
    if (!graphics || !graphics->dxDevice)
        return;
    VertexBuffer buffer(count);
    for (int i = 0; i < count; ++i)
        buffer.pVertices[i] = Vertex{corners[i][0], corners[i][1], 0.0f, colour, 0.0f, 0.0f};
    buffer.upload();
    graphics->resetWorldTransform();
    buffer.draw(nullptr, primitiveType, 0, count);
}

} // namespace

void Rect::fill(UColor colour) const {
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    drawCorners(corners, 4, VertexBuffer::TRIANGLE_STRIP, colour);
}

void Rect::outline(UColor colour) const {
    const float corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    drawCorners(corners, 5, VertexBuffer::LINE_STRIP, colour);
}
