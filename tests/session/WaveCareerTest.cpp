// The whole career over the built archive on a server and a client role: every wave,
// the bosses' included, builds the enemies its place in the career calls for, of the
// right kinds and numbers, and both roles hold the same objects under the same ids
// with the same motion and the same shared generator, at the wave's start and through
// its first seconds of play. Each wave is then cleared with the wave-clearing cheat
// key, the cutscene sequences between the star systems skipped with Escape, until the
// game is won.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "engine/core/ContextManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/net/NetRole.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "game/app/ProfileManager.h"
#include "game/cutscenes/OverlayStack.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameClient.h"
#include "game/session/GameController.h"
#include "game/session/GameServer.h"
#include "game/session/MyRootObject.h"
#include "game/session/WaveTable.h"
#include "language/Language.h"
#include "qelplat/backend.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "session/WaveFixture.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::WaveCensus;

// What the waves of the career bring, by global wave.
std::map<int32_t, WaveCensus> expectedCareer() {
    auto chickens = [](int n) { WaveCensus c; c.chickens = n; return c; };
    auto make = [](int WaveCensus::*field, int n) { WaveCensus c; c.*field = n; return c; };
    std::map<int32_t, WaveCensus> career;
    const int cometCounts[9] = {20, 22, 24, 26, 28, 31, 33, 35, 37};
    for (int32_t s = 1; s <= 12; ++s) {
        for (int32_t w = 0; w < 9; ++w) {
            const int32_t g = 1 + 10 * (s - 1) + w;
            if (s == 5) {
                career[g] = make(&WaveCensus::comets, cometCounts[w]);
            } else if (s == 10) {
                career[g] = make(&WaveCensus::asteroids, 60);
            } else if (w == 8) {
                career[g] = make(&WaveCensus::presents, 60);
            } else if (w == 0) {
                career[g] = chickens(32);
            } else if (w == 3) {
                career[g] = chickens(64);
            } else if (w == 6) {
                career[g] = chickens(96);
            } else if (w == 5) {
                career[g] = g == 16 ? WaveCensus{} : make(&WaveCensus::asteroids, 60);
            }
        }
    }
    // The boss waves: one boss each, but two chicken bosses in star system 6 and four
    // in star system 9.
    for (int32_t s = 0; s <= 12; ++s) career[10 * s] = make(&WaveCensus::bosses, s == 6 ? 2 : s == 9 ? 4 : 1);

    const std::pair<int32_t, WaveCensus> table[] = {
        {2, chickens(64)},
        {3, make(&WaveCensus::balloons, 20)},
        {5, make(&WaveCensus::rockets, 12)},
        {8, chickens(60)},
        {12, chickens(48)},
        {13, chickens(60)},
        {15, make(&WaveCensus::drones, 12)},
        {18, chickens(48)},
        {22, chickens(50)},
        {23, make(&WaveCensus::saucers, 20)},
        {25, make(&WaveCensus::eggShips, 18)},
        {28, chickens(90)},
        {32, make(&WaveCensus::wandering, 30)},
        {33, chickens(60)},
        {35, chickens(80)},
        {38, chickens(66)},
        {52, chickens(72)},
        {53, make(&WaveCensus::eggShips, 25)},
        {55, make(&WaveCensus::balloons, 30)},
        {58, chickens(120)},
        {62, chickens(65)},
        {63, chickens(84)},
        {65, make(&WaveCensus::wandering, 45)},
        {68, chickens(72)},
        {72, make(&WaveCensus::drones, 40)},
        {73, make(&WaveCensus::rockets, 16)},
        {75, chickens(80)},
        {78, make(&WaveCensus::saucers, 35)},
        {82, chickens(96)},
        {83, chickens(90)},
        {85, make(&WaveCensus::eggShips, 24)},
        {88, chickens(102)},
        {102, chickens(120)},
        {103, chickens(72)},
        {105, chickens(56)},
        {108, make(&WaveCensus::balloons, 50)},
        {112, make(&WaveCensus::saucers, 40)},
        {113, make(&WaveCensus::wandering, 60)},
        {115, chickens(112)},
        {118, chickens(200)},
    };
    for (const auto& [g, census] : table) career[g] = census;
    return career;
}

