/*
 * Keeps vertices in a system memory array and a device buffer of the same size, and draws ranges
 * of the latter. Owners set the count, fill pVertices and call upload before draw, because the
 * device sees just what was uploaded. Colour can take a shorter path: with texture-factor
 * colouring, setColor stores it in vertex 0 and draw passes it on as render state, with no upload.
 * Textured draws may repeat themselves untextured for the debug views.
 */
#include "engine/media/VertexBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/media/D3DCheck.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Texture.h"
#include "engine/media/VertexColours.h"

QEL_IMPLEMENT_DYNAMIC(VertexBuffer)

namespace {

// The debug drawing bits of the engine root's debugLevel.
constexpr int32_t kDebugOutline = 0x08;
constexpr int32_t kDebugHighlight = 0x40;

// Indexed by PrimitiveType, so the order here must follow the values of that enum.
constexpr D3DPRIMITIVETYPE kDeviceTypes[] = {D3DPT_POINTLIST,    D3DPT_LINELIST,      D3DPT_LINESTRIP,
                                             D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};

IDirect3DDevice8* device() {
    return theQel->graphics->dxDevice;
}

bool textureFactorColouring() {
    return theQel->graphics->bTFACTORSupport;
}

} // namespace

VertexBuffer::VertexBuffer(int count) {
    setVertexCount(count);
}

VertexBuffer::~VertexBuffer() {
    release();
}

void VertexBuffer::release() {
    if (dxVBuffer)
        dxVBuffer->Release();
    dxVBuffer = nullptr;
    delete[] pVertices;
    pVertices = nullptr;
}

void VertexBuffer::setVertexCount(int n) {
    QEL_ASSERT(n >= 0);
    // An unchanged count keeps the contents, so owners can call this repeatedly without losing
    // vertices.
    if (n == vertices)
        return;
    release();
    vertices = n;
    if (n > 0) {
        // The trailing parentheses zero the array; without them the vertices would start with
        // undefined contents.
        pVertices = new Vertex[size_t(n)]();
        createDXobject();
    }
}

void VertexBuffer::createDXobject() {
    // Releasing first lets this be called again for the same count without leaking the previous
    // buffer. The new one has no vertices until the next upload.
    if (dxVBuffer)
        dxVBuffer->Release();
    dxVBuffer = nullptr;
    QEL_DX_CHECK(device()->CreateVertexBuffer(UINT(vertices) * UINT(sizeof(Vertex)), D3DUSAGE_WRITEONLY,
                                              D3DFVF_QELVERTEX, D3DPOOL_MANAGED, &dxVBuffer),
                 "qel->pQelGraphics->dxDevice->CreateVertexBuffer( vertices*sizeof(Vertex), "
                 "D3DUSAGE_WRITEONLY, D3DFVF_QELVERTEX, D3DPOOL_MANAGED, &dxVBuffer )");
}

void VertexBuffer::upload() {
    if (vertices <= 0 || !dxVBuffer)
        return;
    BYTE* data = nullptr;
    // Write-only and discarded: an upload never reads back.
    if (FAILED(dxVBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data)
        return;
    std::memcpy(data, pVertices, size_t(vertices) * sizeof(Vertex));
    dxVBuffer->Unlock();
    ++theQel->vbufferWrites;
}

void VertexBuffer::setColor(UColor colour, bool force) {
    if (vertices <= 0)
        return;
    // Vertex 0 serves as storage for the colour here. The array and the device buffer otherwise
    // keep their old colours, which is why no upload follows.
    if (!force && textureFactorColouring()) {
        pVertices[0].color = colour;
        return;
    }
    // Vertex 0 stands for the whole buffer in this test. An owner that has given its vertices
    // different colours needs force to be sure of a rewrite.
    if (!force && pVertices[0].color == colour)
        return;
    for (int i = 0; i < vertices; ++i)
        pVertices[i].color = colour;
    upload();
}

int VertexBuffer::primitiveCount(int primitiveType, int count) {
    // Too few vertices for one primitive make none.
    switch (primitiveType) {
    case POINT_LIST:
        return std::max(count, 0);
    case LINE_LIST:
        return std::max(count / 2, 0);
    case LINE_STRIP:
        return std::max(count - 1, 0);
    case TRIANGLE_LIST:
        // Leftover vertices are ignored: 7 vertices make 2 triangles as a list, but 5 as a strip
        // or fan.
        return std::max(count / 3, 0);
    case TRIANGLE_STRIP:
    case TRIANGLE_FAN:
        return std::max(count - 2, 0);
    default:
        return -1;
    }
}

void VertexBuffer::draw(Texture* texture, int primitiveType, int first, int count) {
    if (vertices <= 0)
        return;
    // With 6 vertices and first = 2, a negative count becomes 4.
    if (count < 0)
        count = vertices - first;
    // A range outside the buffer would have the device read past its end: only the
    // vertices that exist are drawn.
    if (first < 0 || first > vertices)
        count = 0;
    else
        count = std::clamp(count, 0, vertices - first);
    theQel->verticesDrawn += count;

    IDirect3DDevice8* dev = device();
    bool blendingOff = false;
    if (!texture) {
        dev->SetTexture(0, nullptr);
        // Whatever stages the last draw left, this one takes its colour.
        useVertexColours();
    } else {
        texture->bind();
        // An opaque texture is drawn with blending off. The flag makes sure it is turned on again
        // below, since later draws expect it on.
        if (!texture->hasAlpha) {
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            blendingOff = true;
        }
    }
    if (textureFactorColouring() && !theQel->graphics->bAlphaCapture)
        dev->SetRenderState(D3DRS_TEXTUREFACTOR, pVertices[0].color);

    const int primitives = primitiveCount(primitiveType, count);
    // Must come before kDeviceTypes is indexed, as an unknown type would read outside the table.
    if (primitives < 0)
        QEL_ERROR("Unknown primitive type %d", primitiveType);
    if (primitives > 0) {
        dev->SetStreamSource(0, dxVBuffer, sizeof(Vertex));
        dev->DrawPrimitive(kDeviceTypes[primitiveType], UINT(first), UINT(primitives));
    }
    if (blendingOff)
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);

    // Ends the nested debug draws below, which pass no texture, so the recursion is one level
    // deep.
    if (!texture)
        return;
    const int32_t debugLevel = theQel->debugLevel;
    if (debugLevel & kDebugHighlight) {
        // Forced so that every vertex is recoloured and uploaded even with texture-factor
        // colouring. The buffer is left white afterwards, not in its earlier colours.
        setColor(0x40FFFFFF, true);
        draw(nullptr, TRIANGLE_STRIP, first, count);
        setColor(0xFFFFFFFF, true);
    }
    if (debugLevel & kDebugOutline)
        draw(nullptr, LINE_STRIP, first, count);
}
