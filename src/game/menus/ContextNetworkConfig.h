// The last steps of the network wizard: the kind of connection with the most players
// it carries, then the player's country and place on a world map.
#pragma once

#include "game/menus/ContextOptionsPages.h"

class MenuButton;
class MenuChoiceSelector;
class MenuCountrySelector;
class MenuSelector;
class Renderable;
class WorldMap;

class ContextNetworkConfig : public ContextSettingsPage {
public:
    ContextNetworkConfig();
    ~ContextNetworkConfig() override;

    // The children; a new connection type resets the player limit; NEXT goes on.
    void tickContents(double time, double dt) override;
    // The most players the connection type carries, into the setting and the selector.
    void updateMaxPlayers();

    // Players a connection type carries: dial-up, ISDN, cable or ADSL, T1 or LAN.
    static int32_t playerLimit(int32_t connectionType);

    MenuButton* nextButton = nullptr; // not owned
    MenuChoiceSelector* connectionSelector = nullptr;
    MenuSelector* maxPlayersSelector = nullptr;
};

class ContextSelectCountry : public ContextSettingsPage {
public:
    ContextSelectCountry();
    ~ContextSelectCountry() override;

    // FINISH waits for a place; a press on the map chooses one; the crosshair over it.
    void tickContents(double time, double dt) override;

    // The globe direction of a point of the map, in the map's own plane (w x h).
    static D3DXVECTOR3 mapPointToDirection(float x, float y, float width, float height);

    WorldMap* worldMap = nullptr; // not owned
    Renderable* crosshair = nullptr;
    MenuCountrySelector* countrySelector = nullptr;
    MenuButton* finishButton = nullptr;
};
