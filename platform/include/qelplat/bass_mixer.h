// Test view of the BASS mixer in the null backend, where output advances only
// through BASS_Update(ms): the stereo frames that the last BASS_Update mixed, the
// attribute values and global volumes the mixer is using, the sample channels that
// were started, and what a channel holds.
#pragma once

#include <cstddef>
#include <vector>

#include "qelplat/bass.h"

namespace plat::null {

// Interleaved left/right samples in -1..1 of the last BASS_Update (empty before one).
std::vector<float> lastMixedAudio();

// The value a channel or stream's BASS_ATTRIB_FREQ, _VOL or _PAN has now, slides
// included, as the mixer holds it (a frequency of 0 was stored as the source's
// own rate). False for an unknown handle or attribute.
bool channelAttribute(DWORD handle, DWORD attrib, float* value);

// A BASS_CONFIG_GVOL_* global volume (0..10000), or -1 for another option.
int globalVolume(DWORD option);

// One BASS_ChannelPlay of a sample's channel on the null backend: the sample and the
// frequency (Hz) and pan the channel started with.
struct StartedChannel {
    HSAMPLE sample;
    float frequency;
    float pan;
};
// The sample channels started since the library was started or the list was last
// cleared, oldest first; the last kKeptStarts are kept.
constexpr size_t kKeptStarts = 4096;
std::vector<StartedChannel> startedChannels();
void clearStartedChannels();

// Frames of decoded sound a channel or stream holds now: a sample's whole length,
// a streamed OGG only what lies a little ahead of its position. 0 for an unknown handle.
size_t decodedFrames(DWORD handle);

} // namespace plat::null
