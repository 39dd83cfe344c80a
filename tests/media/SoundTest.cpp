// Samples, their channels and music streams on the null audio backend (the
// no-sound device mixes, and time moves only through BASS_Update): muted loading,
// the frequency, volume and pan the channels give the mixer, the minimum interval,
// the playback limit, and the music switch, fade, stop and pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "media/GraphicsFixture.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "qelplat/media_backend.h"
#include "support/AudioFiles.h"

namespace {

// Reads back what the null mixer holds for a handle, not what the engine objects were asked for.
// The value starts as NaN, which compares unequal to everything, so a failed read also fails the
// check made on the result.
float attribute(DWORD handle, DWORD attrib) {
    float value = NAN;
    EXPECT_TRUE(plat::null::channelAttribute(handle, attrib, &value));
    return value;
}

class SoundTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        // The backend's audio state lives outside the fixture, so it is reset here before anything
        // starts and again at the end of TearDown; no channel or clock position carries over to
        // the next test.
        plat::null::resetAudio();
        GraphicsFixture::SetUp();
        root.root->timeKeeper = new TimeKeeper;
        root.root->fileManager = new FileManager;
        // The test sounds are loose files written into the test folder, not blocks of an archive.
        root.root->fileManager->forceDisk = true;
        // Four seconds, mono, 22050 Hz.
        test::writeBytes(root.dir.file("blip.wav"), test::constantWav(22050 * 4, 16384, 22050));
    }
    // The audio engine goes first, while the file manager and time keeper still exist. Sounds,
    // channels and streams are locals of the test bodies, so they have been destroyed before this
    // runs and never outlive the engine. The root pointers are cleared before the base class takes
    // the root down.
    void TearDown() override {
        delete root.root->audio;
        root.root->audio = nullptr;
        delete root.root->fileManager;
        root.root->fileManager = nullptr;
        delete root.root->timeKeeper;
        root.root->timeKeeper = nullptr;
        GraphicsFixture::TearDown();
        plat::null::resetAudio();
    }
    // The null backend only starts the no-sound device, which mixes; `sounding`
    // lets the objects load into it as on a machine with a working output.
    QelAudio& startAudio(bool sounding) {
        root.root->audio = new QelAudio;
        // This must come after the constructor, so that the test's choice stands, and before the
        // first Sound or SoundStream, because these load their data when constructed.
        root.root->audio->bMute = !sounding;
        return *root.root->audio;
    }
};

// When muted, sample and stream handles stay 0, yet the music file is still read (its size is
// above 0) and setMusic still records the current music. Playing must get through without a
// handle.
TEST_F(SoundTest, MutedLoadsNoSampleButReadsMusicAndPlaysSilently) {
    startAudio(false);
    Sound sound("blip.wav", 0, 2);
    EXPECT_EQ(sound.pSample, 0u);
    sound.play();
    SoundStream music("blip.wav", 1);
    EXPECT_EQ(music.pStream, 0u);
    EXPECT_GT(music.f.size, 0u);
    root.root->audio->setMusic(&music);
    EXPECT_EQ(root.root->audio->currentMusic, &music);
}

TEST_F(SoundTest, LoadsSampleInfo) {
    startAudio(true);
    Sound sound("blip.wav", 0, 2);
    ASSERT_NE(sound.pSample, 0u);
    EXPECT_EQ(sound.info.freq, 22050u);
    EXPECT_EQ(sound.info.chans, 1u);
}

