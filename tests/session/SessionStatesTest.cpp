// The running session on a server and a client role: the chain of states of a wave
// and of a star system with their delays, the end of a wave, the statistics from the
// wave to the star system and the game, the saved games written after a wave, the
// cheat keys, the lost and the won game ending in the game-over quit, and the two
// roles staying in lockstep throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Packet.h"
#include "engine/media/QelGraphics.h"
#include "game/menus/ContextBlender.h"
#include "game/players/PlayerInfo.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "session/SessionStatesFixture.h"

namespace {

using test::SessionStatesFixture;

class SessionStatesTest : public SessionStatesFixture {};

// States entered on one role and the controller's clock when each began.
struct Visit {
    int32_t state;
    double clock;
};

TEST_F(SessionStatesTest, ANewGameFliesThePrologueIntoStarSystemOneWithTheGivenDelays) {
    startAndJoin();
    std::vector<Visit> server;
    ASSERT_TRUE(harness->stepUntil(
        [&] {
            GameController* gc = gcServer();
            if (server.empty() || server.back().state != gc->stateBase.state)
                server.push_back({gc->stateBase.state, gc->clock});
            return gc->stateBase.state == GameController::STATE_PLAYING && gc->planet == 1;
        },
        20000));

    std::vector<int32_t> states;
    for (const Visit& v : server)
        states.push_back(v.state);
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11, 12, 2, 3, 4, 5, 6, 7}));
    // The client ran the same entries (it may see two states in one frame).
    ASSERT_TRUE(harness->stepUntil([&] { return harness->clientUpToDate(); }, 100));
    EXPECT_EQ(gcClient()->wave, 1);
    EXPECT_EQ(gcClient()->planet, 1);

    // Scheduled delays on the controller's clock (one frame of slack); the wave's end
    // is the tick's, not a delay.
    const double expected[] = {1.0,   1.0, 3.0, 4.0, 3.0, 0.1, -1,  3.0, 3.0,
                               0.001, 5.0, 2.0, 1.0, 3.0, 4.0, 3.0, 0.1};
    for (size_t i = 0; i + 1 < server.size(); ++i) {
        if (expected[i] < 0)
            continue;
        EXPECT_NEAR(server[i + 1].clock - server[i].clock, expected[i], 1.5 * test::TwoRoleHarness::kFrame)
            << "from state " << server[i].state;
    }
    // The intro, then the sequence before star system 1.
    EXPECT_EQ(overlayTypes(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(gcServer()->wave, 1);
    EXPECT_EQ(gcServer()->waveInPlanet, 0);
    EXPECT_FLOAT_EQ(gcServer()->waveProgress, 1.0f / 120);
    EXPECT_FLOAT_EQ(gcServer()->planetProgress, 0.0f);
    EXPECT_EQ(countConsoleLines("Wave is now 1"), 2); // the server's line and the client's
    // Nothing is saved for the Prologue, and its only wave checks the wave medals only.
    EXPECT_EQ(countConsoleLines("Saving progress"), 0);
    EXPECT_FALSE(profile().savedGame[0]);
    EXPECT_EQ(profile().medals[ProfileData::MEDAL_PLANETNODEATHS], 0);
}

TEST_F(SessionStatesTest, TheWaveEndsInTheTickAfterTheEnemyLayerEmptiesAndOnlyWhilePlaying) {
    startAndJoin();
    runUntilState(GameController::STATE_WAVE_INTRO);
    harness->onServer([&] { gcServer()->enemyLayer->rpc_destroyChildren(); });
    // An empty layer before the wave plays ends nothing.
    int frames = 0;
    ASSERT_TRUE(harness->stepUntil(
        [&] {
            ++frames;
            return gcServer()->stateBase.state != GameController::STATE_WAVE_INTRO;
        },
        100));
    EXPECT_EQ(gcServer()->stateBase.state, GameController::STATE_PLAYING);
    EXPECT_GE(frames, 5);
    harness->step();
    EXPECT_EQ(gcServer()->stateBase.state, GameController::STATE_WAVE_CLEARED);
    EXPECT_EQ(gcServer()->waveStats.wavesFlown, 1);
}

TEST_F(SessionStatesTest, StatisticsGoFromTheWaveToTheStarSystemAndTheGame) {
    startAndJoin();
    skipToWave(1, 1);
    // Counters raised during the wave, as the objects of the game would.
    gcServer()->waveStats.addScore(1500);
    gcServer()->waveStats.addShotsFired(12);
    gcServer()->waveStats.addLargestMultikill(4);
    runUntilState(GameController::STATE_WAVE_DONE);
    const GameController& gc = *gcServer();
    EXPECT_EQ(gc.planetStats.score, 1500);
    EXPECT_EQ(gc.gameStats.score, 1500);
    EXPECT_EQ(gc.planetStats.wavesFlown, 1);
    EXPECT_EQ(gc.planetStats.shotsFired, 12);
    EXPECT_EQ(gc.gameStats.largestMultikill, 4);
    EXPECT_GT(gc.gameStats.getFlightTime(), 4.5); // the server counted the wave's time

    // The next wave starts from empty wave statistics and adds to the same records.
    runUntilState(GameController::STATE_PLAYING);
    EXPECT_EQ(gcServer()->waveStats.score, 0);
    gcServer()->waveStats.addScore(500);
    gcServer()->waveStats.addLargestMultikill(2);
    runUntilState(GameController::STATE_WAVE_DONE);
    EXPECT_EQ(gc.planetStats.score, 2000);
    EXPECT_EQ(gc.planetStats.wavesFlown, 2);
    EXPECT_EQ(gc.gameStats.largestMultikill, 4); // the largest, not the sum
}

TEST_F(SessionStatesTest, AStarSystemEndsThroughItsClearedStateAndTheNextStartsWithEmptySystemStatistics) {
    startAndJoin();
    skipToWave(1, 9); // the boss wave of star system 1
    gcServer()->waveStats.addScore(700);
    const std::vector<int32_t> states = serverStatesUntil(
        [&] { return gcServer()->stateBase.state == GameController::STATE_WAVE_START; }, 20000);
    EXPECT_EQ(states, (std::vector<int32_t>{7, 8, 10, 9, 11, 12, 2, 3, 4, 5}));
    EXPECT_EQ(gcServer()->planet, 2);
    EXPECT_EQ(gcServer()->wave, 11);
    EXPECT_FLOAT_EQ(gcServer()->planetProgress, 1.0f / 11);
    EXPECT_EQ(gcServer()->planetStats.score, 0);
    EXPECT_EQ(gcServer()->gameStats.score, 700);
    // Both saves: the wave, then the star-system checkpoint.
    EXPECT_EQ(countConsoleLines("Saving progress: WAVE (11)"), 1);
    EXPECT_EQ(countConsoleLines("Saving progress: PLANET (2)"), 1);
}

// Saved games after a wave: type 0 after every wave but the Prologue's, type 1 as
// well when the wave began a new star system; both read back as the game left them.
struct SaveCase {
    int32_t planet;
    int32_t waveInPlanet;
    bool bCheckpoint;
    int32_t savedWave;
    int32_t savedPlanet;
    int32_t savedWaveInPlanet;
};

class SavingTest : public SessionStatesFixture, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SavingTest, TheWaveDoneStateWritesTheSavedGames) {
    const SaveCase& c = GetParam();
    startAndJoin();
    skipToWave(c.planet, c.waveInPlanet);
    gcServer()->waveStats.addScore(4200);
    runUntilState(GameController::STATE_WAVE_DONE);
    harness->step();

