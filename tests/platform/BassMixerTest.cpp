// The BASS mixer in the null backend, where BASS_Update(ms) is the only clock:
// levels and pan of a mixed tone, slides reaching their targets in time, a
// fading channel stopping, playback limits with takeover, streams, and damaged
// WAV/OGG inputs refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qelplat/bass.h"
#include "qelplat/bass_mixer.h"
#include "qelplat/media_backend.h"

#ifdef QEL_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace {

constexpr DWORD kRate = 10000; // device rate: 10 frames per millisecond

void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, uint16_t(x));
    put16(v, uint16_t(x >> 16));
}

// A mono 16-bit WAV holding a constant level (a DC "tone" keeps levels exact).
std::vector<uint8_t> wav(int frames, int16_t level, int rate = int(kRate), int channels = 1, int bits = 16) {
    const uint32_t bytes = uint32_t(frames * channels * bits / 8);
    std::vector<uint8_t> v;
    for (char c : std::string("RIFF"))
        v.push_back(uint8_t(c));
    put32(v, 36 + bytes);
    for (char c : std::string("WAVEfmt "))
        v.push_back(uint8_t(c));
    put32(v, 16);
    put16(v, 1);
    put16(v, uint16_t(channels));
    put32(v, uint32_t(rate));
    put32(v, uint32_t(rate * channels * bits / 8));
    put16(v, uint16_t(channels * bits / 8));
    put16(v, uint16_t(bits));
    for (char c : std::string("data"))
        v.push_back(uint8_t(c));
    put32(v, bytes);
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 16)
            put16(v, uint16_t(level));
        else
            v.push_back(uint8_t(128 + (level >> 8)));
    }
    return v;
}

#ifdef QEL_HAVE_VORBISENC
// A short mono OGG Vorbis tone, encoded here.
std::vector<uint8_t> ogg() {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, 22050, 0.4f) != 0)
        return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_page og;
    auto append = [&] {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    while (ogg_stream_flush(&os, &og))
        append();
    const int frames = 4410;
    float** buffer = vorbis_analysis_buffer(&vd, frames);
    for (int i = 0; i < frames; ++i)
        buffer[0][i] = 0.5f * std::sin(float(i) * 0.1f);
    vorbis_analysis_wrote(&vd, frames);
    vorbis_analysis_wrote(&vd, 0);
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
            ogg_stream_packetin(&os, &op);
            while (ogg_stream_pageout(&os, &og))
                append();
        }
    }
    while (ogg_stream_flush(&os, &og))
        append();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
#endif

class BassMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetAudio();
        ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr, nullptr));
    }
    void TearDown() override {
        BASS_Free();
        plat::null::resetAudio();
    }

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
        const std::vector<float> mix = plat::null::lastMixedAudio();
        if (mix.size() < 2)
            return {0.0f, 0.0f};
        return {mix[mix.size() - 2], mix.back()};
    }

    std::vector<std::vector<uint8_t>> data_;
};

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
    for (const Case& k : cases) {
        BASS_ChannelSetAttribute(c, BASS_ATTRIB_VOL, k.vol);
        BASS_ChannelSetAttribute(c, BASS_ATTRIB_PAN, k.pan);
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, k.global);
        ASSERT_TRUE(BASS_Update(10));
        ASSERT_EQ(plat::null::lastMixedAudio().size(), size_t(2 * 10 * kRate / 1000));
        EXPECT_NEAR(lastFrame().first, k.left, 1e-4) << k.vol << " " << k.pan << " " << k.global;
        EXPECT_NEAR(lastFrame().second, k.right, 1e-4) << k.vol << " " << k.pan << " " << k.global;
    }
    // Paused output mixes silence and keeps the channel.
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, 10000);
    BASS_Pause();
    BASS_Update(10);
    EXPECT_EQ(lastFrame().first, 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PAUSED));
    BASS_Start();
    BASS_Update(10);
    EXPECT_NEAR(lastFrame().first, 0.5f, 1e-4);
}

TEST_F(BassMixerTest, ChannelEndsAfterItsLengthAtItsFrequency) {
    const HCHANNEL c = playTone(int(kRate / 10), 8192); // 100 ms at the device rate
    BASS_Update(99);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    BASS_Update(1);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));

    // At double frequency the same sample lasts half as long.
    ASSERT_TRUE(BASS_ChannelPlay(c, TRUE));
    BASS_ChannelSetAttribute(c, BASS_ATTRIB_FREQ, float(2 * kRate));
    BASS_Update(49);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    BASS_Update(1);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));
}

TEST_F(BassMixerTest, SlidesReachTheirTargetsAfterTheirTime) {
    const HCHANNEL c = playTone(int(kRate) * 10, 16384);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 0.0f, 200));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_PAN, 1.0f, 400));
    BASS_Update(100);
    // Halfway down in volume, a quarter right in pan (left gain 0.75).
    EXPECT_NEAR(lastFrame().first, 0.5f * 0.5f * 0.75f, 0.01f);
    BASS_Update(100);
    EXPECT_NEAR(lastFrame().second, 0.0f, 0.003f);
    // Still playing: a slide to zero does not stop the channel.
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, 1.0f, 100));
    BASS_Update(300);
    // Volume back at one, pan fully right.
    EXPECT_NEAR(lastFrame().first, 0.0f, 1e-4);
    EXPECT_NEAR(lastFrame().second, 0.5f, 1e-4);
}

