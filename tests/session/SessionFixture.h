// Scaffolding of the session tests: the game's server and client roles in one
// process (the two-role harness), the game object with settings, profiles and a
// current profile, and the interface and ship resources the game looks up by name.
// The game starts when the test says so, so that saved games can be put in place
// first.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Qel.h"
#include "engine/net/NetRole.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/menus/MessageViewer.h"
#include "game/session/GameClient.h"
#include "game/session/GameController.h"
#include "game/session/GameServer.h"
#include "game/session/MyRootObject.h"
#include "language/Language.h"
#include "support/InterfaceResources.h"
#include "support/TwoRoleHarness.h"

namespace test {

// The game object with settings and a current profile, the interface's resources and
// those a game with one ship looks up.
class GameResources : public InterfaceResources {
protected:
    GameGlobal* installGame(Qel* qel) {
        auto* game = new GameGlobal;
        theGlobal = game;
        game->profiles->addProfile("Tester");
        installInterface(qel, *game);
        // The cutscene sequences have their own tests and resources: games here open none.
        GameController::overlayMaker = [](int32_t) -> ContextOverlay* { return nullptr; };
        for (const char* name : {"spaceship", "networkPredictor", "exhaustSpaceship", "percentageBar", "hud",
                                 "progressBoss", "speechBubble", "starfield", "starfieldHyperspace",
                                 "gui-game-speechBubble", "circleBlur", "mousePointer", "ring", "ring2", "energyPull",
                                 "energyPull2", "fryingPan", "flareSmall", "lightning"})
            addTexture(name, 16, 16, 8);
        for (const char* name : {"overheat", "speechBeep", "explosionPlayer", "messageBeep", "bonus", "lightningMiss",
                                 "lightningHit"})
            addSound(name);
        return game;
    }
    // Before the engine root goes; the game object first, its screens may still
    // point at the resources.
    void removeGame(GameGlobal*& game) {
        GameController::overlayMaker = GameController::makeOverlayStack;
        delete game;
        game = nullptr;
        theGlobal = nullptr;
        Global cleared{Global::WithoutRecords{}};
        removeInterface(cleared);
    }
};

class SessionFixture : public ::testing::Test, public GameResources {
protected:
    void SetUp() override {
        TwoRoleHarness::Options options;
        options.startGame = false;
        options.makeServer = [] {
            return new GameServer(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "host", 0, 4);
        };
        options.makeClient = [] {
            return new GameClient(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "guest", 0);
        };
        harness = std::make_unique<TwoRoleHarness>(options);
        qel = harness->engine.qel;
        qel->language->setCurrentLanguage(0);

        global = installGame(qel);
        // The client was made before the fonts.
        static_cast<GameClient*>(harness->client)->messageList->setFont(global->fontSmall);
        harness->digestHook = [](NetRole& role, std::string& text) {
            auto* root = dynamic_cast<MyRootObject*>(role.root);
            GameController* gc = root ? root->gameController : nullptr;
            if (!gc) return;
            text += format("controller wave %d planet %d in %d difficulty %d music %d cheats %d players %d\n",
                           gc->wave, gc->planet, gc->waveInPlanet, gc->difficulty, gc->currentMusic,
                           gc->cheatCount, root->countPlayers());
        };
    }
    void TearDown() override {
        THEROLE = nullptr;
        delete harness->client;
        harness->client = nullptr;
        delete harness->server;
        harness->server = nullptr;
        removeGame(global);
        harness.reset();
    }

    void startGame() { harness->server->startGame(); }
    // Started and joined: the client holds its snapshot and its player.
    void startAndJoin() {
        startGame();
        ASSERT_TRUE(harness->connect());
        ASSERT_TRUE(harness->stepUntil([&] { return clientRoot() && clientRoot()->countPlayers() == 1; }, 400));
    }

    MyRootObject* serverRoot() const { return dynamic_cast<MyRootObject*>(harness->server->root); }
    MyRootObject* clientRoot() const { return dynamic_cast<MyRootObject*>(harness->client->root); }
    GameClient* gameClient() const { return static_cast<GameClient*>(harness->client); }
    ProfileData& profile() const { return global->profiles->getCurrentProfile(); }

    // Console lines holding `text`.
    int countConsoleLines(const std::string& text) const {
        int n = 0;
        for (const std::string& line : qel->console->lines) n += line.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<TwoRoleHarness> harness;
    Qel* qel = nullptr;
    GameGlobal* global = nullptr;
};

} // namespace test