TEST_F(SoundTest, FrequencyIsAFactorOfTheSampleRateUpTo100AndHertzAbove) {
    startAudio(true);
    Sound sound("blip.wav", 0, 1);
    SoundChannel channel(&sound);
    // Values up to 100 multiply the sample's 22050 Hz: 0.5 gives 11025. From above 100 the number
    // is the rate itself, so 101 gives 101 Hz, while 100 still gives 2205000, cut to 384000.
    const struct {
        float frequency, rate;
    } cases[] = {
        {1.0f, 22050.0f},   {2.0f, 44100.0f}, {0.5f, 11025.0f},
        {-1.0f, 22050.0f},  // 0 Hz, which the mixer takes as the sample's own rate
        {44100.0f, 44100.0f}, {101.0f, 101.0f},
        {100.0f, 384000.0f}, // still a factor: 2.2 MHz, held at the mixer's ceiling
    };
    for (const auto& k : cases) {
        // The second argument is the slide time in seconds; 0 applies the value at once, without a
        // BASS_Update.
        channel.setFrequency(k.frequency, 0.0);
        EXPECT_EQ(attribute(channel.channel, BASS_ATTRIB_FREQ), k.rate) << k.frequency;
    }
    // Sets a known start, since the last case left the rate at the ceiling. The slide then runs
    // from 22050 to 44100 over 500 ms, so 250 ms in it stands halfway, at 33075.
    channel.setFrequency(1.0f, 0.0);
    channel.setFrequency(2.0f, 0.5);
    BASS_Update(250);
    EXPECT_NEAR(attribute(channel.channel, BASS_ATTRIB_FREQ), 33075.0f, 1.0f);
    BASS_Update(250);
    EXPECT_EQ(attribute(channel.channel, BASS_ATTRIB_FREQ), 44100.0f);
}

