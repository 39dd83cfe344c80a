/*
 * Draws titled frames, one fixed and one that starts as a bar and unfolds on a press. Both get
 * their skin from installFrame and take their title font from theGlobal, doing without text if
 * there is none. MenuHoverFrame has two states: folded, it only tracks the pointer; expanded, it
 * passes ticks and drawing on to its children. Nothing here folds it again.
 */
#include "game/menus/MenuPanel.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuItem.h"
#include "game/menus/WidgetResources.h"

namespace {

constexpr UColor kTitleColour = 0xFF406080;
constexpr UColor kMarkerHoverColour = 0xFF80C0FF;
constexpr UColor kBackingColour = 0xFF000000;
constexpr float kTitleDrop = 30.0f;
constexpr float kBarHeight = 50.0f;

// A panel frame of "gui-game-button" built to the size, owned by `owner`.
void installFrame(Renderable& owner, bool alternate, float width, float height) {
    auto* frame = new FramedPanel(findFrame(alternate ? "gui-game-button:2" : "gui-game-button:0"));
    frame->setBorders(25, 20, 20, 25);
    frame->build(width, height);
    // Both callers are constructors, so there is no earlier skin to release.
    owner.pSkin = frame;
    owner.bOwnsSkin = true;
    owner.bHasInvXform = true;
    owner.invalidate();
}

FontQuad* mediumFont() {
    return theGlobal ? theGlobal->fontMedium : nullptr;
}

} // namespace

MenuPanel::MenuPanel(float x, float y, float z, std::string title, float width, float height, bool alternate)
    : title(std::move(title)) {
    position = D3DXVECTOR3(x, y, z);
    installFrame(*this, alternate, width, height);
}

MenuPanel::~MenuPanel() = default;

void MenuPanel::render() {
    if (bHidden)
        return;
    // The copies lie exactly on top of each other, so where the frame is partly transparent each
    // one darkens the backing further.
    for (int i = 0; bDarkBacking && i < kBackingCopies; ++i)
        renderFrameCopy(pSkin, *this, D3DXVECTOR3(0, 0, 0), kBackingColour);
    Renderable::render();
    if (FontQuad* font = mediumFont())
        font->drawTextAt(position.x, position.y + pSkin->height / 2 - kTitleDrop, position.z, kTitleColour,
                         FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, title);
}

MenuPanel* newDialogPanel(const D3DXVECTOR3& at, std::string title, float width, float height) {
    auto* panel = new MenuPanel(at.x, at.y, at.z, std::move(title), width, height, true);
    panel->bDarkBacking = true;
    return panel;
}

MenuHoverFrame::MenuHoverFrame(float x, float y, float z, std::string label, float width, float height,
                               bool alternate)
    : label(std::move(label)), fullHeight(height) {
    // y is the centre of the unfolded frame, and the bar is placed along its top. With y = 0 and
    // height 300 the bar's centre is at 150 - 25 = 125.
    position = D3DXVECTOR3(x, y + height / 2 - kBarHeight / 2, z);
    installFrame(*this, alternate, width, kBarHeight);
}

MenuHoverFrame::~MenuHoverFrame() = default;

FramedPanel* MenuHoverFrame::frame() const {
    return static_cast<FramedPanel*>(pSkin);
}

void MenuHoverFrame::tick(double time, double dt) {
    if (bExpanded) {
        QelBase::tick(time, dt);
        return;
    }
    const Context* context = theQel->currentContext;
    bHovered = context && isPointInsideSkin(context->pointerPosition);
    hoverFraction = MenuItem::fadeHover(hoverFraction, bHovered, dt);
    // The children first tick on the following tick, so the press that unfolds the frame does not
    // also reach a button inside it.
    if (bHovered && theQel->input->isMouseButtonPressed()) {
        // Unfolds downwards, the top edge in place.
        bExpanded = true;
        // Undoes the constructor's shift: 125 - (150 - 25) = 0, and the top edge stays at 150.
        position.y -= fullHeight / 2 - kBarHeight / 2;
        frame()->build(frame()->width, fullHeight);
        invalidate();
    }
}

void MenuHoverFrame::render() {
    Renderable::render();
    if (bHidden)
        return;
    const float w = pSkin->width;
    // The centre line of the top bar, the same in both states: 125 + 25 - 25 folded and 0 + 150 -
    // 25 unfolded, so the label does not jump.
    const float top = position.y + pSkin->height / 2 - kBarHeight / 2;
    FontQuad* font = mediumFont();
    if (font)
        font->drawTextAt(position.x, top, position.z, kTitleColour, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER,
                         label);
    if (bExpanded) {
        QelBase::render();
        return;
    }
    // Reached only while folded, so the marker disappears once the frame is open. It ends 25 units
    // inside the right edge and brightens with the hover.
    if (font)
        font->drawTextAt(position.x + w / 2 - kBarHeight / 2, top, position.z,
                         lerpColor(kTitleColour, kMarkerHoverColour, float(hoverFraction)),
                         FONT_ALIGN_RIGHT | FONT_ALIGN_VCENTER, "\x0B");
}
