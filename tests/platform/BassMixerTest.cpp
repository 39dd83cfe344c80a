// The BASS mixer in the null backend, where BASS_Update(ms) is the only clock:
// levels and pan of a mixed tone, attribute values and slides reaching their
// targets in time, a fading channel stopping, stopping all output, playback
// limits with takeover, streams, and damaged or truncated WAV/OGG inputs refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "qelplat/media_backend.h"
#include "support/AudioFiles.h"

namespace {

// Drives the mixer by hand and checks what comes out of it. A test loads a sound from memory,
// plays a channel on device 0, moves time on with BASS_Update, then reads back the last mixed
// block, the channel's state or an attribute. Nothing depends on the real clock, so the expected
// levels and end times are worked out as plain numbers. The fixture resets the audio state and
// starts the library around each test, so handles, volumes and configuration don't carry over. The
// refusal tests instead feed altered bytes to the loaders and read the error code straight after
// the call.
constexpr DWORD kRate = 10000; // device rate: 10 frames per millisecond

// The defaults give 16-bit mono at the device rate, so one source frame makes one output frame and
// a length of 10 * ms frames lasts ms milliseconds.
std::vector<uint8_t> wav(int frames, int16_t level, int rate = int(kRate), int channels = 1, int bits = 16) {
    return test::constantWav(frames, level, rate, channels, bits);
}

// Starts the library on the no-sound device for each test and holds the WAV bytes that playTone
// loads.
class BassMixerTest : public ::testing::Test {
protected:
    // The reset comes before BASS_Init, which fails if the library is already started. ASSERT_TRUE
    // here keeps the test body from running without a device.
    void SetUp() override {
        plat::null::resetAudio();
        ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr, nullptr));
    }
    // Frees the library while data_ still exists, since members are destroyed only after TearDown;
    // no channel can outlive the bytes it was loaded from.
    void TearDown() override {
        BASS_Free();
        plat::null::resetAudio();
    }

    // Loads a constant level as a new sample and starts one channel of it from the beginning. No
    // time passes here: the first frame is mixed at the next BASS_Update. The checks are EXPECT
    // because ASSERT can't be used in a function that returns a value.
    HCHANNEL playTone(int frames, int16_t level, DWORD max = 1, DWORD flags = 0) {
        data_.push_back(wav(frames, level));
        const HSAMPLE s = BASS_SampleLoad(TRUE, data_.back().data(), 0, DWORD(data_.back().size()), max, flags);
        EXPECT_NE(s, 0u);
        const HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
        EXPECT_NE(c, 0u);
        EXPECT_TRUE(BASS_ChannelPlay(c, TRUE));
        return c;
    }
    // Left and right of the last mixed frame.
    static std::pair<float, float> lastFrame() {
        // The mix is interleaved stereo, so the last two floats are one frame, left then right.
        // With nothing mixed yet the result is silence, so a check that expects silence should
        // follow an update.
        const std::vector<float> mix = plat::null::lastMixedAudio();
        if (mix.size() < 2)
            return {0.0f, 0.0f};
        return {mix[mix.size() - 2], mix.back()};
    }

    // Keeps each buffer alive for the whole test. When the outer vector grows it moves the inner
    // ones, which leaves their heap blocks, and so the pointers given to BASS, where they were.
    std::vector<std::vector<uint8_t>> data_;
};

// Reads an attribute back through the null backend. The start value lies outside the ranges used
// here, so a failed read also shows up in the caller's comparison and can't pass for a held value.
float attribute(DWORD handle, DWORD attrib) {
    float value = -12345.0f;
    EXPECT_TRUE(plat::null::channelAttribute(handle, attrib, &value)) << handle << " " << attrib;
    return value;
}

