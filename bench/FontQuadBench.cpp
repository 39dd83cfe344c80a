// The CPU cost of the bitmap font on the null backend (rasteriser off): measuring a
// 40-character line, drawing it glyph by glyph, drawing it from its cache row, and
// filling a cache row with a new text. A cached draw should stay under 2 us.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/core/WadArchive.h"
#include "engine/media/FontQuad.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Texture.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

const std::string kLine = "Wave 12: the swarm returns, 4500 points!";
static_assert(sizeof("Wave 12: the swarm returns, 4500 points!") == 41);

// Glyphs '!' to '~' of 5 x 10 pixels, 16 to a row: a texture of 96 x 66.
constexpr int kGlyphs = 0x7E - 0x21 + 1, kPerRow = 16, kCellW = 6, kCellH = 11;

// An engine root on the null backend with a mounted archive holding the font texture.
class FontBench {
public:
    FontBench() {
        plat::selectBackend(plat::Backend::Null);
        plat::null::resetClocks();
        plat::null::resetSystem();
        plat::null::resetGraphics();
        plat::null::setRasterizer(false);
        std::filesystem::current_path(dir.path());
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        test::spit(dir.file("TQZ.cfg.static"), "[Language]\nbMultilanguage=Yes\nsingleLanguage=0\n[Edition]\n"
                                               "bHoliday=No\n[Graphics]\nditherDepth=15\n[Input]\n"
                                               "hardwareMouseScaling=1.0\n");
        qel = new Qel(nullptr, nullptr);

        const int width = kPerRow * kCellW, height = (kGlyphs + kPerRow - 1) / kPerRow * kCellH;
        std::vector<UColor> pixels(size_t(width) * size_t(height), UColor(0));
        std::string ini;
        for (int i = 0; i < kGlyphs; ++i) {
            const int left = i % kPerRow * kCellW, top = i / kPerRow * kCellH;
            ini += format("[Skin %d]\nleft=%d\ntop=%d\nwidth=5\nheight=10\n", i, left, top);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 5; ++x)
                    pixels[size_t(top + y) * size_t(width) + size_t(left + x)] = 0xFFFFFFFF;
        }
        std::vector<uint8_t> tga;
        imagecodec::encodeTGA(pixels.data(), width, height, tga);
        const std::string archive = dir.file("font.dat");
        writeWadArchive(archive,
                        {{"gfx/font/bench.tga", tga}, {"gfx/font/bench.tga.ini", std::vector<uint8_t>(ini.begin(), ini.end())}},
                        false);
        qel->fileManager->useWad(archive);
        texture = new Texture("gfx/font/bench.tga", 0);
        font = new FontQuad;
        font->addSourceTexture(texture, 0x21);
        qel->graphics->dxDevice->BeginScene();
    }
    ~FontBench() {
        qel->graphics->dxDevice->EndScene();
        delete font;
        delete texture;
        delete qel;
        unsetenv("U3_APP_DATA_PATH");
        plat::null::resetGraphics();
        plat::null::resetSystem();
        plat::null::resetClocks();
    }
    // The null device records every call and draw; keep the records short.
    void trim(int64_t iteration) {
        if ((iteration & 1023) == 0) {
            plat::null::clearDeviceCalls();
            plat::null::clearDrawRecords();
        }
    }

    test::TempDir dir;
    Qel* qel = nullptr;
    Texture* texture = nullptr;
    FontQuad* font = nullptr;
};

void BM_FontMeasure40(benchmark::State& state) {
    FontBench bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.font->measureText(kLine));
}
BENCHMARK(BM_FontMeasure40);

void BM_FontDrawDirect40(benchmark::State& state) {
    FontBench bench;
    int64_t i = 0;
    for (auto _ : state) {
        bench.font->drawTextAt(-200, 100, 0, 0xFFFFFFFF, FONT_NO_CACHE, kLine);
        bench.trim(++i);
    }
}
BENCHMARK(BM_FontDrawDirect40);

void BM_FontDrawCached40(benchmark::State& state) {
    FontBench bench;
    int64_t i = 0;
    for (auto _ : state) {
        bench.font->drawTextAt(-200, 100, 0, 0xFFFFFFFF, 0, kLine);
        ++bench.qel->frameCount; // one draw per frame keeps the row alive
        bench.trim(++i);
    }
    state.counters["rows"] = double(bench.font->cacheEntries.count());
}
BENCHMARK(BM_FontDrawCached40);

// A different text every frame: each draw finds a free row and copies 40 glyphs.
void BM_FontCacheFill40(benchmark::State& state) {
    FontBench bench;
    int64_t i = 0;
    std::string line = kLine;
    for (auto _ : state) {
        line[0] = char('A' + i % 26);
        line[1] = char('a' + i / 26 % 26);
        bench.font->drawTextAt(-200, 100, 0, 0xFFFFFFFF, 0, line);
        bench.qel->frameCount += 3; // past the time to live: rows are recycled
        bench.trim(++i);
    }
    state.counters["rows"] = double(bench.font->cacheEntries.count());
}
BENCHMARK(BM_FontCacheFill40);

} // namespace
