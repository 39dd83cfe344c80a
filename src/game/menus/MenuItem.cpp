/*
 * Drives a widget in two steps: tick works out the hover, its fade and the text colour, and render
 * draws from those stored values. A click takes another route: onClick raises a flag and
 * consumeClick hands it over once to whoever polls. The item owns two FramedPanels, its own skin
 * and that of highlightFrame, and they are always replaced and resized together. Text goes through
 * short-lived Renderables that borrow the item's rotation and, if wanted, its scale.
 */
#include "game/menus/MenuItem.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Texture.h"
#include "game/app/Global.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/NumericHelpers.h"
#include "game/menus/WidgetResources.h"

namespace {

constexpr double kHoverSpeed = 4.0; // a full fade takes a quarter of a second
constexpr float kFrameShadowDrop = 4.0f;
constexpr float kCaptionGap = 5.0f;
constexpr float kHintRaise = 4.0f;
constexpr UColor kHintColour = 0xFFFFFFFF;
constexpr UColor kHintShadowColour = 0xFF000000;

void replaceSkin(Renderable& r, Skin* skin) {
    // Ownership of the old skin is tested before the flag is set for the new one; a borrowed skin
    // is only let go.
    Skin* old = std::exchange(r.pSkin, nullptr);
    if (old && r.bOwnsSkin)
        old->destroy();
    r.pSkin = skin;
    r.bOwnsSkin = true;
    r.invalidate();
}

} // namespace

MenuItem::MenuItem(float x, float y, float z, std::string caption, std::string hint)
    : caption(std::move(caption)), hint(std::move(hint)) {
    font = theGlobal ? theGlobal->fontMedium : nullptr;
    bHasInvXform = true;
    position = D3DXVECTOR3(x, y, z);
    // Copied once, so code that moves the item later has to move this frame as well.
    highlightFrame.position = position;
    // Must precede setWidth, which uses both skins unchecked.
    setFrameSkin(findTexture("gui-game-editbox"), 25, 0, 0, 25);
    setWidth(256);
}

MenuItem::~MenuItem() = default;

void MenuItem::setFrameSkin(Texture* texture, int left, int top, int bottom, int right) {
    // The texture needs frames 0 and 1.
    auto* normal = new FramedPanel(textureFrame(texture, 0));
    auto* highlight = new FramedPanel(textureFrame(texture, 1));
    normal->setBorders(left, top, bottom, right);
    highlight->setBorders(left, top, bottom, right);
    replaceSkin(*this, normal);
    replaceSkin(highlightFrame, highlight);
}

void MenuItem::setWidth(int width) {
    normalFrame()->build(float(width), -1);
    highlightFrameSkin()->build(float(width), -1);
    // The bounds follow the new size.
    invalidate();
    highlightFrame.invalidate();
}

FramedPanel* MenuItem::normalFrame() const {
    // Unchecked: it holds as long as skins are installed through setFrameSkin.
    return static_cast<FramedPanel*>(pSkin);
}

FramedPanel* MenuItem::highlightFrameSkin() const {
    return static_cast<FramedPanel*>(highlightFrame.pSkin);
}

bool MenuItem::consumeClick() {
    // Reading clears the flag, so a second call in the same tick returns false.
    return std::exchange(bClicked, false);
}

void MenuItem::onClick() {
    bClicked = true;
    playClickSound();
}

void MenuItem::drawValue(float, float, float) {}

double MenuItem::fadeHover(double fraction, bool hovered, double dt) {
    // Clamped below, so a long tick cannot overshoot: 0.95 hovered for 0.1 seconds reaches 1.35
    // and returns 1. Leaving at 0.5 for 0.05 seconds gives 0.3.
    fraction += (hovered ? kHoverSpeed : -kHoverSpeed) * dt;
    if (fraction < 0)
        return 0;
    if (fraction > 1)
        return 1;
    return fraction;
}

bool MenuItem::isPressedOver() const {
    // Uses the hover stored by the last tick, so call it after MenuItem::tick.
    return bHovered && !bDisabled && theQel->input->isMouseButtonPressed();
}

void MenuItem::tick(double time, double dt) {
    QelBase::tick(time, dt);
    const Context* context = theQel->currentContext;
    // A disabled item still counts as hovered, which lets render show its disabledHint. Without a
    // current context only bForceHover can set it.
    bHovered = bForceHover || (context && isPointInsideSkin(context->pointerPosition));
    hoverFraction = fadeHover(hoverFraction, bHovered, dt);
    textColor =
        bDisabled ? disabledColor : UColor(lerpColor(normalColor, highlightColor, float(hoverFraction)));
}