// The expected level is the sample level times channel volume, global volume / 10000 and the pan
// gain of that side. Pan lowers only the side it moves away from: at 0.5 the left is 0.5 * (1 -
// 0.5) = 0.25 and the right stays at 0.5.
TEST_F(BassMixerTest, ToneReachesTheMixAtItsVolumePanAndGlobalVolume) {
    const HCHANNEL c = playTone(int(kRate), 16384); // half scale, one second
    struct Case {
        float vol, pan;
        DWORD global;
        float left, right;
    } cases[] = {
        {1.0f, 0.0f, 10000, 0.5f, 0.5f},  {0.5f, 0.0f, 10000, 0.25f, 0.25f}, {1.0f, -1.0f, 10000, 0.5f, 0.0f},
        {1.0f, 0.5f, 10000, 0.25f, 0.5f}, {1.0f, 0.0f, 5000, 0.25f, 0.25f},  {1.0f, 0.0f, 0, 0.0f, 0.0f},
    };
    // The same channel runs through all the cases, so each one sets all three values again. Six
    // updates of 10 ms use only 60 ms of the one-second tone, which can't run out midway.
    for (const Case& k : cases) {
        BASS_ChannelSetAttribute(c, BASS_ATTRIB_VOL, k.vol);
        BASS_ChannelSetAttribute(c, BASS_ATTRIB_PAN, k.pan);
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, k.global);
        ASSERT_TRUE(BASS_Update(10));
        // 10 ms at 10 frames a millisecond is 100 frames, two floats each: 200.
        ASSERT_EQ(plat::null::lastMixedAudio().size(), size_t(2 * 10 * kRate / 1000));
        EXPECT_NEAR(lastFrame().first, k.left, 1e-4) << k.vol << " " << k.pan << " " << k.global;
        EXPECT_NEAR(lastFrame().second, k.right, 1e-4) << k.vol << " " << k.pan << " " << k.global;
    }
    // Paused output mixes silence and keeps the channel.
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
    BASS_Pause();
    BASS_Update(10);
    EXPECT_EQ(lastFrame().first, 0.0f);
    // The channel reports paused, not stopped, so the same handle sounds again after BASS_Start
    // without another BASS_ChannelPlay.
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PAUSED));
    BASS_Start();
    BASS_Update(10);
    EXPECT_NEAR(lastFrame().first, 0.5f, 1e-4);
}

// Pins the end to the millisecond: 1000 frames at 10 a millisecond still play after 99 ms and are
// used up at 100.
TEST_F(BassMixerTest, ChannelEndsAfterItsLengthAtItsFrequency) {
    const HCHANNEL c = playTone(int(kRate / 10), 8192); // 100 ms at the device rate
    BASS_Update(99);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    BASS_Update(1);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));

    // At double frequency the same sample lasts half as long.
    ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
    // Set after the restart and before any update, so the whole pass runs at 20000 Hz: 1000 frames
    // then last 50 ms.
    BASS_ChannelSetAttribute(c, BASS_ATTRIB_FREQ, float(2 * kRate));
    BASS_Update(49);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    BASS_Update(1);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));
}

// Runs two slides of different lengths at once and judges them by the mixed level, not by the
// attribute values.
TEST_F(BassMixerTest, SlidesReachTheirTargetsAfterTheirTime) {
    const HCHANNEL c = playTone(int(kRate) * 10, 16384);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 0.0f, 200));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_PAN, 1.0f, 400));
    BASS_Update(100);
    // Halfway down in volume, a quarter right in pan (left gain 0.75).
    EXPECT_NEAR(lastFrame().first, 0.5f * 0.5f * 0.75f, 0.01f);
    BASS_Update(100);
    // The right side is checked because the pan is moving right and leaves that side's gain at
    // full; silence there can only come from the volume.
    EXPECT_NEAR(lastFrame().second, 0.0f, 0.003f);
    // Still playing: a slide to zero does not stop the channel.
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 1.0f, 100));
    // Longer than both slides need: the volume takes 100 ms, and the pan, 200 ms into its 400,
    // takes another 200.
    BASS_Update(300);
    // Volume back at one, pan fully right.
    EXPECT_NEAR(lastFrame().first, 0.0f, 1e-4);
    EXPECT_NEAR(lastFrame().second, 0.5f, 1e-4);
}

