// The BASS calls on the null backend: the device list with the no-sound device,
// start-up on device 0 after the outputs refuse, the global controls, and the
// calls that have no mixer behind them failing with an error code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qelplat/backend.h"
#include "qelplat/bass.h"
#include "qelplat/media_backend.h"

namespace {

// Checks the parts of the library that need no sound data: listing devices, starting and freeing,
// global settings, and the error code each refusal leaves. The fixture clears the audio state
// before a test and frees the library after it, so a test may end with the library started or not.
// Tests that need outputs set up a device list first; entry n of that list becomes device n + 1,
// since device 0 is the no-sound device. Error codes are read right after the call they belong to,
// because a later call replaces them. The last test stands outside the fixture and switches to the
// real backend and back.
class BassNullTest : public ::testing::Test {
protected:
    void SetUp() override { plat::null::resetAudio(); }
    void TearDown() override {
        BASS_Free();
        plat::null::resetAudio();
    }
};

TEST_F(BassNullTest, ListsTheNoSoundDeviceThenTheOutputs) {
    plat::null::setAudioDevices({{"Speakers", "pulse", false}, {"Headset", "pulse", true}});
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    EXPECT_EQ(info.flags, DWORD(BASS_DEVICE_ENABLED));

    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_STREQ(info.name, "Speakers");
    EXPECT_STREQ(info.driver, "pulse");
    EXPECT_EQ(info.flags, DWORD(BASS_DEVICE_ENABLED));
    ASSERT_TRUE(BASS_GetDeviceInfo(2, &info));
    EXPECT_STREQ(info.name, "Headset");
    // The default mark follows the flag given in the list, not the position: the second output
    // carries it and the first doesn't.
    EXPECT_EQ(info.flags, DWORD(BASS_DEVICE_ENABLED | BASS_DEVICE_DEFAULT));

    // One past the last device fails, which is how a caller that counts upwards finds the end of
    // the list.
    EXPECT_FALSE(BASS_GetDeviceInfo(3, &info));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

// Two kinds of refusal are told apart: an output that is listed but can't be opened gives
// BASS_ERROR_NOTAVAIL, and a number beyond the list, here 2, gives BASS_ERROR_DEVICE.
TEST_F(BassNullTest, OutputsRefuseSoStartUpFallsBackToTheNoSoundDevice) {
    plat::null::setAudioDevices({{"Speakers", "pulse", true}});
    // The default device, then each output, as the audio owner tries them.
    for (int device : {-1, 1}) {
        EXPECT_FALSE(BASS_Init(device, 22050, BASS_DEVICE_3D, nullptr, nullptr)) << device;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL) << device;
    }
    EXPECT_FALSE(BASS_Init(2, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);

    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    // Success clears the code left by the refusals above.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_EQ(info.flags, DWORD(BASS_DEVICE_ENABLED | BASS_DEVICE_INIT));

    // A second start without a free in between is refused, even with the same arguments.
    EXPECT_FALSE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);

    BASS_INFO out{};
    ASSERT_TRUE(BASS_GetInfo(&out));
    EXPECT_EQ(out.freq, 22050u);
    EXPECT_EQ(out.initflags, DWORD(BASS_DEVICE_3D));

    // Freed, the library can be started again.
    ASSERT_TRUE(BASS_Free());
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_EQ(info.flags, DWORD(BASS_DEVICE_ENABLED));
    // A different rate and flags are accepted after the free; TearDown releases this one.
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
}

TEST_F(BassNullTest, OutputControlNeedsAStartedLibrary) {
    struct Call {
        const char* name;
        BOOL (*call)();
    };
    // Free has to stay last: the second loop goes through the list on a started library, and any
    // call placed after Free would fail. The lambdas capture nothing, so they convert to the plain
    // function pointer in Call.
    const Call calls[] = {
        {"Update", [] { return BASS_Update(100); }}, {"Start", [] { return BASS_Start(); }},
        {"Stop", [] { return BASS_Stop(); }},        {"Pause", [] { return BASS_Pause(); }},
        {"Free", [] { return BASS_Free(); }},
    };
    for (const Call& c : calls) {
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT) << c.name;
    }
    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    for (const Call& c : calls) {
        EXPECT_TRUE(c.call()) << c.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK) << c.name;
    }
    // The loop ended with Free, so this reads the load with no device open.
    EXPECT_EQ(BASS_GetCPU(), 0.0f);
}