TEST_F(SoundTest, VolumeIsClampedAndAFadeToZeroStopsTheChannel) {
    startAudio(true);
    Sound sound("blip.wav", 0, 1);
    SoundChannel channel(&sound);
    channel.play();
    // The last two cases end at volume 0 set at once, which leads to the check after the loop:
    // reaching zero without a slide leaves the channel playing.
    const std::pair<float, float> cases[] = {{1.7f, 1.0f}, {0.25f, 0.25f}, {-0.5f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& [volume, held] : cases) {
        channel.setVolume(volume, 0.0);
        EXPECT_EQ(attribute(channel.channel, BASS_ATTRIB_VOL), held) << volume;
    }
    EXPECT_EQ(BASS_ChannelIsActive(channel.channel), DWORD(BASS_ACTIVE_PLAYING)); // silenced, not stopped

    // A slide that ends above zero must not stop the channel either; its 0.2 s are exactly used up
    // by the 200 ms update.
    channel.setVolume(1.0f, 0.0);
    channel.setVolume(0.5f, 0.2);
    BASS_Update(200);
    EXPECT_NEAR(attribute(channel.channel, BASS_ATTRIB_VOL), 0.5f, 1e-4f);
    EXPECT_EQ(BASS_ChannelIsActive(channel.channel), DWORD(BASS_ACTIVE_PLAYING));

    // The stop belongs to the end of the slide, not to its start: at 250 of 500 ms the channel
    // still plays at half volume. The second update is 251 ms, which puts the total at 501 and so
    // safely past the end.
    channel.setVolume(1.0f, 0.0);
    channel.setVolume(0.0f, 0.5);
    BASS_Update(250);
    EXPECT_NEAR(attribute(channel.channel, BASS_ATTRIB_VOL), 0.5f, 0.01f);
    EXPECT_EQ(BASS_ChannelIsActive(channel.channel), DWORD(BASS_ACTIVE_PLAYING));
    BASS_Update(251);
    EXPECT_EQ(BASS_ChannelIsActive(channel.channel), DWORD(BASS_ACTIVE_STOPPED));
}

TEST_F(SoundTest, PanIsClampedSlidesAndFollowsTheFieldX) {
    start(); // the field width comes from the graphics
    startAudio(true);
    Sound sound("blip.wav", 0, 1);
    SoundChannel channel(&sound);
    channel.setPan(2.0f, 0.0);
    EXPECT_EQ(attribute(channel.channel, BASS_ATTRIB_PAN), 1.0f);
    channel.setPan(-0.3f, 0.0);
    EXPECT_EQ(attribute(channel.channel, BASS_ATTRIB_PAN), -0.3f);
    // Centres the pan first, so that the 0.4 s slide passes 0.5 after 200 ms and lands exactly on
    // 1 after 400.
    channel.setPan(0.0f, 0.0);
    channel.setPan(1.0f, 0.4);
    BASS_Update(200);
    EXPECT_NEAR(attribute(channel.channel, BASS_ATTRIB_PAN), 0.5f, 1e-4f);
    BASS_Update(200);
    EXPECT_EQ(attribute(channel.channel, BASS_ATTRIB_PAN), 1.0f);

    // The pan is x divided by half the field width, clamped to -1..1: 200 / 400 = 0.5, and -1000 /
    // 400 = -2.5 becomes -1. The half is a whole number, so width 801 also gives 0.5; dividing by
    // 400.5 would give about 0.4994, which the tolerance of 1e-6 would refuse.
    const struct {
        int32_t fovWidth;
        float x, pan;
    } cases[] = {
        {800, 200.0f, 0.5f}, {800, -1000.0f, -1.0f}, {800, 0.0f, 0.0f},  {800, -200.0f, -0.5f},
        {800, 400.0f, 1.0f}, {800, 1000.0f, 1.0f},   {640, 160.0f, 0.5f}, {801, 200.0f, 0.5f}, // half width 400
    };
    for (const auto& k : cases) {
        root.root->graphics->fovWidth = k.fovWidth;
        // The y and z values are arbitrary non-zero numbers, there to show that x alone decides
        // the pan.
        channel.setPanFromX(D3DXVECTOR3(k.x, 123.0f, -7.0f));
        EXPECT_NEAR(attribute(channel.channel, BASS_ATTRIB_PAN), k.pan, 1e-6f) << k.fovWidth << " " << k.x;
    }
}

TEST_F(SoundTest, MinimumIntervalRefusesASecondStartAndStopsItsChannel) {
    startAudio(true);
    Sound sound("blip.wav", 0, 3);
    sound.minInterval = 0.025;
    // Puts the last start a full second before time zero, so the first play is clear of the 0.025
    // s interval even if the clock still reads 0.
    sound.lastPlayTime = -1.0;
    SoundChannel first(&sound);
    first.play();
    SoundChannel second(&sound);
    // This start follows the first at once, inside the interval. It is refused, and the refusal
    // must leave the first channel playing.
    second.play();
    EXPECT_EQ(BASS_ChannelIsActive(first.channel), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelIsActive(second.channel), DWORD(BASS_ACTIVE_STOPPED));
}

TEST_F(SoundTest, PlaybackLimitTakesOverTheOldestChannel) {
    startAudio(true);
    Sound sound("blip.wav", 0, 2);
    std::vector<HCHANNEL> seen;
    // Three starts against a limit of two. The SoundChannel object ends with each pass while its
    // handle is kept in seen; the later checks show that the sound goes on without the object.
    for (int i = 0; i < 3; ++i) {
        SoundChannel channel(&sound);
        channel.play();
        seen.push_back(channel.channel);
        // Moves time on between the starts, so the channels differ in age and the oldest one is
        // clear.
        BASS_Update(10);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(BASS_ChannelIsActive(seen[0]), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelIsActive(seen[1]), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelIsActive(seen[2]), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(SoundTest, MusicSwitchFadeAndPauseWithTheEngine) {
    QelAudio& audio = startAudio(true);
    SoundStream a("blip.wav", 1), b("blip.wav", 1);
    audio.setMusic(&a);
    EXPECT_EQ(BASS_ChannelIsActive(a.pStream), DWORD(BASS_ACTIVE_PLAYING));
    audio.setMusic(&b);
    EXPECT_EQ(BASS_ChannelIsActive(a.pStream), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PLAYING));

    // The calls walk through the modes 3, 2, 1, 2, 3. Leaving 3 pauses the music, moving between 2
    // and 1 leaves it paused, and returning to 3 resumes it.
    audio.onQelModeChange(3, 2);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PAUSED));
    audio.onQelModeChange(2, 1);
    audio.onQelModeChange(1, 2);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PAUSED));
    audio.onQelModeChange(2, 3);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PLAYING));

    // The engine forgets the music as soon as the fade begins, while the stream itself sounds on
    // until the slide ends. Seven updates make 700 ms, past the 500 ms fade.
    audio.fadeMusic(0.0f, 0.5);
    EXPECT_EQ(audio.currentMusic, nullptr);
    for (int i = 0; i < 7; ++i) BASS_Update(100);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_STOPPED));
    audio.setMusic(&b); // forgotten, so it starts again
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PLAYING));
    audio.setMusic(nullptr);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_STOPPED));
}

