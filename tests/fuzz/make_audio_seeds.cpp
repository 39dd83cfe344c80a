// Writes the seed files of fuzz_audio_decode into a folder: a tiny mono 16-bit
// WAV, a tiny stereo 8-bit WAV and a short mono OGG Vorbis tone.
// Usage: make_audio_seeds <folder>
#include <cstdio>
#include <string>

#include "support/AudioFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok =
        test::writeBytes(dir + "/mono16.wav", test::wavFile(test::sineSamples(64, 1000.0, 8000, 0.5), 8000));
    const std::vector<int16_t> stereo = {0, 0, 8192, -8192, 16384, -16384, 8192, -8192, 0, 0, -8192, 8192};
    ok = test::writeBytes(dir + "/stereo8.wav", test::wavFile(stereo, 11025, 2, 8)) && ok;
#ifdef QEL_HAVE_VORBISENC
    ok = test::writeBytes(dir + "/tone.ogg", test::oggTone(8000, 800, 0.0f)) && ok;
#endif
    return ok ? 0 : 1;
}
