// A whole engine root on the null backends, started in a private folder (current
// folder and data folder) with a good static configuration, for benchmarks and
// other code outside a test fixture. Everything is reset again when it goes.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "engine/core/Qel.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace test {

class NullEngine {
public:
    NullEngine() {
        plat::selectBackend(plat::Backend::Null);
        resetBackends();
        std::filesystem::current_path(dir.path());
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        spit(dir.file("TQZ.cfg.static"), "[Language]\nbMultilanguage=Yes\nsingleLanguage=0\n[Edition]\n"
                                         "bHoliday=No\n[Graphics]\nditherDepth=15\n[Input]\n"
                                         "hardwareMouseScaling=1.0\n");
        qel = new Qel(nullptr, nullptr);
    }
    ~NullEngine() {
        delete qel;
        unsetenv("U3_APP_DATA_PATH");
        resetBackends();
    }
    NullEngine(const NullEngine&) = delete;
    NullEngine& operator=(const NullEngine&) = delete;

    TempDir dir;
    Qel* qel = nullptr;

private:
    static void resetBackends() {
        plat::null::resetClocks();
        plat::null::resetSystem();
        plat::null::resetGraphics();
    }
};

} // namespace test
