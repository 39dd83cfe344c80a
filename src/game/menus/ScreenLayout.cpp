/*
 * Places shared screen elements relative to the view plane's centre, using half sizes read at the
 * moment of the call. Elements are positioned once and appended to the screen; the returned
 * pointer lets the caller adjust them further.
 */
#include "game/menus/ScreenLayout.h"

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "game/app/Global.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/TextLabel.h"

// Without graphics an 800 by 600 field is assumed; theQel itself must already exist.
int32_t halfFieldWidth() { return (theQel->graphics ? theQel->graphics->fovWidth : 800) / 2; }
int32_t halfFieldHeight() { return (theQel->graphics ? theQel->graphics->fovHeight : 600) / 2; }

TextLabel* addScreenTitle(Context& screen, const std::string& text) {
    auto* title = new TextLabel(0, float(halfFieldHeight() - 50), 0, text, theGlobal->fontLarge, 0xFFFFFFFF);
    title->alignFlags = 0x15;
    screen.append(title);
    return title;
}

template <class Button>
Button* addBottomButton(Context& screen, BottomSlot slot, const std::string& caption) {
    // With half sizes of 400 and 300 the slots stand at x -300, 0 and 300, all at y -250.
    const float x = slot == BottomSlot::LEFT    ? float(100 - halfFieldWidth())
                    : slot == BottomSlot::RIGHT ? float(halfFieldWidth() - 100)
                                                : 0.0f;
    auto* button = new Button(x, float(50 - halfFieldHeight()), 0, caption, "");
    button->setWidth(160);
    screen.append(button);
    return button;
}

// The template body is visible only here, so a further button type needs its own instantiation
// line to link elsewhere.
template MenuButton* addBottomButton<MenuButton>(Context&, BottomSlot, const std::string&);
template MenuCloseButton* addBottomButton<MenuCloseButton>(Context&, BottomSlot, const std::string&);

MessageViewer* addCentredViewer(Context& screen) {
    auto* viewer = new MessageViewer;
    // The step is negative for a viewer with a font, so the start lies above the centre: ten lines
    // at -20 start at y 100. Changing the font or maxLines later does not recentre it.
    viewer->position = D3DXVECTOR3(0, -0.5f * float(viewer->maxLines) * viewer->lineStep, 0);
    screen.append(viewer);
    return viewer;
}