// The library isn't started here, so these settings can be made before BASS_Init. Both ends of the
// range are accepted and the first value above it is refused.
TEST_F(BassNullTest, GlobalVolumesTakeZeroToTenThousand) {
    for (DWORD option : {BASS_CONFIG_GVOL_SAMPLE, BASS_CONFIG_GVOL_STREAM, BASS_CONFIG_GVOL_MUSIC}) {
        EXPECT_TRUE(BASS_SetConfig(option, 5000)) << option;
        EXPECT_TRUE(BASS_SetConfig(option, 0)) << option;
        EXPECT_TRUE(BASS_SetConfig(option, 10000)) << option;
        EXPECT_FALSE(BASS_SetConfig(option, 10001)) << option;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM) << option;
    }
    EXPECT_FALSE(BASS_SetConfig(7, 1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
}

TEST_F(BassNullTest, SamplesStreamsAndChannelsFailWithoutAMixer) {
    const unsigned char data[16] = {};
    // Started first, so the failures below come from the 16 zero bytes, which are neither WAV nor
    // OGG, and not from BASS_ERROR_INIT.
    ASSERT_TRUE(BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr));
    EXPECT_EQ(BASS_SampleLoad(TRUE, data, 0, sizeof(data), 2, BASS_SAMPLE_OVER_POS), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, data, 0, sizeof(data), BASS_SAMPLE_LOOP), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);

    // Handle 0 is what a muted program holds: every call on it fails quietly.
    BASS_SAMPLE sample{};
    EXPECT_FALSE(BASS_SampleGetInfo(0, &sample));
    EXPECT_EQ(BASS_SampleGetChannel(0, FALSE), 0u);
    EXPECT_FALSE(BASS_ChannelPlay(0, TRUE));
    EXPECT_FALSE(BASS_ChannelSetAttribute(0, BASS_ATTRIB_VOL, 0.5f));
    EXPECT_FALSE(BASS_ChannelSlideAttribute(0, BASS_ATTRIB_VOL, -0.001f, 500));
    EXPECT_FALSE(BASS_ChannelStop(0));
    EXPECT_FALSE(BASS_StreamFree(0));
    // Stopped is also the answer for a valid channel that has ended; only the error code shows
    // that the handle itself is bad.
    EXPECT_EQ(BASS_ChannelIsActive(0), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST(BassRealTest, ListsTheNoSoundDeviceFirst) {
    // The last argument 0 keeps a driver already set in the environment; the dummy driver is only
    // the default, so the test can run without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::null::resetAudio();
    plat::selectBackend(plat::Backend::Real);
    BASS_DEVICEINFO info{};
    const bool listed = BASS_GetDeviceInfo(0, &info);
    // Device 0 is read above, so counting starts at 1 and ends at the first number refused.
    DWORD count = 1;
    while (BASS_GetDeviceInfo(count, &info))
        ++count;
    // The results are stored and checked only after the null backend is selected again, so the
    // tests that follow don't run on the real one.
    const bool noSoundStarts = BASS_Init(0, 22050, BASS_DEVICE_3D, nullptr, nullptr);
    BASS_Free();
    plat::selectBackend(plat::Backend::Null);
    plat::null::resetAudio();

    EXPECT_TRUE(listed);
    EXPECT_TRUE(noSoundStarts);
    EXPECT_LT(count, 1000u);
}

} // namespace
