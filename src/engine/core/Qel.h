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

// The frame pacing timer.
struct QelTimer {
    double waitError = 0;
    double clock = 0;
    double prevClock = 0;
    double frameDuration = 0;
    HANDLE event = nullptr;
};

enum QelMode { MODE_DEVICELOST = 1, MODE_PAUSED = 2, MODE_OK = 3 };

class Qel {
    QEL_DECLARE_ROOT_CLASS(Qel)
public:
    Qel(HINSTANCE instance, HWND window);
    virtual ~Qel();

    // A root with no services, for tests that need `theQel` and its live-object list.
    struct Bare {};
    explicit Qel(Bare);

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
    int32_t debugLevel = 0;
    std::string osName = "unknown";
    int32_t defaultLanguage = -1;
    bool bTickWhilePaused = true;
    double maxFrameDuration = 0.5;
    double fps = 0;
    double unforcedFps = 0;
    int32_t fpsHistory[512] = {};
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

    static std::string configPath();
    static std::string configPathStatic();

private:
    bool bare = false;
};

extern Qel* theQel;
