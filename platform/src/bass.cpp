// The BASS calls: device listing (0 is the no-sound device, then the SDL audio
// outputs in the real backend or the test's devices in the null one), start-up
// and the global controls on the no-sound device. Output to a real device,
// samples, streams and channels need the mixer, which does not exist yet: those
// calls fail with BASS_ERROR_NOTAVAIL (or BASS_ERROR_HANDLE for a handle that
// cannot be one of ours), so a caller falls back to the no-sound device.
#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "qelplat/backend.h"
#include "qelplat/bass.h"
#include "qelplat/media_backend.h"

namespace {

constexpr DWORD kVersion = 0x02040000; // 2.4.0.0
constexpr DWORD kMaxVolume = 10000;
constexpr int kNoDevice = -2;

struct Device {
    std::string name;
    std::string driver;
    bool isDefault = false;
};

struct Audio {
    std::mutex lock;
    bool listed = false;             // device table built
    std::vector<Device> devices;     // index 0 is the no-sound device
    std::vector<Device> nullOutputs; // the null backend's outputs
    int current = kNoDevice;         // the started device
    DWORD frequency = 0;
    DWORD initFlags = 0;
    DWORD volumes[3] = {kMaxVolume, kMaxVolume, kMaxVolume}; // sample, stream, music
    bool paused = false;
};

Audio& audio() {
    static Audio a;
    return a;
}

thread_local int t_error = BASS_OK;

BOOL fail(int code) {
    t_error = code;
    return FALSE;
}

BOOL succeed() {
    t_error = BASS_OK;
    return TRUE;
}

bool isNull() {
    return plat::currentBackend() == plat::Backend::Null;
}

// The device table, read once from SDL in the real backend. Caller holds the lock.
void listDevices(Audio& a) {
    if (a.listed)
        return;
    a.listed = true;
    a.devices.assign(1, Device{"No sound", "", false});
    if (isNull()) {
        a.devices.insert(a.devices.end(), a.nullOutputs.begin(), a.nullOutputs.end());
        return;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return; // no audio system: only "No sound"

    const char* driver = SDL_GetCurrentAudioDriver();
    std::string defaultName;
    char* name = nullptr;
    SDL_AudioSpec defaultFormat;
    if (SDL_GetDefaultAudioInfo(&name, &defaultFormat, 0) == 0 && name) {
        defaultName = name;
        SDL_free(name);
    }
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* deviceName = SDL_GetAudioDeviceName(i, 0);
        if (!deviceName)
            continue;
        a.devices.push_back(Device{deviceName, driver ? driver : "", false});
    }
    bool flagged = false;
    for (size_t i = 1; i < a.devices.size() && !flagged; ++i)
        if (!defaultName.empty() && a.devices[i].name == defaultName)
            a.devices[i].isDefault = flagged = true;
    // Without a named default, SDL opens the first output.
    if (!flagged && a.devices.size() > 1)
        a.devices[1].isDefault = true;
}

bool started(Audio& a) {
    return a.current != kNoDevice;
}

} // namespace

namespace plat::null {

void setAudioDevices(const std::vector<AudioDevice>& devices) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    a.nullOutputs.clear();
    for (const AudioDevice& d : devices)
        a.nullOutputs.push_back(Device{d.name, d.driver, d.isDefault});
    a.listed = false;
}

void resetAudio() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    a.nullOutputs.clear();
    a.devices.clear();
    a.listed = false;
    a.current = kNoDevice;
    a.frequency = a.initFlags = 0;
    for (DWORD& v : a.volumes)
        v = kMaxVolume;
    a.paused = false;
    t_error = BASS_OK;
}

} // namespace plat::null

