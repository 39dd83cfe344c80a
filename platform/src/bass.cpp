// The BASS calls over our own mixer: device listing (0 is the no-sound device,
// then the SDL audio outputs in the real backend or the test's devices in the
// null one), samples and streams decoded from memory, channels with frequency,
// volume and pan set or slid, and global volumes. Everything sits behind one
// lock, which the SDL callback takes too. On the no-sound device (and in the
// null backend) time moves only through BASS_Update, which keeps tests exact.
#include <SDL.h>

#include <algorithm>
#include <cmath>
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

// A linear move of one attribute to its target.
struct Slide {
    bool active = false;
    float target = 0.0f;
    float perMs = 0.0f;
    bool stopAtEnd = false; // a volume slide to a negative target
};

struct Channel {
    std::shared_ptr<const plat::sound::Pcm> pcm;
    DWORD sample = 0; // owning sample handle, 0 for a stream
    bool loop = false;
    bool playing = false;
    double position = 0.0; // source frames
    double played = 0.0;   // source frames played since the last start
    QWORD order = 0;       // when it was last started
    float attrib[3] = {0.0f, 1.0f, 0.0f}; // frequency, volume, pan
    Slide slides[3];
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

constexpr DWORD kMaxUpdateMs = 60000;
constexpr DWORD kDefaultFrequency = 44100;

void mix(Audio& a, float* out, size_t frames);
bool openOutput(Audio& a, int device, DWORD freq);

// Drops every sample, channel and stream. Caller holds the lock.
void dropAll(Audio& a) {
    a.samples.clear();
    a.channels.clear();
    a.lastMix.clear();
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

BOOL BASS_Update(DWORD length) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    if (a.output)
        return succeed(); // SDL pulls the mix itself
    // Without an output the mix moves on by the time asked for, and no more.
    const size_t frames = size_t(std::min(length, kMaxUpdateMs)) * a.frequency / 1000;
    a.lastMix.assign(2 * frames, 0.0f);
    mix(a, a.lastMix.data(), frames);
    return succeed();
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

using plat::sound::Pcm;

constexpr int kFreq = 0, kVol = 1, kPan = 2;

float clampAttribute(int which, float value, const Pcm& pcm) {
    switch (which) {
    case kFreq:
        if (value <= 0.0f)
            return float(pcm.rate); // 0 is the sample's own rate
        return std::clamp(value, 100.0f, 384000.0f);
    case kVol:
        return std::clamp(value, 0.0f, 1.0f);
    default:
        return std::clamp(value, -1.0f, 1.0f);
    }
}

// Mixes one piece of at most a millisecond into out (stereo, added to), then
// moves the slides on by the piece's time. Caller holds the lock.
void mixPiece(Audio& a, float* out, size_t frames) {
    for (auto& [handle, ch] : a.channels) {
        if (!ch.playing)
            continue;
        const Pcm& pcm = *ch.pcm;
        const size_t total = pcm.frames();
        const float global = float(a.volumes[ch.sample ? 0 : 1]) / float(kMaxVolume);
        const float vol = ch.attrib[kVol] * global;
        const float pan = ch.attrib[kPan];
        const float left = vol * (pan > 0.0f ? 1.0f - pan : 1.0f);
        const float right = vol * (pan < 0.0f ? 1.0f + pan : 1.0f);
        const double step = double(ch.attrib[kFreq]) / double(a.frequency);
        for (size_t i = 0; i < frames; ++i) {
            if (ch.position >= double(total)) {
                if (!ch.loop || total == 0) {
                    ch.playing = false;
                    break;
                }
                ch.position = std::fmod(ch.position, double(total));
            }
            const int16_t* s = &pcm.samples[size_t(ch.position) * size_t(pcm.channels)];
            const float l = float(s[0]) / 32768.0f;
            const float r = pcm.channels == 2 ? float(s[1]) / 32768.0f : l;
            out[2 * i] += l * left;
            out[2 * i + 1] += r * right;
            ch.position += step;
            ch.played += step;
        }
        if (ch.playing && !ch.loop && ch.position >= double(total))
            ch.playing = false;
    }
    const float ms = float(frames) * 1000.0f / float(a.frequency);
    for (auto& [handle, ch] : a.channels)
        for (int k = 0; k < 3; ++k) {
            Slide& slide = ch.slides[k];
            if (!slide.active)
                continue;
            const float move = slide.perMs * ms;
            float& value = ch.attrib[k];
            if (std::fabs(slide.target - value) <= move) {
                value = slide.target;
                slide.active = false;
                if (slide.stopAtEnd)
                    ch.playing = false;
            } else {
                value += slide.target > value ? move : -move;
            }
        }
}

void mix(Audio& a, float* out, size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (a.paused)
        return;
    const size_t piece = std::max<size_t>(1, a.frequency / 1000);
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(piece, frames - done);
        mixPiece(a, out + 2 * done, n);
        done += n;
    }
}

void sdlMix(void*, Uint8* stream, int length) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    const size_t frames = size_t(length) / (2 * sizeof(float));
    if (a.frequency == 0) {
        std::fill(stream, stream + length, Uint8(0));
        return;
    }
    mix(a, reinterpret_cast<float*>(stream), frames);
}

