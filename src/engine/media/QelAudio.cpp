/*
 * Starts the BASS output and passes volume, pause and music requests on to it. The constructor
 * reads the settings, lists the devices and tries them in turn, ending at the no-sound device, so
 * later calls find an initialised library even when muted. currentMusic is shared by setMusic,
 * fadeMusic and stopAll; it is borrowed, not owned, and null when no music is tracked. theQel must
 * have its config, logger and window handle before construction, and its config still at
 * destruction.
 */
#include "engine/media/QelAudio.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/Sound.h"
#include "qelplat/bass.h"

QEL_IMPLEMENT_CLASS(QelAudio)

namespace {

constexpr const char* kConstructor = "QelAudio::QelAudio";

void logInit(const std::string& message) { qelLogLine(kConstructor, message); }

// BASS_Init reports failure by zero and leaves the reason in BASS_ErrorGetCode, which the callers
// read before making another library call that could replace it.
bool initDevice(int device, int32_t frequency) {
    return BASS_Init(device, DWORD(frequency), BASS_DEVICE_3D, theQel->hWindowHandle, nullptr) != 0;
}

struct ErrorName {
    int code;
    const char* name;
};

// The codes have gaps (9 is followed by 14), so the table is searched by code, not indexed.
constexpr ErrorName kErrorNames[] = {
    {0, "BASS_OK"}, {1, "BASS_ERROR_MEM"}, {2, "BASS_ERROR_FILEOPEN"}, {3, "BASS_ERROR_DRIVER"},
    {4, "BASS_ERROR_BUFLOST"}, {5, "BASS_ERROR_HANDLE"}, {6, "BASS_ERROR_FORMAT"},
    {7, "BASS_ERROR_POSITION"}, {8, "BASS_ERROR_INIT"}, {9, "BASS_ERROR_START"},
    {14, "BASS_ERROR_ALREADY"}, {18, "BASS_ERROR_NOCHAN"}, {19, "BASS_ERROR_ILLTYPE"},
    {20, "BASS_ERROR_ILLPARAM"}, {21, "BASS_ERROR_NO3D"}, {22, "BASS_ERROR_NOEAX"},
    {23, "BASS_ERROR_DEVICE"}, {24, "BASS_ERROR_NOPLAY"}, {25, "BASS_ERROR_FREQ"},
    {27, "BASS_ERROR_NOTFILE"}, {29, "BASS_ERROR_NOHW"}, {31, "BASS_ERROR_EMPTY"},
    {32, "BASS_ERROR_NONET"}, {33, "BASS_ERROR_CREATE"}, {34, "BASS_ERROR_NOFX"},
    {37, "BASS_ERROR_NOTAVAIL"}, {38, "BASS_ERROR_DECODE"}, {39, "BASS_ERROR_DX"},
    {40, "BASS_ERROR_TIMEOUT"}, {41, "BASS_ERROR_FILEFORM"}, {42, "BASS_ERROR_SPEAKER"},
    {43, "BASS_ERROR_VERSION"}, {44, "BASS_ERROR_CODEC"}, {45, "BASS_ERROR_ENDED"},
    {-1, "BASS_ERROR_UNKNOWN"},
};

} // namespace

// The error code is fetched first, before anything else can change it. A code outside the table
// ends in the fatal error of getBASSErrorString instead of this message.
void qelBassFailed(const char* statement, const char* function, const char* file, int line) {
    const std::string name = QelAudio::getBASSErrorString(BASS_ErrorGetCode());
    qelFatalError("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", name.c_str(), statement,
                  function, file, line);
}

QelAudio::QelAudio() {
    logInit("Starting...");
    MemoryIniFile& config = *theQel->config;
    const std::string& section = staticClass()->name;
    bMute = config.readBool(section, "bMute", false);
    frequency = config.readInt(section, "frequency", 22050);
    config.readInt(section, "channels", 32); // kept in the file only

    logInit(format("Using BASS version %08x", unsigned(BASS_GetVersion())));

    logInit("Available audio devices: ");
    logInit("-1.  (default device)");
    int count = 0;
    BASS_DEVICEINFO device{};
    // The query fails for the first number past the last device, so count ends as the number of
    // devices and bounds the search below.
    while (BASS_GetDeviceInfo(DWORD(count), &device)) {
        logInit(format("%d.  %s (driver=%s) flags=%s %s %s", count, device.name ? device.name : "none",
                       device.driver ? device.driver : "none",
                       (device.flags & BASS_DEVICE_ENABLED) ? "ENABLED" : "",
                       (device.flags & BASS_DEVICE_DEFAULT) ? "DEFAULT" : "",
                       (device.flags & BASS_DEVICE_INIT) ? "INIT" : ""));
        ++count;
    }

    bool started = false;
    if (bMute) {
        logInit("Sound has been muted.");
    } else {
        // With devices 0, 1 and 2 listed the order is -1, 1, 2: the step from -1 jumps over 0. The
        // default device is tried even when the list is empty.
        logInit(format("Creating audio: %d Hz.", frequency));
        // Device 0 is the no-sound device: only the last resort.
        for (int d = -1; d < count && !started; d = (d == -1) ? 1 : d + 1) {
            logInit(format("Attempting to initialize device %d...", d));
            if (initDevice(d, frequency)) {
                logInit("...success!");
                started = true;
            } else {
                logInit(format("... failed with '%s'", getBASSErrorString(BASS_ErrorGetCode()).c_str()));
            }
        }
        // From here on a failed search counts as muted. The destructor does not write bMute back
        // to the settings.
        if (!started) bMute = true;
    }
    if (!started) {
        logInit("Attempting to initialize device 0 (mute)...");
        // A muted engine still needs an initialised library for its later calls, so a failure here
        // is fatal.
        if (!initDevice(0, frequency))
            qelBassFailed("BASS_Init(0,frequency,BASS_DEVICE_3D,qel->hWindowHandle,NULL)", kConstructor, __FILE__,
                          80);
    }
    dumpInfo();
    logInit("Started.");
}

