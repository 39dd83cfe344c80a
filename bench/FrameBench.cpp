// The CPU cost of one empty engine frame on the null backend: mode handling, the
// per-frame counters, the render calls, the statistics, present and the pacing wait,
// which on the fake clocks costs only the timer and event bookkeeping.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Qel.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

void BM_EmptyFrame(benchmark::State& state) {
    plat::selectBackend(plat::Backend::Null);
    plat::null::resetClocks();
    plat::null::resetSystem();
    plat::null::resetGraphics();
    test::TempDir dir;
    std::filesystem::current_path(dir.path());
    setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
    test::spit(dir.file("TQZ.cfg.static"), "[Language]\nbMultilanguage=Yes\nsingleLanguage=0\n[Edition]\n"
                                           "bHoliday=No\n[Graphics]\nditherDepth=15\n[Input]\n"
                                           "hardwareMouseScaling=1.0\n");

    Qel* qel = new Qel(nullptr, nullptr);
    int64_t frames = 0;
    for (auto _ : state) {
        qel->frame(nullptr);
        // The null device keeps a record of its calls; keep it short.
        if ((++frames & 1023) == 0) plat::null::clearDeviceCalls();
    }
    state.counters["fakeSecondsPerFrame"] =
        benchmark::Counter(qel->getGlobalClock() / double(frames > 0 ? frames : 1));
    delete qel;
    unsetenv("U3_APP_DATA_PATH");
    plat::null::resetGraphics();
    plat::null::resetSystem();
    plat::null::resetClocks();
}
BENCHMARK(BM_EmptyFrame);

} // namespace
