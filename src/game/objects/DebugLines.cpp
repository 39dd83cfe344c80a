/*
 * Each call fills a vertex buffer of its own, uploads it and draws it as one line strip; a single
 * line is a polyline of two points.
 */
#include "game/objects/DebugLines.h"

#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/VertexBuffer.h"

void drawDebugPolyline(const D3DXVECTOR3* points, int count, UColor first, UColor last) {
    // Fewer than two points make no line, and a count of 1 would make the division by count - 1
    // below a division by zero.
    if (count < 2 || !theQel || !theQel->graphics) return;
    // The points are in world coordinates already, so a world transform left from an earlier draw
    // would shift them.
    theQel->graphics->resetWorldTransform();
    VertexBuffer buffer(count);
    for (int i = 0; i < count; ++i) {
        const UColor colour = lerpColor(first, last, float(i) / float(count - 1));
        buffer.pVertices[i] = Vertex{points[i].x, points[i].y, points[i].z, colour, 0.0f, 0.0f};
    }
    buffer.upload();
    buffer.draw(nullptr, VertexBuffer::LINE_STRIP, 0, -1);
}

void drawDebugLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, UColor first, UColor last) {
    const D3DXVECTOR3 points[2] = {from, to};
    drawDebugPolyline(points, 2, first, last);
}
