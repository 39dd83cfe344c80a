/*
 * Runs two wizard pages that edit the global settings record directly: the selectors hold pointers
 * to its fields, so there is no separate copy to write back. On the first page a change of
 * connection type resets the player count, and NEXT replaces the page with the second. There a
 * press on the map or a new country moves the marker, and FINISH marks the location as set. Both
 * pages tick their children first and then poll them for clicks.
 */
#include "game/menus/ContextNetworkConfig.h"

#include <numbers>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "engine/media/Quad.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/WidgetResources.h"
#include "game/menus/WorldMap.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) {
    return theQel->language->text(key);
}

void beginWizardPage(Context& page) {
    page.bDeleteWhenDone = true;
    page.front = theGlobal->backdrop;
}

// Wider than the unchosen default (0, 0, -1) by about 0.8 degrees.
constexpr float kUnchosenDepth = 0.9999f;

// Turns the three stored numbers into the direction vector that the map's marker takes.
D3DXVECTOR3 storedLocation(const GameSettings& s) {
    return D3DXVECTOR3(s.location[0], s.location[1], s.location[2]);
}

} // namespace

ContextNetworkConfig::ContextNetworkConfig() : ContextSettingsPage(false) {
    beginWizardPage(*this);
    GameSettings& s = *theGlobal->settings;

    addScreenTitle(*this, text(TEXT_NETCONFIGTITLE));
    connectionSelector =
        new MenuChoiceSelector(0, 100, 0, text(TEXT_NETCONFIGCONNECTION), text(TEXT_NETCONFIGCONNECTIONHINT),
                               &s.connectionType, 0, 3, TEXT_ENUMNETCONNECTIONTYPE0);
    append(connectionSelector);
    maxPlayersSelector = new MenuSelector(0, 50, 0, text(TEXT_NETCONFIGMAXPLAYERS),
                                          text(TEXT_NETCONFIGMAXPLAYERSHINT), &s.maxPlayers, 2, 4, 1);
    append(maxPlayersSelector);
    // Needs the selector to exist, since it lowers the maximum of 4 given above to what the stored
    // connection type allows. It also sets the stored player count to that limit each time the
    // page is built.
    updateMaxPlayers();
    append(new MenuCountrySelector(128, -50, 0, text(TEXT_SELECTYOURCOUNTRY),
                                   text(TEXT_SELECTYOURCOUNTRYHINT), &s.countryIndex));
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_CANCEL));
    nextButton = addBottomButton<MenuButton>(*this, BottomSlot::RIGHT, text(TEXT_NEXT));
}

ContextNetworkConfig::~ContextNetworkConfig() = default;

// Types 0 and 1 give 2 players, type 2 gives 3 and type 3 gives 4. Any other value falls back to
// the smallest limit.
int32_t ContextNetworkConfig::playerLimit(int32_t connectionType) {
    switch (connectionType) {
    case 2:
        return 3;
    case 3:
        return 4;
    default: // dial-up, ISDN, and anything a damaged record holds
        return 2;
    }
}

// The count is set to the limit even if a lower one was chosen: after a change to type 3, a choice
// of 2 becomes 4.
void ContextNetworkConfig::updateMaxPlayers() {
    const int32_t limit = playerLimit(theGlobal->settings->connectionType);
    theGlobal->settings->maxPlayers = limit;
    maxPlayersSelector->maximum = limit;
}

void ContextNetworkConfig::tickContents(double time, double dt) {
    QelBase::tick(time, dt);
    if (connectionSelector->consumeClick())
        updateMaxPlayers();
    if (nextButton->consumeClick()) {
        // This page is done as the next one is pushed, so closing the second page does not lead
        // back to it.
        bDone = true;
        theGlobal->contextManager->pushContext(new ContextSelectCountry);
    }
}

// ---------------------------------------------------------------------------

ContextSelectCountry::ContextSelectCountry() : ContextSettingsPage(false) {
    beginWizardPage(*this);
    const GameSettings& s = *theGlobal->settings;

    // The selector gets a pointer to the stored country index, the same field the first page
    // edits, so a choice made there shows up here.
    countrySelector =
        new MenuCountrySelector(0, float(halfFieldHeight() - 80), 0, text(TEXT_SELECTYOURCOUNTRY),
                                text(TEXT_SELECTYOURCOUNTRYHINT), &theGlobal->settings->countryIndex);
    append(countrySelector);
    worldMap = new WorldMap(0, 0, 0, 1.0f, 0);
    worldMap->placeMarker(storedLocation(s));
    append(worldMap);
    crosshair = new Renderable;
    crosshair->setSkin(findFrame("crosshair:0"));
    append(crosshair);

    auto* viewer = new MessageViewer;
    viewer->setFont(theGlobal->fontSmall); // lines step downwards by its line height
    viewer->position = D3DXVECTOR3(0, float(150 - halfFieldHeight()), 0);
    viewer->addMessage(text(TEXT_WORLDMAPHINT1));
    viewer->addMessage(text(TEXT_WORLDMAPHINT2));
    append(viewer);

    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_CANCEL));
    finishButton = addBottomButton<MenuButton>(*this, BottomSlot::RIGHT, text(TEXT_FINISH));
}

ContextSelectCountry::~ContextSelectCountry() = default;

// The origin is the centre of the map, and its edges stand for longitude -pi to pi and latitude
// -pi/2 to pi/2. On a map of 512 by 256, the point (128, 64) gives longitude 128 / 256 * pi = pi/2
// and latitude 64 / 128 * pi/2 = pi/4.
D3DXVECTOR3 ContextSelectCountry::mapPointToDirection(float x, float y, float width, float height) {
    constexpr float pi = std::numbers::pi_v<float>;
    const float longitude = x / (width / 2) * pi;
    const float latitude = y / (height / 2) * pi / 2;
    return longitudeLatitudeToDirection(longitude, latitude);
}

void ContextSelectCountry::tickContents(double time, double dt) {
    GameSettings& s = *theGlobal->settings;
    // The unchosen default has z = -1, so -z is 1 and above the threshold, and FINISH is disabled;
    // at z = -0.99 it is enabled. A place within about 0.8 degrees of the default also counts as
    // unchosen. As this runs before the map press below, a new place takes effect on the button in
    // the next frame.
    finishButton->bDisabled = -s.location[2] > kUnchosenDepth;

    QelBase::tick(time, dt);

    const bool onMap = worldMap->isPointInsideSkin(pointerPosition);
    // Over the map the crosshair takes the pointer's place, so just one of the two shows at a
    // time.
    bPointerVisible = !onMap;
    crosshair->bHidden = !onMap;
    crosshair->setPosition(pointerPosition.x, pointerPosition.y, pointerPosition.z);

    if (onMap && theQel->input->isMouseButtonPressed()) {
        D3DXVECTOR3 local;
        // The conversion needs a point in the map's own plane, because it is measured against the
        // size of the map's skin.
        worldMap->world2local(local, pointerPosition);
        const D3DXVECTOR3 direction =
            mapPointToDirection(local.x, local.y, worldMap->pSkin->width, worldMap->pSkin->height);
        s.location[0] = direction.x;
        s.location[1] = direction.y;
        s.location[2] = direction.z;
        worldMap->placeMarker(direction);
    }
    // Reads the location from the record again, so the marker shows what is stored after the
    // country changed.
    if (countrySelector->consumeClick())
        worldMap->placeMarker(storedLocation(s));
    if (finishButton->consumeClick()) {
        bDone = true;
        // Set only by FINISH, although the location itself is stored at the press. The network
        // test reads this flag to decide whether it starts out set to run on the desktop.
        s.bLocationSet = true;
    }
}
