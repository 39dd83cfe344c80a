/*
 * Puts a sprite at the current context's pointer each tick and picks its frame from a level that
 * rises while either button is down and falls otherwise.
 */
#include "game/objects/MousePointer.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/objects/EffectSupport.h"

MousePointer::MousePointer() : frames(findTexture("mousePointer")) {
    setSkin(textureFrame(frames, 0));
}

MousePointer::~MousePointer() = default;

void MousePointer::tick(double /*time*/, double dt) {
    // The pointer of the context being ticked: the stack's pointer layer.
    const Context* context = theQel->currentContext;
    const D3DXVECTOR3 pointer = context ? context->pointerPosition : D3DXVECTOR3(0, 0, 0);
    setPosition(pointer.x, pointer.y, 0);

    const DIMOUSESTATE& mouse = theQel->input->mouseState;
    const bool pressed = (mouse.rgbButtons[0] & 0x80) || (mouse.rgbButtons[1] & 0x80);
    // At 8 per second a full press or release takes 0.125 s.
    const float step = kPressRate * float(dt);
    pressLevel = std::clamp(pressLevel + (pressed ? step : -step), 0.0f, 1.0f);

    const int last = int(frames->skins.size()) - 1;
    // The cast rounds down: with 5 frames, level 0.5 shows frame 2, and the last one needs level
    // 1.
    setSkin(textureFrame(frames, int32_t(pressLevel * float(last))));
}
