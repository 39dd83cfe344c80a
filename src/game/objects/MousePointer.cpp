#include "game/objects/MousePointer.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelInput.h"
#include "engine/media/Texture.h"

namespace {

Texture* pointerTexture() {
    QelBase* resource = theQel->resourceManager->find("mousePointer");
    QEL_ASSERT(resource->getClass()->isA(Texture::staticClass()));
    Texture* texture = static_cast<Texture*>(resource);
    QEL_ASSERT(!texture->skins.empty());
    return texture;
}

} // namespace

MousePointer::MousePointer() : frames(pointerTexture()) {
    setSkin(frames->skins[0]);
}

MousePointer::~MousePointer() = default;

void MousePointer::tick(double /*time*/, double dt) {
    // The pointer of the context being ticked: the stack's pointer layer.
    const Context* context = theQel->currentContext;
    const D3DXVECTOR3 pointer = context ? context->pointerPosition : D3DXVECTOR3(0, 0, 0);
    setPosition(pointer.x, pointer.y, 0);

    const DIMOUSESTATE& mouse = theQel->input->mouseState;
    const bool pressed = (mouse.rgbButtons[0] & 0x80) || (mouse.rgbButtons[1] & 0x80);
    const float step = kPressRate * float(dt);
    pressLevel = std::clamp(pressLevel + (pressed ? step : -step), 0.0f, 1.0f);

    const int last = int(frames->skins.size()) - 1;
    setSkin(frames->skins[size_t(pressLevel * float(last))]);
}
