/*
 * Brings the game up in two halves, turns the settings record into engine state and takes
 * everything down again at exit. initPreLoader has to run first, because it creates the resource
 * container and the context stack; initPostLoader then builds the themes from the fonts the loader
 * has set and stacks the opening screens. Both halves and applySettings work through theQel, which
 * must exist by then. The small accessors answer from the settings record, or from fixed defaults
 * when there is none. The free functions at the end do colour, direction and angle arithmetic and
 * keep no state of their own.
 */
#include "game/app/Global.h"

#include <cmath>

#include "engine/core/Console.h"
#include "engine/core/ContextManager.h"
#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Rect.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Texture.h"
#include "game/app/GameSettings.h"
#include "game/app/Loader.h"
#include "game/app/ProfileManager.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/session/ContextNetManager.h"
#include "game/menus/GUItheme.h"
#include "language/Language.h"
#include "qelplat/bass.h"

Global* theGlobal = nullptr;

std::string getGameCode() { return "TQZ"; }

std::string getDataArchivePath() { return "./" + getGameCode() + ".dat"; }

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2 * kPi;

// The languages whose texts every interface font must be able to draw.
constexpr int32_t kCheckedLanguages = 4;
// Drawn as nothing: the space and the zero-width separator.
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kSeparator = 0x1E;

// The video modes of the settings record, by index.
constexpr int32_t kVideoModes[4][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
constexpr int32_t kSoundRates[3] = {11025, 22050, 44100};

// A volume setting of 0 to 24 as a global volume of the audio library.
DWORD libraryVolume(int32_t setting) { return DWORD(double(setting) / 24.0 * 10000.0); }

// Brings an angle into 0 up to but not including a full turn, so that two angles can be compared
// directly; -pi/2 becomes 3pi/2. It moves one turn per step, which suits angles only a few turns
// out.
float wrapToTurn(float a) {
    while (a < 0) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    return a;
}

} // namespace

Global::Global() : settings(new GameSettings), profiles(new ProfileManager) {}

// settings and profiles keep their null initialisers, so the accessors return their defaults and
// the destructor has no records to save.
Global::Global(WithoutRecords) {}

Global::~Global() {
    delete backdrop;
    backdrop = nullptr;
    delete menuLayer;
    menuLayer = nullptr;
    delete themeStandard;
    themeStandard = nullptr;
    delete themeMinimal;
    themeMinimal = nullptr;
    delete contextManager;
    contextManager = nullptr;
    delete resources; // the fonts with them
    resources = nullptr;
    // These were children of the container just deleted, so the pointers are only cleared;
    // deleting them here would free the fonts twice.
    fontTiny = fontSmall = fontSmallOutline = fontMedium = fontLarge = nullptr;
    exitDocument.clear();
    delete profiles; // saves the profiles
    profiles = nullptr;
    // The record outlives the profiles and is saved before it is deleted, since saveOnExit first
    // adds the run's seconds to it.
    if (settings) {
        settings->saveOnExit();
        delete settings;
        settings = nullptr;
    }
}

void Global::pushInitialContext() {}

void Global::initPreLoader() {
    RuntimeClassManager* m = RuntimeClassManager::getInstance();
    m->buildClassArray();
    // Named as the crash reports and their readers know it.
    if (m->bBadClasses)
        qelAssertFailed("!m->bBadClasses", "Global::initPreLoader", "Global", 81);
    if (!theQel->releaseMode) {
        for (const RuntimeClass* c : m->classArray)
            theQel->console->print("%d (%08x): %s", int(c->index), unsigned(c->id), c->name.c_str());
    }

    resources = new QelBase;
    theQel->fileManager->useWad(getDataArchivePath());
    // The loading screen's bar and the stack's pointer need their textures first.
    Loader::addTexture(new Texture("gfx/gui/game/progressbar.tga", 2), "gui-game-progressBar");
    Loader::addTexture(new Texture("gfx/gui/game/mousepointer.tga", 0), "mousePointer");

    contextManager = new ContextManager;
    contextManager->pushContext(new Loader);
}

void Global::initPostLoader() {
    // The themes take fontSmall and fontTiny by pointer, so this half can't run before the loader
    // has set them.
    themeStandard = new GUIthemeStandard(20, 3, 1, 5, 5, 5, 5, fontSmall);
    themeMinimal = new GUIthemeMinimal(10, 1, 0, 3, 3, 3, 3, fontTiny);
    backdrop = new ContextBackdrop;
    menuLayer = new ContextMenu;

    // The main menu goes first, under the screens that follow.
    pushInitialContext();

    auto* intro = new ContextIntro;
    intro->bDeleteWhenDone = true;
    intro->bAnyKeyCloses = true;
    intro->bPointerVisible = false;
    // The backdrop belongs to Global, not to the intro, and must already have been created above.
    intro->front = backdrop;
    contextManager->pushContext(intro);
    contextManager->pushContext(new ContextSplash);
    contextManager->pushContext(new ContextAutoConfigure);

    QEL_LOG("Global initialization complete at t=%.3lf sec.", theQel->timeKeeper->getTime());
}

