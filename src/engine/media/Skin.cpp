/*
 * Gives the plain behaviour of a skin: anchoring through the origin, an immediate draw through a
 * short-lived Renderable, and answers taken from width and height. The virtual methods here draw
 * nothing and map points to themselves.
 */
#include "engine/media/Skin.h"

#include "engine/media/Renderable.h"

QEL_IMPLEMENT_DYNAMIC(Skin)

Skin::Skin() = default;

Skin::~Skin() = default;

// The origin is later subtracted, so anchor 1 on a 10 by 6 skin stores (-5, -3), which shifts the
// shape by (+5, +3) and puts its bottom-left corner on the position.
void Skin::setOrigin(int anchor) {
    const float halfW = width / 2;
    const float halfH = height / 2;
    float x = 0;
    float y = 0;
    switch (anchor) {
    case 0:
    case 5:
        break;
    case 1: x = -halfW, y = -halfH; break;
    case 2: y = -halfH; break;
    case 3: x = halfW, y = -halfH; break;
    case 4: x = -halfW; break;
    case 6: x = halfW; break;
    case 7: x = -halfW, y = halfH; break;
    case 8: y = halfH; break;
    case 9: x = halfW, y = halfH; break;
    default:
        return;
    }
    origin = D3DXVECTOR3(x, y, 0);
}

void Skin::drawAt(float x, float y, float z, UColor colour) {
    // A temporary on the stack: never culled, in no tree, gone after the draw.
    Renderable temporary;
    temporary.bSkipVisibility = true;
    temporary.pSkin = this;
    temporary.position = D3DXVECTOR3(x, y, z);
    // The position was written straight into the field, so the transform must be rebuilt before
    // the draw.
    temporary.invalidate();
    temporary.color = colour;
    temporary.render();
}

D3DXMATRIX& Skin::applyOrigin(D3DXMATRIX& m) {
    m._41 -= origin.x;
    m._42 -= origin.y;
    m._43 -= origin.z;
    return m;
}

bool Skin::isPointInside(float x, float y, float) {
    return -width / 2 <= x && x < width / 2 && -height / 2 <= y && y < height / 2;
}

void Skin::render(Renderable&) {}

D3DXVECTOR3 Skin::getHalfExtent() {
    return D3DXVECTOR3(width / 2, height / 2, 0);
}

D3DXVECTOR3 Skin::mapPoint(const D3DXVECTOR3& point) {
    return point;
}

D3DXVECTOR3 Skin::unmapPoint(const D3DXVECTOR3& point) {
    return point;
}

D3DXVECTOR3 Skin::mapPointAlt(const D3DXVECTOR3& point) {
    return point;
}

D3DXVECTOR3 Skin::unmapPointAlt(const D3DXVECTOR3& point) {
    return point;
}
