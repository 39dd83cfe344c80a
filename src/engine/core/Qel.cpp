#include "engine/core/Qel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/CRandom.h"
#include "engine/core/Console.h"
#include "engine/core/ContextManager.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/core/QelProcessEntry.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/FontGDI.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/net/QelNetwork.h"
#include "language/Language.h"
#include "qelplat/bass.h"
#include "qelplat/d3d8.h"
#include "qelplat/winbase.h"

#ifndef QEL_DEBUG_ACCESS_CODE
#error "QEL_DEBUG_ACCESS_CODE is a build setting (CMake cache variable)"
#endif
static_assert(QEL_DEBUG_ACCESS_CODE >= 10000 && QEL_DEBUG_ACCESS_CODE <= 99999,
              "the debug access code is a positive five-digit number");

Qel* theQel = nullptr;

QEL_IMPLEMENT_CLASS(Qel)

namespace {

const char* const kWarning = "Do NOT modify this file unless you are explicitly instructed to do so!";

// Seconds per frame: a value outside the range would spin the loop or stall it, and a
// value that is no number at all falls back to the default.
double sanitizeFrameDuration(double seconds) {
    if (!std::isfinite(seconds)) return Qel::kDefaultFrameDuration;
    return std::clamp(seconds, Qel::kMinFrameDuration, Qel::kMaxFrameDuration);
}

// The largest step a context takes: a step that is not positive would run the
// context clocks backwards.
double sanitizeMaxFrameDuration(double seconds) {
    if (!std::isfinite(seconds) || !(seconds > 0)) return Qel::kDefaultMaxFrameDuration;
    return std::min(seconds, Qel::kMaxFrameDuration);
}

// Services go in the reverse order of their creation, each pointer cleared.
template <class T>
void deleteService(T*& service) {
    delete service;
    service = nullptr;
}

} // namespace

Qel::Qel(Bare) : bare(true) {
    liveObjects.owner = nullptr;
    theQel = this;
}

Qel::Qel(HINSTANCE instance, HWND window) : hAppInstance(instance), hWindowHandle(window) {
    timer.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    theQel = this;

    qelSrand(timeGetTime());

    logger = new Logger;
    logger->log("Version: QelXX build %s %s", __TIME__, __DATE__);
    dumpSystemInfo();

    errorManager = new ErrorManager;
    timeKeeper = new TimeKeeper;
    fileManager = new FileManager;

    fileManager->forceDisk = true;
    config = new MemoryIniFile(configPath());
    fileManager->forceDisk = false;
    readConfiguration();
    // The process list tells who runs what on the machine: debugging only.
    if (!releaseMode) dumpProcessTree();

    // Each service may use those made before it. The pointer dispatcher and the input
    // come before the graphics (then the input's pointer reset); the audio, the debug
    // font, the console and the network after them.
    resourceManager = new ResourceManager;
    pointerDispatcher = new PointerDispatcher;
    input = new QelInput;
    graphics = new QelGraphics;
    input->resetPointer();
    audio = new QelAudio;
    fontGDI = new FontGDI;
    console = new Console;
    network = new QelNetwork;
    language = new Language;

    timer.clock = timeKeeper->getTime();
    timer.prevClock = timer.clock;

    readStaticConfiguration();
    QEL_LOG("Started.");
}

void Qel::readConfiguration() {
    const std::string& section = getClass()->name;
    config->readString(section, "warning", kWarning);
    debugLevel = config->readInt(section, "debugLevel", 0);
    const int32_t debugCode = config->readInt(section, "debugCode", 1);
    const double frameRate = config->readDouble(section, "frameRate", kDefaultFrameDuration);
    const double maxStep = config->readDouble(section, "maxFrameDuration", kDefaultMaxFrameDuration);
    defaultLanguage = config->readInt(section, "defaultLanguage", -1);
    bTickWhilePaused = config->readBool(section, "bTickWhilePaused", true);

    releaseMode = debugCode != debugAccessCode();
    if (releaseMode) debugLevel = 0;

    timer.frameDuration = sanitizeFrameDuration(frameRate);
    if (timer.frameDuration != frameRate)
        qelLogLine("Qel::Qel", format("frameRate %.8lf is out of range, using %.8lf.", frameRate,
                                      timer.frameDuration));
    maxFrameDuration = sanitizeMaxFrameDuration(maxStep);
    if (maxFrameDuration != maxStep)
        qelLogLine("Qel::Qel", format("maxFrameDuration %.8lf is out of range, using %.8lf.", maxStep,
                                      maxFrameDuration));
}

