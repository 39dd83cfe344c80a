/*
 * Cuts one texture frame into nine cells and stretches the inner ones, so that the corners keep
 * their size. setBorders has to come first, since it fixes the inner texture coordinates; build
 * then lays a grid of four columns and four rows into the vertex buffer, and render draws it. The
 * texture coordinates do not depend on the panel's size, so build alone is enough to resize it.
 */
#include "game/menus/FramedPanel.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"

FramedPanel::FramedPanel(Quad* frame) : frame(frame) {
    // The size, border and drawing code follows both pointers without checking them again.
    QEL_ASSERT(frame && frame->pTexture);
    vbuffer.setVertexCount(kVertices);
}

FramedPanel::~FramedPanel() = default;

void FramedPanel::setBorders(int left, int top, int bottom, int right) {
    borderLeft = left;
    borderTop = top;
    borderBottom = bottom;
    borderRight = right;
    // One texel of a border is one unit of the panel.
    const PixelRect& r = frame->pixelRect;
    const float texW = float(frame->pTexture->coordWidth);
    const float texH = float(frame->pTexture->coordHeight);
    // For a frame at texels 64 to 128 of a texture 256 wide, borders of 25 give 89/256 and
    // 103/256.
    innerU0 = float(r.left + borderLeft) / texW;
    innerV0 = float(r.top + borderTop) / texH;
    innerU1 = float(r.right - borderRight) / texW;
    innerV1 = float(r.bottom - borderBottom) / texH;
    setSizeFromTexCoords();
}

float FramedPanel::frameWidth() const {
    return (frame->uRight - frame->uLeft) * float(frame->pTexture->coordWidth);
}

float FramedPanel::frameHeight() const {
    return std::fabs(frame->vTop - frame->vBottom) * float(frame->pTexture->coordHeight);
}

void FramedPanel::setSizeFromTexCoords() {
    build(frameWidth(), frameHeight());
}

void FramedPanel::build(float w, float h) {
    width = w;
    // MenuItem::setWidth passes -1 to get this fallback.
    height = h > 0 ? h : frameHeight();
    // A width of 256 with borders of 25 gives -128, -103, 103 and 128. A width below the two
    // borders together would make the inner columns cross.
    const float xs[4] = {-width / 2, -width / 2 + float(borderLeft), width / 2 - float(borderRight),
                         width / 2};
    const float ys[4] = {height / 2, height / 2 - float(borderTop), -height / 2 + float(borderBottom),
                         -height / 2};
    const float us[4] = {frame->uLeft, innerU0, innerU1, frame->uRight};
    const float vs[4] = {frame->vTop, innerV0, innerV1, frame->vBottom};
    // Three bands (rows 0-1, 1-2, 2-3), each a strip running across the four columns.
    for (int band = 0; band < 3; ++band) {
        for (int column = 0; column < 4; ++column) {
            for (int edge = 0; edge < 2; ++edge) {
                const int row = band + edge;
                // The two inner rows are stored twice, once for each band they bound, hence 24
                // vertices and not 16. Band 1, column 2, edge 1 goes to index 8 + 4 + 1 = 13 and
                // takes row 2.
                vbuffer.pVertices[kBandVertices * band + 2 * column + edge] =
                    Vertex{xs[column], ys[row], 0.0f, 0xFFFFFFFF, us[column], vs[row]};
            }
        }
    }
    vbuffer.upload();
}

void FramedPanel::render(Renderable& r) {
    // Set on every draw, because renderFrameCopy draws this same panel in another colour just
    // before its owner does.
    vbuffer.setColor(r.color, false);
    Texture* texture = frame->pTexture;
    // Without top and bottom borders the outer bands have no height.
    if (borderTop == 0 && borderBottom == 0) {
        vbuffer.draw(texture, VertexBuffer::TRIANGLE_STRIP, kBandVertices, kBandVertices);
        return;
    }
    for (int band = 0; band < 3; ++band)
        vbuffer.draw(texture, VertexBuffer::TRIANGLE_STRIP, kBandVertices * band, kBandVertices);
}

void renderFrameCopy(Skin* frame, const Renderable& owner, const D3DXVECTOR3& offset, UColor colour) {
    Renderable copy;
    copy.bSkipVisibility = true;
    copy.pSkin = frame;
    copy.position = owner.position + offset;
    copy.rotation = owner.rotation;
    copy.scale = owner.scale;
    copy.invalidate();
    copy.color = colour;
    copy.render();
    // Detached before the temporary is destroyed, so that its end cannot affect a skin still in
    // use.
    copy.pSkin = nullptr; // the owner's
}
