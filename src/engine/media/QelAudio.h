// The engine's audio owner: starts the BASS library on the first device that
// accepts it (muted on the no-sound device otherwise), keeps the global volumes,
// switches and fades the one music stream and pauses output while the engine is paused.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/RuntimeClass.h"

class SoundStream;

class QelAudio {
    QEL_DECLARE_ROOT_CLASS(QelAudio)
public:
    QelAudio();
    virtual ~QelAudio();
    QelAudio(const QelAudio&) = delete;
    QelAudio& operator=(const QelAudio&) = delete;

    // Paused from running (3) to paused (2), resumed on the way back.
    virtual void onQelModeChange(int oldMode, int newMode);

    // Music and stream global volume, volume 0..1 given as trunc(volume * 10000).
    void setVolume(float volume);
    // Stops every channel and forgets the music.
    void stopAll();
    void setMusic(SoundStream* stream);
    // A target of exactly 0 also forgets the music, so setMusic starts it afresh.
    void fadeMusic(float volume, double time);
    // Logs each stream that stopped on damaged data since the last call, by its file.
    void reportDamagedStreams();

    // The name of a library error code; an unknown code is fatal.
    static std::string getBASSErrorString(int code);
    void dumpInfo();

    int32_t frequency = 22050;
    bool bMute = false;
    SoundStream* currentMusic = nullptr;
};

// Ends the program with the name of the library's last error and the statement.
[[noreturn]] void qelBassFailed(const char* statement, const char* function, const char* file, int line);
