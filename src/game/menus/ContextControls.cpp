/*
 * Lays out the controls pages for both players from one shared table of six rows. Each widget is
 * given the address of a field in the global settings, so the pages hold no copy of the values and
 * have nothing to write back themselves. buildBindings() also does the common page set-up and is
 * called first by both constructors; the back button is appended last.
 */
#include "game/menus/ContextControls.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuKeyBinding.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MenuToggle.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) {
    return theQel->language->text(key);
}

constexpr int32_t kBindingWidth = 192;
constexpr UColor kFixedKeyColour = 0xFF406080;
// Serves as the index into the input's table of key names.
constexpr int32_t kEscapeCode = 1;

// The six controls top to bottom, with their captions.
struct ControlRow {
    float y;
    int32_t caption;
    GameSettings::Control control;
};
constexpr ControlRow kRows[] = {
    {150, TEXT_CONTROLSUP, GameSettings::CONTROL_UP},
    {100, TEXT_CONTROLSDOWN, GameSettings::CONTROL_DOWN},
    {50, TEXT_CONTROLSLEFT, GameSettings::CONTROL_LEFT},
    {0, TEXT_CONTROLSRIGHT, GameSettings::CONTROL_RIGHT},
    {-50, TEXT_CONTROLSFIRE, GameSettings::CONTROL_FIRE},
    {-100, TEXT_CONTROLSALTFIRE, GameSettings::CONTROL_ALTFIRE},
};

// One player's column of bindings at x, title first.
void buildBindings(Context& page, int32_t titleKey, int player, float x, int32_t captionLocation) {
    // Page set-up lives here because both pages need it and the title has to come before the
    // bindings.
    page.bDeleteWhenDone = true;
    page.front = theGlobal->backdrop;
    addScreenTitle(page, text(titleKey));
    GameSettings& s = *theGlobal->settings;
    for (const ControlRow& row : kRows) {
        // Bound to the setting's own storage, first by control and then by player: player 1 uses
        // column 0 and player 2 column 1.
        auto* binding = new MenuKeyBinding(x, row.y, 0, text(row.caption), text(TEXT_CONTROLSHINT),
                                           &s.keyBindings[row.control][player]);
        binding->captionLocation = captionLocation;
        binding->setWidth(kBindingWidth);
        page.append(binding);
    }
}

// A key that cannot be changed: a disabled item with the key's name on it.
void addFixedKey(Context& page, float x, float y, int32_t caption, int32_t hint, const std::string& keyName) {
    // The item supplies the frame, the caption and the hint, while a separate label supplies the
    // key name.
    auto* item = new MenuItem(x, y, 0, text(caption), "");
    item->captionLocation = MenuItem::CAPTION_LEFT;
    item->bDisabled = true;
    item->setWidth(kBindingWidth);
    item->disabledHint = text(hint);
    page.append(item);
    // Placed at the item's position and appended after it, so the name is drawn over the item.
    auto* name = new TextLabel(x, y, 0, keyName, theGlobal->fontMedium, kFixedKeyColour);
    name->bDropShadow = false;
    name->alignFlags = 0x14;
    page.append(name);
}

void addBackButton(Context& page) {
    addBottomButton<MenuCloseButton>(page, BottomSlot::LEFT, text(TEXT_BACK));
}

} // namespace

ContextControls::ContextControls() : ContextSettingsPage(true) {
    // The two columns mirror each other about the centre: with a half width of 400 they stand at
    // -254 and 254. Their captions are set on the inner side, to the right of the left column and
    // to the left of the right one.
    const float left = float(146 - halfFieldWidth());
    const float right = float(halfFieldWidth() - 146);
    buildBindings(*this, TEXT_CONTROLS, 0, left, MenuItem::CAPTION_RIGHT);

    addFixedKey(*this, right, 100, TEXT_CONTROLSINGAMEMENU, TEXT_CONTROLSINGAMEMENUHINT,
                theQel->input->keyNames[kEscapeCode]);
    addFixedKey(*this, right, 50, TEXT_CONTROLSEMERGENCY, TEXT_CONTROLSEMERGENCYHINT,
                text(TEXT_CONTROLSEMERGENCYCOMBO));

    GameSettings& s = *theGlobal->settings;
    // The values 0 to 4 take their texts from TEXT_ENUMSENSITIVITY0 onwards, so five consecutive
    // text keys are needed.
    auto* sensitivity =
        new MenuChoiceSelector(right, -50, 0, text(TEXT_SENSITIVITY), text(TEXT_SENSITIVITYHINT),
                               &s.mouseSensitivity, 0, 4, TEXT_ENUMSENSITIVITY0);
    sensitivity->captionLocation = MenuItem::CAPTION_LEFT;
    sensitivity->setWidth(kBindingWidth);
    append(sensitivity);
    auto* swap = new MenuToggle(float(halfFieldWidth() - 217), -100, 0, text(TEXT_CONTROLSSWAPMOUSE),
                                text(TEXT_CONTROLSSWAPMOUSEHINT), &s.bSwapMouseButtons);
    swap->captionLocation = MenuItem::CAPTION_LEFT;
    append(swap);

    addBackButton(*this);
}

ContextControls::~ContextControls() = default;

void ContextControls::tickContents(double time, double dt) {
    // Ticks the children directly through QelBase, so anything a class in between does in its own
    // tickContents() is passed over on this page.
    QelBase::tick(time, dt);
    if (player2Button && player2Button->consumeClick())
        theGlobal->contextManager->pushContext(new ContextControls2);
}

// With only the bindings to show, the column stands at the centre. The fixed keys and the mouse
// settings are on the first page alone.
ContextControls2::ContextControls2() : ContextSettingsPage(false) {
    buildBindings(*this, TEXT_CONTROLS2, 1, 0, MenuItem::CAPTION_LEFT);
    addBackButton(*this);
}

ContextControls2::~ContextControls2() = default;