void Global::applySettings() {
    QEL_ASSERT(settings);
    const GameSettings& s = *settings;

    QelTimer& timer = theQel->timer;
    // Seconds per frame: 100 frames give 0.01. The record's validation keeps maxFps within 10 to
    // 1000, so the divisor is not zero for a loaded record.
    timer.frameDuration = 1.0 / double(s.maxFps);
    // Both clock values get the same instant, so their difference starts at zero.
    timer.clock = timer.prevClock = theQel->timeKeeper->getTime();

    if (QelAudio* audio = theQel->audio) {
        if (s.soundQuality >= 0 && s.soundQuality < 3)
            audio->frequency = kSoundRates[s.soundQuality];
    }
    // Settings of 0 to 24 map linearly onto the library's 0 to 10000: 15 gives 6250. Samples
    // follow the sound volume; streams and module music both follow the music volume.
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, libraryVolume(s.soundVolume));
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, libraryVolume(s.musicVolume));
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, libraryVolume(s.musicVolume));

    QelGraphics* graphics = theQel->graphics;
    // The index is checked again before it reaches the table; anything outside 0 to 3 selects 800
    // x 600.
    const int32_t mode = s.videoMode >= 0 && s.videoMode < 4 ? s.videoMode : 2;
    graphics->changePresentationParameters(kVideoModes[mode][0], kVideoModes[mode][1], s.bFullScreen, s.bVSync,
                                           s.bBilinearFilter);
    graphics->bTextShadows = !graphics->bBrokenAlphaOp && s.detail >= 1;

    // Settings 0 to 4 become factors 0.5 to 1.5, with the default 2 giving exactly 1.
    theQel->input->mouseSensitivity = double(s.mouseSensitivity) / 4.0 + 0.5;
}

void Global::verifyFontCompleteness(const FontQuad* font) {
    const Language* language = theQel->language;
    for (int32_t l = 0; l < kCheckedLanguages; ++l) {
        for (int32_t key = 0; key < Language::STRING_MAX; ++key) {
            const std::string_view text = language->text(l, key);
            for (int i = 0; i < int(text.size()); ++i) {
                const uint16_t code = FontQuad::nextChar(text, i);
                if (code == kSpace || code == kSeparator)
                    continue;
                // The range test must come first, as it keeps the code from indexing past the
                // symbol table.
                if (code >= FontQuad::NUMSYMBOLS || !font->symbolData[code].pQuad)
                    qelErrorAt("Global::verifyFontCompleteness", "Global", 428,
                               format("Font is missing character %c (0x%02x), needed for string %d-%d (%s).",
                                      char(code), unsigned(code), int(l), int(key), text.data()));
            }
        }
    }
}

std::string Global::formatNumber(int32_t value) {
    // The digits of the magnitude are grouped; the sign goes in front of them.
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    // The magnitude is held in 64 bits because that of -2147483648 does not fit in 32.
    std::string digits = std::to_string(magnitude);
    const std::string separator = theQel->language->text(TEXT_THOUSANDSEPARATOR);
    // i counts characters from the right end, separators already inserted included. With a
    // one-byte separator, 1234567 is split at i = 3 into 1234,567 and at i = 7 into 1,234,567; the
    // next i, 11, exceeds the length. The strict comparison keeps 123 from gaining a leading
    // separator.
    for (size_t i = 3; digits.size() > i; i += 3 + separator.size())
        digits.insert(digits.size() - i, separator);
    return value < 0 ? "-" + digits : digits;
}

// The null tests make this false before the stack is built and after it is deleted.
bool Global::quitRequested() { return theGlobal && theGlobal->contextManager && theGlobal->contextManager->bQuit; }

bool Global::showFrameRate() const { return settings ? settings->bShowFps : false; }

int32_t Global::maxFrameRate() const { return settings ? settings->maxFps : kDefaultMaxFrameRate; }

int32_t Global::fireKey(int player) const {
    // Any player other than 0 reads the second binding, so the index stays within the pair.
    const int p = player == 0 ? 0 : 1;
    return settings ? settings->keyBindings[GameSettings::CONTROL_FIRE][p] : kDefaultFireKeys[p];
}

int32_t Global::detail() const { return settings ? settings->detail : kDefaultDetail; }

GameGlobal::GameGlobal() = default;