// Opens the SDL output (-1: the default one) for the mixer. Caller holds the lock.
bool openOutput(Audio& a, int device, DWORD freq) {
    SDL_AudioSpec want{};
    want.freq = int(freq ? freq : 44100);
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

bool decodeInput(const void* file, QWORD offset, QWORD length, Pcm* pcm) {
    if (offset > length)
        return false;
    // The caller's memory block runs from file to file + length; offset lies inside it.
    const auto* bytes = static_cast<const uint8_t*>(file) + offset;
    return plat::sound::decode(bytes, size_t(length - offset), pcm);
}

Channel newChannel(const std::shared_ptr<const Pcm>& pcm, DWORD sample, bool loop) {
    Channel ch;
    ch.pcm = pcm;
    ch.sample = sample;
    ch.loop = loop;
    ch.attrib[kFreq] = float(pcm->rate);
    return ch;
}

} // namespace

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    if (!mem)
        return fail(BASS_ERROR_FILEOPEN); // the engine loads from memory only
    if (!file || max == 0 || max > 65535)
        return fail(BASS_ERROR_ILLPARAM);
    auto pcm = std::make_shared<Pcm>();
    if (!decodeInput(file, offset, QWORD(length), pcm.get()))
        return fail(BASS_ERROR_FILEFORM);
    const DWORD handle = kSampleTag | (a.nextSample++ & ~kTagMask);
    Sample& sample = a.samples[handle];
    sample.pcm = std::move(pcm);
    sample.max = max;
    sample.flags = flags;
    t_error = BASS_OK;
    return handle;
}

BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    auto it = a.samples.find(handle);
    if (it == a.samples.end())
        return fail(BASS_ERROR_HANDLE);
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    const Sample& s = it->second;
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
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    auto it = a.samples.find(handle);
    if (it == a.samples.end())
        return fail(BASS_ERROR_HANDLE);
    Sample& s = it->second;
    // The slot to give a new channel: a free one, an idle channel, or the one the
    // override rule picks among those playing.
    DWORD replace = 0;
    if (s.channels.size() >= s.max) {
        for (DWORD c : s.channels)
            if (!a.channels[c].playing) {
                replace = c;
                break;
            }
        if (!replace) {
            const DWORD rule = s.flags & BASS_SAMPLE_OVER_DIST;
            if (rule == BASS_SAMPLE_OVER_POS) {
                for (DWORD c : s.channels)
                    if (!replace || a.channels[c].played > a.channels[replace].played)
                        replace = c;
            } else if (rule == BASS_SAMPLE_OVER_VOL) {
                for (DWORD c : s.channels)
                    if (!replace || a.channels[c].attrib[kVol] < a.channels[replace].attrib[kVol])
                        replace = c;
            }
        }
        if (!replace)
            return fail(BASS_ERROR_NOCHAN);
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
    a.channels.emplace(channel, newChannel(s.pcm, handle, (s.flags & BASS_SAMPLE_LOOP) != 0));
    s.channels.push_back(channel);
    t_error = BASS_OK;
    return channel;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    if (!mem)
        return fail(BASS_ERROR_FILEOPEN);
    if (!file)
        return fail(BASS_ERROR_ILLPARAM);
    auto pcm = std::make_shared<Pcm>();
    if (!decodeInput(file, offset, length, pcm.get()))
        return fail(BASS_ERROR_FILEFORM);
    const DWORD handle = kStreamTag | (a.nextChannel++ & ~kTagMask);
    a.channels.emplace(handle, newChannel(pcm, 0, (flags & BASS_SAMPLE_LOOP) != 0));
    t_error = BASS_OK;
    return handle;
}