#ifdef QEL_HAVE_VORBISENC
// A stream whose file is damaged past its start plays up to the damage and stops
// there with one log line naming the file; a whole one ends without any.
TEST_F(SoundTest, AStreamStoppedByDamageIsLoggedOnceByItsFile) {
    QelAudio& audio = startAudio(true);
    constexpr int kRate = 22050, kFrames = kRate * 10;
    test::writeBytes(root.dir.file("whole.ogg"), test::oggTone(kRate, kFrames));
    const std::vector<uint8_t> damaged = test::oggToneWithHole(kRate, kFrames);
    ASSERT_FALSE(damaged.empty());
    test::writeBytes(root.dir.file("damaged.ogg"), damaged);
    const std::string line = "QelAudio::reportDamagedStreams(): 'damaged.ogg' is damaged past its start; the "
                             "stream stopped there.";
    // The whole file goes first, so its count of zero log lines is taken before the damaged file
    // has added its line.
    for (const char* name : {"whole.ogg", "damaged.ogg"}) {
        SCOPED_TRACE(name);
        const bool bDamaged = std::string(name) == "damaged.ogg";
        SoundStream music(name, 0);
        ASSERT_NE(music.pStream, 0u);
        audio.setMusic(&music);
        // Stays -1 while the stream plays. The loop allows 120 steps of 100 ms, 12 s, which is
        // enough for the 10 s tone to end by itself.
        int stoppedAfter = -1;
        for (int i = 0; i < 120 && stoppedAfter < 0; ++i) {
            BASS_Update(100);
            audio.reportDamagedStreams();
            if (BASS_ChannelIsActive(music.pStream) == BASS_ACTIVE_STOPPED)
                stoppedAfter = i + 1;
        }
        // One more call after the stop: a stream reported again would raise the count below to 2.
        audio.reportDamagedStreams();
        if (bDamaged) {
            // The stop must fall inside the tone, after more than 1 s and before 9 s, whereas the
            // whole file has to last its full 100 steps.
            EXPECT_GT(stoppedAfter, 10);
            EXPECT_LT(stoppedAfter, 90);
        } else {
            EXPECT_GE(stoppedAfter, 100);
        }
        const std::string log = logText();
        size_t lines = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++lines;
        EXPECT_EQ(lines, bDamaged ? 1u : 0u);
        // Takes the stream off the engine while it still exists, as music is destroyed at the end
        // of this pass.
        audio.setMusic(nullptr);
    }
}
#endif

TEST_F(SoundTest, StreamPlayRestoresFullVolumeOnlyWhenNotPlaying) {
    startAudio(true);
    SoundStream music("blip.wav", 1);
    music.play();
    music.slideVolume(0.3f, 0.0);
    music.play(); // playing: nothing changes
    EXPECT_EQ(attribute(music.pStream, BASS_ATTRIB_VOL), 0.3f);
    // A slide down to zero stops the stream and leaves its volume at 0. The next play must bring
    // the volume back to 1, or the music would restart unheard.
    music.slideVolume(0.0f, 0.2);
    for (int i = 0; i < 3; ++i) BASS_Update(100);
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), DWORD(BASS_ACTIVE_STOPPED));
    music.play();
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(attribute(music.pStream, BASS_ATTRIB_VOL), 1.0f);
}

TEST_F(SoundTest, StopAllStopsEveryChannelForgetsTheMusicAndKeepsOutputRunning) {
    QelAudio& audio = startAudio(true);
    Sound sound("blip.wav", 0, 2);
    SoundStream music("blip.wav", 1);
    audio.setMusic(&music);
    SoundChannel channel(&sound);
    channel.play();
    audio.stopAll();
    EXPECT_EQ(BASS_ChannelIsActive(channel.channel), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelIsActive(music.pStream), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(audio.currentMusic, nullptr);
    // A channel made after stopAll still plays, so the call ends the sounds without halting the
    // output device.
    SoundChannel next(&sound);
    next.play();
    EXPECT_EQ(BASS_ChannelIsActive(next.channel), DWORD(BASS_ACTIVE_PLAYING));
}

// Uses no fixture, because the null check must end the process before any engine object is needed.
// The exit happens in the child process of the death test.
TEST(SoundDeathTest, ChannelOfNoSoundIsFatal) {
    EXPECT_EXIT(SoundChannel(nullptr), ::testing::ExitedWithCode(255), "pSound!=NULL");
}

} // namespace
