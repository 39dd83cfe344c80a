// The files beside the archive.
#include <string>

#include "Manifest.h"

namespace datagen {

namespace {

// The read-only start-up configuration: every key is required. One language choice
// among five at start (no code-page archive is made), 15-bit dithering on 16-bit
// screens, no extra scaling of the hardware mouse.
const char* const STATIC_CONFIG = "[Language]\n"
                                  "bMultilanguage=Yes\n"
                                  "singleLanguage=0\n"
                                  "\n"
                                  "[Edition]\n"
                                  "bHoliday=No\n"
                                  "\n"
                                  "[Graphics]\n"
                                  "ditherDepth=15\n"
                                  "\n"
                                  "[Input]\n"
                                  "hardwareMouseScaling=1.0\n";

} // namespace

void addLooseFiles(Manifest& m) {
    RawFileSpec config;
    config.path = "TQZ.cfg.static";
    config.inArchive = false;
    config.make = [] {
        const std::string text = STATIC_CONFIG;
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    m.add(std::move(config));
}

} // namespace datagen
