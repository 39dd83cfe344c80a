/*
 * Shows progress by narrowing the texture coordinates of a private quad, so the picture is cut off
 * rather than squeezed. The shared texture frame serves only as the full-size reference and is
 * never altered. The bar is a separate renderable, so transform and colour have to be handed to it
 * explicitly.
 */
#include "game/menus/ProgressBar.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/menus/WidgetResources.h"

ProgressBar::ProgressBar(Texture* texture, int backgroundFrame, int barFrame)
    : texture(texture), barFrame(barFrame) {
    if (backgroundFrame >= 0) {
        QEL_ASSERT(texture && size_t(backgroundFrame) < texture->skins.size());
        pSkin = texture->skins[size_t(backgroundFrame)];
    }
    const Quad* full = textureFrame(texture, barFrame);
    barQuad = new Quad;
    barQuad->pTexture = texture;
    barQuad->uLeft = full->uLeft;
    barQuad->vTop = full->vTop;
    barQuad->uRight = full->uRight;
    barQuad->vBottom = full->vBottom;
    barQuad->setSizeFromTexCoords();
    barQuad->origin = D3DXVECTOR3(-barQuad->width / 2, 0, 0);
    bar.pSkin = barQuad;
    // Hands the quad to the bar; barQuad remains as a plain pointer for resizing it and must not
    // be deleted separately.
    bar.bOwnsSkin = true;
    bar.position = D3DXVECTOR3(-full->width / 2, 0, 0);
    setProgress(0);
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setProgress(float fraction) {
    progress = fraction;
    // A NaN fails both tests and stays: the bar then has no width.
    float f = fraction;
    if (f < 0)
        f = 0;
    if (f > 1)
        f = 1;
    const Quad* full = textureFrame(texture, barFrame);
    barQuad->uLeft = full->uLeft;
    barQuad->vTop = full->vTop;
    // With a frame from u 0.2 to 0.6, a fraction of 0.25 puts the right edge at 0.3.
    barQuad->uRight = full->uLeft + (full->uRight - full->uLeft) * f;
    barQuad->vBottom = full->vBottom;
    barQuad->setSizeFromTexCoords();
    // The origin depends on the width just computed, so it is reset after each resize to keep the
    // left end fixed.
    barQuad->origin = D3DXVECTOR3(-barQuad->width / 2, 0, 0);
    invalidate();
}

void ProgressBar::invalidate() {
    Renderable::invalidate();
    // Must follow the base call, so that the bar receives the transform as it stands after that
    // update.
    bar.setPostXform(xform);
}

void ProgressBar::render() {
    if (bHidden)
        return;
    Renderable::render();
    bar.color = color;
    bar.render();
}