void Qel::readStaticConfiguration() {
    const std::string path = configPathStatic();
    fileManager->forceDisk = true;
    fileManager->verifyFile(path);
    {
        MemoryIniFile file(path);
        bMultilanguage = file.getBool("Language", "bMultilanguage");
        singleLanguage = file.getInt("Language", "singleLanguage");
        bHoliday = file.getBool("Edition", "bHoliday");
        ditherDepth = file.getInt("Graphics", "ditherDepth");
        hardwareMouseScaling = file.getDouble("Input", "hardwareMouseScaling");
    }
    fileManager->forceDisk = false;
}

Qel::~Qel() {
    if (bare) {
        if (theQel == this) theQel = nullptr;
        return;
    }
    QEL_LOG("Initiating shutdown...");
    shuttingDown = true;
    if (frameCount > 0)
        QEL_LOG("Rendered %d frames, avg=%.1lfms.", frameCount,
                double(float(totalWorkTime) * 1000.0f / float(frameCount)));

    QEL_LOG("1...");
    deleteService(language);
    QEL_LOG("2...");
    deleteService(network);
    QEL_LOG("3...");
    deleteService(console);
    QEL_LOG("4...");
    deleteService(fontGDI);
    QEL_LOG("5...");
    deleteService(audio);
    QEL_LOG("6...");
    deleteService(graphics);
    QEL_LOG("7...");
    deleteService(input);
    QEL_LOG("8...");
    deleteService(pointerDispatcher);
    QEL_LOG("9...");
    deleteService(resourceManager);

    QEL_LOG("10...");
    config->setInt(getClass()->name, "defaultLanguage", defaultLanguage);
    config->save();
    deleteService(config);

    QEL_LOG("11...");
    deleteService(fileManager);
    QEL_LOG("12...");
    deleteService(timeKeeper);
    QEL_LOG("13...");
    deleteService(errorManager);

    QEL_LOG("14...");
    if (!releaseMode) {
        QEL_LOG("Objects still allocated (memory leaks?):");
        for (BasicLink* link = liveObjects.firstChild; link; link = link->next)
            QEL_LOG("%s", static_cast<LiveObjectLink*>(link)->owner->getClass()->name.c_str());
    }
    QEL_LOG("Done. Clean exit.");
    deleteService(logger);

    CloseHandle(timer.event);
    timer.event = nullptr;
    if (theQel == this) theQel = nullptr;
}

int32_t Qel::debugAccessCode() { return QEL_DEBUG_ACCESS_CODE; }

std::string Qel::configPath() { return applicationDataFolder(true) + getGameCode() + ".cfg"; }
std::string Qel::configPathStatic() { return "./" + getGameCode() + ".cfg.static"; }

// ---------------------------------------------------------------------------
// System information

const char* Qel::osNameFromVersion(DWORD major, DWORD minor, DWORD platformId) {
    struct Row {
        DWORD major;
        DWORD minor;
        int platformId; // -1: any
        const char* name;
    };
    static const Row kRows[] = {
        {4, 0, VER_PLATFORM_WIN32_WINDOWS, "Windows95"}, {4, 10, -1, "Windows98"},
        {4, 90, -1, "WindowsMe"},     {3, 51, -1, "WindowsNT351"},
        {4, 0, VER_PLATFORM_WIN32_NT, "WindowsNT40"},   {5, 0, -1, "Windows2000"},
        {5, 1, -1, "WindowsXP"},      {5, 2, -1, "Windows2003"},
        {6, 0, -1, "WindowsVista"},
    };
    for (const Row& row : kRows) {
        if (row.major == major && row.minor == minor &&
            (row.platformId < 0 || DWORD(row.platformId) == platformId))
            return row.name;
    }
    return nullptr;
}