QelAudio::~QelAudio() {
    theQel->config->setInt(staticClass()->name, "frequency", frequency);
    // The library frees its remaining streams along with the device, so their handles are dead
    // after this.
    BASS_Free();
}

// Only the direct steps between 3 and 2 act; going from 3 to another mode and from there to 2
// leaves the output running.
void QelAudio::onQelModeChange(int oldMode, int newMode) {
    if (oldMode == 3 && newMode == 2)
        BASS_Pause();
    else if (oldMode == 2 && newMode == 3)
        BASS_Start();
}

void QelAudio::setVolume(float volume) {
    // The library's full volume is 10000, so 0.25 becomes 2500. Samples have a global volume of
    // their own, which stays as it is.
    const DWORD v = DWORD(int32_t(volume * 10000.0f));
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, v);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, v);
}

void QelAudio::stopAll() {
    // BASS_Stop halts the whole output, not just its channels, so it has to be started again
    // before anything new can be heard.
    BASS_Stop();
    BASS_Start();
    currentMusic = nullptr;
}

void QelAudio::setMusic(SoundStream* stream) {
    // Asking for the music already playing must not restart it. A null stream just stops the
    // current one. A stream that fadeMusic has let go is no longer current, so it is not stopped
    // here.
    if (stream == currentMusic) return;
    if (currentMusic) BASS_ChannelStop(currentMusic->pStream);
    currentMusic = stream;
    if (stream) stream->play();
}

void QelAudio::fadeMusic(float volume, double time) {
    if (!currentMusic) return;
    currentMusic->slideVolume(volume, time);
    // Forgotten right after the slide is requested, not when it has ended. A target such as 0.01
    // keeps the stream current.
    if (volume == 0.0f) currentMusic = nullptr;
}

void QelAudio::reportDamagedStreams() {
    // Each call takes one handle off the list until 0 says that it is empty. A handle with no
    // SoundStream any more is dropped without a log line.
    for (HSTREAM handle; (handle = plat::takeDamagedStream()) != 0;)
        if (const SoundStream* stream = SoundStream::ofHandle(handle))
            QEL_LOG("'%s' is damaged past its start; the stream stopped there.", stream->fileName.c_str());
}

std::string QelAudio::getBASSErrorString(int code) {
    for (const ErrorName& entry : kErrorNames)
        if (entry.code == code) return entry.name;
    qelErrorAt("QelAudio::getBASSErrorString", __FILE__, 167, format("Unknown BASS error: %08x", unsigned(code)));
}

void QelAudio::dumpInfo() {
    BASS_INFO info{};
    BASS_GetInfo(&info);
    static constexpr struct {
        DWORD flag;
        const char* name;
    } kCaps[] = {
        {DSCAPS_CONTINUOUSRATE, " DSCAPS_CONTINUOUSRATE"}, {DSCAPS_EMULDRIVER, " DSCAPS_EMULDRIVER"},
        {DSCAPS_CERTIFIED, " DSCAPS_CERTIFIED"},           {DSCAPS_SECONDARYMONO, " DSCAPS_SECONDARYMONO"},
        {DSCAPS_SECONDARYSTEREO, " DSCAPS_SECONDARYSTEREO"}, {DSCAPS_SECONDARY8BIT, " DSCAPS_SECONDARY8BIT"},
        {DSCAPS_SECONDARY16BIT, " DSCAPS_SECONDARY16BIT"},
    };
    std::string supported, unsupported;
    // Each capability joins one of the two lists by its bit in info.flags; the names start with a
    // space, so the lists need no separator.
    for (const auto& cap : kCaps) (info.flags & cap.flag ? supported : unsupported) += cap.name;
    Logger* logger = theQel->logger;
    logger->log("\t%s:%s", "info.flags", supported.c_str());
    if (!unsupported.empty()) logger->log("\t%s %s", "(unsupported)", unsupported.c_str());
    // Two tables, so that info.eax, a flag and not a number, can be logged between them.
    const struct {
        const char* name;
        DWORD value;
    } first[] = {{"info.hwsize", info.hwsize},   {"info.hwfree", info.hwfree}, {"info.freesam", info.freesam},
                 {"info.free3d", info.free3d},   {"info.minrate", info.minrate}, {"info.maxrate", info.maxrate}},
      second[] = {{"info.minbuf", info.minbuf}, {"info.dsver", info.dsver}, {"info.latency", info.latency},
                  {"info.initflags", info.initflags}, {"info.speakers", info.speakers}};
    for (const auto& row : first) logger->log("\t%s: %u", row.name, unsigned(row.value));
    logger->log("\tinfo.eax: %s", info.eax ? "true" : "false");
    for (const auto& row : second) logger->log("\t%s: %u", row.name, unsigned(row.value));
}