// Out-of-range values are accepted and held at the nearest limit, so the call still returns true;
// only an unknown attribute or a NaN is refused. No update runs in this test, so the channel can't
// end by itself.
TEST_F(BassMixerTest, AttributesAreHeldInTheirRanges) {
    const HCHANNEL c = playTone(int(kRate), 1000);
    EXPECT_EQ(attribute(c, BASS_ATTRIB_FREQ), float(kRate)); // a new channel: the sample's rate
    EXPECT_EQ(attribute(c, BASS_ATTRIB_VOL), 1.0f);
    EXPECT_EQ(attribute(c, BASS_ATTRIB_PAN), 0.0f);
    // A frequency of zero or below selects the sample's own rate, here 10000, while a small
    // positive one such as 50 is raised to the lower limit of 100.
    const struct {
        DWORD attrib;
        float value, held;
    } cases[] = {
        {BASS_ATTRIB_FREQ, 22050.0f, 22050.0f}, {BASS_ATTRIB_FREQ, 0.0f, float(kRate)},
        {BASS_ATTRIB_FREQ, -5.0f, float(kRate)}, {BASS_ATTRIB_FREQ, 50.0f, 100.0f},
        {BASS_ATTRIB_FREQ, 1e7f, 384000.0f},     {BASS_ATTRIB_VOL, 0.25f, 0.25f},
        {BASS_ATTRIB_VOL, 1.7f, 1.0f},           {BASS_ATTRIB_VOL, -0.001f, 0.0f},
        {BASS_ATTRIB_PAN, -0.3f, -0.3f},         {BASS_ATTRIB_PAN, 3.0f, 1.0f},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(BASS_ChannelSetAttribute(c, k.attrib, k.value));
        // Compared exactly, since a value within the range must come back unchanged and a limit
        // must be hit precisely.
        EXPECT_EQ(attribute(c, k.attrib), k.held) << k.attrib << " " << k.value;
    }
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING)); // setting a volume of 0 stops nothing
    EXPECT_FALSE(BASS_ChannelSetAttribute(c, 4, 1.0f));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    // A NaN compares false with both limits, so clamping by comparison could let it through into
    // the mix; it has to be refused on its own.
    EXPECT_FALSE(BASS_ChannelSetAttribute(c, BASS_ATTRIB_VOL, std::nanf("")));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    float unused = 0.0f;
    EXPECT_FALSE(plat::null::channelAttribute(0, BASS_ATTRIB_VOL, &unused));
}

// Each attribute slides on its own clock. After the first 100 ms the frequency is a fifth of the
// way (12000), the volume halfway from 1 to 0.5 (0.75) and the pan a quarter of the way to -1
// (-0.25).
TEST_F(BassMixerTest, SlidedAttributesMoveLinearlyAndArriveOnTime) {
    const HCHANNEL c = playTone(int(kRate) * 10, 1000);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_FREQ, float(2 * kRate), 500));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 0.5f, 200));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_PAN, -1.0f, 400));
    // The ms values are steps, not times since the start: the rows end at 100, 200, 400, 499, 500
    // and 1000 ms. The 99 and 1 pair catches a frequency slide that arrives early or late, and the
    // last row one that overshoots.
    const struct {
        DWORD ms;
        float freq, vol, pan;
    } steps[] = {
        {100, 1.2f * kRate, 0.75f, -0.25f},
        {100, 1.4f * kRate, 0.5f, -0.5f},
        {200, 1.8f * kRate, 0.5f, -1.0f},
        {99, 1.998f * kRate, 0.5f, -1.0f},
        {1, 2.0f * kRate, 0.5f, -1.0f},
        {500, 2.0f * kRate, 0.5f, -1.0f},
    };
    for (const auto& k : steps) {
        BASS_Update(k.ms);
        EXPECT_NEAR(attribute(c, BASS_ATTRIB_FREQ), k.freq, 1.0f) << k.ms;
        EXPECT_NEAR(attribute(c, BASS_ATTRIB_VOL), k.vol, 1e-4f) << k.ms;
        EXPECT_NEAR(attribute(c, BASS_ATTRIB_PAN), k.pan, 1e-4f) << k.ms;
    }
    // A set ends a slide where it is; a slide of 0 ms is a set.
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 1.0f, 100));
    // Halfway through the slide, with the volume near 0.75. If the slide outlived the set below,
    // the next 100 ms would take the volume to 1.0 instead of leaving it at 0.1.
    BASS_Update(50);
    ASSERT_TRUE(BASS_ChannelSetAttribute(c, BASS_ATTRIB_VOL, 0.1f));
    BASS_Update(100);
    EXPECT_NEAR(attribute(c, BASS_ATTRIB_VOL), 0.1f, 1e-6f);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_PAN, 0.5f, 0));
    // No update comes between the call and this check, so a slide of 0 ms must take effect at once
    // and not at the next mix.
    EXPECT_EQ(attribute(c, BASS_ATTRIB_PAN), 0.5f);
}