void Qel::dumpSystemInfo() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    // The Windows table names only Windows versions; other systems name themselves.
    if (version.dwPlatformId == VER_PLATFORM_POSIX) {
        osName = plat::operatingSystemName();
    } else if (const char* name =
                   osNameFromVersion(version.dwMajorVersion, version.dwMinorVersion, version.dwPlatformId)) {
        osName = name;
    }
    QEL_LOG("Operating system version : %s", osName.c_str());
    QEL_LOG("dwMajorVersion: %08x", unsigned(version.dwMajorVersion));
    QEL_LOG("dwMinorVersion: %08x", unsigned(version.dwMinorVersion));
    QEL_LOG("dwBuildNumber: %08x", unsigned(version.dwBuildNumber));
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) QEL_LOG("Platform ID: Windows 9x-based");
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) QEL_LOG("Platform ID: Windows NT-based");
    version.szCSDVersion[sizeof version.szCSDVersion - 1] = '\0';
    QEL_LOG("szCSDVersion: %s", version.szCSDVersion);

    QEL_LOG("Memory information:");
    MEMORYSTATUS memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    QEL_LOG("dwMemoryLoad: %d", int(memory.dwMemoryLoad));
    // Kilobytes of today's machines pass 2^31: printed as 64-bit numbers.
    auto kilo = [](SIZE_T bytes) { return static_cast<long long>(bytes / 1024); };
    QEL_LOG("dwTotalPhys: %lldK", kilo(memory.dwTotalPhys));
    QEL_LOG("dwAvailPhys: %lldK", kilo(memory.dwAvailPhys));
    QEL_LOG("dwTotalPageFile: %lldK", kilo(memory.dwTotalPageFile));
    QEL_LOG("dwAvailPageFile: %lldK", kilo(memory.dwAvailPageFile));
    QEL_LOG("dwTotalVirtual: %lldK", kilo(memory.dwTotalVirtual));
    QEL_LOG("dwAvailVirtual: %lldK", kilo(memory.dwAvailVirtual));
}

void Qel::dumpProcessTree() {
    QelProcessEntry root; // its own line reads "|_ ": no name
    if (!QelProcessEntry::buildTree(root)) return;
    qelLogLine("Qel::dumpSystemInfo", "Process tree:");
    root.dump("");
}

// ---------------------------------------------------------------------------
// Frame loop

#define FRAME_LOG(...) qelLogLine("Qel::frame", format(__VA_ARGS__))

namespace {

// Whole milliseconds of a span in seconds, as the timing line shows them.
int wholeMs(double seconds) { return static_cast<int>(seconds * 1000.0); }

// The statistics lines of debugLevel bits 0 (frame) and 1 (timing, counters, mouse).
// The spans of the present, the wait and the statistics themselves are still the
// previous frame's when this runs.
void drawFrameStatistics(const Qel& qel) {
    FontGDI* font = qel.fontGDI;
    if (!font) return;
    if (qel.debugLevel & 1) {
        const double average = qel.frameCount != 0 ? qel.totalWorkTime * 1000.0 / qel.frameCount : 0.0;
        font->drawText(0, 0, "frame: fps=%.1lf(forced=%.1lf), avg=%.1lfms, accuracy=%.1lfms, audio=%.2lf%%",
                       qel.unforcedFps, qel.fps, average, qel.timer.waitError * 1000.0, double(BASS_GetCPU()));
    }
    if (qel.debugLevel & 2) {
        const Qel::FrameTimes& t = qel.frameTimes;
        font->drawText(0, 10, "global clock: %.3lf , delta %.3lf", qel.timer.clock, qel.getDelta());
        font->drawText(0, 20,
                       "tick(%2dms), console(%2dms), render(%2dms), hud(%2dms), present(%2dms), "
                       "timerwait(%2dms), misc(%2dms)",
                       wholeMs(t.contextTickEnd - t.tickStart), wholeMs(t.consoleTickEnd - t.contextTickEnd),
                       wholeMs(t.renderEnd - t.consoleTickEnd), wholeMs(t.statsSpan),
                       wholeMs(t.presentEnd - t.statsEnd), wholeMs(t.waitEnd - t.presentEnd),
                       wholeMs(t.miscEnd - t.waitEnd));
        font->drawText(0, 30,
                       "%d/%d renderables, %d vertices, %d vbuffer writes, %d update visuals, %d invXforms, "
                       "%d collisions",
                       qel.renderablesDrawn, qel.renderablesConsidered, qel.verticesDrawn, qel.vbufferWrites,
                       qel.visualUpdates, qel.invXforms, qel.collisionTests);
        font->drawText(0, 40, "%d textures used (%dKpixels) ", qel.texturesUsed, qel.texelsUsed / 1024);
        const D3DXVECTOR3 mouse = qel.input ? qel.input->pointerPosition : D3DXVECTOR3();
        font->drawText(0, 50, "mouse: %lf,%lf,%lf", double(mouse.x), double(mouse.y), double(mouse.z));
    }
}

} // namespace

