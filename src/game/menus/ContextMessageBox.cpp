#include "game/menus/ContextMessageBox.h"

#include <algorithm>
#include <utility>

#include "engine/core/Qel.h"
#include "engine/media/FontGDI.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/VertexColours.h"
#include "game/app/Global.h"

namespace {

constexpr UColor kPanelColour = 0xE0102030;
constexpr UColor kFrameColour = 0xFF80C0FF;
constexpr UColor kButtonColour = 0xFF203850;
constexpr UColor kHoverColour = 0xFF406080;
constexpr UColor kTextColour = 0xFFFFFFFF;

// A text centred on (x, y) of the default camera's plane, in the game's medium font,
// or in the engine's system font while the game's fonts are not loaded.
void drawCentredText(float x, float y, const std::string& text) {
    if (FontQuad* font = theGlobal ? theGlobal->fontMedium : nullptr) {
        font->drawTextAt(x, y, 0.0f, kTextColour, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, text);
        return;
    }
    FontGDI* system = theQel->fontGDI;
    if (!system || !system->dxFont)
        return;
    const QelGraphics& graphics = *theQel->graphics;
    RECT size{0, 0, 0, 0};
    system->dxFont->DrawTextA(text.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE, kTextColour);
    const float px =
        (x + float(graphics.fovWidth) / 2) * float(graphics.screenWidth) / float(graphics.fovWidth);
    const float py =
        (float(graphics.fovHeight) / 2 - y) * float(graphics.screenHeight) / float(graphics.fovHeight);
    system->drawText(int(px) - int(size.right - size.left) / 2, int(py) - int(size.bottom - size.top) / 2,
                     "%s", text.c_str());
}

bool contains(const Rect& r, const D3DXVECTOR3& p) {
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

} // namespace

MessageBoxButton::MessageBoxButton(const Rect& area, std::string caption)
    : area(area), caption(std::move(caption)) {}

MessageBoxButton::~MessageBoxButton() = default;

void MessageBoxButton::tick(double /*time*/, double /*dt*/) {
    const Context* context = theQel->currentContext;
    bHovered = context && contains(area, context->pointerPosition);
    if (bHovered && theQel->input->isMouseButtonPressed())
        bClicked = true;
}

void MessageBoxButton::render() {
    useVertexColours();
    area.fill(bHovered ? kHoverColour : kButtonColour);
    area.outline(kFrameColour);
    drawCentredText((area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2, caption);
}

bool MessageBoxButton::isUnderPointer() {
    return bHovered;
}

bool MessageBoxButton::consumeClick() {
    return std::exchange(bClicked, false);
}

ContextMessageBox::ContextMessageBox() {
    bDeleteWhenDone = true;
}

ContextMessageBox::~ContextMessageBox() = default;

void ContextMessageBox::setup() {
    if (answer)
        *answer = -1;
    const int buttons = int(!caption1.empty()) + int(!caption2.empty());
    // Room for two buttons side by side with a margin.
    const float width = 2 * 85.0f + kButtonWidth + 60.0f;
    const float height = buttons > 0 ? 150.0f : 80.0f;
    panel = Rect{position.x - width / 2, position.y - height / 2, position.x + width / 2,
                 position.y + height / 2};

    // Two buttons stand either side of the centre, one alone in the middle.
    const float buttonY = panel.y0 + 25.0f;
    auto makeButton = [&](float centreX, const std::string& caption) {
        const Rect area{centreX - kButtonWidth / 2, buttonY, centreX + kButtonWidth / 2,
                        buttonY + kButtonHeight};
        auto* button = new MessageBoxButton(area, caption);
        append(button);
        return button;
    };
    if (!caption1.empty())
        button1 = makeButton(position.x + (buttons == 2 ? -85.0f : 0.0f), caption1);
    if (!caption2.empty())
        button2 = makeButton(position.x + (buttons == 2 ? 85.0f : 0.0f), caption2);
}

void ContextMessageBox::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    if (button1 && button1->consumeClick()) {
        if (answer)
            *answer = 0;
        bDone = true;
    } else if (button2 && button2->consumeClick()) {
        if (answer)
            *answer = 1;
        bDone = true;
    }
}

void ContextMessageBox::renderContents() {
    // The box stands over the screen that opened it.
    if (parent && prev)
        static_cast<Context*>(prev)->renderFrame();
    useVertexColours();
    panel.fill(kPanelColour);
    panel.outline(kFrameColour);
    drawCentredText(position.x, panel.y1 - 40.0f, text);
    Context::renderContents();
}
