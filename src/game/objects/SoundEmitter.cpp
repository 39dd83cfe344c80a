/*
 * Holds at most one sound channel, which play creates and stop deletes. Calls that come without a
 * channel do nothing, so the owner may move or stop the emitter at any time.
 */
#include "game/objects/SoundEmitter.h"

#include "engine/media/Sound.h"
#include "engine/net/NetRole.h"
#include "game/objects/GameObject.h"

SoundEmitter::~SoundEmitter() {
    if (THEROLE) {
        stop(kReplaceFade);
    } else {
        // No fade without a role: the channel object goes, the sound plays out.
        delete channel;
        channel = nullptr;
    }
}

void SoundEmitter::play(Sound* sound, const D3DXVECTOR3& position, float pitchOffset, double fadeTime) {
    ClientSoundBlock block;
    // Leaving before stop means a skipped call does not touch the sound already playing.
    if (block.bSkip) return;
    stop(kReplaceFade);
    channel = new SoundChannel(sound);
    channel->setFrequency(1 + pitchOffset, 0);
    channel->setPanFromX(position);
    if (fadeTime > 0) {
        // Volume 0 takes effect at once, so the fade has silence to rise from.
        channel->setVolume(0, 0);
        channel->setVolume(1, fadeTime);
    }
    channel->play();
}

void SoundEmitter::stop(double fadeTime) {
    if (!channel) return;
    channel->setVolume(0, fadeTime);
    delete channel;
    channel = nullptr;
}

void SoundEmitter::setPosition(float x, float y, float z) {
    if (channel) channel->setPanFromX(D3DXVECTOR3(x, y, z));
}

Sound* SoundEmitter::getPlayingSound() const { return channel ? channel->pSound : nullptr; }