BOOL BASS_StreamFree(HSTREAM handle) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    if ((handle & kTagMask) != kStreamTag || !a.channels.erase(handle))
        return fail(BASS_ERROR_HANDLE);
    return succeed();
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    Channel* ch = findChannel(a, handle);
    if (!ch)
        return fail(BASS_ERROR_HANDLE);
    if (restart || ch->position >= double(ch->pcm->frames())) {
        ch->position = 0.0;
        ch->played = 0.0;
    }
    ch->playing = true;
    ch->order = ++a.playOrder;
    return succeed();
}

BOOL BASS_ChannelStop(DWORD handle) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a))
        return fail(BASS_ERROR_INIT);
    Channel* ch = findChannel(a, handle);
    if (!ch)
        return fail(BASS_ERROR_HANDLE);
    ch->playing = false;
    for (Slide& slide : ch->slides)
        slide.active = false;
    return succeed();
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!started(a)) {
        fail(BASS_ERROR_INIT);
        return BASS_ACTIVE_STOPPED;
    }
    Channel* ch = findChannel(a, handle);
    if (!ch) {
        fail(BASS_ERROR_HANDLE);
        return BASS_ACTIVE_STOPPED;
    }
    t_error = BASS_OK;
    if (!ch->playing)
        return BASS_ACTIVE_STOPPED;
    return a.paused ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING;
}

namespace {

// The channel and attribute index of a set or slide, or null with the error set.
Channel* attributeTarget(Audio& a, DWORD handle, DWORD attrib, int* which) {
    if (!started(a)) {
        fail(BASS_ERROR_INIT);
        return nullptr;
    }
    Channel* ch = findChannel(a, handle);
    if (!ch) {
        fail(BASS_ERROR_HANDLE);
        return nullptr;
    }
    if (attrib < BASS_ATTRIB_FREQ || attrib > BASS_ATTRIB_PAN) {
        fail(BASS_ERROR_ILLTYPE);
        return nullptr;
    }
    *which = int(attrib) - 1;
    return ch;
}

} // namespace

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    int which = 0;
    Channel* ch = attributeTarget(a, handle, attrib, &which);
    if (!ch)
        return FALSE;
    if (std::isnan(value))
        return fail(BASS_ERROR_ILLPARAM);
    ch->slides[which].active = false;
    ch->attrib[which] = clampAttribute(which, value, *ch->pcm);
    return succeed();
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    int which = 0;
    Channel* ch = attributeTarget(a, handle, attrib, &which);
    if (!ch)
        return FALSE;
    if (std::isnan(value))
        return fail(BASS_ERROR_ILLPARAM);
    Slide& slide = ch->slides[which];
    slide.stopAtEnd = which == kVol && value < 0.0f;
    slide.target = clampAttribute(which, value, *ch->pcm);
    const float distance = std::fabs(slide.target - ch->attrib[which]);
    if (time == 0) {
        ch->attrib[which] = slide.target;
        slide.active = false;
        if (slide.stopAtEnd)
            ch->playing = false;
        return succeed();
    }
    slide.perMs = distance / float(time);
    slide.active = true;
    return succeed();
}

namespace plat::null {

std::vector<float> lastMixedAudio() {
    Audio& a = audio();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.lastMix;
}

} // namespace plat::null
