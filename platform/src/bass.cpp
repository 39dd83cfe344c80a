// The BASS calls over our own mixer: device listing (0 is the no-sound device,
// then the SDL audio outputs in the real backend or the test's devices in the
// null one), samples and streams decoded from memory, channels with frequency,
// volume and pan set or slid, and global volumes. Everything sits behind one
// lock, which the SDL callback takes too. On the no-sound device (and in the
// null backend) time moves only through BASS_Update, which keeps tests exact;
// there BASS_GetCPU is 0, as only a real output's callback is timed.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bass_decode.h"

#include "qelplat/backend.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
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

constexpr DWORD kSampleTag = 0x10000000;
constexpr DWORD kChannelTag = 0x20000000;
constexpr DWORD kStreamTag = 0x30000000;
constexpr DWORD kTagMask = 0xF0000000;

struct Sample {
    std::shared_ptr<const plat::sound::Pcm> pcm;
    DWORD max = 1;
    DWORD flags = 0;
    std::vector<DWORD> channels; // its channel handles, at most max
};

// A linear move of one attribute to its target, counted in output frames so
// that it arrives exactly after its time.
struct Slide {
    bool active = false;
    float from = 0.0f;
    float target = 0.0f;
    QWORD frames = 0;       // its length
    QWORD done = 0;         // frames moved so far
    bool stopAtEnd = false; // a volume slide to a negative target
};

struct Channel {
    std::shared_ptr<plat::sound::Source> source;
    DWORD sample = 0; // owning sample handle, 0 for a stream
    bool loop = false;
    bool playing = false;
    double position = 0.0;                // source frames
    double played = 0.0;                  // source frames played since the last start
    QWORD order = 0;                      // when it was last started
    float attrib[3] = {0.0f, 1.0f, 0.0f}; // frequency, volume, pan
    Slide slides[3];
    bool damageNoted = false; // its source's damage is in Audio::damagedStreams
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
    SDL_AudioDeviceID output = 0; // open SDL device, 0 on the no-sound device

    std::map<DWORD, Sample> samples;
    std::map<DWORD, Channel> channels; // sample channels and streams
    DWORD nextSample = 1;
    DWORD nextChannel = 1;
    QWORD playOrder = 0;
    std::vector<float> lastMix;
    std::vector<plat::null::StartedChannel> started; // null backend only
    std::vector<DWORD> damagedStreams; // streams that stopped on damaged data, not yet taken
    QWORD updateRest = 0; // the part of a frame, in thousandths, BASS_Update owes the mix

    // The output's mixing load: time spent mixing against the audio time it made.
    double mixSeconds = 0.0;
    double audioSeconds = 0.0;
    float cpu = 0.0f;
    bool ownsSdlAudio = false; // the audio subsystem was started here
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
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return; // no audio system: only "No sound"
        a.ownsSdlAudio = true;
    }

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

// Runs body(a) under the lock on a started library; otherwise sets
// BASS_ERROR_INIT and gives `failed`.
template <typename Result, typename Body> Result onStarted(Result failed, Body&& body) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a)) {
        t_error = BASS_ERROR_INIT;
        return failed;
    }
    return body(a);
}

constexpr DWORD kMaxUpdateMs = 60000;
constexpr DWORD kDefaultFrequency = 44100;

void mix(Audio& a, float* out, size_t frames);
bool openOutput(Audio& a, int device, DWORD freq);

// Drops every sample, channel and stream. Caller holds the lock.
void dropAll(Audio& a) {
    a.samples.clear();
    a.channels.clear();
    a.lastMix.clear();
    a.started.clear();
    a.damagedStreams.clear();
    a.updateRest = 0;
    a.mixSeconds = a.audioSeconds = 0.0;
    a.cpu = 0.0f;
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
    BASS_Free(); // closes a real output outside the lock
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.ownsSdlAudio) {
        // The next listing starts SDL audio again, with the driver then asked for.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.ownsSdlAudio = false;
    }
    a.nullOutputs.clear();
    a.devices.clear();
    a.listed = false;
    a.current = kNoDevice;
    a.frequency = a.initFlags = 0;
    for (DWORD& v : a.volumes)
        v = kMaxVolume;
    a.paused = false;
    dropAll(a);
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
    a.frequency = freq ? freq : kDefaultFrequency;
    if (device != 0) {
        // The null backend has no output to open: it mixes on the no-sound
        // device only, so the caller falls back to that.
        if (isNull() || a.devices.size() < 2)
            return fail(BASS_ERROR_NOTAVAIL);
        if (!openOutput(a, device, freq))
            return fail(BASS_ERROR_DRIVER);
    }
    int index = device;
    if (device == -1) {
        index = 1; // SDL's choice when no output is flagged
        for (size_t i = 1; i < a.devices.size(); ++i)
            if (a.devices[i].isDefault)
                index = int(i);
    }
    a.current = index;
    a.initFlags = flags;
    a.paused = false;
    return succeed();
}