// Also shows that the three volumes are separate: changing the stream volume leaves the sample and
// music volumes at 10000.
TEST_F(BassMixerTest, GlobalVolumesReadBackAndARefusedValueKeepsThePrevious) {
    const DWORD options[] = {BASS_CONFIG_GVOL_SAMPLE, BASS_CONFIG_GVOL_STREAM, BASS_CONFIG_GVOL_MUSIC};
    for (DWORD option : options)
        EXPECT_EQ(plat::null::globalVolume(option), 10000) << option;
    ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 2500));
    EXPECT_FALSE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10001));
    EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_STREAM), 2500);
    EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_SAMPLE), 10000);
    EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_MUSIC), 10000);
    // An option that isn't a global volume reads as -1, which no real volume can be.
    EXPECT_EQ(plat::null::globalVolume(7), -1);
}

// Unlike a pause, a stop is final for the channels: BASS_Start lets output run again but each
// channel needs its own BASS_ChannelPlay. A sample channel and a stream are both playing so that
// both kinds are covered.
TEST_F(BassMixerTest, StopEndsEveryChannelAndStartResumesOutputOnly) {
    const HCHANNEL c = playTone(int(kRate) * 10, 16384);
    const std::vector<uint8_t> data = wav(int(kRate) * 10, 16384);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    // Long enough to be cut off by the stop: after 100 of its 1000 ms the volume is near 0.9, and
    // a slide that survived would go on falling in the updates below.
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 0.0f, 1000));
    BASS_Update(100);
    ASSERT_TRUE(BASS_Stop());
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelIsActive(stream), DWORD(BASS_ACTIVE_STOPPED));
    BASS_Update(100);
    EXPECT_EQ(lastFrame().first, 0.0f);
    // Its slide ended with it; played again, the channel sounds at once.
    const float volume = attribute(c, BASS_ATTRIB_VOL);
    ASSERT_TRUE(BASS_ChannelPlay(c, FALSE));
    BASS_Update(100);
    EXPECT_EQ(attribute(c, BASS_ATTRIB_VOL), volume);
    // The stream stays stopped, so the level is this channel's alone: half scale times the volume
    // it was left with.
    EXPECT_NEAR(lastFrame().first, 0.5f * volume, 1e-4);
}

// A negative target means fade out, then stop. A straight line from 1 to -1 would pass zero at 250
// ms; sound at 490 ms shows that the fade to silence takes up the whole 500 ms.
TEST_F(BassMixerTest, VolumeSlideToANegativeTargetStopsTheChannelAtItsEnd) {
    const HCHANNEL c = playTone(int(kRate) * 10, 16384);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, -1.0f, 500));
    BASS_Update(490);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_GT(lastFrame().first, 0.0f);
    // Carries the time to 510 ms, past the end of the slide, so the stop must have happened within
    // this update.
    BASS_Update(20);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));
    BASS_Update(10);
    EXPECT_EQ(lastFrame().first, 0.0f);
}

