// One continuous sound of an object (a beam's hum) that it can start, move, replace
// and stop with short fades. Sounds only on roles other than the server.
#pragma once

#include "engine/core/QelBase.h"
#include "qelplat/d3dx8.h"

class Sound;
class SoundChannel;

class SoundEmitter : public QelBase {
public:
    SoundEmitter() = default;
    // Fades the channel out over 0.25 s while a role is at work.
    ~SoundEmitter() override;

    // Replaces the playing sound (the old one fades out over 0.25 s) with `sound` at the
    // frequency factor 1 + pitchOffset, panned from position.x, faded in over fadeTime.
    void play(Sound* sound, const D3DXVECTOR3& position, float pitchOffset, double fadeTime);
    // Fades the channel out over fadeTime and lets it go; nothing without a channel.
    void stop(double fadeTime);
    void setPosition(float x, float y, float z);
    Sound* getPlayingSound() const;

    // Fade of a sound that is replaced or dropped with its emitter.
    static constexpr double kReplaceFade = 0.25;

    // Owned.
    SoundChannel* channel = nullptr;
};