double Qel::now() const { return timeKeeper->getTime(); }

double Qel::getGlobalClock() const { return timer.clock; }

double Qel::getDelta() const {
    const double delta = timer.clock - timer.prevClock;
    // Debug time keys: F11 runs time five times faster, F10 ten times slower.
    if (releaseMode || !input) return delta;
    if (input->keyState[DIK_F11] & 0x80) return delta * 5;
    if (input->keyState[DIK_F10] & 0x80) return delta / 10;
    return delta;
}

void Qel::frame(ContextManager* contextManager) {
    if (!handleMode()) return;
    const bool ticking = qelMode == MODE_OK || (qelMode == MODE_PAUSED && bTickWhilePaused);
    resetFrameCounters();
    IDirect3DDevice8* device = graphics->dxDevice;

    if (ticking) {
        // Unsigned, so that the count wraps instead of overflowing.
        frameCount = static_cast<int32_t>(static_cast<uint32_t>(frameCount) + 1u);
        input->update();
        BASS_Update(100);
        if (audio) audio->reportDamagedStreams();
        frameTimes.miscEnd = now();
        frameTimes.tickStart = now();
        if (lastStatTime == 0) lastStatTime = frameTimes.tickStart;
        // Time and dt 0: each context steps its own clock from the frame clock.
        if (contextManager) {
            contextManager->tickFrame(0, 0);
            pointerDispatcher->update(contextManager);
        }
        frameTimes.contextTickEnd = now();
        if (console) console->tick(0, 0);
        frameTimes.consoleTickEnd = now();
    }

    // Outside release mode, red shows every area that no context paints.
    if (!releaseMode) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->BeginScene();
    if (contextManager) contextManager->renderFrame();
    device->EndScene();

    if (ticking) {
        frameTimes.renderEnd = now();
        // A press of F9 (not its hold) shoots the frame as drawn, before the console and
        // the statistics; with Right Shift as a TGA with its alpha.
        if (input && (input->keyState[DIK_F9] & 0x80) && !(input->previousKeyState[DIK_F9] & 0x80)) {
            const bool tga = (input->keyState[DIK_RSHIFT] & 0x80) != 0;
            const std::string date = timestampString(static_cast<int64_t>(time(nullptr)));
            const std::string name = format("%s%s %s %.3lf.%s", applicationDataFolder(true).c_str(),
                                            getGameCode().c_str(), date.c_str(), now(), tga ? "tga" : "bmp");
            // The alpha pass of a TGA draws the context stack again.
            graphics->screenshot(name, contextManager);
        }
        if (console) console->render();
        updateStatistics();
        drawFrameStatistics(*this);
        frameTimes.statsEnd = now();
        frameTimes.statsSpan = frameTimes.statsEnd - frameTimes.renderEnd;
    }

    graphics->flip();

    if (ticking) {
        frameTimes.presentEnd = now();
        timer.wait();
        frameTimes.waitEnd = now();
    }

    // A restart of the presentation is done from the device-lost mode, which is
    // reached from MODE_OK only; a request made while paused waits for it.
    if (resetRequested && qelMode == MODE_OK) {
        changeQELmode(MODE_DEVICELOST);
        resetRequested = false;
    }
}

