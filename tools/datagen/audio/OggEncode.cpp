// OGG Vorbis encoding through libvorbisenc. Nothing in the output depends on the
// time or the host: the stream serial comes from the caller and the comment
// header holds only a fixed vendor string, so equal input gives equal bytes.
#include "OggEncode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace datagen {

namespace {

// Frames handed to the analysis per block.
constexpr int kChunkFrames = 1024;

void fail(std::string* problem, const char* why) {
    if (problem)
        *problem = why;
}

// Clipped to [-1, 1]; a NaN becomes silence.
float clip(float v) {
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : (v == v ? v : 0.0f));
}

void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The libvorbis and libogg states of one encoding, cleared in reverse order.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool haveDsp = false;
    bool haveBlock = false;
    bool haveStream = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (haveStream)
            ogg_stream_clear(&stream);
        if (haveBlock)
            vorbis_block_clear(&block);
        if (haveDsp)
            vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Runs the analysis on what has been submitted and writes every full page.
    bool drain(std::vector<uint8_t>& out) {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            if (vorbis_analysis(&block, nullptr) != 0 || vorbis_bitrate_addblock(&block) != 0)
                return false;
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                if (ogg_stream_packetin(&stream, &packet) != 0)
                    return false;
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page) > 0)
                    appendPage(out, page);
            }
        }
        return true;
    }
};

} // namespace

std::vector<uint8_t> encodeOgg(const std::vector<float>& samples, int sampleRate, int channels, float quality,
                               uint32_t serial, std::string* problem) {
    if (channels < 1 || channels > 2) {
        fail(problem, "only mono and stereo are encoded");
        return {};
    }
    if (sampleRate < 8000 || sampleRate > 192000) {
        fail(problem, "sample rate out of range");
        return {};
    }
    if (samples.empty() || samples.size() % size_t(channels) != 0) {
        fail(problem, "no samples, or a partial frame");
        return {};
    }
    quality = std::clamp(quality, -0.1f, 1.0f);

    Encoder enc;
    if (vorbis_encode_init_vbr(&enc.info, channels, sampleRate, quality) != 0) {
        fail(problem, "the encoder refused the rate, channels or quality");
        return {};
    }
    if (vorbis_analysis_init(&enc.dsp, &enc.info) != 0) {
        fail(problem, "the encoder could not start");
        return {};
    }
    enc.haveDsp = true;
    if (vorbis_block_init(&enc.dsp, &enc.block) != 0) {
        fail(problem, "the encoder could not start");
        return {};
    }
    enc.haveBlock = true;
    if (ogg_stream_init(&enc.stream, int(serial)) != 0) {
        fail(problem, "the page writer could not start");
        return {};
    }
    enc.haveStream = true;

    std::vector<uint8_t> out;
    ogg_packet ident, comments, codebooks;
    if (vorbis_analysis_headerout(&enc.dsp, &enc.comment, &ident, &comments, &codebooks) != 0 ||
        ogg_stream_packetin(&enc.stream, &ident) != 0 || ogg_stream_packetin(&enc.stream, &comments) != 0 ||
        ogg_stream_packetin(&enc.stream, &codebooks) != 0) {
        fail(problem, "the headers could not be written");
        return {};
    }
    // The headers end on a page of their own, as decoders expect.
    ogg_page page;
    while (ogg_stream_flush(&enc.stream, &page) > 0)
        appendPage(out, page);

    const size_t frames = samples.size() / size_t(channels);
    for (size_t first = 0; first < frames; first += kChunkFrames) {
        const int count = int(std::min<size_t>(kChunkFrames, frames - first));
        float** buffer = vorbis_analysis_buffer(&enc.dsp, count);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = clip(samples[(first + size_t(i)) * size_t(channels) + size_t(c)]);
        if (vorbis_analysis_wrote(&enc.dsp, count) != 0 || !enc.drain(out)) {
            fail(problem, "the analysis failed");
            return {};
        }
    }
    // End of stream: the last packet is flagged and every page written out.
    if (vorbis_analysis_wrote(&enc.dsp, 0) != 0 || !enc.drain(out)) {
        fail(problem, "the analysis failed at the end");
        return {};
    }
    while (ogg_stream_flush(&enc.stream, &page) > 0)
        appendPage(out, page);
    if (!ogg_stream_eos(&enc.stream)) {
        fail(problem, "the stream did not end");
        return {};
    }
    return out;
}

} // namespace datagen
