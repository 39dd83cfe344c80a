// The game-wide object behind `theGlobal`: it owns the settings record, the profiles,
// the interface fonts, the context stack with its shared screens and themes, and the
// container of every loaded resource, and runs the two halves of the game's start-up
// around the loading screen. `GameGlobal` is the concrete one the program creates.
// Also the small helpers several parts of the game share.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/UColor.h"
#include "qelplat/d3dx8.h"

class ContextBackdrop;
class ContextManager;
class ContextMenu;
class ContextNetManager;
class FontQuad;
class GameSettings;
class GUIthemeMinimal;
class GUIthemeStandard;
class ProfileManager;
class QelBase;
struct Rect;

class Global {
public:
    // Reads the settings record (its defaults where the file gives none), then the
    // profiles; every other pointer null, no exit document.
    Global();
    // A stand-in that brings its own records or needs none (tests): every pointer null.
    struct WithoutRecords {};
    explicit Global(WithoutRecords);
    // The shared screens and themes, the context stack (with the screens it deletes),
    // the resources (the fonts with them); then the profiles and last the settings
    // are saved and go.
    virtual ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // The game's hook, called once by initPostLoader: pushes the first menu.
    virtual void pushInitialContext();

    // The first half of the start-up, once, right after the engine root: builds the
    // class array (two registered classes of one name are fatal), the resource container,
    // mounts the data archive, registers the progress bar's and the pointer's
    // textures, builds the context stack and puts the loading screen on it.
    void initPreLoader();
    // The second half, from the loader's last step: the themes, the backdrop and the
    // menu layer, the game's first menu, then the intro, the splash and the graphics
    // auto-configuration above it.
    void initPostLoader();
    // The settings record applied to the engine: frame pacing, audio rate and
    // volumes, video mode, text shadows and mouse sensitivity.
    void applySettings();
    // Fatal when a text of languages 0 to 3 holds a character the font has no glyph for.
    static void verifyFontCompleteness(const FontQuad* font);

    // The value with the current language's thousands separator between groups of
    // three digits ("-1,234" for -1234).
    static std::string formatNumber(int32_t value);

    // Whether the game has asked to end: the context stack's quit flag. Without a
    // stack the game keeps running.
    static bool quitRequested();

    // What the context stack reads of the settings record every frame; the record's
    // defaults while there is none.
    virtual bool showFrameRate() const;
    virtual int32_t maxFrameRate() const;
    // The fire key (an input code) of player 0 or 1.
    virtual int32_t fireKey(int player) const;
    // The graphics detail: 0 low, 1 high.
    virtual int32_t detail() const;

    static constexpr int32_t kDefaultMaxFrameRate = 100;
    static constexpr int32_t kDefaultFireKeys[2] = {57, 42}; // Space, Left Shift
    static constexpr int32_t kDefaultDetail = 1;

    // The settings and high-score record; owned, saved with the run's play time when
    // the game object goes.
    GameSettings* settings = nullptr;
    // The players' profiles; owned, saved when the game object goes.
    ProfileManager* profiles = nullptr;
    // The interface fonts, set by the loader; children of `resources`.
    FontQuad* fontTiny = nullptr;
    FontQuad* fontSmall = nullptr;
    FontQuad* fontSmallOutline = nullptr;
    FontQuad* fontMedium = nullptr;
    FontQuad* fontLarge = nullptr;
    // The context stack, passed to the engine's frame every frame; owned.
    ContextManager* contextManager = nullptr;
    // The star backdrop the front-end screens draw behind themselves; owned.
    ContextBackdrop* backdrop = nullptr;
    // An empty menu screen the main menu draws after itself; owned.
    ContextMenu* menuLayer = nullptr;
    GUIthemeStandard* themeStandard = nullptr; // owned
    GUIthemeMinimal* themeMinimal = nullptr;   // owned
    // A plain object whose children are the loaded resources; owned.
    QelBase* resources = nullptr;
    // A document to open after shutdown; empty unless a link button set one.
    std::string exitDocument;
};

class GameGlobal : public Global {
public:
    GameGlobal();
    explicit GameGlobal(WithoutRecords none);
    // The network session first, then the rest of the game object.
    ~GameGlobal() override;

    // Pushes the main menu.
    void pushInitialContext() override;

    // The running network session, which sets and clears this itself.
    ContextNetManager* netManager = nullptr;
};

extern Global* theGlobal;

// The three-character product code "TQZ" that the data-file names are built from.
std::string getGameCode();
// "./TQZ.dat", the resource archive; a code page's archive adds "." and its name.
std::string getDataArchivePath();

// Opaque, one or two of the three channels full and the others 0 to 128 in steps of 32.
UColor randomBrightColor();
// The unit direction of a point of the world map: (0, 0, -1) turned by -longitude
// about y and latitude about x.
D3DXVECTOR3 longitudeLatitudeToDirection(float longitude, float latitude);
void directionToLongitudeLatitude(const D3DXVECTOR3& direction, float& longitude, float& latitude);
// The signed shortest turn from one angle to another.
float angleDifference(float from, float to);
// From the origin along the angle to the edge of the rectangle (y upwards) that the
// ray leaves through.
D3DXVECTOR3 rayToRectangleEdge(const D3DXVECTOR3& origin, float angle, const Rect& rectangle);
