// Parsing a user configuration of the size the program writes (seven sections,
// about sixty keys, CR LF line ends) and reading its keys back.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/MemoryIniFile.h"

namespace {

// The pointers refer to string literals, which last for the whole run, so nothing here owns or
// copies text. A vector of pairs keeps the keys in the order listed, which a map would not.
struct BenchSection {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;
};

// Built on the first call and kept, so the text builder and the reading benchmark work from one
// table and the names asked for are the names that were written.
const std::vector<BenchSection>& benchSections() {
    static const std::vector<BenchSection> sections = {
        {"Qel",
         {{"warning", "Do NOT modify this file unless you are explicitly instructed to do so!"},
          {"debugLevel", "0"},
          {"debugCode", "1"},
          {"frameRate", "0.01500000"},
          {"maxFrameDuration", "0.50000000"},
          {"defaultLanguage", "-1"},
          {"bTickWhilePaused", "Yes"}}},
        {"QelGraphics",
         {{"adapter", "0"},
          {"width", "800"},
          {"height", "600"},
          {"depth", "32"},
          {"bFullscreen", "No"},
          {"refreshRate", "60"},
          {"bVSync", "Yes"},
          {"bTFACTORSupport", "Yes"},
          {"textureQuality", "2"},
          {"bFiltering", "Yes"},
          {"gamma", "1.00000000"},
          {"brightness", "0.50000000"},
          {"bAutoConfigured", "Yes"},
          {"multisample", "0"},
          {"bWindowedCursor", "No"}}},
        {"QelAudio",
         {{"device", "1"},
          {"frequency", "44100"},
          {"bMute", "No"},
          {"musicVolume", "0.80000000"},
          {"soundVolume", "1.00000000"},
          {"streamVolume", "0.80000000"},
          {"channels", "32"},
          {"bStereo", "Yes"},
          {"bufferLength", "500"},
          {"updatePeriod", "100"}}},
        {"QelInput",
         {{"bJoystick", "Yes"},
          {"joystickDeadZone", "0.20000000"},
          {"mouseSensitivity", "1.00000000"},
          {"bMouseAsCodes", "No"},
          {"keyUp", "200"},
          {"keyDown", "208"},
          {"keyLeft", "203"},
          {"keyRight", "205"},
          {"keyFire", "57"},
          {"keySuper", "29"},
          {"keyPause", "25"},
          {"keyMenu", "1"},
          {"repeatDelay", "0.40000000"},
          {"repeatRate", "0.05000000"}}},
        {"FontQuad", {{"cacheSize", "256"}, {"bKerning", "Yes"}, {"spacing", "1.00000000"}}},
        {"QelNetwork",
         {{"port", "25555"},
          {"bEmulateLocalhost", "Yes"},
          {"timeout", "10.00000000"},
          {"lastServer", "192.168.0.10:25555"},
          {"playerName", "Pilot"},
          {"maxClients", "4"},
          {"bLan", "Yes"},
          {"resendTime", "0.20000000"}}},
        {"ContextAutoConfigure", {{"bDone", "Yes"}, {"score", "1234"}, {"lastMode", "3"}}},
    };
    return sections;
}

// Turns the table into file text: a header, one line per key, then an empty line after each
// section. FontQuad, for example, becomes
// "[FontQuad]\r\ncacheSize=256\r\nbKerning=Yes\r\nspacing=1.00000000\r\n\r\n".
std::string benchText() {
    std::string text;
    for (const BenchSection& s : benchSections()) {
        // The std::string around the bracket is needed: adding a literal to a const char* would
        // add two pointers, which does not compile.
        text += std::string("[") + s.name + "]\r\n";
        for (const auto& [key, value] : s.keys)
            text += std::string(key) + "=" + value + "\r\n";
        text += "\r\n";
    }
    return text;
}

void BM_ParseUserConfig(benchmark::State& state) {
    // The text is built before the loop, so its cost stays out of the measurement.
    const std::string text = benchText();
    for (auto _ : state) {
        // A new object for each pass makes every parse start from nothing; a reused one would
        // already hold the previous pass's keys. Construction and destruction are therefore timed
        // too.
        MemoryIniFile ini("");
        ini.parse(text.data(), text.size());
        benchmark::DoNotOptimize(ini);
    }
    // Widened to 64 bits before multiplying, since passes times text length can outgrow 32 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseUserConfig);

// Start-up reading: every key through the write-default-then-read rule.
void BM_ParseAndReadEveryKey(benchmark::State& state) {
    const std::string text = benchText();
    for (auto _ : state) {
        MemoryIniFile ini("");
        // Parsing is inside the timed loop here as well, so the cost of the reads alone is roughly
        // this result less that of BM_ParseUserConfig. One pass makes 60 reads.
        ini.parse(text.data(), text.size());
        for (const BenchSection& s : benchSections())
            for (const auto& kv : s.keys)
                benchmark::DoNotOptimize(ini.readString(s.name, kv.first, ""));
    }
}
BENCHMARK(BM_ParseAndReadEveryKey);

void BM_SaveText(benchmark::State& state) {
    const std::string text = benchText();
    MemoryIniFile ini("");
    // Parsed once, outside the loop: the passes measure toText on the same filled object.
    ini.parse(text.data(), text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.toText());
}
BENCHMARK(BM_SaveText);

} // namespace
