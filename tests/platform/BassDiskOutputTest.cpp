// The real audio backend end to end: SDL's disk driver writes what the mixer
// gives the output device to a file, where a played tone must show at its
// volume and pan, and the mixing load reads as a share of the output's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qelplat/backend.h"
#include "qelplat/bass.h"
#include "qelplat/media_backend.h"
#include "support/AudioFiles.h"
#include "support/TestRoot.h"

namespace {

constexpr int kRate = 44100;
constexpr double kToneHz = 441.0; // 100 frames a period at the output rate
constexpr double kAmplitude = 0.8;
constexpr size_t kMeasuredFrames = 4400; // 44 whole periods

// Sets an environment variable for the life of the object, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

class BassDiskOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetAudio(); // SDL audio starts again with the driver below
        plat::selectBackend(plat::Backend::Real);
    }
    void TearDown() override {
        plat::null::resetAudio();
        plat::selectBackend(plat::Backend::Null);
    }

    test::TempDir dir;
    const std::string output = dir.file("output.raw");
    ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv file{"SDL_DISKAUDIOFILE", output};
    ScopedEnv delay{"SDL_DISKAUDIODELAY", "1"}; // ms between buffers: faster than real time
};

double rms(const std::vector<float>& samples, size_t first, size_t side) {
    double sum = 0.0;
    for (size_t i = 0; i < kMeasuredFrames; ++i) {
        const double v = samples[2 * (first + i) + side];
        sum += v * v;
    }
    return std::sqrt(sum / double(kMeasuredFrames));
}

TEST_F(BassDiskOutputTest, PlayedToneReachesTheOutputAtItsVolumeAndPan) {
    ASSERT_TRUE(BASS_Init(-1, kRate, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
    BASS_INFO info{};
    ASSERT_TRUE(BASS_GetInfo(&info));
    ASSERT_EQ(info.freq, DWORD(kRate));

    const std::vector<uint8_t> tone =
        test::wavFile(test::sineSamples(kRate, kToneHz, kRate, kAmplitude), kRate);
    const HSAMPLE sample = BASS_SampleLoad(TRUE, tone.data(), 0, DWORD(tone.size()), 1, BASS_SAMPLE_LOOP);
    ASSERT_NE(sample, 0u);
    const HCHANNEL channel = BASS_SampleGetChannel(sample, FALSE);
    ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 0.5f));
    ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, 0.5f));
    ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));

    // Wait for a good stretch of output after the start; the driver writes it as it
    // goes, and on a busy machine the silence written before the start can be long.
    std::error_code ec;
    const uintmax_t written = std::filesystem::file_size(output, ec);
    const uintmax_t wanted = (ec ? 0 : written) + 64 * 1024 * sizeof(float);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(output, ec) < wanted || ec) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the disk driver wrote too little";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const float cpu = BASS_GetCPU();
    EXPECT_GT(cpu, 0.0f);
    EXPECT_LT(cpu, 100.0f);
    ASSERT_TRUE(BASS_Free()); // closes the device: the file is complete
    EXPECT_EQ(BASS_GetCPU(), 0.0f);

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));

    // Silence until the channel started, then the tone.
    size_t onset = 0;
    while (2 * onset + 1 < samples.size() && samples[2 * onset] == 0.0f && samples[2 * onset + 1] == 0.0f)
        ++onset;
    ASSERT_LE(2 * (onset + kMeasuredFrames), samples.size());

    // Balance law at pan 0.5: the left side at half, the right at full channel volume.
    const double full = kAmplitude / std::sqrt(2.0);
    EXPECT_NEAR(rms(samples, onset, 0), full * 0.5 * 0.5, full * 0.005);
    EXPECT_NEAR(rms(samples, onset, 1), full * 0.5, full * 0.005);
    int crossings = 0;
    for (size_t i = onset + 1; i < onset + kMeasuredFrames; ++i)
        crossings += (samples[2 * i - 1] < 0.0f) != (samples[2 * i + 1] < 0.0f);
    EXPECT_NEAR(crossings, 2 * kMeasuredFrames * kToneHz / kRate, 2);
}

} // namespace
