/*
 * Plays samples and streams through BASS. A Sound holds one loaded sample, and its play methods
 * make a SoundChannel, set the rate and then start it if the timing kept in the Sound allows. A
 * SoundStream keeps its file in memory and sits in a list while it holds a library handle, so that
 * a handle can be turned back into its object. An object constructed while the audio is muted
 * loads nothing into the library and keeps handle 0.
 */
#include "engine/media/Sound.h"

#include <algorithm>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"

QEL_IMPLEMENT_CLASS(Sound)
QEL_IMPLEMENT_CLASS(SoundChannel)

namespace {

bool audioMuted() { return theQel->audio == nullptr || theQel->audio->bMute; }

// The streams that hold a library stream.
std::vector<SoundStream*>& liveStreams() {
    static std::vector<SoundStream*> streams;
    return streams;
}

DWORD slideMilliseconds(double time) { return DWORD(int64_t(time * 1000.0)); }

void applyVolume(DWORD handle, float volume, double time) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (time == 0.0) {
        BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, volume);
        return;
    }
    // A slide to a negative volume stops the channel at its end.
    BASS_ChannelSlideAttribute(handle, BASS_ATTRIB_VOL, volume == 0.0f ? -0.001f : volume,
                               slideMilliseconds(time));
}

void applyAttribute(DWORD handle, DWORD attrib, float value, double time) {
    if (time == 0.0)
        BASS_ChannelSetAttribute(handle, attrib, value);
    else
        BASS_ChannelSlideAttribute(handle, attrib, value, slideMilliseconds(time));
}

} // namespace

Sound::Sound(const std::string& fileName, int flags, int maxPlaybacks) {
    if (audioMuted()) return;
    QEL_LOG("Loading sound file '%s'.", fileName.c_str());
    // BASS takes its own copy of the sample data, so this buffer may go when the constructor ends.
    LoadedFile f(fileName);
    const DWORD bassFlags = (flags & 1) ? BASS_SAMPLE_LOOP : 0;
    pSample = BASS_SampleLoad(true, f.pData, 0, f.size, DWORD(maxPlaybacks),
                              bassFlags | BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM);
    if (!pSample)
        qelBassFailed("pSample=BASS_SampleLoad( true, f.pData, 0, f.size, maxPlaybacks, bassFlags| "
                      "BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM )",
                      "Sound::Sound", __FILE__, 35);
    info = BASS_SAMPLE{};
    if (!BASS_SampleGetInfo(pSample, &info))
        qelBassFailed("BASS_SampleGetInfo(pSample,&info)", "Sound::Sound", __FILE__, 39);
    QEL_LOG("\t%d Hz, %s.", int(info.freq), info.chans == 1 ? "mono" : "stereo");
}

void Sound::play() {
    // The pitch limits are offsets from 1: with -0.1 and 0.3, u = 0.5 gives a factor of 1.1.
    const float u = float(qelRand()) / 32768.0f;
    playAt(1.0f + (pitchMin + (pitchMax - pitchMin) * u));
}

void Sound::playAt(float frequency) {
    SoundChannel channel(this);
    channel.setFrequency(frequency, 0.0);
    channel.play();
}

SoundChannel::SoundChannel(Sound* pSound) : pSound(pSound) {
    if (!pSound) qelAssertFailed("pSound!=NULL", "SoundChannel::SoundChannel", __FILE__, 14);
    channel = BASS_SampleGetChannel(pSound->pSample, false);
}

// Values up to 100 are factors: 1.5 on a 22050 Hz sample gives 33075 Hz, while 33075 itself passes
// through as a rate.
void SoundChannel::setFrequency(float frequency, double time) {
    float rate = frequency;
    if (frequency <= 100.0f) rate = std::max(frequency, 0.0f) * float(uint32_t(pSound->info.freq));
    applyAttribute(channel, BASS_ATTRIB_FREQ, rate, time);
}

void SoundChannel::setVolume(float volume, double time) { applyVolume(channel, volume, time); }

void SoundChannel::setPan(float pan, double time) {
    applyAttribute(channel, BASS_ATTRIB_PAN, std::clamp(pan, -1.0f, 1.0f), time);
}

void SoundChannel::setPanFromX(const D3DXVECTOR3& position) {
    // With h = 400, x = 200 gives t = 0.75 and a pan of 0.5; positions beyond the field's edges
    // stay at full left or right.
    const int h = theQel->graphics ? theQel->graphics->fovWidth / 2 : 400;
    const float t = std::clamp((position.x + float(h)) / float(2 * h), 0.0f, 1.0f);
    setPan(-1.0f + 2.0f * t, 0.0);
}

// The time of the last start lives in the Sound, so the interval holds across its channels. With
// minInterval 0.5 and a start at 5.0, a call at 5.2 is refused and leaves that time unchanged, so
// refused calls do not lengthen the wait.
void SoundChannel::play() {
    TimeKeeper* keeper = theQel->timeKeeper;
    if (keeper->getTime() >= pSound->lastPlayTime + pSound->minInterval) {
        BASS_ChannelPlay(channel, false);
        pSound->lastPlayTime = keeper->getTime();
    } else {
        BASS_ChannelStop(channel);
    }
}

void SoundChannel::stop() { BASS_ChannelStop(channel); }

SoundStream::SoundStream(const std::string& fileName, int flags) : f(fileName), fileName(fileName) {
    if (audioMuted()) return;
    QEL_LOG("Creating stream for '%s'.", fileName.c_str());
    const DWORD bassFlags = (flags & 1) ? BASS_SAMPLE_LOOP : 0;
    pStream = BASS_StreamCreateFile(true, f.pData, 0, QWORD(f.size), bassFlags);
    if (!pStream)
        qelBassFailed("pStream=BASS_StreamCreateFile( true, f.pData, 0, f.size, bassFlags)",
                      "SoundStream::SoundStream", __FILE__, 25);
    liveStreams().push_back(this);
}

// The library reads from f while the stream lives, so the stream is freed here in the body, before
// the members are destroyed.
SoundStream::~SoundStream() {
    if (pStream) {
        std::erase(liveStreams(), this);
        BASS_ChannelStop(pStream);
        BASS_StreamFree(pStream);
    }
}

SoundStream* SoundStream::ofHandle(HSTREAM handle) {
    for (SoundStream* stream : liveStreams())
        if (stream->pStream == handle) return stream;
    return nullptr;
}

void SoundStream::slideVolume(float volume, double time) { applyVolume(pStream, volume, time); }

void SoundStream::play() {
    if (BASS_ChannelIsActive(pStream) == BASS_ACTIVE_PLAYING) return;
    // An earlier fade may have left the volume low, so it is reset before the restart.
    slideVolume(1.0f, 0.0);
    BASS_ChannelPlay(pStream, true);
}