// With both slots busy, a new channel takes the slot of the one furthest on. The updates between
// the plays set the order: by then the first has played 100 ms and the second 50.
TEST_F(BassMixerTest, MaxPlaybacksWithOverPosTakeOverTheLongestPlaying) {
    const std::vector<uint8_t> data = wav(int(kRate) * 10, 1000);
    const HSAMPLE s = BASS_SampleLoad(TRUE, data.data(), 0, DWORD(data.size()), 2, BASS_SAMPLE_OVER_POS);
    ASSERT_NE(s, 0u);
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, kRate);
    EXPECT_EQ(info.max, 2u);
    EXPECT_EQ(info.chans, 1u);
    // The length is in bytes: 100000 mono frames of two bytes each.
    EXPECT_EQ(info.length, DWORD(kRate * 10 * 2));

    const HCHANNEL first = BASS_SampleGetChannel(s, FALSE);
    BASS_ChannelPlay(first, FALSE);
    BASS_Update(50);
    const HCHANNEL second = BASS_SampleGetChannel(s, FALSE);
    BASS_ChannelPlay(second, FALSE);
    BASS_Update(50);
    ASSERT_NE(first, second);
    // Both slots play: the third takes over the first, which has played longest.
    const HCHANNEL third = BASS_SampleGetChannel(s, FALSE);
    ASSERT_NE(third, 0u);
    // Asking for the third channel is enough to end the first; the third was never played. The old
    // handle is dead, so this call reports stopped and sets BASS_ERROR_HANDLE, which must be read
    // before another BASS call replaces it.
    EXPECT_EQ(BASS_ChannelIsActive(first), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelIsActive(second), DWORD(BASS_ACTIVE_PLAYING));

    // Without an override rule a full sample refuses.
    const HSAMPLE plain = BASS_SampleLoad(TRUE, data.data(), 0, DWORD(data.size()), 1, 0);
    // Takes and plays the only slot, so the next request finds nothing free and has no rule for
    // choosing a channel to end.
    BASS_ChannelPlay(BASS_SampleGetChannel(plain, FALSE), FALSE);
    EXPECT_EQ(BASS_SampleGetChannel(plain, FALSE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);
}

TEST_F(BassMixerTest, StreamsPlayFromTheCallersMemoryAndLoop) {
    // 8-bit stereo, 1000 frames or 100 ms, so this test also covers sample conversion and two
    // source channels.
    const std::vector<uint8_t> data = wav(int(kRate / 10), 16384, int(kRate), 2, 8);
    const HSTREAM looping = BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), BASS_SAMPLE_LOOP);
    const HSTREAM once = BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), 0);
    ASSERT_NE(looping, 0u);
    ASSERT_NE(once, 0u);
    BASS_ChannelPlay(looping, FALSE);
    BASS_ChannelPlay(once, FALSE);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 5000);
    // At 250 ms the looping stream is in its third pass and the other ended at 100 ms, so the
    // level below comes from one stream only. Were both sounding, it would be twice as high.
    BASS_Update(250);
    EXPECT_EQ(BASS_ChannelIsActive(looping), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelIsActive(once), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_NEAR(lastFrame().first, 0.25f, 0.01f); // 8-bit half scale at half stream volume
    EXPECT_TRUE(BASS_StreamFree(looping));
    // A freed handle is no longer valid, so a second free fails with an error and does no harm to
    // other streams.
    EXPECT_FALSE(BASS_StreamFree(looping));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    BASS_Update(10);
    EXPECT_EQ(lastFrame().first, 0.0f);
}