    ProfileData& p = profile();
    ASSERT_TRUE(p.savedGame[ProfileData::SAVEDGAME_WAVE]);
    EXPECT_EQ(bool(p.savedGame[ProfileData::SAVEDGAME_CHECKPOINT]), c.bCheckpoint);
    auto packet = p.loadSavegamePacket(ProfileData::SAVEDGAME_WAVE);
    ASSERT_NE(packet, nullptr);
    GameController scratch;
    scratch.serializeProgress(false, *packet);
    ASSERT_FALSE(packet->isFailed());
    EXPECT_EQ(scratch.wave, c.savedWave);
    EXPECT_EQ(scratch.planet, c.savedPlanet);
    EXPECT_EQ(scratch.waveInPlanet, c.savedWaveInPlanet);
    EXPECT_EQ(scratch.gameStats.score, 4200);
    // The root keeps the latest save for the player's own part.
    EXPECT_NE(serverRoot()->savedGames[ProfileData::SAVEDGAME_WAVE], nullptr);
    if (c.bCheckpoint) {
        auto checkpoint = p.loadSavegamePacket(ProfileData::SAVEDGAME_CHECKPOINT);
        ASSERT_NE(checkpoint, nullptr);
        GameController fromCheckpoint;
        fromCheckpoint.serializeProgress(true, *checkpoint);
        ASSERT_FALSE(checkpoint->isFailed());
        EXPECT_EQ(fromCheckpoint.planet, c.savedPlanet);
        EXPECT_EQ(fromCheckpoint.gameStats.score, 0); // a checkpoint holds no statistics
    }
}