const std::string kDataDir = QEL_DATA_DIR;

class WaveCareerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::TwoRoleHarness::Options options;
        options.startGame = false;
        options.makeServer = [] {
            return new GameServer(test::TwoRoleHarness::kGameID, test::TwoRoleHarness::kVersion, "host", 0, 4);
        };
        options.makeClient = [] {
            return new GameClient(test::TwoRoleHarness::kGameID, test::TwoRoleHarness::kVersion, "guest", 0);
        };
        harness = std::make_unique<test::TwoRoleHarness>(options);
        qel = harness->engine.qel;
        // Drawn calls are recorded, not filled pixel by pixel.
        plat::null::setRasterizer(false);
        loadArchive();
        game->profiles->addProfile("Tester");
        game->settings->reserved684 = 1; // the cheat keys
        // The client was made before the fonts.
        static_cast<GameClient*>(harness->client)->messageList->setFont(game->fontSmall);
        // Both roles' counters beside their ids and classes, and the motion they were
        // given when the wave starts (in play the client runs a few frames behind, so
        // positions differ; the enemies' health does not).
        harness->digestHook = [this](NetRole& role, std::string& text) {
            GameController* gc = controllerOf(role);
            if (!gc) return;
            text += format("controller wave %d planet %d in %d state %d progress %.3f\n", gc->wave, gc->planet,
                           gc->waveInPlanet, gc->stateBase.state, gc->waveProgress);
            if (bMotionInDigest) {
                text += test::motionDigest(role);
                return;
            }
            for (const auto& [id, object] : role.objectMap)
                if (auto* e = dynamic_cast<Enemy*>(object)) text += format("%d health %d\n", id, e->health);
        };
    }
    void TearDown() override {
        THEROLE = nullptr;
        delete harness->client;
        harness->client = nullptr;
        delete harness->server;
        harness->server = nullptr;
        delete game;
        game = nullptr;
        theGlobal = nullptr;
        loadStep = 0;
        harness.reset();
        plat::null::setRasterizer(true);
    }

    // The game object started as the program starts it, the loader run over the built
    // archive to its last step (its screens are never ticked again).
    void loadArchive() {
        std::filesystem::create_symlink(kDataDir + "/TQZ.dat", harness->engine.dir.file("TQZ.dat"));
        qel->defaultLanguage = 0;
        loadStep = 0;
        game = new GameGlobal;
        theGlobal = game;
        game->initPreLoader();
        auto* loader = static_cast<Loader*>(game->contextManager->lastChild);
        for (int i = 0; i < loader->totalSteps + 1 && !loader->bDone; ++i) {
            qel->timer.prevClock = qel->timer.clock;
            qel->timer.clock += test::TwoRoleHarness::kFrame;
            plat::null::advancePerformanceCounter(15625000);
            qel->input->update();
            game->contextManager->tickFrame(0, 0);
        }
        ASSERT_TRUE(loader->bDone);
    }

    static GameController* controllerOf(NetRole& role) {
        auto* root = dynamic_cast<MyRootObject*>(role.root);
        return root ? root->gameController : nullptr;
    }
    GameController* gcServer() const { return controllerOf(*harness->server); }
    GameController* gcClient() const { return controllerOf(*harness->client); }

    // One frame; every eighth network tick the two roles are also drawn, as the
    // set-up screen draws them.
    void frame() {
        harness->step();
        if (!harness->server->bNetTick || harness->server->netTickCount % 8 != 0) return;
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        device->BeginScene();
        harness->server->render();
        harness->client->render();
        device->EndScene();
    }
    // A key goes down for one frame.
    void pressKey(int dik) {
        plat::null::setKey(dik, true);
        frame();
        plat::null::setKey(dik, false);
    }
    // Frames until the server's controller is in the state; a cutscene sequence on
    // the client is skipped whole on the way, as a player would.
    bool runUntilState(int32_t state, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (gcServer()->stateBase.state == state) return true;
            auto* root = dynamic_cast<MyRootObject*>(harness->client->root);
            if (root && dynamic_cast<OverlayStack*>(root->contextOverlay) && ++overlayFrames % 32 == 1) {
                pressKey(DIK_ESCAPE);
                ++skips;
            } else {
                frame();
            }
        }
        return gcServer()->stateBase.state == state;
    }
    // Network ticks while the wave is played, at most `ticks`; after each one the
    // client has taken in, the digests agree. The number compared.
    int32_t playInLockstep(int ticks) {
        int32_t compared = 0;
        for (int i = 0; i < ticks && gcServer()->stateBase.state == GameController::STATE_PLAYING; ++i) {
            const int32_t target = harness->server->netTickCount + 1;
            while (harness->server->netTickCount < target) frame();
            if (!harness->clientUpToDate()) continue;
            ++compared;
            EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
        }
        return compared;
    }

    std::unique_ptr<test::TwoRoleHarness> harness;
    Qel* qel = nullptr;
    GameGlobal* game = nullptr;
    int overlayFrames = 0;
    int skips = 0;
    bool bMotionInDigest = true;
};