// A sound at another rate than the output's: each output frame lies on the straight
// line between the two source frames around it; past the last frame lies the first
// again for a looping sound, the last held for another. At the output's rate the
// frames come out as they are.
TEST_F(BassMixerTest, ResampledSoundsRunStraightBetweenTheirFrames) {
    // Expected values are in 16-bit units. At half rate each output frame moves 0.5 source frames,
    // so four frames fill eight outputs. The eighth lies at 3.5: without a loop it holds 16000,
    // with one it is halfway from 16000 back to 0, which is 8000. At three quarters the sixth lies
    // at 3.75: 12000 + 0.75 * (-4000 - 12000) = 0.
    struct Case {
        const char* name;
        int rate, channels;
        bool loop;
        std::vector<int16_t> samples;           // interleaved
        std::vector<float> left, right;         // the 10 frames of one millisecond
    } cases[] = {
        {"half rate", 5000, 1, false, {0, 8000, -8000, 16000},
         {0, 4000, 8000, 0, -8000, 4000, 16000, 16000, 0, 0}, {}},
        {"half rate, looping", 5000, 1, true, {0, 8000, -8000, 16000},
         {0, 4000, 8000, 0, -8000, 4000, 16000, 8000, 0, 4000}, {}},
        {"three quarters", 7500, 1, false, {0, 4000, 8000, 12000, -4000},
         {0, 3000, 6000, 9000, 12000, 0, -4000, 0, 0, 0}, {}},
        {"half rate, stereo", 5000, 2, false, {0, 16000, 8000, 0},
         {0, 4000, 8000, 8000, 0, 0, 0, 0, 0, 0}, {16000, 8000, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the output's rate", int(kRate), 1, false, {100, -200, 300},
         {100, -200, 300, 0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case& k : cases) {
        data_.push_back(test::wavFile(k.samples, k.rate, k.channels));
        const HSAMPLE s = BASS_SampleLoad(TRUE, data_.back().data(), 0, DWORD(data_.back().size()), 1,
                                          k.loop ? BASS_SAMPLE_LOOP : 0);
        const HCHANNEL c = BASS_SampleGetChannel(s, FALSE);
        ASSERT_TRUE(BASS_ChannelPlay(c, TRUE)) << k.name;
        // One millisecond is the 10 frames listed in each case, so the whole block is compared and
        // not just its end.
        ASSERT_TRUE(BASS_Update(1));
        const std::vector<float> mix = plat::null::lastMixedAudio();
        ASSERT_EQ(mix.size(), 20u);
        // An empty right list stands for a mono case, where both sides must carry the same values.
        const std::vector<float>& right = k.right.empty() ? k.left : k.right;
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_NEAR(mix[2 * i] * 32768.0f, k.left[i], 0.01f) << k.name << " frame " << i;
            EXPECT_NEAR(mix[2 * i + 1] * 32768.0f, right[i], 0.01f) << k.name << " frame " << i;
        }
        // Channels are summed in the mix, so a looping case left playing would add to the next
        // one.
        BASS_ChannelStop(c);
    }
}

#ifdef QEL_HAVE_VORBISENC
// A streamed OGG holds only a little decoded sound ahead of where it plays, and
// sounds as the same file loaded whole: through its loop and after a restart.
TEST_F(BassMixerTest, OggStreamDecodesAsItPlaysAndSoundsAsTheWholeFile) {
    // Four seconds of sound, so that holding all of it and holding a small part are far apart.
    constexpr int kOggRate = 22050, kOggFrames = kOggRate * 4;
    const std::vector<uint8_t> ogg = test::oggTone(kOggRate, kOggFrames);
    ASSERT_FALSE(ogg.empty());
    // Nine seconds in 100 ms updates, started again from the beginning after five.
    auto play = [&](DWORD handle, size_t* mostHeld) {
        std::vector<float> out;
        EXPECT_TRUE(BASS_ChannelPlay(handle, TRUE));
        for (int step = 0; step < 90; ++step) {
            if (step == 50) {
                EXPECT_TRUE(BASS_ChannelPlay(handle, TRUE));
            }
            EXPECT_TRUE(BASS_Update(100));
            const std::vector<float> mix = plat::null::lastMixedAudio();
            out.insert(out.end(), mix.begin(), mix.end());
            *mostHeld = std::max(*mostHeld, plat::null::decodedFrames(handle));
        }
        EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PLAYING));
        // Silences this handle before the other is played, so each recording holds one sound only.
        BASS_ChannelStop(handle);
        return out;
    };
    const HSAMPLE sample = BASS_SampleLoad(TRUE, ogg.data(), 0, DWORD(ogg.size()), 1, BASS_SAMPLE_LOOP);
    ASSERT_NE(sample, 0u);
    size_t sampleHeld = 0;
    const std::vector<float> whole = play(BASS_SampleGetChannel(sample, FALSE), &sampleHeld);
    const HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), BASS_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u);
    size_t streamHeld = 0;
    const std::vector<float> streamed = play(stream, &streamHeld);

    // The sample is held decoded in full, near 88200 frames, while the stream may hold at most
    // 22050.
    EXPECT_GE(sampleHeld, size_t(kOggFrames) - 2048);
    EXPECT_LE(streamHeld, size_t(kOggRate)); // under a second of the four
    EXPECT_GT(streamHeld, 0u);
    // Has to be an ASSERT: the loop below indexes both recordings by the length of one.
    ASSERT_EQ(streamed.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += std::fabs(streamed[i] - whole[i]) > 1e-6f;
    EXPECT_EQ(differing, 0u);
    float loudest = 0.0f;
    for (float v : whole)
        loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 0.1f); // a tone, not silence, was compared
}

