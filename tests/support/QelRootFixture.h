// Test scaffolding for the full engine root on the null backend: a private folder
// (current folder and data folder) holding a good static configuration, every null
// backend reset, and the root's files at hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace test {

class QelRootFixture : public ::testing::Test {
protected:
    static constexpr const char* kStaticConfig = "[Language]\nbMultilanguage=Yes\nsingleLanguage=0\n"
                                                 "[Edition]\nbHoliday=No\n"
                                                 "[Graphics]\nditherDepth=15\n"
                                                 "[Input]\nhardwareMouseScaling=1.0\n";

    QelRootFixture() {
        std::filesystem::current_path(dir.path());
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        resetBackends();
        writeStatic(kStaticConfig);
    }
    ~QelRootFixture() override {
        delete theQel; // a root a failed test left behind
        theQel = nullptr;
        resetBackends();
        unsetenv("U3_APP_DATA_PATH");
    }

    static void resetBackends() {
        plat::null::resetClocks();
        plat::null::resetSystem();
        plat::null::resetGraphics();
        plat::null::clearMessageBoxes();
    }

    Qel* start() { return new Qel(nullptr, nullptr); }

    void writeStatic(const std::string& text) { spit(dir.file("TQZ.cfg.static"), text); }
    // The user configuration the next start reads.
    void writeConfig(const std::string& text) {
        std::filesystem::create_directories(dataFolder());
        spit(dataFolder() + "TQZ.cfg", text);
    }
    std::string dataFolder() const { return dir.str() + "/3.60int/"; }
    std::string logText() const { return slurp(dir.file(getGameCode() + ".log")); }

    TempDir dir;
};

} // namespace test
