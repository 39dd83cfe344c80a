/*
 * Turns a rectangle of image pixels into four uploaded vertices and draws them in a renderable's
 * colour. The pixel rectangle gives texture coordinates, these give a size, and setSize writes the
 * buffer, so pTexture must be set before setPixelRect.
 */
#include "engine/media/Quad.h"

#include <cmath>

#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"

QEL_IMPLEMENT_DYNAMIC(Quad)

Quad::Quad() {
    vbuffer.setVertexCount(4);
}

Quad::~Quad() = default;

void Quad::setSize(float w, float h) {
    width = w;
    height = h;
    // Top-left, top-right, bottom-left, bottom-right: a triangle strip over the rectangle.
    const float xs[4] = {-w / 2, w / 2, -w / 2, w / 2};
    const float ys[4] = {h / 2, h / 2, -h / 2, -h / 2};
    // Image rows run downwards while y runs upwards.
    const float us[4] = {uLeft, uRight, uLeft, uRight};
    const float vs[4] = {vTop, vTop, vBottom, vBottom};
    for (int i = 0; i < 4; ++i) {
        Vertex& v = vbuffer.pVertices[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = 0;
        v.color = 0xFFFFFFFF;
        // The image keeps its scale however large the quad is: with no offset and coordWidth 256,
        // a vertex at x = 64 gets u = 0.25.
        if (bTexCoordsFromPosition) {
            v.u = (v.x - texOffset.x) / float(pTexture->coordWidth);
            v.v = (-v.y - texOffset.y) / float(pTexture->coordHeight);
        } else {
            v.u = us[i];
            v.v = vs[i];
        }
    }
    vbuffer.upload();
}

void Quad::setPixelRect(PixelRect r) {
    pixelRect = r;
    const float cw = float(pTexture->coordWidth);
    const float ch = float(pTexture->coordHeight);
    uLeft = float(r.left) / cw;
    vTop = float(r.top) / ch;
    uRight = float(r.right) / cw;
    vBottom = float(r.bottom) / ch;
    setSizeFromTexCoords();
}

void Quad::render(Renderable& r) {
    vbuffer.setColor(r.color, false);
    vbuffer.draw(pTexture, VertexBuffer::TRIANGLE_STRIP, 0, -1);
}

// With top and bottom swapped the height stays positive while v runs the other way, so the image
// shows upside down.
void Quad::setSizeFromTexCoords() {
    setSize((uRight - uLeft) * float(pTexture->coordWidth), std::fabs(vBottom - vTop) * float(pTexture->coordHeight));
}
