// Test scaffolding for the game object over the built archives on the null backends:
// the archives linked into the fixture's folder, the engine root, the game object up
// to the loading screen, and engine frames of its screen stack.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "qelplat/backend.h"
#include "support/QelRootFixture.h"

namespace test {

class ArchiveGameFixture : public QelRootFixture {
protected:
    // The archives of `dataDir` beside the program, then the root (reading the static
    // configuration written before) and the game object's first half.
    void startGame(const std::string& dataDir, const std::vector<std::string>& archives) {
        for (const std::string& archive : archives)
            std::filesystem::create_symlink(dataDir + "/" + archive, dir.file(archive));
        qel = start();
        loadStep = 0;
        game = new GameGlobal;
        theGlobal = game;
        game->initPreLoader();
    }
    void TearDown() override {
        delete game;
        theGlobal = nullptr;
        loadStep = 0;
        delete qel;
        theQel = nullptr;
    }

    // The clocks move on by an engine frame, the input is read.
    void advance() {
        qel->timer.prevClock = qel->timer.clock;
        qel->timer.clock += 1.0 / 64;
        plat::null::advancePerformanceCounter(15625000);
        qel->input->update();
    }
    // One engine frame of the stack.
    void frame() {
        advance();
        game->contextManager->tickFrame(0, 0);
    }

    Qel* qel = nullptr;
    GameGlobal* game = nullptr;
};

} // namespace test
