// The audio owner on the null audio backend: start-up on a device or muted, its
// log, the configuration written back, the global volumes, error names, and the
// pause with the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/QelAudio.h"
#include "media/GraphicsFixture.h"
#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "qelplat/media_backend.h"

namespace {

// Creates the audio owner on a null backend and checks what it leaves behind: log lines,
// configuration values and the backend's global volumes. A fixture test arranges devices and
// settings first, because start-up happens in the constructor. The messages logged there are then
// searched, either whole through logged() or as a run of lines. The fixture holds the object in
// one pointer and TearDown deletes whatever is still in it. The error name tests need no fixture,
// since they call a static function.
class QelAudioTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        plat::null::resetAudio();
        GraphicsFixture::SetUp();
    }
    void TearDown() override {
        // The object goes while the base fixture still stands, because its destructor writes to
        // the configuration. Deleting null does nothing, so a test that never got as far as
        // creating it still ends well.
        delete audio;
        GraphicsFixture::TearDown();
        plat::null::resetAudio();
    }
    bool logged(const std::string& message) {
        const auto lines = logMessages("QelAudio::QelAudio");
        // The whole message must match, trailing spaces included; a prefix is not enough.
        return std::find(lines.begin(), lines.end(), message) != lines.end();
    }
    QelAudio* audio = nullptr;
};

TEST_F(QelAudioTest, MutedByConfigurationListsDevicesAndStartsTheNoSoundDevice) {
    plat::null::setAudioDevices({{"Speakers", "spk", true}});
    config().setBool("QelAudio", "bMute", true);
    audio = new QelAudio;
    EXPECT_TRUE(audio->bMute);
    EXPECT_TRUE(logged("-1.  (default device)"));
    EXPECT_TRUE(logged("Sound has been muted."));
    EXPECT_TRUE(logged("Attempting to initialize device 0 (mute)..."));
    // Muting by configuration goes straight to device 0, without first trying the default device.
    EXPECT_FALSE(logged("Attempting to initialize device -1..."));
    EXPECT_TRUE(logged("Started."));
}

// The null backend opens no real output: every device but 0 fails, in order, and
// the run goes on muted.
TEST_F(QelAudioTest, TriesDefaultThenEachDeviceSkippingZeroThenRunsMuted) {
    plat::null::setAudioDevices({{"Speakers", "spk", true}, {"Headset", "hs", false}});
    audio = new QelAudio;
    EXPECT_TRUE(audio->bMute);
    const std::vector<std::string> lines = logMessages("QelAudio::QelAudio");
    const std::vector<std::string> expected = {
        "Creating audio: 22050 Hz.",
        "Attempting to initialize device -1...",
        "... failed with 'BASS_ERROR_NOTAVAIL'",
        "Attempting to initialize device 1...",
        "... failed with 'BASS_ERROR_NOTAVAIL'",
        "Attempting to initialize device 2...",
        "... failed with 'BASS_ERROR_NOTAVAIL'",
        "Attempting to initialize device 0 (mute)...",
    };
    auto at = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_NE(at, lines.end());
    // The copy stops at the end of the log: if only three lines follow the first match, three are
    // compared with eight and the test fails, without reading past the end.
    EXPECT_EQ(std::vector<std::string>(at, at + std::min<long>(expected.size(), lines.end() - at)), expected);
    EXPECT_TRUE(logged("1.  Speakers (driver=spk) flags=ENABLED DEFAULT "));
}

TEST_F(QelAudioTest, WritesDefaultsAndFrequencyBack) {
    audio = new QelAudio;
    // The fallbacks passed here, 0 and true, differ from the expected values, so a missing key
    // cannot pass for a written default.
    EXPECT_EQ(config().readInt("QelAudio", "channels", 0), 32);
    EXPECT_FALSE(config().readBool("QelAudio", "bMute", true));
    audio->frequency = 44100;
    delete audio;
    // Cleared so that TearDown does not delete the object a second time.
    audio = nullptr;
    EXPECT_EQ(config().readInt("QelAudio", "frequency", 0), 44100);
}

TEST_F(QelAudioTest, SetVolumeGivesMusicAndStreamsTheTruncatedTenThousandths) {
    audio = new QelAudio;
    // The volume is multiplied by 10000 and cut, not rounded: 0.99999 gives 9999.9 and so 9999,
    // where rounding would give 10000.
    const std::pair<float, int> cases[] = {{0.5f, 5000}, {1.0f, 10000}, {0.0f, 0}, {1.0f / 3.0f, 3333},
                                           {0.99999f, 9999}, {11.0f / 24.0f, 4583}};
    for (const auto& [volume, expected] : cases) {
        audio->setVolume(volume);
        EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_MUSIC), expected) << volume;
        EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_STREAM), expected) << volume;
    }
    EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_SAMPLE), 10000); // set by the game's settings only
}

TEST_F(QelAudioTest, WithoutAnyOutputDeviceRunsMuted) {
    audio = new QelAudio;
    EXPECT_TRUE(audio->bMute);
    EXPECT_TRUE(logged("Attempting to initialize device -1..."));
    EXPECT_TRUE(logged("Attempting to initialize device 0 (mute)..."));
}

TEST(QelAudioErrors, NamesKnownCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, "BASS_OK"}, {8, "BASS_ERROR_INIT"}, {23, "BASS_ERROR_DEVICE"}, {45, "BASS_ERROR_ENDED"},
        {-1, "BASS_ERROR_UNKNOWN"}};
    for (const auto& [code, name] : cases) EXPECT_EQ(QelAudio::getBASSErrorString(code), name) << code;
}

TEST(QelAudioErrorsDeathTest, UnknownCodeIsFatal) {
    // The call ends the process, so it runs in a child process. Code 10 is printed as eight
    // hexadecimal digits.
    EXPECT_EXIT(QelAudio::getBASSErrorString(10), ::testing::ExitedWithCode(255),
                "Unknown BASS error: 0000000a");
}

} // namespace