// A decoded OGG reports its length in bytes of 16-bit sound, so 4410 mono frames come to about
// 8820. The margin allows for an encoder that doesn't keep the exact frame count.
TEST_F(BassMixerTest, OggSampleDecodes) {
    const std::vector<uint8_t> data = test::oggTone();
    ASSERT_FALSE(data.empty());
    const HSAMPLE s = BASS_SampleLoad(TRUE, data.data(), 0, DWORD(data.size()), 1, 0);
    ASSERT_NE(s, 0u) << BASS_ErrorGetCode();
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 1u);
    EXPECT_NEAR(double(info.length), 4410.0 * 2, 2048.0);
}

// An OGG cut before its first audio page is whole holds no sound and is refused;
// cut later, it keeps the audio of its complete pages. A damaged or missing page
// is refused.
TEST_F(BassMixerTest, CutOggKeepsItsCompletePagesAndDamagedOggIsRefused) {
    const std::vector<uint8_t> full = test::oggTone(22050, 22050 * 10);
    ASSERT_FALSE(full.empty());
    // Page starts, found by the "OggS" mark that opens each Ogg page. The cuts and the damage
    // below are placed relative to them.
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= full.size(); ++i)
        if (std::memcmp(full.data() + i, "OggS", 4) == 0)
            pages.push_back(i);
    ASSERT_GE(pages.size(), 5u); // the id header, the other two headers, then audio
    // Pages 0 and 1 hold the headers and page 2 the first audio, so that audio is complete from
    // the byte where page 3 starts. A cut exactly there must already load.
    const size_t firstAudioEnd = pages[3];
    const HSAMPLE whole = BASS_SampleLoad(TRUE, full.data(), 0, DWORD(full.size()), 1, 0);
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(whole, &info));
    const DWORD fullLength = info.length;

    // Cuts at and beside every page boundary, and some between.
    std::vector<size_t> cuts;
    // For the first page p is 0 and p - 1 wraps to the largest size_t; the upper bound drops it,
    // and the lower bound drops the cut at 0.
    for (size_t p : pages)
        for (size_t cut : {p - 1, p, p + 1})
            if (cut > 0 && cut < full.size())
                cuts.push_back(cut);
    // A step unrelated to the page layout puts cuts inside headers and page bodies as well.
    for (size_t cut = 1; cut < full.size(); cut += 397)
        cuts.push_back(cut);
    for (size_t cut : cuts) {
        const std::vector<uint8_t> copy(full.begin(), full.begin() + long(cut));
        const HSAMPLE s = BASS_SampleLoad(TRUE, copy.data(), 0, DWORD(copy.size()), 1, 0);
        if (cut < firstAudioEnd) {
            EXPECT_EQ(s, 0u) << cut;
            EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << cut;
        } else {
            ASSERT_NE(s, 0u) << cut;
            ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
            // Strictly shorter, because any cut before the end leaves at least the last page
            // incomplete.
            EXPECT_LT(info.length, fullLength) << cut;
        }
    }

    // Damage anywhere past the headers is refused, even where the decoder alone
    // would just stop early.
    const size_t page = pages[3];
    // Returns a copy with a run of bytes changed. The XOR mask isn't zero, so every byte in the
    // run really differs, and the size stays the same.
    auto flipped = [&](size_t from, size_t count) {
        std::vector<uint8_t> v = full;
        for (size_t i = from; i < from + count; ++i)
            v[i] ^= 0xA5;
        return v;
    };
    std::vector<uint8_t> gap = full; // one whole page missing
    // Removes exactly one page, so the pages that remain are each intact and only their sequence
    // shows the gap. This is why at least five pages are required above.
    gap.erase(gap.begin() + long(page), gap.begin() + long(pages[4]));
    std::vector<uint8_t> garbage = full; // bytes between two pages
    garbage.insert(garbage.begin() + long(page), 7, uint8_t(0x42));
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"page header", flipped(page + 10, 40)},
        {"page body", flipped(page + 200, 40)},
        {"one byte of the last page", flipped(pages.back() + 100, 1)},
        {"missing page", gap},
        {"garbage between pages", garbage},
    };
    for (const auto& k : cases) {
        const std::vector<uint8_t> copy = k.data;
        // Made through the stream call, which decodes as it plays: the damage has to be found when
        // the stream is created, even when it lies in the last page.
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, copy.data(), 0, copy.size(), 0), 0u) << k.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << k.name;
    }
}
#endif