bool Qel::handleMode() {
    const HRESULT level = graphics->dxDevice->TestCooperativeLevel();
    switch (qelMode) {
    case MODE_OK:
        if (FAILED(level)) {
            changeQELmode(MODE_DEVICELOST);
            return false;
        }
        if (!focused) {
            changeQELmode(MODE_PAUSED);
            return false;
        }
        return true;
    case MODE_PAUSED:
        if (FAILED(level)) {
            changeQELmode(MODE_DEVICELOST);
            return false;
        }
        if (focused) {
            changeQELmode(MODE_OK);
            return false;
        }
        if (!bTickWhilePaused) Sleep(500);
        return true;
    default: // MODE_DEVICELOST
        if (SUCCEEDED(level) || level == D3DERR_DEVICENOTRESET) {
            if (graphics->restorePresentation(true)) {
                // The reset applied the current presentation parameters: a restart
                // asked for meanwhile has happened.
                resetRequested = false;
                changeQELmode(MODE_PAUSED);
            } else {
                FRAME_LOG("restorePresentation() failed. Aborting...");
                Sleep(500);
            }
        } else {
            Sleep(500);
        }
        return false;
    }
}

void Qel::resetFrameCounters() {
    renderablesConsidered = 0;
    renderablesDrawn = 0;
    verticesDrawn = 0;
    texturesUsed = 0;
    texelsUsed = 0;
    collisionTests = 0;
    vbufferWrites = 0;
    visualUpdates = 0;
    invXforms = 0;
}

void Qel::updateStatistics() {
    double frameTime = frameTimes.renderEnd - lastStatTime;
    double workTime = frameTimes.renderEnd - frameTimes.tickStart;
    lastStatTime = frameTimes.renderEnd;
    totalWorkTime += workTime;
    frameTime = std::max(frameTime, 0.00001);
    workTime = std::max(workTime, 0.00001);
    fps = 1.0 / frameTime;
    unforcedFps = 1.0 / workTime;
    fpsHistory[static_cast<uint32_t>(frameCount) & 511u] = static_cast<int32_t>(unforcedFps);
}

void Qel::changeQELmode(int newMode) {
    QEL_LOG("Change request from %d to %d (t=%.3lf).", int(qelMode), newMode, now());
    if (shuttingDown) {
        QEL_LOG("Shutdown in progress -- ignoring.");
        return;
    }
    while (qelMode != newMode) {
        const int oldMode = qelMode;
        const int stepMode = newMode > oldMode ? oldMode + 1 : oldMode - 1;
        qelMode = stepMode;
        QEL_LOG("Changing mode from %d to %d.", oldMode, stepMode);
        // The audio hears of each step first.
        if (audio) audio->onQelModeChange(oldMode, stepMode);
        QEL_LOG("Notifying %d objects.", int(liveObjects.count()));
        for (ObjectListIterator it(&liveObjects, 0); !it.done; it.next())
            static_cast<LiveObjectLink*>(it.current)->owner->onQELmodeChange(oldMode, stepMode);
    }
    QEL_LOG("Mode change complete.");
}

void QelTimer::wait() {
    TimeKeeper* keeper = theQel->timeKeeper;
    const double target = clock + frameDuration;
    // Engine time can step back (a discarded span, a clock without a monotonic
    // floor); no wait is longer than one frame.
    const double remaining = std::min(target - keeper->getTime(), frameDuration);
    if (remaining > 0) {
        // Truncated to whole milliseconds; a nanosecond of rounding noise does not
        // cost a whole millisecond.
        const DWORD ms = static_cast<DWORD>(remaining * 1000.0 + 1e-6);
        if (theQel->osName == "Windows95") {
            Sleep(ms);
        } else {
            const MMRESULT id = timeSetEvent(ms, 1, event, 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
            if (id == 0) {
                Sleep(ms);
            } else {
                const DWORD result = WaitForSingleObject(event, 1000);
                if (result == WAIT_TIMEOUT) {
                    QEL_LOG("Warning: WaitForSingleObject timed out!");
                    // A timer firing later would end the next wait at once.
                    timeKillEvent(id);
                } else if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
                    QEL_ERROR("Unknown result %08x", unsigned(result));
                }
            }
        }
    }
    waitError = keeper->getTime() - (clock + frameDuration);
    prevClock = clock;
    clock = keeper->getTime();
}