INSTANTIATE_TEST_SUITE_P(Waves, SavingTest,
                         ::testing::Values(SaveCase{1, 1, false, 3, 1, 2}, // an ordinary wave
                                           SaveCase{3, 9, true, 31, 4, 0}, // a boss wave: new system
                                           SaveCase{12, 7, false, 119, 12, 8}));

TEST_F(SessionStatesTest, ALostGameEndsInTheGameOverQuitAndKeepsItsCheckpoint) {
    startAndJoin();
    skipToWave(2, 3);
    profile().savedGame[ProfileData::SAVEDGAME_WAVE] = 1;
    profile().savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 1;
    gcServer()->waveStats.addScore(250000);
    // The last life goes as the (empty) wave ends: the game is lost in state 8.
    harness->onServer([&] { serverPlayer()->setLives(0); });
    const std::vector<int32_t> states =
        serverStatesUntil([&] { return harness->client->quitReason != 0; }, 5000);
    EXPECT_EQ(states, (std::vector<int32_t>{7, 13, 14, 17, 18}));
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_GAMEOVER);
    EXPECT_EQ(harness->server->quitReason, NetRole::QUIT_GAMEOVER);

    const GameController& gc = *gcServer();
    EXPECT_EQ(gc.gameStats.missionsFlown, 1);
    EXPECT_EQ(gc.gameStats.missionsCompleted, 0);
    EXPECT_EQ(gc.gameStats.score, 250000); // the lost wave's statistics count
    EXPECT_EQ(profile().statistics.missionsFlown, 1);
    EXPECT_EQ(profile().statistics.score, 250000);
    EXPECT_EQ(global->profiles->latestHighScorePlace, 0);
    EXPECT_EQ(global->settings->highScores[0].score, 250000);
    EXPECT_EQ(global->settings->highScores[0].waveReached, 15); // the wave after the cleared one
    EXPECT_FALSE(profile().savedGame[ProfileData::SAVEDGAME_WAVE]);
    EXPECT_TRUE(profile().savedGame[ProfileData::SAVEDGAME_CHECKPOINT]);
}

