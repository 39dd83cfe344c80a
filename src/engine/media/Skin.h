// What a Renderable draws: a flat shape of a width and a height centred on its own
// (0, 0), with the origin that lands on the Renderable's position. The base skin draws
// nothing but answers point tests and bounds from its size.
#pragma once

#include "engine/core/QelBase.h"
#include "engine/media/UColor.h"
#include "engine/media/VertexBuffer.h"
#include "qelplat/d3dx8.h"

class Renderable;

class Skin : public QelBase {
    QEL_DECLARE_CLASS(Skin)
public:
    Skin();
    ~Skin() override;

    // Anchors laid out like a numeric keypad with y upwards (1 bottom-left, 9 top-right,
    // 0 and 5 the centre), from the current size; any other value keeps the origin.
    void setOrigin(int anchor);
    // Draws the skin at once at (x, y, z) of the context being rendered, through a
    // temporary renderable that is never culled and joins no tree.
    void drawAt(float x, float y, float z, UColor colour);

    // Subtracts the origin from the translation row of `m`.
    virtual D3DXMATRIX& applyOrigin(D3DXMATRIX& m);
    // Half-open: -width/2 <= x < width/2 and -height/2 <= y < height/2; z is ignored.
    virtual bool isPointInside(float x, float y, float z);
    virtual void render(Renderable& r);
    virtual D3DXVECTOR3 getHalfExtent();
    // Skin space to the renderable's local space and back; the identity for flat skins.
    virtual D3DXVECTOR3 mapPoint(const D3DXVECTOR3& point);
    virtual D3DXVECTOR3 unmapPoint(const D3DXVECTOR3& point);
    // A second pair for skins whose shape changes; the identity here.
    virtual D3DXVECTOR3 mapPointAlt(const D3DXVECTOR3& point);
    virtual D3DXVECTOR3 unmapPointAlt(const D3DXVECTOR3& point);

    D3DXVECTOR3 origin{0, 0, 0};
    VertexBuffer vbuffer;
    float width = 0;
    float height = 0;

    // The tree walk of QelBase stays reachable beside render(Renderable&).
    using QelBase::render;
};