TEST_F(WaveCareerTest, EveryWaveBuildsItsEnemiesAlikeOnBothRolesUntilTheGameIsWon) {
    const std::map<int32_t, WaveCensus> career = expectedCareer();
    ASSERT_EQ(career.size(), 121u);
    harness->server->startGame();
    ASSERT_TRUE(harness->connect());
    ASSERT_TRUE(harness->stepUntil(
        [&] {
            auto* root = dynamic_cast<MyRootObject*>(harness->client->root);
            return root && root->countPlayers() == 1;
        },
        400));
    int32_t cheats = 0;
    for (const auto& entry : career) {
        const int32_t g = entry.first;
        const WaveCensus& expected = entry.second;
        SCOPED_TRACE(::testing::Message() << "global wave " << g);
        const int32_t firstId = harness->server->nextObjectUID;
        ASSERT_TRUE(runUntilState(GameController::STATE_WAVE_START, 8000)) << gcServer()->stateBase.state;
        ASSERT_EQ(gcServer()->wave, g);
        ASSERT_TRUE(harness->stepUntil(
            [&] {
                return harness->clientUpToDate() && gcClient()->wave == g &&
                       gcClient()->stateBase.state == GameController::STATE_WAVE_START;
            },
            64));
        EXPECT_EQ(WaveCensus::of(*harness->server, firstId), expected);
        EXPECT_EQ(WaveCensus::of(*harness->client, firstId), expected);
        ASSERT_EQ(harness->serverDigest(), harness->clientDigest());

        // A second of play (an empty wave ends by itself): the enemies move, shoot and
        // draw from the shared generator alike on both roles.
        ASSERT_TRUE(runUntilState(GameController::STATE_PLAYING, 2000));
        bMotionInDigest = false;
        EXPECT_GT(playInLockstep(20), 0);
        bMotionInDigest = true;
        if (expected.total() == 0) continue;
        ASSERT_EQ(gcServer()->stateBase.state, GameController::STATE_PLAYING);
        pressKey(DIK_F8);
        ++cheats;
        // The ship is not flown: a life for each one the enemies took.
        auto* player = static_cast<PlayerInfo*>(dynamic_cast<MyRootObject*>(harness->server->root)->playerInfoList->firstChild);
        if (player->_lives < 3) {
            pressKey(DIK_F5);
            ++cheats;
        }
    }
    // The last boss beaten: the win, the ending's sequence, the end of the game.
    ASSERT_TRUE(runUntilState(GameController::STATE_QUIT, 4000)) << gcServer()->stateBase.state;
    EXPECT_GE(skips, 13);
    EXPECT_EQ(gcServer()->cheatCount, cheats);
    EXPECT_TRUE(harness->stepUntil([&] { return harness->client->quitReason == NetRole::QUIT_GAMEOVER; }, 64));
}

} // namespace
