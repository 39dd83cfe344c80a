// Test view of the BASS mixer in the null backend, where output advances only
// through BASS_Update(ms): the stereo frames that the last BASS_Update mixed.
#pragma once

#include <vector>

namespace plat::null {

// Interleaved left/right samples in -1..1 of the last BASS_Update (empty before one).
std::vector<float> lastMixedAudio();

} // namespace plat::null
