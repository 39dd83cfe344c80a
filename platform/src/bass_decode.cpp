// WAV and OGG Vorbis decoding from memory for the BASS layer.
#include "bass_decode.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>

namespace plat::sound {

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t memRead(void* ptr, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0)
        return 0;
    const size_t left = f->size - f->pos;
    size_t n = count;
    if (n > left / size)
        n = left / size;
    std::memcpy(ptr, f->data + f->pos, n * size);
    f->pos += n * size;
    return n;
}

int memSeek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    ogg_int64_t base;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = ogg_int64_t(f->pos);
        break;
    case SEEK_END:
        base = ogg_int64_t(f->size);
        break;
    default:
        return -1;
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(f->size))
        return -1;
    f->pos = size_t(target);
    return 0;
}

long memTell(void* source) {
    return long(static_cast<MemoryFile*>(source)->pos);
}

} // namespace

bool decodeWav(const uint8_t* data, size_t size, Pcm* out) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const uint8_t* chunk = data + pos;
        const uint32_t length = le32(chunk + 4);
        pos += 8;
        if (length > size - pos)
            return false; // truncated chunk
        const uint8_t* body = data + pos;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16)
                return false;
            const uint16_t format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            const uint16_t align = le16(body + 12);
            bits = le16(body + 14);
            if (format != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100 ||
                rate > 192000 || align != channels * bits / 8)
                return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            const size_t frameBytes = size_t(channels) * size_t(bits / 8);
            const size_t count = length / frameBytes * size_t(channels);
            if (count == 0 || count > kMaxDecodedSamples)
                return false;
            out->rate = int(rate);
            out->channels = channels;
            out->samples.resize(count);
            for (size_t i = 0; i < count; ++i)
                out->samples[i] =
                    bits == 8 ? int16_t((int(body[i]) - 128) << 8) : int16_t(le16(body + 2 * i));
            return true;
        }
        pos += length;
        if (length & 1) {
            if (pos == size)
                break;
            ++pos; // chunks are padded to even sizes
        }
    }
    return false; // no data chunk
}

// Walks the Ogg pages of a memory block: each call of next() gives the length of
// the next whole page (its checksum passed), a negative count of bytes skipped
// (a bad checksum or garbage), or 0 when only an incomplete page is left.
class OggPages {
public:
    OggPages(const uint8_t* data, size_t size) {
        ogg_sync_init(&sync_);
        char* buffer = ogg_sync_buffer(&sync_, long(size));
        if (buffer) {
            std::memcpy(buffer, data, size);
            ogg_sync_wrote(&sync_, long(size));
        }
    }
    ~OggPages() { ogg_sync_clear(&sync_); }
    OggPages(const OggPages&) = delete;
    OggPages& operator=(const OggPages&) = delete;

    long next() { return ogg_sync_pageseek(&sync_, &page_); }
    const ogg_page& page() const { return page_; }

private:
    ogg_sync_state sync_;
    ogg_page page_{};
};

// True when every whole page passes its checksum and follows its predecessor
// without a gap, and nothing but an incomplete last page is left over: a file
// cut short keeps the pages it holds, while a damaged page could otherwise end
// the decoding early without an error.
bool oggPagesIntact(const uint8_t* data, size_t size) {
    OggPages pages(data, size);
    long serial = -1, number = -1;
    size_t consumed = 0;
    for (long step; (step = pages.next()) != 0; consumed += size_t(step)) {
        if (step < 0)
            return false;
        const long pageSerial = long(ogg_page_serialno(&pages.page()));
        const long pageNumber = long(ogg_page_pageno(&pages.page()));
        if (pageSerial == serial && pageNumber != number + 1)
            return false;
        serial = pageSerial;
        number = pageNumber;
    }
    if (consumed + 1 >= size)
        return true;
    // A damaged length can make a page look cut off; the pages after it show it was not the last.
    OggPages rest(data + consumed + 1, size - consumed - 1);
    for (long step; (step = rest.next()) != 0;)
        if (step > 0)
            return false;
    return true;
}

// Vorbis' float frames as 16-bit samples, the first `channels` of each frame.
void appendFrames(float** pcm, long n, int channels, std::vector<int16_t>* out) {
    for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) {
            float v = pcm[c][i] * 32767.0f;
            v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
            out->push_back(int16_t(v));
        }
}

// Opens a checked OGG block with vorbisfile over `file`.
bool openOgg(MemoryFile* file, OggVorbis_File* vf) {
    const uint8_t* data = file->data;
    const size_t size = file->size;
    if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0 || size > size_t(LONG_MAX) ||
        !oggPagesIntact(data, size))
        return false;
    const ov_callbacks callbacks{memRead, memSeek, nullptr, memTell};
    return ov_open_callbacks(file, vf, nullptr, 0, callbacks) == 0;
}

bool decodeOgg(const uint8_t* data, size_t size, Pcm* out) {
    MemoryFile file{data, size, 0};
    OggVorbis_File vf;
    if (!openOgg(&file, &vf))
        return false;
    bool ok = false;
    const vorbis_info* info = ov_info(&vf, -1);
    if (info && info->channels >= 1 && info->rate >= 100 && info->rate <= 192000) {
        const int sourceChannels = info->channels;
        const int channels = sourceChannels > 2 ? 2 : sourceChannels;
        out->rate = int(info->rate);
        out->channels = channels;
        out->samples.clear();
        // A sample is kept as decoded: room for exactly the length the stream
        // states, not the slack of a growing vector (a damaged length only costs
        // a regrowth, and the cap still holds).
        const ogg_int64_t stated = ov_pcm_total(&vf, -1);
        if (stated > 0 && size_t(stated) <= kMaxDecodedSamples / size_t(channels))
            out->samples.reserve(size_t(stated) * size_t(channels));
        ok = true;
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&vf, &pcm, 1024, &section);
            if (n == 0)
                break;
            const vorbis_info* sectionInfo = n > 0 ? ov_info(&vf, section) : nullptr;
            if (n < 0 || !sectionInfo || sectionInfo->channels != sourceChannels) {
                ok = false; // damaged stream or a change of layout
                break;
            }
            if (out->samples.size() + size_t(n) * size_t(channels) > kMaxDecodedSamples) {
                ok = false;
                break;
            }
            appendFrames(pcm, n, channels, &out->samples);
        }
        if (out->samples.empty())
            ok = false;
        out->samples.shrink_to_fit();
    }
    ov_clear(&vf);
    return ok;
}

