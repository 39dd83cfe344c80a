/*
 * Builds three settings pages whose widgets hold pointers into the one global settings record. A
 * widget writes its field directly, so the constructors are the whole of each page and no page
 * copies values back. What the pages share is the exit step in their base class, which runs when a
 * page is removed from the stack: it applies the record if the page asked for that, then saves it.
 * There is no way to cancel a change, because no earlier value is kept.
 */
#include "game/menus/ContextOptionsPages.h"

#include "engine/core/Qel.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MenuToggle.h"
#include "game/menus/ScreenLayout.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) {
    return theQel->language->text(key);
}

// Every options page: delete-when-done over the shared backdrop, with its title.
void beginPage(Context& page, int32_t titleKey) {
    page.bDeleteWhenDone = true;
    page.front = theGlobal->backdrop;
    addScreenTitle(page, text(titleKey));
}

void endPage(Context& page) {
    addBottomButton<MenuCloseButton>(page, BottomSlot::LEFT, text(TEXT_BACK));
}

// Returns the widget under its own type, not as a base pointer, so that callers can go on to set a
// width or a caption place after it has been appended.
template <class Widget> Widget* add(Context& page, Widget* widget) {
    page.append(widget);
    return widget;
}

} // namespace

ContextSettingsPage::ContextSettingsPage(bool bAppliesToEngine) : bAppliesToEngine(bAppliesToEngine) {}
ContextSettingsPage::~ContextSettingsPage() = default;

void ContextSettingsPage::onExit(bool removed) {
    // Covered by another screen: nothing is handed over yet.
    if (!removed)
        return;
    // The flag decides only whether the settings are applied; the save below happens for every
    // page that is removed.
    if (bAppliesToEngine)
        theGlobal->applySettings();
    // Kept on disk as soon as a page is done with it, not only at shutdown; a failed
    // write is logged by the record and the old file stays.
    theGlobal->settings->save();
}

// Passes false, so leaving this page saves the tutorial flag without applying the settings.
// ContextEnterName also turns this flag on whenever it adds a profile.
ContextGameplayOptions::ContextGameplayOptions() : ContextSettingsPage(false) {
    GameSettings& s = *theGlobal->settings;
    beginPage(*this, TEXT_GAMEPLAY);
    add(*this, new MenuToggle(0, 0, 0, text(TEXT_TUTORIAL), text(TEXT_TUTORIALHINT), &s.bTutorial));
    endPage(*this);
}

ContextGameplayOptions::~ContextGameplayOptions() = default;

ContextGraphicsOptions::ContextGraphicsOptions() : ContextSettingsPage(true) {
    // The widgets keep addresses of fields in this record, so it must stay in place for as long as
    // the page lives.
    GameSettings& s = *theGlobal->settings;
    // The distance from the centre to the middle of either half of the screen: with a half width
    // of 512 it is 256, which puts the detail selector at x = -256 and the panel at x = 256.
    const float quarter = float(halfFieldWidth() / 2);
    beginPage(*this, TEXT_GRAPHICS);

    auto* detail = add(*this, new MenuChoiceSelector(-quarter, 0, 0, text(TEXT_DETAIL), text(TEXT_DETAILHINT),
                                                     &s.detail, 0, 1, TEXT_ENUMDETAIL0));
    detail->captionLocation = MenuItem::CAPTION_ABOVE;
    add(*this, new MenuPanel(quarter, 0, 0, text(TEXT_ADVANCEDOPTIONS), 384, 384, false));

    // The smallest mode is offered only outside release mode.
    const int32_t lowestMode = theQel->releaseMode ? 1 : 0;
    // The range is 1 to 3 in release mode and 0 to 3 otherwise, while the text key passed is that
    // of entry 0 in both cases.
    add(*this, new MenuChoiceSelector(quarter + 80, 110, 0, text(TEXT_VIDEOMODE), text(TEXT_VIDEOMODEHINT),
                                      &s.videoMode, lowestMode, 3, TEXT_ENUMVIDEOMODES0))
        ->setWidth(160);
    add(*this, new MenuSelector(quarter + 80, 60, 0, text(TEXT_MAXIMUMFPS), text(TEXT_MAXIMUMFPSHINT),
                                &s.maxFps, 25, 125, 5))
        ->setWidth(160);
    // The toggles carry on the 50-unit spacing of the two selectors above them: 110, 60, then 10,
    // -40, -90 and -140. A new row has to keep clear of these.
    const float toggleX = quarter + 25;
    add(*this,
        new MenuToggle(toggleX, 10, 0, text(TEXT_FULLSCREEN), text(TEXT_FULLSCREENHINT), &s.bFullScreen));
    add(*this, new MenuToggle(toggleX, -40, 0, text(TEXT_VSYNC), text(TEXT_VSYNCHINT), &s.bVSync));
    add(*this, new MenuToggle(toggleX, -90, 0, text(TEXT_BILINEARFILTER), text(TEXT_BILINEARFILTERHINT),
                              &s.bBilinearFilter));
    add(*this, new MenuToggle(toggleX, -140, 0, text(TEXT_SHOWFPS), text(TEXT_SHOWFPSHINT), &s.bShowFps));
    endPage(*this);
}

ContextGraphicsOptions::~ContextGraphicsOptions() = default;

ContextSoundOptions::ContextSoundOptions() : ContextSettingsPage(true) {
    GameSettings& s = *theGlobal->settings;
    beginPage(*this, TEXT_SOUND);
    add(*this, new MenuChoiceSelector(64, 100, 0, text(TEXT_SOUNDQUALITY), text(TEXT_SOUNDQUALITYHINT),
                                      &s.soundQuality, 0, 2, TEXT_ENUMSOUNDQUALITY0));
    // Both volumes share the range 0 to 24, so code that reads these fields has to scale from 24,
    // not from 100.
    add(*this, new MenuVolumeSelector(64, 50, 0, text(TEXT_SOUNDVOLUME), "", &s.soundVolume, 0, 24));
    add(*this, new MenuVolumeSelector(64, 0, 0, text(TEXT_MUSICVOLUME), "", &s.musicVolume, 0, 24));
    add(*this,
        new MenuToggle(-39, -50, 0, text(TEXT_INGAMEMUSIC), text(TEXT_INGAMEMUSICHINT), &s.bInGameMusic));
    endPage(*this);
}

ContextSoundOptions::~ContextSoundOptions() = default;