TEST_F(BassMixerTest, VolumeSlideToANegativeTargetStopsTheChannelAtItsEnd) {
    const HCHANNEL c = playTone(int(kRate) * 10, 16384);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(c, BASS_ATTRIB_VOL, -1.0f, 500));
    BASS_Update(490);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_GT(lastFrame().first, 0.0f);
    BASS_Update(20);
    EXPECT_EQ(BASS_ChannelIsActive(c), DWORD(BASS_ACTIVE_STOPPED));
    BASS_Update(10);
    EXPECT_EQ(lastFrame().first, 0.0f);
}

TEST_F(BassMixerTest, MaxPlaybacksWithOverPosTakeOverTheLongestPlaying) {
    const std::vector<uint8_t> data = wav(int(kRate) * 10, 1000);
    const HSAMPLE s = BASS_SampleLoad(TRUE, data.data(), 0, DWORD(data.size()), 2, BASS_SAMPLE_OVER_POS);
    ASSERT_NE(s, 0u);
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, kRate);
    EXPECT_EQ(info.max, 2u);
    EXPECT_EQ(info.chans, 1u);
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
    EXPECT_EQ(BASS_ChannelIsActive(first), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelIsActive(second), DWORD(BASS_ACTIVE_PLAYING));

    // Without an override rule a full sample refuses.
    const HSAMPLE plain = BASS_SampleLoad(TRUE, data.data(), 0, DWORD(data.size()), 1, 0);
    BASS_ChannelPlay(BASS_SampleGetChannel(plain, FALSE), FALSE);
    EXPECT_EQ(BASS_SampleGetChannel(plain, FALSE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);
}

TEST_F(BassMixerTest, StreamsPlayFromTheCallersMemoryAndLoop) {
    const std::vector<uint8_t> data = wav(int(kRate / 10), 16384, int(kRate), 2, 8);
    const HSTREAM looping = BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), BASS_SAMPLE_LOOP);
    const HSTREAM once = BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), 0);
    ASSERT_NE(looping, 0u);
    ASSERT_NE(once, 0u);
    BASS_ChannelPlay(looping, FALSE);
    BASS_ChannelPlay(once, FALSE);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 5000);
    BASS_Update(250);
    EXPECT_EQ(BASS_ChannelIsActive(looping), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelIsActive(once), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_NEAR(lastFrame().first, 0.25f, 0.01f); // 8-bit half scale at half stream volume
    EXPECT_TRUE(BASS_StreamFree(looping));
    EXPECT_FALSE(BASS_StreamFree(looping));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    BASS_Update(10);
    EXPECT_EQ(lastFrame().first, 0.0f);
}

#ifdef QEL_HAVE_VORBISENC
TEST_F(BassMixerTest, OggSampleDecodes) {
    const std::vector<uint8_t> data = ogg();
    ASSERT_FALSE(data.empty());
    const HSAMPLE s = BASS_SampleLoad(TRUE, data.data(), 0, DWORD(data.size()), 1, 0);
    ASSERT_NE(s, 0u) << BASS_ErrorGetCode();
    BASS_SAMPLE info{};
    ASSERT_TRUE(BASS_SampleGetInfo(s, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 1u);
    EXPECT_NEAR(double(info.length), 4410.0 * 2, 2048.0);
}
#endif

TEST_F(BassMixerTest, DamagedInputsAreRefused) {
    const std::vector<uint8_t> good = wav(100, 1000);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::memcpy(v.data() + at, bytes.data(), bytes.size());
        return v;
    };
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
    const std::vector<uint8_t> vorbis = ogg();
    cases.push_back({"ogg headers cut", std::vector<uint8_t>(vorbis.begin(), vorbis.begin() + 60)});
    std::vector<uint8_t> flipped = vorbis;
    for (size_t i = 30; i < flipped.size() && i < 400; ++i)
        flipped[i] ^= 0x5a;
    cases.push_back({"ogg headers damaged", flipped});
#endif
    for (const Case& k : cases) {
        // Each input in its own block, so a read past its end shows under a sanitiser.
        std::vector<uint8_t> copy(k.data);
        const void* p = copy.empty() ? static_cast<const void*>(&copy) : copy.data();
        EXPECT_EQ(BASS_SampleLoad(TRUE, p, 0, DWORD(copy.size()), 1, 0), 0u) << k.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << k.name;
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, p, 0, copy.size(), 0), 0u) << k.name;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM) << k.name;
    }
    // An offset past the block is refused, not read.
    EXPECT_EQ(BASS_SampleLoad(TRUE, good.data(), good.size() + 1, DWORD(good.size()), 1, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
}

} // namespace
