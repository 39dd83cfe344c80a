// Decoders of the sound files the BASS layer plays: PCM WAV and OGG Vorbis, from
// memory, into 16-bit interleaved PCM. Every input is untrusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::sound {

struct Pcm {
    int rate = 0;
    int channels = 0; // 1 or 2
    std::vector<int16_t> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Largest decoded size accepted, in samples (about 12 minutes of 44.1 kHz stereo).
constexpr size_t kMaxDecodedSamples = size_t(64) << 20;

// False for damaged, truncated or unsupported data; nothing is read outside [data, data+size).
bool decodeWav(const uint8_t* data, size_t size, Pcm* out);
bool decodeOgg(const uint8_t* data, size_t size, Pcm* out);
// WAV or OGG by the first bytes.
bool decode(const uint8_t* data, size_t size, Pcm* out);

// What a channel plays: frames of 16-bit interleaved PCM, read through windows.
class Source {
public:
    virtual ~Source() = default;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // The length in frames; a stream that ends early shortens it when it finds out.
    size_t frames() const { return frames_; }
    // Frames from `first` (below frames()) on, contiguous: their start, with their
    // count (at least one and at most up to the end) in *count; null when nothing
    // can be read there. Valid until the next call.
    virtual const int16_t* window(size_t first, size_t* count) = 0;
    // The first frame, which a looping sound's last one leads into.
    const int16_t* head() const { return head_; }
    // Frames decoded and held at the moment.
    virtual size_t framesHeld() const = 0;
    // True once its decoding stopped on damaged data before the end.
    virtual bool damaged() const { return false; }

protected:
    int rate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    int16_t head_[2] = {};
};

// A sound decoded whole (a sample, or a WAV stream), shared by its channels.
class PcmSource final : public Source {
public:
    explicit PcmSource(std::shared_ptr<const Pcm> pcm);
    const int16_t* window(size_t first, size_t* count) override;
    size_t framesHeld() const override { return frames_; }

private:
    std::shared_ptr<const Pcm> pcm_;
};

// An OGG Vorbis stream decoded as it plays, a little ahead of where it is read,
// from the caller's memory (which must outlive it).
class OggStream final : public Source {
public:
    // Null for damaged, truncated-before-its-audio or unsupported data.
    static std::unique_ptr<OggStream> open(const uint8_t* data, size_t size);
    ~OggStream() override;
    const int16_t* window(size_t first, size_t* count) override;
    size_t framesHeld() const override { return buffer_.size() / size_t(channels_); }
    bool damaged() const override { return damaged_; }

private:
    OggStream() = default;
    // Decodes on until `until` frames past `first_` are held or the stream ends.
    void decodeTo(size_t until);
    bool seek(size_t frame);

    struct State;
    std::unique_ptr<State> state_;
    std::vector<int16_t> buffer_; // frames from first_ on
    size_t first_ = 0;
    bool ended_ = false;
    bool damaged_ = false;
};

} // namespace plat::sound