DWORD BASS_GetVersion() {
    return kVersion;
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) {
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    listDevices(a);
    if (device >= a.devices.size())
        return fail(BASS_ERROR_DEVICE);
    const Device& d = a.devices[device];
    // The texts live as long as the table, which is never shrunk while listed.
    info->name = d.name.c_str();
    info->driver = d.driver.empty() ? nullptr : d.driver.c_str();
    info->flags = BASS_DEVICE_ENABLED;
    if (d.isDefault)
        info->flags |= BASS_DEVICE_DEFAULT;
    if (a.current == int(device))
        info->flags |= BASS_DEVICE_INIT;
    return succeed();
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND, const void*) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    listDevices(a);
    if (started(a))
        return fail(BASS_ERROR_ALREADY);
    if (device < -1 || (device >= 0 && size_t(device) >= a.devices.size()))
        return fail(BASS_ERROR_DEVICE);
    if (device != 0) {
        // The default device or an output: the mixer that would play on it is
        // not there yet, so the output is not available.
        return fail(BASS_ERROR_NOTAVAIL);
    }
    a.current = 0;
    a.frequency = freq;
    a.initFlags = flags;
    a.paused = false;
    return succeed();
}

BOOL BASS_Free() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    a.current = kNoDevice;
    a.paused = false;
    return succeed();
}

int BASS_ErrorGetCode() {
    return t_error;
}

BOOL BASS_GetInfo(BASS_INFO* info) {
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    // The no-sound device: no hardware, no latency, the rate it was started with.
    *info = BASS_INFO{};
    info->minrate = info->maxrate = a.frequency;
    info->initflags = a.initFlags;
    info->speakers = 2;
    info->freq = a.frequency;
    return succeed();
}

BOOL BASS_Update(DWORD) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    return succeed(); // nothing plays on the no-sound device
}

float BASS_GetCPU() {
    t_error = BASS_OK;
    return 0.0f;
}

BOOL BASS_SetConfig(DWORD option, DWORD value) {
    int slot;
    switch (option) {
    case BASS_CONFIG_GVOL_SAMPLE:
        slot = 0;
        break;
    case BASS_CONFIG_GVOL_STREAM:
        slot = 1;
        break;
    case BASS_CONFIG_GVOL_MUSIC:
        slot = 2;
        break;
    default:
        return fail(BASS_ERROR_ILLTYPE);
    }
    if (value > kMaxVolume)
        return fail(BASS_ERROR_ILLPARAM);
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    a.volumes[slot] = value;
    return succeed();
}

namespace {

// Stop, pause and start of all output; on the no-sound device nothing plays, so
// they differ only in what the mixer will do with its channels.
BOOL setOutputPaused(bool paused) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    a.paused = paused;
    return succeed();
}

} // namespace

BOOL BASS_Start() {
    return setOutputPaused(false);
}

BOOL BASS_Stop() {
    return setOutputPaused(true);
}

BOOL BASS_Pause() {
    return setOutputPaused(true);
}

namespace {

// Samples and streams: no decoder and mixer yet.
DWORD notAvailable() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    fail(started(a) ? BASS_ERROR_NOTAVAIL : BASS_ERROR_INIT);
    return 0;
}

// No handle has been handed out, so none is valid.
BOOL noSuchHandle() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    return fail(started(a) ? BASS_ERROR_HANDLE : BASS_ERROR_INIT);
}

} // namespace

HSAMPLE BASS_SampleLoad(BOOL, const void*, QWORD, DWORD, DWORD, DWORD) {
    return notAvailable();
}
BOOL BASS_SampleGetInfo(HSAMPLE, BASS_SAMPLE*) {
    return noSuchHandle();
}
HCHANNEL BASS_SampleGetChannel(HSAMPLE, BOOL) {
    return noSuchHandle();
}
HSTREAM BASS_StreamCreateFile(BOOL, const void*, QWORD, QWORD, DWORD) {
    return notAvailable();
}
BOOL BASS_StreamFree(HSTREAM) {
    return noSuchHandle();
}
BOOL BASS_ChannelPlay(DWORD, BOOL) {
    return noSuchHandle();
}
BOOL BASS_ChannelStop(DWORD) {
    return noSuchHandle();
}
DWORD BASS_ChannelIsActive(DWORD) {
    noSuchHandle();
    return BASS_ACTIVE_STOPPED;
}
BOOL BASS_ChannelSetAttribute(DWORD, DWORD, float) {
    return noSuchHandle();
}
BOOL BASS_ChannelSlideAttribute(DWORD, DWORD, float, DWORD) {
    return noSuchHandle();
}
