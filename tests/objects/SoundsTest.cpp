// Sounds of play sound only on roles other than the server: the one-shot helpers and
// the emitter's channel, its replacement and fades, with the role's executes-on-server
// flag restored afterwards. On the null audio backend, whose mixer advances only
// through BASS_Update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "engine/net/NetRole.h"
#include "game/objects/GameObject.h"
#include "game/objects/SoundEmitter.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "qelplat/media_backend.h"
#include "support/AudioFiles.h"
#include "support/NullEngine.h"

namespace {

// A server role and a client role exist side by side, and a test chooses who it is by pointing
// THEROLE at one of them. The sound and both roles outlive any emitter a test makes.
class SoundsTest : public ::testing::Test {
protected:
    SoundsTest() {
        plat::null::resetAudio();
        engine = std::make_unique<test::NullEngine>();
        Qel& qel = *engine->qel;
        qel.fileManager->forceDisk = true;
        qel.audio->bMute = false; // the null device mixes as a working output would
        // Four seconds at a constant level, mono, 22050 Hz.
        test::writeBytes(engine->dir.file("hum.wav"), test::constantWav(22050 * 4, 16384, 22050));
        // Made after the wave file is written and forceDisk is set, since the sample is already
        // expected to be loaded once this constructor returns.
        sound = std::make_unique<Sound>("hum.wav", 0, 4);
        server = std::make_unique<NetRole>(true);
        client = std::make_unique<NetRole>(false);
        THEROLE = nullptr;
    }
    ~SoundsTest() override {
        // THEROLE is cleared before the roles it may point to are destroyed; the rest then goes in
        // reverse order of creation, with the engine last.
        THEROLE = nullptr;
        client.reset();
        server.reset();
        sound.reset();
        engine.reset();
        plat::null::resetAudio();
    }

    // Mixes ms of output and tells whether anything sounded.
    static bool sounds(int ms = 20) {
        // Asking moves playback on by ms, so each check uses up part of the sound. The wave has a
        // constant level, so one non-zero sample is enough to prove that it plays.
        BASS_Update(DWORD(ms));
        const std::vector<float> mixed = plat::null::lastMixedAudio();
        return std::any_of(mixed.begin(), mixed.end(), [](float s) { return s != 0; });
    }
    static float attribute(DWORD handle, DWORD attrib) {
        // If the read fails the value stays NaN, which equals nothing, so the caller's comparison
        // fails as well.
        float value = NAN;
        EXPECT_TRUE(plat::null::channelAttribute(handle, attrib, &value));
        return value;
    }

    std::unique_ptr<test::NullEngine> engine;
    std::unique_ptr<Sound> sound;
    std::unique_ptr<NetRole> server;
    std::unique_ptr<NetRole> client;
};

TEST_F(SoundsTest, OneShotSoundsAreSilentOnTheServerAndRestoreTheClientsFlag) {
    // Without a loaded sample the silence expected on the server would prove nothing.
    ASSERT_NE(sound->pSample, 0u);
    // The unary plus turns each captureless lambda into a plain function pointer, giving both the
    // one type the initializer list needs.
    const auto helpers = {
        +[](Sound* s) { playSoundAt(s, D3DXVECTOR3(100, 0, 0), 0, 0.25f); },
        +[](Sound* s) { playSoundClientSide(s); },
    };
    for (auto play : helpers) {
        THEROLE = server.get();
        // Set to 1 beforehand so that a helper which clears the flag and forgets to restore it is
        // caught.
        server->bExecutesOnServer = 1;
        play(sound.get());
        EXPECT_FALSE(sounds());
        EXPECT_EQ(server->bExecutesOnServer, 1);

        THEROLE = client.get();
        client->bExecutesOnServer = 1; // as inside a body every host runs
        play(sound.get());
        EXPECT_TRUE(sounds());
        EXPECT_EQ(client->bExecutesOnServer, 1);
        // Outlasts the 4 s sound, so the next helper's server check starts from silence.
        BASS_Update(4100); // plays out
        EXPECT_FALSE(sounds());
    }
}

TEST_F(SoundsTest, EmitterPlaysOnClientsOnlyAtItsPitchAndFadesIn) {
    THEROLE = server.get();
    {
        SoundEmitter emitter;
        emitter.play(sound.get(), D3DXVECTOR3(0, 0, 0), 0.5f, 0);
        EXPECT_EQ(emitter.getPlayingSound(), nullptr);
        emitter.stop(0.25); // nothing to stop
    }
    EXPECT_FALSE(sounds());

    THEROLE = client.get();
    SoundEmitter emitter;
    emitter.play(sound.get(), D3DXVECTOR3(400, 0, 0), 0.5f, 0);
    ASSERT_EQ(emitter.getPlayingSound(), sound.get());
    const DWORD loud = emitter.channel->channel;
    // A pitch of 0.5 plays at 1 + 0.5 times the file's rate: 22050 x 1.5 = 33075 Hz.
    EXPECT_EQ(attribute(loud, BASS_ATTRIB_FREQ), 22050 * 1.5f);
    EXPECT_EQ(attribute(loud, BASS_ATTRIB_VOL), 1);
    EXPECT_EQ(attribute(loud, BASS_ATTRIB_PAN), 1);

    // The second play replaces the first sound, whose handle was saved in loud because
    // emitter.channel now leads to the new one. Both fades run together: at 250 ms the new sound
    // is halfway up its 0.5 s, and at 510 ms it is full.
    emitter.play(sound.get(), D3DXVECTOR3(0, 0, 0), 0, 0.5);
    const DWORD faded = emitter.channel->channel;
    EXPECT_EQ(attribute(faded, BASS_ATTRIB_VOL), 0);
    BASS_Update(250);
    EXPECT_NEAR(attribute(faded, BASS_ATTRIB_VOL), 0.5f, 0.01f);
    EXPECT_EQ(BASS_ChannelIsActive(loud), DWORD(BASS_ACTIVE_PLAYING)) << "still fading out";
    BASS_Update(10);
    EXPECT_EQ(BASS_ChannelIsActive(loud), DWORD(BASS_ACTIVE_STOPPED)) << "the replaced sound faded out in 0.25 s";
    BASS_Update(250);
    EXPECT_NEAR(attribute(faded, BASS_ATTRIB_VOL), 1, 1e-4f);

    emitter.stop(0.1);
    // The emitter lets go of the sound at once, while its channel goes on through the 0.1 s fade.
    EXPECT_EQ(emitter.getPlayingSound(), nullptr);
    BASS_Update(110);
    EXPECT_EQ(BASS_ChannelIsActive(faded), DWORD(BASS_ACTIVE_STOPPED));
}

TEST_F(SoundsTest, EmitterFadesItsSoundOutWhenItGoes) {
    THEROLE = client.get();
    DWORD handle = 0;
    {
        SoundEmitter emitter;
        emitter.play(sound.get(), D3DXVECTOR3(0, 0, 0), 0, 0);
        handle = emitter.channel->channel;
    }
    // The emitter's end does not cut the sound off: it fades for 0.25 s and is over by 260 ms, far
    // short of the wave's 4 s.
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PLAYING));
    BASS_Update(260);
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
}

} // namespace