// --- Sources -----------------------------------------------------------------------

PcmSource::PcmSource(std::shared_ptr<const Pcm> pcm) : pcm_(std::move(pcm)) {
    rate_ = pcm_->rate;
    channels_ = pcm_->channels;
    frames_ = pcm_->frames();
    for (int c = 0; c < channels_ && frames_ > 0; ++c)
        head_[c] = pcm_->samples[size_t(c)];
}

const int16_t* PcmSource::window(size_t first, size_t* count) {
    if (first >= frames_)
        return nullptr;
    *count = frames_ - first;
    return pcm_->samples.data() + first * size_t(channels_);
}

struct OggStream::State {
    MemoryFile file;
    OggVorbis_File vf;
    int sourceChannels = 0;
};

namespace {

// How far ahead of the read position a stream keeps decoded.
constexpr double kLookAheadSeconds = 0.3;

} // namespace

std::unique_ptr<OggStream> OggStream::open(const uint8_t* data, size_t size) {
    auto state = std::make_unique<State>();
    state->file = MemoryFile{data, size, 0};
    if (!openOgg(&state->file, &state->vf))
        return nullptr;
    std::unique_ptr<OggStream> stream(new OggStream);
    OggVorbis_File* vf = &state->vf;
    stream->state_ = std::move(state); // from here the destructor clears vf
    const vorbis_info* info = ov_info(vf, -1);
    const ogg_int64_t total = ov_pcm_total(vf, -1);
    if (!info || info->channels < 1 || info->rate < 100 || info->rate > 192000 || total <= 0)
        return nullptr;
    // What a sample of the same file refuses, a stream refuses too: another layout
    // in a later link, or more than the longest decoded sound.
    for (int link = 1, links = int(ov_streams(vf)); link < links; ++link) {
        const vorbis_info* linkInfo = ov_info(vf, link);
        if (!linkInfo || linkInfo->channels != info->channels)
            return nullptr;
    }
    if (uint64_t(total) * uint64_t(info->channels > 2 ? 2 : info->channels) > kMaxDecodedSamples)
        return nullptr;
    stream->state_->sourceChannels = info->channels;
    stream->rate_ = int(info->rate);
    stream->channels_ = info->channels > 2 ? 2 : info->channels;
    stream->frames_ = size_t(total);
    // Audio that cannot be decoded from the start is no stream.
    stream->decodeTo(size_t(double(stream->rate_) * kLookAheadSeconds));
    if (stream->buffer_.empty())
        return nullptr;
    for (int c = 0; c < stream->channels_; ++c)
        stream->head_[c] = stream->buffer_[size_t(c)];
    return stream;
}

OggStream::~OggStream() {
    if (state_)
        ov_clear(&state_->vf);
}

void OggStream::decodeTo(size_t until) {
    const size_t channels = size_t(channels_);
    while (!ended_ && buffer_.size() / channels < until) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&state_->vf, &pcm, 1024, &section);
        const vorbis_info* sectionInfo = n > 0 ? ov_info(&state_->vf, section) : nullptr;
        if (n <= 0 || !sectionInfo || sectionInfo->channels != state_->sourceChannels) {
            // The end, or damage or a change of layout: it ends there.
            ended_ = true;
            damaged_ = damaged_ || n != 0;
            frames_ = first_ + buffer_.size() / channels;
            break;
        }
        appendFrames(pcm, n, channels_, &buffer_);
    }
}

bool OggStream::seek(size_t frame) {
    buffer_.clear();
    first_ = frame;
    ended_ = ov_pcm_seek(&state_->vf, ogg_int64_t(frame)) != 0;
    damaged_ = damaged_ || ended_;
    return !ended_;
}

const int16_t* OggStream::window(size_t first, size_t* count) {
    const size_t channels = size_t(channels_);
    const size_t ahead = size_t(double(rate_) * kLookAheadSeconds);
    if (first >= frames_)
        return nullptr;
    size_t held = buffer_.size() / channels;
    if (first < first_ || first > first_ + held) {
        if (!seek(first))
            return nullptr;
        held = 0;
    } else if (first - first_ > ahead) {
        // What was played goes, so the buffer stays about twice the look-ahead.
        buffer_.erase(buffer_.begin(), buffer_.begin() + long((first - first_) * channels));
        held -= first - first_;
        first_ = first;
    }
    if (first_ + held < first + ahead / 2 + 1) {
        decodeTo(first - first_ + ahead);
        held = buffer_.size() / channels;
    }
    if (first >= first_ + held)
        return nullptr;
    *count = first_ + held - first;
    return buffer_.data() + (first - first_) * channels;
}

bool decode(const uint8_t* data, size_t size, Pcm* out) {
    if (data && size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return decodeOgg(data, size, out);
    return decodeWav(data, size, out);
}

} // namespace plat::sound
