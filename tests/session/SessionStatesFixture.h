// The session fixture with what a running game also looks up (its sounds), music
// off, waves without enemies, and short ways through the states: run until the server's controller enters
// a state, and put the wave being played anywhere in the career.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"

namespace test {

class SessionStatesFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        for (const char* name :
             {"bonusBeep", "overheatBeep", "hyperspaceEngineStop", "hyperspaceEngine", "soundMinorWin",
              "soundGameOver", "extraLife", "extraMissile", "powerupWeaponSound", "switchWeaponSound",
              "lightningMiss", "lightningMiss", "lightningMiss", "lightningMiss", "lightningMiss",
              "lightningMiss", "lightningMiss", "lightningHit"})
            if (!qel->resourceManager->find(name, false))
                addSound(name);
        for (const char* name : {"atom", "giftbox", "giftbow", "warningStrip", "debugCircle"})
            if (!qel->resourceManager->find(name, false))
                addTexture(name, 16, 16, 8);
        // Every wave is empty: the flow, not the enemies, is under test.
        GameController::waveBuilder = [](GameController&, WaveBuilder, EnemyGroupStaggered*) {};
        // No cutscenes either; the types asked for are kept (every host asks once).
        overlayTypes().clear();
        GameController::overlayMaker = [](int32_t type) -> ContextOverlay* {
            if (THEROLE && THEROLE->isServer())
                overlayTypes().push_back(type);
            return nullptr;
        };
        global->settings->bInGameMusic = false;
        global->settings->bTutorial = false;
    }

    void TearDown() override {
        GameController::waveBuilder = buildWave;
        GameController::overlayMaker = GameController::makeOverlayStack;
        SessionFixture::TearDown();
    }

    GameController* gcServer() const { return serverRoot() ? serverRoot()->gameController : nullptr; }
    GameController* gcClient() const { return clientRoot() ? clientRoot()->gameController : nullptr; }
    PlayerInfo* serverPlayer() const {
        return static_cast<PlayerInfo*>(serverRoot()->playerInfoList->firstChild);
    }
    PlayerInfo* clientPlayer() const {
        return static_cast<PlayerInfo*>(clientRoot()->playerInfoList->firstChild);
    }

    // The overlay sequences the server's states asked for, in order.
    static std::vector<int32_t>& overlayTypes() {
        static std::vector<int32_t> types;
        return types;
    }

    // Frames until the server's controller is in the state.
    void runUntilState(int32_t state, int maxFrames = 20000) {
        ASSERT_TRUE(harness->stepUntil([&] { return gcServer()->stateBase.state == state; }, maxFrames))
            << "still in state " << gcServer()->stateBase.state;
    }

    // The Prologue's wave is played as the given wave instead: both hosts take the
    // counters while it is playing, so the end of the wave goes on from there.
    void skipToWave(int32_t planet, int32_t waveInPlanet) {
        runUntilState(GameController::STATE_PLAYING);
        for (GameController* gc : {gcServer(), gcClient()}) {
            gc->planet = planet;
            gc->waveInPlanet = waveInPlanet;
            gc->wave = GameController::globalWave(planet, waveInPlanet);
        }
    }

    // The states the server's controller passes through (sampled once a frame) until
    // `done` holds; fails after maxFrames.
    std::vector<int32_t> serverStatesUntil(const std::function<bool()>& done, int maxFrames) {
        std::vector<int32_t> states;
        const bool bDone = harness->stepUntil(
            [&] {
                const int32_t s = gcServer()->stateBase.state;
                if (states.empty() || states.back() != s)
                    states.push_back(s);
                return done();
            },
            maxFrames);
        EXPECT_TRUE(bDone) << "still in state " << gcServer()->stateBase.state;
        return states;
    }

    // A key goes down for one frame.
    void pressKey(int dik) {
        plat::null::setKey(dik, true);
        harness->step();
        plat::null::setKey(dik, false);
    }
};

} // namespace test