BOOL BASS_Free() {
    Audio& a = audio();
    SDL_AudioDeviceID output = 0;
    {
        std::lock_guard<std::mutex> guard(a.lock);
        if (!started(a))
            return fail(BASS_ERROR_INIT);
        output = a.output;
        a.output = 0;
        a.current = kNoDevice;
        a.paused = false;
        dropAll(a);
    }
    // Closing waits for the callback, which takes the lock: so outside it.
    if (output)
        SDL_CloseAudioDevice(output);
    return succeed();
}

int BASS_ErrorGetCode() {
    return t_error;
}

BOOL BASS_GetInfo(BASS_INFO* info) {
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    return onStarted(FALSE, [&](Audio& a) {
        // No hardware mixing and no latency figure; the rate the output runs at.
        *info = BASS_INFO{};
        info->minrate = info->maxrate = a.frequency;
        info->initflags = a.initFlags;
        info->speakers = 2;
        info->freq = a.frequency;
        return succeed();
    });
}

BOOL BASS_Update(DWORD length) {
    return onStarted(FALSE, [&](Audio& a) {
        if (a.output)
            return succeed(); // SDL pulls the mix itself
        // Without an output the mix moves on by the time asked for, and no more;
        // what falls between two frames is carried to the next update.
        const QWORD due = QWORD(std::min(length, kMaxUpdateMs)) * a.frequency + a.updateRest;
        const size_t frames = size_t(due / 1000);
        a.updateRest = due % 1000;
        a.lastMix.assign(2 * frames, 0.0f);
        mix(a, a.lastMix.data(), frames);
        return succeed();
    });
}

float BASS_GetCPU() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    t_error = BASS_OK;
    return a.cpu;
}

namespace {

// The slot of a global volume option, or -1.
int volumeSlot(DWORD option) {
    switch (option) {
    case BASS_CONFIG_GVOL_SAMPLE:
        return 0;
    case BASS_CONFIG_GVOL_STREAM:
        return 1;
    case BASS_CONFIG_GVOL_MUSIC:
        return 2;
    default:
        return -1;
    }
}

} // namespace

BOOL BASS_SetConfig(DWORD option, DWORD value) {
    const int slot = volumeSlot(option);
    if (slot < 0)
        return fail(BASS_ERROR_ILLTYPE);
    if (value > kMaxVolume)
        return fail(BASS_ERROR_ILLPARAM);
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    a.volumes[slot] = value;
    return succeed();
}

namespace {

using plat::sound::Pcm;
using plat::sound::Source;

constexpr int kFreq = 0, kVol = 1, kPan = 2;

void stopChannel(Channel& ch) {
    ch.playing = false;
    for (Slide& slide : ch.slides)
        slide.active = false;
}

} // namespace

BOOL BASS_Start() {
    return onStarted(FALSE, [](Audio& a) {
        a.paused = false;
        return succeed();
    });
}

BOOL BASS_Stop() {
    // Every channel stops where it is; the output waits for BASS_Start.
    return onStarted(FALSE, [](Audio& a) {
        for (auto& [handle, ch] : a.channels)
            stopChannel(ch);
        a.paused = true;
        return succeed();
    });
}

BOOL BASS_Pause() {
    return onStarted(FALSE, [](Audio& a) {
        a.paused = true;
        return succeed();
    });
}

