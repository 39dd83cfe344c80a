/*
 * A panel slides in along an ease-out of its state time, and two lines of text are drawn relative
 * to the panel's current position, so they slide with it. The tick rebuilds position from
 * basePosition every time, so the panel has to be placed through basePosition; a value written to
 * position is lost at the next tick.
 */
#include "game/objects/BonusMessage.h"

#include <algorithm>

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Skin.h"
#include "game/app/Global.h"

namespace {

constexpr uint32_t kTextColour = 0x80FFFFFF;

} // namespace

BonusMessage::BonusMessage(const std::string& line1, const std::string& line2, uint32_t colour)
    : line1(line1), line2(line2) {
    QelBase* skin = theQel->resourceManager->find("hud:4");
    QEL_ASSERT(skin->getClass()->isA(Skin::staticClass()));
    setSkin(static_cast<Skin*>(skin));
    color = colour;
}

// With w = 200, t = 0 gives -200, t = 0.25 gives a = 0.5 and so -50, and from t = 0.5 on the
// offset stays 0.
float BonusMessage::slideOffset(double t, float w) {
    const float a = std::clamp(float(2 * t), 0.0f, 1.0f);
    return -w + w * (1 - (1 - a) * (1 - a));
}

void BonusMessage::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const float w = pSkin ? pSkin->width : 0;
    position = basePosition + D3DXVECTOR3(slideOffset(stateBase.timeInState, w), 0, 0);
    scale = D3DXVECTOR3(1, 1, 1);
    invalidate();
}

void BonusMessage::render() {
    Renderable::render();
    FontQuad* font = theGlobal ? theGlobal->fontSmall : nullptr;
    // The panel is already drawn by now, so without a font it simply shows no text.
    if (!font) return;
    const float w = pSkin ? pSkin->width : 0;
    font->drawTextAt(position.x + 2, position.y, position.z, kTextColour, 0x12, line1);
    font->drawTextAt(position.x + w - 20, position.y, position.z, kTextColour, 0x18, line2);
}