TEST_F(SessionStatesTest, WinningTheLastStarSystemPaysTheShipsAndEndsInTheGameOverQuit) {
    startAndJoin();
    skipToWave(12, 9);
    profile().savedGame[ProfileData::SAVEDGAME_WAVE] = 1;
    profile().savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 1;
    PlayerInfo* pi = serverPlayer();
    const int32_t scoreBefore = pi->_score;
    const int32_t bonus = pi->_lives * 25000 + pi->_superWeaponCount * 10000;
    const std::vector<int32_t> states =
        serverStatesUntil([&] { return harness->client->quitReason != 0; }, 5000);
    EXPECT_EQ(states, (std::vector<int32_t>{7, 8, 9, 15, 16, 18}));
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_GAMEOVER);
    EXPECT_EQ(gcServer()->planet, 13);
    EXPECT_EQ(gcServer()->wave, 121);
    EXPECT_FLOAT_EQ(gcServer()->waveProgress, 1.0f);
    EXPECT_EQ(pi->_score, scoreBefore + bonus);

    const GameController& gc = *gcServer();
    EXPECT_EQ(gc.gameStats.missionsFlown, 1);
    EXPECT_EQ(gc.gameStats.missionsCompleted, 1);
    EXPECT_EQ(global->settings->highScores[global->profiles->latestHighScorePlace].waveReached, 121);
    EXPECT_FALSE(profile().savedGame[ProfileData::SAVEDGAME_WAVE]);
    EXPECT_FALSE(profile().savedGame[ProfileData::SAVEDGAME_CHECKPOINT]);
    // Won on difficulty 0; fewer than 120 waves flown in this game's statistics.
    EXPECT_EQ(profile().medals[ProfileData::MEDAL_WINDIFFICULTY0], 1);
    EXPECT_EQ(profile().medals[ProfileData::MEDAL_GAMENODEATHS], 0);
    EXPECT_TRUE(profile().unlocked[ProfileData::UNLOCKABLE_FORKWEAPON]);
    EXPECT_EQ(overlayTypes().back(), 14); // the ending
}

// The cheat keys: each use counts, F8 also on an empty layer; without the settings'
// switch they do nothing.
struct CheatCase {
    int key;
    bool bEnabled;
    int32_t cheats;
    int32_t livesGained;
    int32_t superWeaponsGained;
    uint32_t pickupsMade;
};

class CheatKeyTest : public SessionStatesFixture, public ::testing::WithParamInterface<CheatCase> {};

TEST_P(CheatKeyTest, AKeyWorksOnlyWithTheSwitchAndCountsAsACheat) {
    const CheatCase& c = GetParam();
    startAndJoin();
    runUntilState(GameController::STATE_PLAYING);
    global->settings->reserved684 = c.bEnabled;
    PlayerInfo* pi = serverPlayer();
    const int32_t lives = pi->_lives;
    const int32_t supers = pi->_superWeaponCount;
    const uint32_t pickups = gcServer()->collectibleLayer->count();
    pressKey(c.key);
    EXPECT_EQ(gcServer()->collectibleLayer->count() - pickups, c.pickupsMade);
    harness->steps(8);
    EXPECT_EQ(gcServer()->cheatCount, c.cheats);
    EXPECT_EQ(pi->_lives - lives, c.livesGained);
    EXPECT_EQ(pi->_superWeaponCount - supers, c.superWeaponsGained);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CheatKeyTest,
    ::testing::Values(CheatCase{DIK_F5, true, 1, 1, 0, 0}, CheatCase{DIK_F6, true, 1, 0, 1, 0},
                      CheatCase{DIK_F7, true, 1, 0, 0, 1}, // release mode: the atom only
                      CheatCase{DIK_F8, true, 1, 0, 0, 0}, CheatCase{DIK_F5, false, 0, 0, 0, 0},
                      CheatCase{DIK_F7, false, 0, 0, 0, 0}, CheatCase{DIK_F8, false, 0, 0, 0, 0}));