namespace {

float clampAttribute(int which, float value, const Source& source) {
    switch (which) {
    case kFreq:
        if (value <= 0.0f)
            return float(source.rate()); // 0 is the sample's own rate
        return std::clamp(value, 100.0f, 384000.0f);
    case kVol:
        return std::clamp(value, 0.0f, 1.0f);
    default:
        return std::clamp(value, -1.0f, 1.0f);
    }
}

// Mixes one playing channel into out (stereo, added to) for `frames` frames. At
// another rate than the output's, each output frame lies between two source
// frames and takes the straight line between them; past the last frame lies
// the first again for a looping sound, the last held for another.
void mixChannel(const Audio& a, Channel& ch, float* out, size_t frames) {
    Source& source = *ch.source;
    const float global = float(a.volumes[ch.sample ? 0 : 1]) / float(kMaxVolume);
    const float vol = ch.attrib[kVol] * global;
    const float pan = ch.attrib[kPan];
    // A balance law: the far side fades out, the near side keeps its level.
    const float left = vol * (pan > 0.0f ? 1.0f - pan : 1.0f) / 32768.0f;
    const float right = vol * (pan < 0.0f ? 1.0f + pan : 1.0f) / 32768.0f;
    const double step = double(ch.attrib[kFreq]) / double(a.frequency);
    const size_t width = source.channels() == 2 ? 2 : 1;
    const size_t r = width - 1; // the right sample's offset in a frame
    const int16_t* window = nullptr;
    size_t windowFirst = 0, windowCount = 0;
    for (size_t i = 0; i < frames;) {
        const size_t total = source.frames();
        if (ch.position >= double(total)) {
            if (!ch.loop || total == 0) {
                ch.playing = false;
                return;
            }
            ch.position = std::fmod(ch.position, double(total));
        }
        const size_t index = size_t(ch.position);
        const bool nextInside = index + 1 < total;
        if (!window || index < windowFirst || index >= windowFirst + windowCount ||
            (nextInside && index + 1 >= windowFirst + windowCount)) {
            window = source.window(index, &windowCount);
            windowFirst = index;
            if (!window) {
                ch.playing = false; // a stream that could not go on
                return;
            }
        }
        const size_t windowEnd = windowFirst + windowCount;
        if (index + 1 < windowEnd) {
            // The run of frames whose next frame lies in the window too.
            const double limit = double(windowEnd - 1);
            do {
                const size_t k = size_t(ch.position) - windowFirst;
                const int16_t* f = window + k * width;
                const float t = float(ch.position - double(windowFirst + k));
                out[2 * i] += (float(f[0]) + (float(f[width]) - float(f[0])) * t) * left;
                out[2 * i + 1] += (float(f[r]) + (float(f[width + r]) - float(f[r])) * t) * right;
                ch.position += step;
                ch.played += step;
                ++i;
            } while (i < frames && ch.position < limit);
            continue;
        }
        // The last frame leads into the first again, or is held.
        const int16_t* f = window + (index - windowFirst) * width;
        const int16_t* next = ch.loop ? source.head() : f;
        const float t = float(ch.position - double(index));
        out[2 * i] += (float(f[0]) + (float(next[0]) - float(f[0])) * t) * left;
        out[2 * i + 1] += (float(f[r]) + (float(next[r]) - float(f[r])) * t) * right;
        ch.position += step;
        ch.played += step;
        ++i;
    }
    if (!ch.loop && ch.position >= double(source.frames()))
        ch.playing = false;
}

// Moves the slides of a channel on by `frames` output frames.
void moveSlides(Channel& ch, size_t frames) {
    for (int k = 0; k < 3; ++k) {
        Slide& slide = ch.slides[k];
        if (!slide.active)
            continue;
        slide.done += frames;
        if (slide.done >= slide.frames) {
            ch.attrib[k] = slide.target;
            slide.active = false;
            if (slide.stopAtEnd)
                ch.playing = false;
        } else {
            const double part = double(slide.done) / double(slide.frames);
            ch.attrib[k] = slide.from + float(double(slide.target - slide.from) * part);
        }
    }
}

// Mixes `frames` stereo frames into out, in pieces of at most a millisecond so
// that slides move smoothly. Caller holds the lock.
void mix(Audio& a, float* out, size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (a.paused)
        return;
    const size_t piece = std::max<size_t>(1, a.frequency / 1000);
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(piece, frames - done);
        for (auto& [handle, ch] : a.channels) {
            if (ch.playing) {
                mixChannel(a, ch, out + 2 * done, n);
                // The mixer only notes it; the caller reports it.
                if (!ch.damageNoted && ch.source->damaged()) {
                    ch.damageNoted = true;
                    a.damagedStreams.push_back(handle);
                }
            }
            moveSlides(ch, n);
        }
        done += n;
    }
}