void MenuItem::drawTextAt(FontQuad* textFont, const D3DXVECTOR3& world, UColor colour, uint8_t flags,
                          const std::string& text, bool shadow, bool withScale) {
    if (!textFont)
        return;
    Renderable temporary;
    temporary.bSkipVisibility = true;
    temporary.position = world;
    temporary.rotation = rotation;
    if (withScale)
        temporary.scale = scale;
    // Follows the changes to position, rotation and scale, so that nothing derived from the old
    // values is used.
    temporary.invalidate();
    temporary.color = colour;
    if (shadow)
        textFont->drawTextWithShadow(temporary, flags, text, 0, -kFrameShadowDrop, 0, kShadowColour);
    else
        textFont->drawText(temporary, flags, text);
}

void MenuItem::drawTextAtLocal(FontQuad* textFont, const D3DXVECTOR3& local, UColor colour, uint8_t flags,
                               const std::string& text, bool shadow, bool withScale) {
    D3DXVECTOR3 world;
    local2world(world, local);
    drawTextAt(textFont, world, colour, flags, text, shadow, withScale);
}

void MenuItem::render() {
    if (bHidden)
        return;
    FramedPanel* frame = normalFrame();
    QelGraphics& graphics = *theQel->graphics;

    // Drawn before the frame so that the frame covers all but the lower edge of its shadow.
    if (bDropShadow && graphics.bTextShadows)
        renderFrameCopy(frame, *this, D3DXVECTOR3(0, -kFrameShadowDrop, 0), kShadowColour);
    Renderable::render();
    if (!bDisabled && hoverFraction > 0) {
        // The item's scale may have changed since the last draw, and highlightFrame is not a child
        // that would follow it.
        highlightFrame.scale = scale;
        highlightFrame.invalidate();
        const auto alpha = uint32_t(lerpClamped(0, 255, float(hoverFraction)));
        // Only the alpha byte changes: a fraction of 0.5 gives 127, or 0x7F, and the colour below
        // it is kept.
        highlightFrame.color = UColor((highlightFrame.color.argb & 0x00FFFFFF) | (alpha << 24));
        highlightFrame.render();
    }

    drawValue(position.x, position.y, position.z);

    FontQuad* small = theGlobal ? theGlobal->fontSmall : nullptr;
    if (bHovered && small) {
        // Standing just above the bottom edge of the screen.
        const float y = kHintRaise - float(graphics.fovHeight / 2);
        // The hint is placed on the screen, not on the item, so the item's position and rotation
        // do not matter. With a fovHeight of 480 it stands at 4 - 240 = -236.
        const uint8_t flags = FONT_ALIGN_CENTER | FONT_ALIGN_BOTTOM;
        if (bDisabled)
            small->drawTextAt(0, y, 0, kHintColour, flags, disabledHint);
        else
            small->drawTextWithShadowAt(0, y, 0, kHintColour, flags, hint, 0, -1, 0, kHintShadowColour);
    }

    const float w = frame->width;
    const float h = frame->height;
    D3DXVECTOR3 local;
    uint8_t flags = 0;
    // Each anchor is paired with an alignment that makes the text grow away from the frame. At
    // width 256 a left caption ends at x = -128 - 5 = -133, however long it is.
    switch (captionLocation) {
    case CAPTION_LEFT:
        local = D3DXVECTOR3(-w / 2 - kCaptionGap, 0, 0);
        flags = FONT_ALIGN_RIGHT | FONT_ALIGN_VCENTER;
        break;
    case CAPTION_CENTRE:
        local = D3DXVECTOR3(0, 0, 0);
        flags = FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER;
        break;
    case CAPTION_RIGHT:
        local = D3DXVECTOR3(w / 2 + kCaptionGap, 0, 0);
        flags = 0x02 | FONT_ALIGN_VCENTER;
        break;
    case CAPTION_ABOVE:
        local = D3DXVECTOR3(0, h / 2 + kCaptionGap, 0);
        flags = FONT_ALIGN_CENTER | FONT_ALIGN_BOTTOM;
        break;
    default:
        QEL_ERROR("Invalid caption location.");
    }
    // A disabled item's caption loses its shadow, while its frame keeps one.
    drawTextAtLocal(font, local, textColor, flags, caption, bDropShadow && !bDisabled);
}
