// Samples, their channels and music streams on the null audio backend (the
// no-sound device mixes, and time moves only through BASS_Update): muted loading,
// the minimum interval, the playback limit, and the music switch, fade and pause.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "media/GraphicsFixture.h"
#include "qelplat/bass.h"
#include "qelplat/media_backend.h"

namespace {

// A mono 16-bit PCM file of `frames` frames at `rate` Hz, all at half scale.
void writeWave(const std::string& path, uint32_t rate, uint32_t frames) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i])); };
    tag("RIFF"); u32(36 + frames * 2); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(16384);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class SoundTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        plat::null::resetAudio();
        GraphicsFixture::SetUp();
        root.root->timeKeeper = new TimeKeeper;
        root.root->fileManager = new FileManager;
        root.root->fileManager->forceDisk = true;
        writeWave(root.dir.file("blip.wav"), 22050, 22050 * 4);
    }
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
        root.root->audio->bMute = !sounding;
        return *root.root->audio;
    }
};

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

TEST_F(SoundTest, MinimumIntervalRefusesASecondStartAndStopsItsChannel) {
    startAudio(true);
    Sound sound("blip.wav", 0, 3);
    sound.minInterval = 0.025;
    sound.lastPlayTime = -1.0;
    SoundChannel first(&sound);
    first.play();
    SoundChannel second(&sound);
    second.play();
    EXPECT_EQ(BASS_ChannelIsActive(first.channel), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelIsActive(second.channel), DWORD(BASS_ACTIVE_STOPPED));
}

TEST_F(SoundTest, PlaybackLimitTakesOverTheOldestChannel) {
    startAudio(true);
    Sound sound("blip.wav", 0, 2);
    std::vector<HCHANNEL> seen;
    for (int i = 0; i < 3; ++i) {
        SoundChannel channel(&sound);
        channel.play();
        seen.push_back(channel.channel);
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

    audio.onQelModeChange(3, 2);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PAUSED));
    audio.onQelModeChange(2, 1);
    audio.onQelModeChange(1, 2);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PAUSED));
    audio.onQelModeChange(2, 3);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PLAYING));

    audio.fadeMusic(0.0f, 0.5);
    EXPECT_EQ(audio.currentMusic, nullptr);
    for (int i = 0; i < 7; ++i) BASS_Update(100);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_STOPPED));
    audio.setMusic(&b); // forgotten, so it starts again
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_PLAYING));
    audio.setMusic(nullptr);
    EXPECT_EQ(BASS_ChannelIsActive(b.pStream), DWORD(BASS_ACTIVE_STOPPED));
}

TEST(SoundDeathTest, ChannelOfNoSoundIsFatal) {
    EXPECT_EXIT(SoundChannel(nullptr), ::testing::ExitedWithCode(255), "pSound!=NULL");
}

} // namespace
