#include "game/objects/Starfield.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/Rect.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Skin.h"
#include "game/objects/EffectSupport.h"

namespace {

constexpr int kKeyF9 = 0x43;
constexpr int kKeyRightShift = 0x36;
constexpr UColor kScreenshotBackground = 0xFF000000;

// What the camera of the context being drawn sees of the plane z = 0; the view of a
// fresh camera when no context is at work.
Rect visiblePlane() {
    const Context* context = theQel->currentContext;
    if (context && context->camera)
        return context->camera->visibleRect(0.0f);
    const float halfWidth = float(theQel->graphics->fovWidth) / 2.0f;
    const float halfHeight = halfWidth * theQel->graphics->fovAspect;
    return Rect{-halfWidth, halfHeight, halfWidth, -halfHeight};
}

// F9 went down this frame with Right Shift held: the screenshot with alpha.
bool alphaScreenshotRequested() {
    const QelInput& input = *theQel->input;
    return input.isKeyPressed(kKeyF9) && (input.keyState[kKeyRightShift] & 0x80) != 0;
}

} // namespace

Starfield::Starfield(bool bHyperspace) : bHyperspace(bHyperspace) {
    setSkin(findSkin(bHyperspace ? "starfieldHyperspace:0" : "starfield:0"));
}

Starfield::~Starfield() = default;

float Starfield::firstTile(float edge, float tileSize) {
    float corner = tileSize * std::trunc(edge / tileSize);
    if (edge < 0.0f)
        corner -= tileSize;
    return corner;
}

void Starfield::render() {
    if (theQel->graphics->bAlphaCapture || (bHyperspace && effectDetail() == 0) || color.alpha() == 0)
        return;
    const Rect view = visiblePlane();
    if (alphaScreenshotRequested()) {
        view.fill(kScreenshotBackground); // a clean background for that screenshot
        return;
    }
    const float w = pSkin->width;
    const float h = pSkin->height;
    if (!(w > 0.0f && h > 0.0f))
        return;
    // Each tile reaches w to the right of and h above its corner (the star skins have
    // their origin at the bottom-left), on a grid fixed in the world.
    const float x0 = firstTile(view.x0, w);
    for (float y = firstTile(view.y1, h); y < view.y0; y += h) {
        for (float x = x0; x < view.x1; x += w) {
            position = D3DXVECTOR3(x, y, 0.0f);
            invalidate();
            Renderable::render();
        }
    }
}
