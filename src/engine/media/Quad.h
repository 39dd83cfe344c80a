// The skin drawn almost everywhere: one textured rectangle of four vertices, with the
// texture rectangle it shows (a frame of a texture, a glyph, a row of a glyph cache).
#pragma once

#include "engine/media/PixelRect.h"
#include "engine/media/Skin.h"

class Texture;

class Quad : public Skin {
    QEL_DECLARE_CLASS(Quad)
public:
    Quad();
    ~Quad() override;

    Texture* getTexture() const { return pTexture; }
    // Four vertices covering w x h units centred on (0, 0), with their texture
    // coordinates, uploaded at once.
    void setSize(float w, float h);
    // Texture coordinates from a rectangle of image pixels (over the texture's
    // coordWidth and coordHeight), then the size through setSizeFromTexCoords.
    void setPixelRect(PixelRect r);

    void render(Renderable& r) override;
    // The size the texture coordinates stand for: the width keeps its sign, the height
    // is made positive.
    virtual void setSizeFromTexCoords();

    bool bTexCoordsFromPosition = false;
    D3DXVECTOR3 texOffset{0, 0, 0};
    Texture* pTexture = nullptr; // not owned; set by the quad's maker
    float uLeft = 0;
    float vTop = 0;
    float uRight = 1;
    float vBottom = 1;
    PixelRect pixelRect;

    using Skin::render;
};
