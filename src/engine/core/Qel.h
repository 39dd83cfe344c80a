// The engine root: owns every engine service, keeps the engine-wide state the frame
// loop and many classes read, and is reached everywhere through `theQel`.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/core/RuntimeClass.h"
#include "qelplat/win32.h"

class Logger;
class ErrorManager;
class QelInput;
class QelGraphics;
class QelAudio;
class QelNetwork;
class FileManager;
class ResourceManager;
class TimeKeeper;
class Console;
class FontGDI;
class PointerDispatcher;
class Language;
class MemoryIniFile;
class Context;
class ContextManager;

// The frame pacing timer: a frame lasts at least frameDuration from the end of the
// previous wait.
struct QelTimer {
    double waitError = 0;     // when the last wait ended minus when it should have; > 0 late
    double clock = 0;         // engine time at the end of the last wait: the global clock
    double prevClock = 0;     // the clock before that
    double frameDuration = 0; // seconds per frame
    HANDLE event = nullptr;   // auto-reset; the one-shot timer sets it

    // Waits until clock + frameDuration with a one-shot timer (a sleep when none can
    // be set), then takes the new clock. A late frame does not wait and is not made up.
    void wait();
};

enum QelMode { MODE_DEVICELOST = 1, MODE_PAUSED = 2, MODE_OK = 3 };

class Qel {
    QEL_DECLARE_ROOT_CLASS(Qel)
public:
    // Creates the services in their order and reads the configuration; every failure
    // is fatal.
    Qel(HINSTANCE instance, HWND window);
    // Deletes the services in the reverse order with numbered log lines and saves the
    // user configuration.
    virtual ~Qel();
    Qel(const Qel&) = delete;
    Qel& operator=(const Qel&) = delete;

    // A root with no services, for tests that need `theQel` and its live-object list.
    struct Bare {};
    explicit Qel(Bare);

    // One engine step: mode handling, tick, render, present, pacing wait. The
    // context stack may be null.
    void frame(ContextManager* contextManager);
    // Steps the mode one level at a time to `newMode`, telling the audio and every
    // live object about each step. Ignored while shutting down.
    void changeQELmode(int newMode);
    double getGlobalClock() const;
    // The length of the last frame: the global clock minus the one before.
    double getDelta() const;
    // Logs the operating system and the memory figures.
    void dumpSystemInfo();

    // The Windows name of a version (GetVersionExA numbers); null when no row matches.
    static const char* osNameFromVersion(DWORD major, DWORD minor, DWORD platformId);
    // The [Qel] debugCode that turns release mode off; a build setting.
    static int32_t debugAccessCode();
    // The user configuration in the data folder and the static one beside the program.
    static std::string configPath();
    static std::string configPathStatic();

    // The bounds that the frame pacing and the context clocks stay within.
    static constexpr double kMinFrameDuration = 0.001;
    static constexpr double kMaxFrameDuration = 1.0;
    static constexpr double kDefaultFrameDuration = 0.015;
    static constexpr double kDefaultMaxFrameDuration = 0.5;

    HINSTANCE hAppInstance = nullptr;
    HWND hWindowHandle = nullptr;

    Logger* logger = nullptr;
    ErrorManager* errorManager = nullptr;
    QelInput* input = nullptr;
    QelGraphics* graphics = nullptr;
    QelAudio* audio = nullptr;
    QelNetwork* network = nullptr;
    FileManager* fileManager = nullptr;
    ResourceManager* resourceManager = nullptr;
    TimeKeeper* timeKeeper = nullptr;
    Console* console = nullptr;

    QelTimer timer;

    FontGDI* fontGDI = nullptr;
    PointerDispatcher* pointerDispatcher = nullptr;
    Language* language = nullptr;
    MemoryIniFile* config = nullptr;

    bool releaseMode = true;
    int32_t debugLevel = 0; // bit 0 frame statistics, bit 1 timing lines, more bits elsewhere
    std::string osName = "unknown";
    int32_t defaultLanguage = -1;
    bool bTickWhilePaused = true;
    double maxFrameDuration = kDefaultMaxFrameDuration;
    double fps = 0;
    double unforcedFps = 0;
    int32_t fpsHistory[512] = {}; // unforced rate of ticking frame n at n & 511
    bool shuttingDown = false;

    bool bMultilanguage = false;
    int32_t singleLanguage = 0;
    bool bHoliday = false;
    int32_t ditherDepth = 0;
    double hardwareMouseScaling = 1.0;

    bool focused = true;
    bool resetRequested = false;
    int32_t frameCount = 0;

    int32_t renderablesConsidered = 0;
    int32_t renderablesDrawn = 0;
    int32_t verticesDrawn = 0;
    int32_t texturesUsed = 0;
    int32_t texelsUsed = 0;
    int32_t collisionTests = 0;
    int32_t vbufferWrites = 0;
    int32_t visualUpdates = 0;
    int32_t invXforms = 0;

    LiveObjectLink liveObjects;

    double lastStatTime = 0;
    double totalWorkTime = 0;
    Context* currentContext = nullptr;
    int32_t qelMode = MODE_OK;

    // Engine times the frame takes, kept from one frame to the next for the timing lines.
    struct FrameTimes {
        double miscEnd = 0;
        double tickStart = 0;
        double contextTickEnd = 0;
        double consoleTickEnd = 0;
        double renderEnd = 0;
        double statsEnd = 0;
        double presentEnd = 0;
        double waitEnd = 0;
        double statsSpan = 0; // of the previous frame
    };
    FrameTimes frameTimes;

private:
    // Start-up steps.
    void readConfiguration();
    void readStaticConfiguration();
    void dumpProcessTree();
    // Frame steps. False when the mode handling ended the frame.
    bool handleMode();
    void resetFrameCounters();
    void updateStatistics();
    double now() const;

    bool bare = false;
};

extern Qel* theQel;