GameGlobal::GameGlobal(WithoutRecords none) : Global(none) {}

// Runs before the base destructor, so the session is deleted while the context stack, resources
// and records still exist.
GameGlobal::~GameGlobal() {
    // Its destructor clears the slot itself.
    delete netManager;
    netManager = nullptr;
}

void GameGlobal::pushInitialContext() { contextManager->pushContext(new ContextMainGame); }

UColor randomBrightColor() {
    // The bits 1, 2 and 4 select red, green and blue as full channels. The range 1 to 6 leaves out
    // 0 and 7, so neither no channel nor all three are forced full; 5 gives full red and blue with
    // a dim green. Only dim channels draw another random number, so the count of draws varies.
    const int mask = qelRand() % 6 + 1;
    const int red = (mask & 1) ? 255 : (qelRand() % 5) * 32;
    const int green = (mask & 2) ? 255 : (qelRand() % 5) * 32;
    const int blue = mask >= 4 ? 255 : (qelRand() % 5) * 32;
    return UColor::fromChannels(uint8_t(red), uint8_t(green), uint8_t(blue), 255);
}

D3DXVECTOR3 longitudeLatitudeToDirection(float longitude, float latitude) {
    D3DXMATRIX rotation;
    // Pitch is applied before yaw, which gives (cos lat * sin lon, sin lat, -cos lat * cos lon).
    // Longitude pi/2 at latitude 0 is therefore (1, 0, 0).
    D3DXMatrixRotationYawPitchRoll(&rotation, -longitude, latitude, 0);
    const D3DXVECTOR3 forward(0, 0, -1);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &forward, &rotation);
    return out;
}

// The inverse of longitudeLatitudeToDirection. The direction must have unit length, because the
// latitude is the arcsine of y alone.
void directionToLongitudeLatitude(const D3DXVECTOR3& direction, float& longitude, float& latitude) {
    // atan2 yields the longitude less a quarter turn, so that is added back and may pass pi: (-1,
    // 0, 0) gives 3pi/2, which wraps to -pi/2.
    longitude = std::atan2(direction.z, direction.x) + kPi / 2;
    if (longitude > kPi)
        longitude -= kTwoPi;
    if (longitude < -kPi)
        longitude += kTwoPi;
    latitude = std::asin(direction.y);
}

// With both angles within one turn, a gap of half a turn or more is taken the other way round. In
// degrees, 350 to 10 gives -340 + 360 = 20, and 10 to 350 gives -20. An exact half turn comes out
// as -pi when from is the smaller wrapped angle and as pi when it is the larger.
float angleDifference(float from, float to) {
    from = wrapToTurn(from);
    to = wrapToTurn(to);
    if (from < to)
        return to - from < kPi ? to - from : to - from - kTwoPi;
    if (from > to)
        return from - to < kPi ? to - from : to - from + kTwoPi;
    return 0;
}

// The origin must lie inside the rectangle, so that the directions to its four corners divide the
// full turn into one sector per side.
D3DXVECTOR3 rayToRectangleEdge(const D3DXVECTOR3& origin, float angle, const Rect& rectangle) {
    // The rectangle is {left x0, top y0, right x1, bottom y1}, y upwards.
    const float left = rectangle.x0, top = rectangle.y0, right = rectangle.x1, bottom = rectangle.y1;
    while (angle > kPi) angle -= kTwoPi;
    while (angle < -kPi) angle += kTwoPi;
    const float x = origin.x, y = origin.y;
    // For an origin at (0, 0) and a rectangle from -2 to 2 across and -1 to 1 up, the corner
    // angles are about 0.46, 2.68, -2.68 and -0.46. Angle 0 then falls to the right side, with
    // factor 2 and result (2, 0, 0).
    const float aRT = std::atan2(top - y, right - x);
    const float aLT = std::atan2(top - y, left - x);
    const float aLB = std::atan2(bottom - y, left - x);
    const float aRB = std::atan2(bottom - y, right - x);
    const float c = std::cos(angle), s = std::sin(angle);
    float factor;
    // The left side's sector straddles the jump from pi to -pi, hence its two-part test. It must
    // precede the right side's test, since angles beyond the left top corner are also greater than
    // aRB.
    if (aRT <= angle && angle < aLT)
        factor = std::fabs((top - y) / s);
    else if (angle >= aLT || angle <= aLB)
        factor = std::fabs((left - x) / c);
    else if (angle > aRB)
        factor = std::fabs((right - x) / c);
    else
        factor = std::fabs((bottom - y) / s);
    // This is the offset from the origin, not a position; a caller wanting the edge point adds the
    // origin.
    return D3DXVECTOR3(c * factor, s * factor, 0);
}
