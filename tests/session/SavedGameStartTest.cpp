// The saved games a local game starts from: the wave save hides the checkpoint, the
// found one is logged once, the controller takes its counters (statistics only from
// a wave save) and waits for the star system's title; a save that does not read back
// whole is not offered and a new game starts.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Packet.h"
#include "engine/core/Context.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
#include "session/SessionFixture.h"

namespace {

using test::SessionFixture;

// Forges saved games with the controller's own writer, so that a test picks which types the
// profile holds and with which counters before startGame() looks for them. Type 0 is the wave
// save, type 1 the checkpoint; any state a test reads afterwards comes from the server's
// controller.
class SavedGameStartTest : public SessionFixture {
protected:
    // A saved game of the type: the controller's part, then the player's.
    void writeSave(int type, int32_t wave, int32_t planet, int32_t waveInPlanet) {
        Packet packet;
        {
            GameController source;
            source.wave = wave;
            source.planet = planet;
            source.waveInPlanet = waveInPlanet;
            source.difficulty = 1;
            source.cheatCount = 2;
            source.waveProgress = float(wave) / 120;
            // The two scores differ so that statistics read into the wrong set would show: a
            // restored wave save must give 500 in planetStats, not 900.
            source.planetStats.score = 500;
            source.gameStats.score = 900;
            source.serializeProgress(type == 1, packet);
        }
        // Only the wave save carries these six player values; a checkpoint goes straight on to
        // weapon and level.
        int32_t values[] = {0, 5, 0, 0, 100000, 100000};
        if (type == 0)
            for (int32_t& v : values) packet.doInt(v);
        int32_t weapon = 0, level = 0;
        packet.doInt(weapon);
        packet.doInt(level);
        // A failed ASSERT leaves only this helper, so the calling test still runs on to its own
        // checks.
        ASSERT_TRUE(profile().saveSavegamePacket(type, packet));
    }
};

TEST_F(SavedGameStartTest, TheGameStartsFromTheFirstUsableSave) {
    struct Case {
        const char* name;
        bool waveSave;
        bool checkpoint;
        int32_t waveOfWaveSave; // 13 is right for star system 2, wave 2
        int found;              // -1: none
        int32_t expectedWave;
        int32_t expectedPlanetScore;
        int32_t expectedState; // the state now (1) or the one pending (4)
    };
    // The restored wave tells which save was used: 13 comes from the wave save, 11 from the
    // checkpoint. A wave of 99 contradicts star system 2, wave 2, which makes that save unusable.
    const Case cases[] = {
        {"both: the wave save hides the checkpoint", true, true, 13, 0, 13, 500, 4},
        {"checkpoint only: no statistics", false, true, 13, 1, 11, 0, 4},
        {"none: a new game", false, false, 13, -1, 0, 0, 1},
        {"damaged wave save: the checkpoint", true, true, 99, 1, 11, 0, 4},
        {"damaged wave save only: a new game", true, false, 99, -1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so that harness goes first; each case then
        // gets its own game and profile, and the framework's final TearDown removes the last one.
        TearDown();
        SetUp();
        if (c.waveSave) writeSave(0, c.waveOfWaveSave, 2, 2);
        if (c.checkpoint) writeSave(1, 11, 2, 0);
        startGame();

        GameController* gc = serverRoot()->gameController;
        // With found at -1 neither type matches, so both counts must be 0.
        for (int type = 0; type < 2; ++type)
            EXPECT_EQ(countConsoleLines(format("Found savegame type %d. ", type)), type == c.found ? 1 : 0);
        EXPECT_EQ(countConsoleLines("Restored wave progress..."), c.found == 0 ? 1 : 0);
        EXPECT_EQ(countConsoleLines("Starting from planet checkpoint..."), c.found == 1 ? 1 : 0);
        // In the first case the profile does hold a checkpoint, yet this slot must be null because
        // the wave save hid it.
        EXPECT_EQ(serverRoot()->savedGames[1] != nullptr, c.found == 1);
        EXPECT_EQ(gc->wave, c.expectedWave);
        EXPECT_EQ(gc->planet, c.found >= 0 ? 2 : 0);
        EXPECT_EQ(gc->difficulty, c.found >= 0 ? 1 : 0);
        EXPECT_EQ(gc->cheatCount, c.found >= 0 ? 2 : 0);
        EXPECT_EQ(gc->planetStats.score, c.expectedPlanetScore);
        if (c.expectedState == 1) {
            EXPECT_EQ(gc->stateBase.state, 1);
        } else {
            // No harness step has run since startGame(), so the wait still stands at its full 3.0.
            EXPECT_EQ(gc->stateBase.stateGoto, c.expectedState);
            EXPECT_DOUBLE_EQ(gc->stateBase.stateLeft, 3.0);
        }

        // A client joining later receives the counters with the snapshot.
        ASSERT_TRUE(harness->connect());
        EXPECT_EQ(clientRoot()->gameController->wave, c.expectedWave);
        EXPECT_EQ(clientRoot()->gameController->difficulty, gc->difficulty);
    }
}

TEST_F(SavedGameStartTest, TheProgressImageReadsBackInBothModesAndRefusesBadValues) {
    struct Case {
        bool checkpoint;
        int32_t wave, planet, waveInPlanet, difficulty;
        bool readable;
    };
    // The readable rows fit wave = 10 * (planet - 1) + waveInPlanet + 1, with 0 for system 0:
    // system 2, wave 2 gives 13 and system 12, wave 9 gives 120. The refused rows each break one
    // rule: a wave of 14 where 13 fits, system 13, wave 10 within a system, difficulty 3.
    const Case cases[] = {{false, 13, 2, 2, 1, true}, {true, 13, 2, 2, 2, true},   {false, 0, 0, 0, 0, true},
                          {false, 120, 12, 9, 0, true}, {true, 14, 2, 2, 1, false}, {false, 1, 13, 0, 0, false},
                          {false, 11, 2, 10, 0, false}, {true, 13, 2, 2, 3, false}};
    for (const Case& c : cases) {
        Packet packet;
        GameController source;
        source.wave = c.wave;
        source.planet = c.planet;
        source.waveInPlanet = c.waveInPlanet;
        source.difficulty = c.difficulty;
        source.planetStats.coinsSpawned = 7;
        source.serializeProgress(c.checkpoint, packet);
        packet.rewindToRead();
        GameController target;
        // No case writes -5, so finding it afterwards proves that a refused image left the wave
        // untouched.
        target.wave = -5;
        // The same method now reads, because the packet was rewound. The flag must be the one used
        // for writing, as only the wave image carries the statistics checked below.
        target.serializeProgress(c.checkpoint, packet);
        EXPECT_EQ(!packet.isFailed(), c.readable) << c.wave << " " << c.planet << " " << c.waveInPlanet;
        EXPECT_EQ(target.wave, c.readable ? c.wave : -5);
        EXPECT_EQ(target.planetStats.coinsSpawned, c.readable && !c.checkpoint ? 7 : 0);
        EXPECT_TRUE(packet.isExhausted());
    }
}

} // namespace