TEST_F(SessionStatesTest, AGameWithACheatStillSavesAndEntersTheTableButEarnsNothing) {
    startAndJoin();
    skipToWave(12, 9);
    gcServer()->cheatCount = 1;
    gcServer()->waveStats.addScore(300000);
    gcServer()->waveStats.addCoinsSpawned(10);
    gcServer()->waveStats.addCoinsCollected(10);
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->quitReason != 0; }, 5000));
    EXPECT_EQ(profile().statistics.missionsFlown, 0);
    EXPECT_EQ(profile().statistics.score, 0);
    for (int32_t m : profile().medals)
        EXPECT_EQ(m, 0);
    for (uint8_t u : profile().unlocked)
        EXPECT_EQ(u, 0);
    const int place = global->profiles->latestHighScorePlace;
    ASSERT_GE(place, 0);
    EXPECT_TRUE(global->settings->highScores[place].bMarked);
    EXPECT_EQ(gcServer()->gameStats.missionsFlown, 1);
}

TEST_F(SessionStatesTest, OutsideReleaseModeF1PullsTheCameraBackWhileHeld) {
    startAndJoin();
    harness->steps(4);
    qel->releaseMode = false;
    plat::null::setKey(DIK_F1, true);
    harness->step();
    for (GameController* gc : {gcServer(), gcClient()}) {
        EXPECT_FLOAT_EQ(gc->camera->position.z, -800.0f);
        EXPECT_FLOAT_EQ(gc->blender->blenderCamera()->restPosition.z, -800.0f);
    }
    plat::null::setKey(DIK_F1, false);
    harness->step();
    EXPECT_FLOAT_EQ(gcClient()->camera->position.z, -400.0f);
    EXPECT_FLOAT_EQ(gcClient()->blender->blenderCamera()->restPosition.z, -400.0f);
    // In release mode the key does nothing.
    qel->releaseMode = true;
    pressKey(DIK_F1);
    EXPECT_FLOAT_EQ(gcClient()->camera->position.z, -400.0f);
}

TEST_F(SessionStatesTest, TheStatisticsTableIsDrawnOnlyWithTheDebugBitAndOnlyByTheServer) {
    startAndJoin();
    giveGlyphs(global->fontSmall); // the small and tiny fonts are one font here
    gcServer()->waveStats.addScore(1234);
    auto drawsOf = [&](NetRole* role, GameController* gc) {
        NetRole* previous = THEROLE;
        THEROLE = role;
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        gc->renderContents();
        qel->graphics->dxDevice->EndScene();
        THEROLE = previous;
        size_t primitives = 0;
        for (const plat::null::DrawRecord& r : plat::null::drawRecords())
            primitives += r.primitiveCount;
        return primitives;
    };
    const size_t plain = drawsOf(harness->server, gcServer());
    qel->debugLevel = 0x100;
    const size_t withTable = drawsOf(harness->server, gcServer());
    const size_t clientDebug = drawsOf(harness->client, gcClient());
    qel->debugLevel = 0;
    const size_t clientPlain = drawsOf(harness->client, gcClient());
    // Three time lines and fifteen rows of three numbers: two triangles a glyph, and
    // "wave time: 0.000" alone has more than ten glyphs.
    EXPECT_GE(withTable, plain + 2 * (3 * 10 + 45));
    // The client's copy never draws the table.
    EXPECT_LT(clientDebug, clientPlain + 2 * 45);
}

TEST_F(SessionStatesTest, BothRolesStayInLockstepThroughTheStatesOfAStarSystem) {
    startAndJoin();
    skipToWave(1, 8);
    int compared = 0;
    while (gcServer()->planet < 2 || gcServer()->stateBase.state < GameController::STATE_WAVE_START) {
        harness->stepNetworkTicks(1);
        if (!harness->clientUpToDate())
            continue;
        ++compared;
        ASSERT_EQ(harness->serverDigest(), harness->clientDigest())
            << "state " << gcServer()->stateBase.state;
        ASSERT_LT(compared, 20000) << "state " << gcServer()->stateBase.state << " planet "
                                   << gcServer()->planet;
    }
    EXPECT_GT(compared, 50);
}

} // namespace