void sdlMix(void*, Uint8* stream, int length) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    const size_t frames = size_t(length) / (2 * sizeof(float));
    // No output: BASS_Free let go of it and waits for this last call to close it,
    // so it neither mixes nor counts towards the load it has reset.
    if (a.frequency == 0 || a.output == 0) {
        std::fill(stream, stream + length, Uint8(0));
        return;
    }
    mix(a, reinterpret_cast<float*>(stream), frames);
    // The load over about the last second of output, halved as it ages.
    a.mixSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
    a.audioSeconds += double(frames) / double(a.frequency);
    a.cpu = float(100.0 * a.mixSeconds / a.audioSeconds);
    if (a.audioSeconds > 1.0) {
        a.mixSeconds /= 2.0;
        a.audioSeconds /= 2.0;
    }
}

// Opens the SDL output (-1: the default one) for the mixer. Caller holds the lock.
bool openOutput(Audio& a, int device, DWORD freq) {
    SDL_AudioSpec want{};
    want.freq = int(freq ? freq : kDefaultFrequency);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdlMix;
    SDL_AudioSpec have{};
    const char* name = device > 0 ? a.devices[size_t(device)].name.c_str() : nullptr;
    // Paused at first: the callback starts once the state below is set.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (id == 0)
        return false;
    a.output = id;
    a.frequency = DWORD(have.freq);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

Channel* findChannel(Audio& a, DWORD handle) {
    const DWORD tag = handle & kTagMask;
    if (tag != kChannelTag && tag != kStreamTag)
        return nullptr;
    auto it = a.channels.find(handle);
    return it == a.channels.end() ? nullptr : &it->second;
}

// Runs body(a, channel) under the lock on a started library's channel or stream;
// otherwise sets BASS_ERROR_INIT or BASS_ERROR_HANDLE and gives `failed`.
template <typename Result, typename Body> Result onChannel(DWORD handle, Result failed, Body&& body) {
    return onStarted(failed, [&](Audio& a) {
        Channel* ch = findChannel(a, handle);
        if (!ch) {
            t_error = BASS_ERROR_HANDLE;
            return failed;
        }
        return body(a, *ch);
    });
}

// As onChannel, for a sample.
template <typename Result, typename Body> Result onSample(HSAMPLE handle, Result failed, Body&& body) {
    return onStarted(failed, [&](Audio& a) {
        auto it = a.samples.find(handle);
        if (it == a.samples.end()) {
            t_error = BASS_ERROR_HANDLE;
            return failed;
        }
        return body(a, it->second);
    });
}

// Decodes the caller's memory block for a sample or stream; the error code, or
// BASS_OK with pcm filled.
int decodeInput(BOOL mem, const void* file, QWORD offset, QWORD length, Pcm* pcm) {
    if (!mem)
        return BASS_ERROR_FILEOPEN; // the engine loads from memory only
    if (!file)
        return BASS_ERROR_ILLPARAM;
    if (offset > length)
        return BASS_ERROR_FILEFORM;
    // The block runs from file to file + length; offset lies inside it.
    const auto* bytes = static_cast<const uint8_t*>(file) + offset;
    return plat::sound::decode(bytes, size_t(length - offset), pcm) ? BASS_OK : BASS_ERROR_FILEFORM;
}

Channel newChannel(std::shared_ptr<Source> source, DWORD sample, bool loop) {
    Channel ch;
    ch.attrib[kFreq] = float(source->rate());
    ch.source = std::move(source);
    ch.sample = sample;
    ch.loop = loop;
    return ch;
}

DWORD failHandle(int code) {
    t_error = code;
    return 0;
}

DWORD succeedHandle(DWORD handle) {
    t_error = BASS_OK;
    return handle;
}

} // namespace

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags) {
    return onStarted(HSAMPLE(0), [&](Audio& a) {
        if (max == 0 || max > 65535)
            return failHandle(BASS_ERROR_ILLPARAM);
        auto pcm = std::make_shared<Pcm>();
        if (const int code = decodeInput(mem, file, offset, QWORD(length), pcm.get()))
            return failHandle(code);
        const DWORD handle = kSampleTag | (a.nextSample++ & ~kTagMask);
        Sample& sample = a.samples[handle];
        sample.pcm = std::move(pcm);
        sample.max = max;
        sample.flags = flags;
        return succeedHandle(handle);
    });
}

BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info) {
    return onSample(handle, FALSE, [&](Audio&, const Sample& s) {
        if (!info)
            return fail(BASS_ERROR_ILLPARAM);
        *info = BASS_SAMPLE{};
        info->freq = DWORD(s.pcm->rate);
        info->volume = 1.0f;
        info->pan = 0.0f;
        info->flags = s.flags | (s.pcm->channels == 1 ? BASS_SAMPLE_MONO : 0);
        info->length = DWORD(s.pcm->samples.size() * sizeof(int16_t));
        info->max = s.max;
        info->origres = 16;
        info->chans = DWORD(s.pcm->channels);
        info->outvol = 1.0f;
        return succeed();
    });
}

namespace {

// The channel of a full sample that a new one replaces: an idle one, else the
// one its override rule picks among those playing; 0 when none may go.
DWORD channelToReplace(Audio& a, const Sample& s) {
    for (DWORD c : s.channels)
        if (!a.channels[c].playing)
            return c;
    DWORD replace = 0;
    const DWORD rule = s.flags & BASS_SAMPLE_OVER_DIST;
    for (DWORD c : s.channels) {
        const Channel& ch = a.channels[c];
        if (rule == BASS_SAMPLE_OVER_POS && (!replace || ch.played > a.channels[replace].played))
            replace = c;
        else if (rule == BASS_SAMPLE_OVER_VOL &&
                 (!replace || ch.attrib[kVol] < a.channels[replace].attrib[kVol]))
            replace = c;
    }
    return replace;
}

} // namespace

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew) {
    return onSample(handle, HCHANNEL(0), [&](Audio& a, Sample& s) {
        DWORD replace = 0;
        if (s.channels.size() >= s.max) {
            replace = channelToReplace(a, s);
            if (!replace)
                return failHandle(BASS_ERROR_NOCHAN);
        } else if (!onlyNew) {
            // Without onlyNew an idle channel is reused before a new slot is taken.
            for (DWORD c : s.channels)
                if (!a.channels[c].playing) {
                    replace = c;
                    break;
                }
        }
        if (replace) {
            a.channels.erase(replace);
            s.channels.erase(std::find(s.channels.begin(), s.channels.end(), replace));
        }
        const DWORD channel = kChannelTag | (a.nextChannel++ & ~kTagMask);
        a.channels.emplace(channel, newChannel(std::make_shared<plat::sound::PcmSource>(s.pcm), handle,
                                               (s.flags & BASS_SAMPLE_LOOP) != 0));
        s.channels.push_back(channel);
        return succeedHandle(channel);
    });
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    // The file is checked (and a WAV decoded) before the lock is taken, so that the
    // stream playing meanwhile does not wait for it. OGG decodes as it plays; a WAV
    // is its PCM already.
    std::shared_ptr<Source> source;
    int code = BASS_OK;
    const auto* bytes = static_cast<const uint8_t*>(file);
    if (mem && file && offset + 4 <= length && std::memcmp(bytes + offset, "OggS", 4) == 0) {
        source = plat::sound::OggStream::open(bytes + offset, size_t(length - offset));
        if (!source)
            code = BASS_ERROR_FILEFORM;
    } else {
        auto pcm = std::make_shared<Pcm>();
        code = decodeInput(mem, file, offset, length, pcm.get());
        if (code == BASS_OK)
            source = std::make_shared<plat::sound::PcmSource>(std::move(pcm));
    }
    return onStarted(HSTREAM(0), [&](Audio& a) {
        if (code != BASS_OK)
            return failHandle(code);
        const DWORD handle = kStreamTag | (a.nextChannel++ & ~kTagMask);
        a.channels.emplace(handle, newChannel(std::move(source), 0, (flags & BASS_SAMPLE_LOOP) != 0));
        return succeedHandle(handle);
    });
}

