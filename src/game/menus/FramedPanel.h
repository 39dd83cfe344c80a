// The nine-slice frame of the interface: one texture frame stretched to any width and
// height while its four borders keep their size in texels. Menu items, titled panels
// and the speech bubbles draw their frames with it; it is centred on its owner.
#pragma once

#include <cstdint>

#include "engine/media/Skin.h"

class Quad;
class Renderable;

class FramedPanel : public Skin {
public:
    // 24 vertices, nothing drawable until setBorders.
    explicit FramedPanel(Quad* frame);
    ~FramedPanel() override;

    // Border sizes in texels (note: bottom before right); the inner texture
    // coordinates follow, and the panel is rebuilt at the frame's own size.
    void setBorders(int left, int top, int bottom, int right);
    // The panel's size, then its 24 vertices rebuilt and uploaded. A height that is
    // not above 0 (or NaN) means the frame's own height.
    void build(float width, float height);
    // build at the frame's natural size.
    virtual void setSizeFromTexCoords();

    // Three strips of eight vertices (one when the top and bottom borders are 0), in
    // the owner's colour.
    void render(Renderable& r) override;

    // The frame's size in texels of its texture.
    float frameWidth() const;
    float frameHeight() const;

    static constexpr int kVertices = 24;
    static constexpr int kBandVertices = 8;

    Quad* frame = nullptr; // not owned: a skin of a texture
    float innerU0 = 0;
    float innerV0 = 0;
    float innerU1 = 0;
    float innerV1 = 0;
    int32_t borderLeft = 0;
    int32_t borderTop = 0;
    int32_t borderBottom = 0;
    int32_t borderRight = 0;

    using Skin::render;
};

// `frame` drawn once more for `owner` (its rotation and scale), moved by `offset` and
// in `colour`: the drop shadow of an item, the dark backing of a dialog's panel.
void renderFrameCopy(Skin* frame, const Renderable& owner, const D3DXVECTOR3& offset, UColor colour);
