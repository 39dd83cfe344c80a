// Arbitrary bytes as an ini file: parsing never reads outside the input, and the
// saved form of whatever was parsed parses back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/MemoryIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryIniFile ini("");
    ini.parse(reinterpret_cast<const char*>(data), size);

    // The readers' path: a default written for a missing key, then read back.
    ini.readInt("Qel", "debugLevel", 0);
    ini.readDouble("Qel", "frameRate", 0.015);
    ini.readBool("Qel", "bTickWhilePaused", true);
    ini.readString("", "", "x");

    const std::string text = ini.toText();
    MemoryIniFile again("");
    again.parse(text.data(), text.size());
    if (again.toText() != text)
        std::abort();
    return 0;
}
