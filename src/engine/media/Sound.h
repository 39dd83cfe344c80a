// Sound on top of the audio library: a Sound is a short sample played any number
// of times, each on a SoundChannel of its own; a SoundStream is music decoded from
// a file kept in memory.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/LoadedFile.h"
#include "engine/core/QelBase.h"
#include "qelplat/bass.h"
#include "qelplat/d3dx8.h"

class Sound : public QelBase {
    QEL_DECLARE_CLASS(Sound)
public:
    // flags bit 0: loop. Nothing is loaded while the audio is muted.
    Sound(const std::string& fileName, int flags, int maxPlaybacks);

    // Once on a new channel at a random pitch within pitchMin..pitchMax.
    void play();
    // Once at a factor of the sample rate (up to 100) or a rate in Hz (above).
    void playAt(float frequency);

    double lastPlayTime = 0.0;
    double minInterval = 0.0;
    float pitchMin = 0.0f;
    float pitchMax = 0.0f;
    HSAMPLE pSample = 0;
    BASS_SAMPLE info{};
};

// One playing instance of a Sound; the library channel plays on after the object goes.
class SoundChannel : public QelBase {
    QEL_DECLARE_CLASS(SoundChannel)
public:
    explicit SoundChannel(Sound* pSound);

    // Each set at once when time is exactly 0, else slid there over time seconds.
    void setFrequency(float frequency, double time);
    void setVolume(float volume, double time);
    void setPan(float pan, double time);
    // Pan from the x of a field position (the field's centre is the middle).
    void setPanFromX(const D3DXVECTOR3& position);
    // Starts unless the sound started within its minimum interval (then stops).
    void play();
    void stop();

    Sound* pSound;
    HCHANNEL channel = 0;
};

// Music decoded straight from the file's memory, which it keeps for its life.
class SoundStream : public QelBase {
public:
    // flags bit 0: loop. The file is read even while the audio is muted.
    SoundStream(const std::string& fileName, int flags);
    ~SoundStream() override;

    void slideVolume(float volume, double time);
    // From the beginning at full volume unless already playing.
    void play();
    // The stream of this library handle, null when none is.
    static SoundStream* ofHandle(HSTREAM handle);

    LoadedFile f;
    HSTREAM pStream = 0;
    std::string fileName; // for the log
};
