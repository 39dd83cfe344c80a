// The start-up from the built archive on the null backends, with an audio device so
// that sounds are decoded: the game object's first half, then one stack frame per
// loader step until the front end is up. Each step's time is measured; the first
// run prints them all, and the counters give the slowest step and the total, to
// compare with a frame's duration (the design wants no step longer than a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_StartupLoader(benchmark::State& state) {
    static bool printed = false;
    std::vector<double> stepMs;
    double preLoaderMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        plat::selectBackend(plat::Backend::Null);
        plat::null::resetClocks();
        plat::null::resetSystem();
        plat::null::resetGraphics();
        plat::null::resetAudio();
        plat::null::setAudioDevices({{"Bench output", "null", true}});
        test::TempDir dir;
        std::filesystem::current_path(dir.path());
        std::filesystem::create_symlink(std::string(QEL_DATA_DIR) + "/TQZ.dat", dir.file("TQZ.dat"));
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        test::spit(dir.file("TQZ.cfg.static"), "[Language]\nbMultilanguage=Yes\nsingleLanguage=0\n[Edition]\n"
                                               "bHoliday=No\n[Graphics]\nditherDepth=15\n[Input]\n"
                                               "hardwareMouseScaling=1.0\n");

        const Clock::time_point launch = Clock::now();
        Qel* qel = new Qel(nullptr, nullptr);
        qel->defaultLanguage = 0;
        loadStep = 0;
        theGlobal = new GameGlobal;
        theGlobal->initPreLoader();
        preLoaderMs = msSince(launch);

        auto* loader = static_cast<Loader*>(theGlobal->contextManager->lastChild);
        const int32_t steps = loader->totalSteps;
        stepMs.assign(size_t(steps), 0);
        for (int32_t i = 0; i < steps; ++i) {
            qel->timer.prevClock = qel->timer.clock;
            qel->timer.clock += 0.01;
            plat::null::advancePerformanceCounter(10000000);
            qel->input->update();
            const Clock::time_point start = Clock::now();
            theGlobal->contextManager->tickFrame(0, 0);
            stepMs[size_t(i)] = msSince(start);
        }
        totalMs = msSince(launch);

        state.PauseTiming();
        delete theGlobal;
        theGlobal = nullptr;
        delete qel;
        theQel = nullptr;
        loadStep = 0;
        unsetenv("U3_APP_DATA_PATH");
        plat::null::resetAudio();
        state.ResumeTiming();
    }
    const auto slowest = std::max_element(stepMs.begin(), stepMs.end());
    if (!printed) {
        printed = true;
        std::fprintf(stderr, "first half %.3f ms\n", preLoaderMs);
        for (size_t i = 0; i < stepMs.size(); ++i) std::fprintf(stderr, "step %3zu %8.3f ms\n", i + 1, stepMs[i]);
        std::fprintf(stderr, "launch to end of loading %.3f ms\n", totalMs);
    }
    state.counters["steps"] = double(stepMs.size());
    state.counters["preLoaderMs"] = preLoaderMs;
    state.counters["maxStepMs"] = slowest != stepMs.end() ? *slowest : 0;
    state.counters["slowestStep"] = double(slowest - stepMs.begin() + 1);
    state.counters["totalMs"] = totalMs;
}
BENCHMARK(BM_StartupLoader)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