// Starts from a valid WAV and breaks one thing at a time, so each refusal has a single cause.
// Samples and streams must refuse the same inputs with the same error.
TEST_F(BassMixerTest, DamagedInputsAreRefused) {
    const std::vector<uint8_t> good = wav(100, 1000);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    // Overwrites bytes in a copy of the good file without changing its length; at plus the number
    // of bytes must stay within it. The offsets used below are those of a WAV with a 44-byte
    // header.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::memcpy(v.data() + at, bytes.data(), bytes.size());
        return v;
    };
    // The huge sizes also test the arithmetic: 44 + 0xffffffff wraps to 43 in 32 bits and would
    // look as if it fitted. The block align of 4 is wrong because 16-bit mono takes 2 bytes a
    // frame.
    std::vector<Case> cases = {
        {"empty", {}},
        {"riff only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"huge fmt chunk", patched(16, {0xff, 0xff, 0xff, 0x7f})},
        {"huge data chunk", patched(40, {0xff, 0xff, 0xff, 0xff})},
        {"not PCM", patched(20, {3, 0})},
        {"three channels", patched(22, {3, 0})},
        {"zero rate", patched(24, {0, 0, 0, 0})},
        {"24 bits", patched(34, {24, 0})},
        {"wrong block align", patched(32, {4, 0})},
        {"not WAVE", patched(8, {'A', 'V', 'I', ' '})},
        {"ogg garbage", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3}},
    };
#ifdef QEL_HAVE_VORBISENC
    const std::vector<uint8_t> vorbis = test::oggTone();
    cases.push_back({"ogg headers cut", std::vector<uint8_t>(vorbis.begin(), vorbis.begin() + 60)});
    std::vector<uint8_t> flipped = vorbis;
    // Leaves the first 30 bytes alone, so the data still opens as an Ogg page and the damage is
    // met further in.
    for (size_t i = 30; i < flipped.size() && i < 400; ++i)
        flipped[i] ^= 0x5a;
    cases.push_back({"ogg headers damaged", flipped});
#endif
    for (const Case& k : cases) {
        // Each input in its own block, so a read past its end shows under a sanitiser.
        std::vector<uint8_t> copy(k.data);
        // An empty vector may give a null data pointer. The address of the vector itself stands
        // in, so the call gets a valid pointer with length 0 and is refused for the length.
        const void* p = copy.empty() ? static_cast<const void*>(&copy) : copy.data();
        EXPECT_EQ(BASS_SampleLoad(TRUE, p, 0, DWORD(copy.size()), 1, 0), 0u) << k.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << k.name;
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, p, 0, copy.size(), 0), 0u) << k.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << k.name;
    }
    // A WAV cut anywhere is refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> copy(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(BASS_SampleLoad(TRUE, copy.empty() ? good.data() : copy.data(), 0, DWORD(cut), 1, 0), 0u) << cut;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << cut;
    }
    // An offset past the block is refused, not read.
    EXPECT_EQ(BASS_SampleLoad(TRUE, good.data(), good.size() + 1, DWORD(good.size()), 1, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
}

} // namespace
