// The path of every primitive the engine draws: an array of vertices in system
// memory that its owner fills, mirrored into a write-only Direct3D vertex buffer
// on demand, and drawn in ranges as points, lines or triangles.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "engine/media/UColor.h"
#include "engine/media/Vertex.h"
#include "qelplat/d3d8.h"

class Texture;

class VertexBuffer : public QelBase {
    QEL_DECLARE_CLASS(VertexBuffer)
public:
    // The primitive types of draw.
    enum PrimitiveType {
        POINT_LIST = 0,
        LINE_LIST = 1,
        LINE_STRIP = 2,
        TRIANGLE_LIST = 3,
        TRIANGLE_STRIP = 4,
        TRIANGLE_FAN = 5,
    };

    explicit VertexBuffer(int count = 0);
    ~VertexBuffer() override;

    // A new count discards both copies; the owner fills every vertex before the
    // first upload. The current count keeps them.
    void setVertexCount(int n);
    // A new device buffer of the current count (managed pool: it survives resets).
    void createDXobject();
    // Copies the vertices into the device buffer; a failed lock keeps the old contents.
    void upload();
    // The colour of the whole buffer. With texture-factor colouring only vertex 0
    // changes (draw hands it to the device); otherwise the vertices are rewritten and
    // uploaded when the colour differs from vertex 0's, or always when forced.
    void setColor(UColor colour, bool force);
    // Draws `count` vertices from `first` (a negative count: up to the end) as a
    // primitive of the given type, with `texture` bound or none. An unknown type is fatal.
    void draw(Texture* texture, int primitiveType, int first, int count);

    // The number of primitives `count` vertices make (0 when too few); -1 for an
    // unknown type.
    static int primitiveCount(int primitiveType, int count);

    Vertex* pVertices = nullptr; // owned; none while the count is 0
    int32_t vertices = 0;
    IDirect3DVertexBuffer8* dxVBuffer = nullptr; // owned; none while the count is 0

private:
    void release();
};
