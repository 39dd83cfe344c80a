/*
 * Draws a laser beam that fades over kLife, as one stretched textured quad with a flare at each
 * end. The constructor fixes place, length and angle; tick then scrolls the texture, flickers and
 * shrinks the flares and fades the beam until it marks itself dead. The level picks the texture
 * frame and sets widthFactor, which drives scroll speed and flare size.
 */
#include "game/objects/LaserBeam.h"

#include <algorithm>
#include <cmath>

#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/QuadFrame.h"

namespace {

Renderable* makeFlare(const char* skinName, UColor colour, const D3DXVECTOR3& position) {
    auto* flare = new Renderable;
    flare->pSkin = findSkin(skinName);
    flare->color = colour;
    flare->position = position;
    flare->invalidate();
    return flare;
}

} // namespace

LaserBeam::LaserBeam(const D3DXVECTOR3& position, float length, float angle, int32_t level)
    : LaserBeam(position, length, angle, level, "laser", "flareSmall:2", 0xFFFFFFFF) {}

LaserBeam::LaserBeam(const D3DXVECTOR3& position, float length, float angle, int32_t level,
                     const char* textureName, const char* flareSkinName, UColor flareColour)
    : widthFactor(float(level + 1) * 0.5f) {
    this->position = position;

    Texture* texture = findTexture(textureName);
    const Quad* frame = quadFrame(texture, level);
    auto* quad = new Quad;
    takeTextureRect(*quad, *frame);
    // Gives the quad its frame's own size, which must be read before setSize stretches the width
    // to the beam's length.
    quad->setSizeFromTexCoords();

    // One texel per unit, so the frame repeats along the beam from a random phase and
    // its rows map onto the beam's height.
    const float frameWidth = quad->width;
    const float frameHeight = quad->height;
    quad->bTexCoordsFromPosition = true;
    quad->texOffset.x = -frameWidth / 2.0f + effectRandom() * frameWidth;
    quad->texOffset.y = -float((frame->pixelRect.top + frame->pixelRect.bottom) / 2);
    quad->setSize(length, frameHeight);
    // The beam starts at the position and runs along its roll.
    quad->setOrigin(4);

    pSkin = quad;
    // Each beam needs a quad of its own, because tick rewrites the vertices in place.
    bOwnsSkin = true;
    rotation = D3DXVECTOR3(0.0f, 0.0f, angle);
    invalidate();

    startFlare = makeFlare(flareSkinName, flareColour, position);
    endFlare = makeFlare(flareSkinName, flareColour,
                         position + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0.0f) * length);
    append(startFlare);
    append(endFlare);
}

LaserBeam::~LaserBeam() = default;

void LaserBeam::tick(double time, double dt) {
    const float a = std::clamp(float(stateBase.timeInState / kLife), 0.0f, 1.0f);

    VertexBuffer& vertices = pSkin->vbuffer;
    const float scroll = float(0.5 * widthFactor * dt);
    for (int i = 0; i < vertices.vertices; ++i)
        vertices.pVertices[i].u -= scroll;
    vertices.upload();

    const float startFlicker = 0.75f + 0.5f * effectRandom();
    // At a = 0.5 and widthFactor 1 the start flare is 0.9 and the end flare 1.0 before flicker.
    startFlare->setScaleXY((widthFactor + 0.8f) * (1.0f - a) * startFlicker);
    const float endFlicker = 0.75f + 0.5f * effectRandom();
    endFlare->setScaleXY(2.0f * widthFactor * (1.0f - a) * endFlicker);

    // The square keeps the beam bright at first: a = 0.5 still gives 255 * 0.75 = 191. Truncation
    // brings alpha to 0, and the beam to its end, just before a reaches 1.
    const uint32_t alpha = uint32_t(255.0f * (1.0f - a * a));
    color = UColor((color.argb & 0x00FFFFFFu) | (alpha << 24));
    if (alpha == 0)
        bDead = true;

    QelBase::tick(time, dt);
}

void LaserBeam::render() {
    // The beam goes first, then the base node's render for the flares appended as children.
    Renderable::render();
    QelBase::render();
}

LaserBeamGreen::LaserBeamGreen(const D3DXVECTOR3& position, float length, float angle, int32_t level)
    : LaserBeam(position, length, angle, level, "laserGreen", "flareSmall:0", kFlareColour) {}
