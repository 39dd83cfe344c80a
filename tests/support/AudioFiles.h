// Sound files made in memory for the audio tests, the audio benchmark and the
// decoder's seed files: PCM WAV of given samples, and a short OGG Vorbis tone
// where the encoder is present (QEL_HAVE_VORBISENC).
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#ifdef QEL_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace test {

// A WAV of interleaved 16-bit samples, stored as 16-bit or (bits 8) unsigned 8-bit PCM.
inline std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, int rate, int channels = 1,
                                    int bits = 16) {
    std::vector<uint8_t> v;
    auto u16 = [&](uint32_t x) {
        v.push_back(uint8_t(x));
        v.push_back(uint8_t(x >> 8));
    };
    auto u32 = [&](uint32_t x) {
        u16(x & 0xFFFF);
        u16(x >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            v.push_back(uint8_t(t[i]));
    };
    const uint32_t bytes = uint32_t(samples.size()) * uint32_t(bits / 8);
    tag("RIFF");
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(uint32_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * bits / 8));
    u16(uint32_t(channels * bits / 8));
    u16(uint32_t(bits));
    tag("data");
    u32(bytes);
    for (int16_t s : samples) {
        if (bits == 16)
            u16(uint16_t(s));
        else
            v.push_back(uint8_t(128 + (s >> 8)));
    }
    return v;
}

// A WAV that holds one level throughout (a DC "tone" keeps mixed levels exact).
inline std::vector<uint8_t> constantWav(int frames, int16_t level, int rate, int channels = 1,
                                        int bits = 16) {
    return wavFile(std::vector<int16_t>(size_t(frames) * size_t(channels), level), rate, channels, bits);
}

// Mono sine samples: `frames` frames of `hz` at `rate`, peak `amplitude` (0..1).
inline std::vector<int16_t> sineSamples(int frames, double hz, int rate, double amplitude) {
    std::vector<int16_t> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[size_t(i)] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate)));
    return s;
}

inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

#ifdef QEL_HAVE_VORBISENC
// A mono OGG Vorbis sine of `frames` frames at `rate`; empty when the encoder refuses.
inline std::vector<uint8_t> oggTone(int rate = 22050, int frames = 4410, float quality = 0.4f) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1); // a fixed serial number keeps the bytes reproducible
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

// oggTone with its middle page given to another stream (its checksum set again): every
// page is whole, but the tone's own pages skip one there, so decoding stops at that point.
inline std::vector<uint8_t> oggToneWithHole(int rate, int frames) {
    std::vector<uint8_t> out = oggTone(rate, frames);
    std::vector<size_t> pages;
    for (size_t i = 0; i + 27 <= out.size(); ++i)
        if (out[i] == 'O' && out[i + 1] == 'g' && out[i + 2] == 'g' && out[i + 3] == 'S')
            pages.push_back(i);
    if (pages.size() < 5)
        return {};
    const size_t at = pages[pages.size() / 2];
    ogg_page page;
    page.header = out.data() + at;
    page.header_len = 27 + long(out[at + 26]);
    page.body = page.header + page.header_len;
    page.body_len = 0;
    for (long s = 0; s < long(out[at + 26]); ++s)
        page.body_len += out[at + 27 + size_t(s)];
    out[at + 14] ^= 0x02; // the serial number
    ogg_page_checksum_set(&page);
    return out;
}
#endif

} // namespace test