BOOL BASS_StreamFree(HSTREAM handle) {
    return onStarted(FALSE, [&](Audio& a) {
        if ((handle & kTagMask) != kStreamTag || !a.channels.erase(handle))
            return fail(BASS_ERROR_HANDLE);
        std::erase(a.damagedStreams, handle);
        return succeed();
    });
}

HSTREAM plat::takeDamagedStream() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (a.damagedStreams.empty())
        return 0;
    const HSTREAM handle = a.damagedStreams.front();
    a.damagedStreams.erase(a.damagedStreams.begin());
    return handle;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    return onChannel(handle, FALSE, [&](Audio& a, Channel& ch) {
        if (restart || ch.position >= double(ch.source->frames())) {
            ch.position = 0.0;
            ch.played = 0.0;
        }
        ch.playing = true;
        ch.order = ++a.playOrder;
        if (isNull() && ch.sample) {
            if (a.started.size() >= plat::null::kKeptStarts)
                a.started.erase(a.started.begin());
            a.started.push_back({ch.sample, ch.attrib[kFreq], ch.attrib[kPan]});
        }
        return succeed();
    });
}

BOOL BASS_ChannelStop(DWORD handle) {
    return onChannel(handle, FALSE, [](Audio&, Channel& ch) {
        stopChannel(ch);
        return succeed();
    });
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    return onChannel(handle, DWORD(BASS_ACTIVE_STOPPED), [](Audio& a, Channel& ch) {
        t_error = BASS_OK;
        if (!ch.playing)
            return DWORD(BASS_ACTIVE_STOPPED);
        return DWORD(a.paused ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING);
    });
}

namespace {

// Runs body(a, channel, attribute index) on a channel's frequency, volume or pan.
template <typename Body> BOOL onAttribute(DWORD handle, DWORD attrib, float value, Body&& body) {
    return onChannel(handle, FALSE, [&](Audio& a, Channel& ch) {
        if (attrib < BASS_ATTRIB_FREQ || attrib > BASS_ATTRIB_PAN)
            return fail(BASS_ERROR_ILLTYPE);
        if (std::isnan(value))
            return fail(BASS_ERROR_ILLPARAM);
        body(a, ch, int(attrib) - 1);
        return succeed();
    });
}

} // namespace

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    return onAttribute(handle, attrib, value, [&](Audio&, Channel& ch, int which) {
        ch.slides[which].active = false;
        ch.attrib[which] = clampAttribute(which, value, *ch.source);
    });
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    return onAttribute(handle, attrib, value, [&](Audio& a, Channel& ch, int which) {
        Slide& slide = ch.slides[which];
        slide.stopAtEnd = which == kVol && value < 0.0f;
        slide.target = clampAttribute(which, value, *ch.source);
        if (time == 0) {
            ch.attrib[which] = slide.target;
            slide.active = false;
            if (slide.stopAtEnd)
                ch.playing = false;
            return;
        }
        slide.from = ch.attrib[which];
        slide.frames = (QWORD(time) * a.frequency + 999) / 1000;
        slide.done = 0;
        slide.active = true;
    });
}

namespace plat::null {

std::vector<float> lastMixedAudio() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.lastMix;
}

bool channelAttribute(DWORD handle, DWORD attrib, float* value) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    Channel* ch = findChannel(a, handle);
    if (!ch || !value || attrib < BASS_ATTRIB_FREQ || attrib > BASS_ATTRIB_PAN)
        return false;
    *value = ch->attrib[attrib - 1];
    return true;
}

std::vector<StartedChannel> startedChannels() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.started;
}

void clearStartedChannels() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    a.started.clear();
}

int globalVolume(DWORD option) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    const int slot = volumeSlot(option);
    return slot < 0 ? -1 : int(a.volumes[slot]);
}

size_t decodedFrames(DWORD handle) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    Channel* ch = findChannel(a, handle);
    return ch ? ch->source->framesHeld() : 0;
}

} // namespace plat::null
