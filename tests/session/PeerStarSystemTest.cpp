// A server's star system must lie in the table of star systems or be the finished
// game's, one past it, which a join snapshot may bring in any state; a system's start
// or a cleared wave entered past the table fails the server's message, and the client
// drops the server instead of reading past the tables kept per star system.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "engine/core/Packet.h"
#include "engine/net/Node.h"
#include "game/session/GameControllerRpc.h"
#include "session/SessionStatesFixture.h"

namespace {

using test::SessionStatesFixture;

class PeerStarSystemTest : public SessionStatesFixture {
protected:
    // A new client takes in the server's join snapshot: true when it kept the server.
    bool joinWithSnapshot() {
        THEROLE = harness->server;
        Packet snapshot(Packet::FLAG_DEFAULT, Packet::DEFAULTCAPACITY);
        EXPECT_TRUE(harness->server->writeFullState(&snapshot));
        snapshot.rewindToRead();
        GameClient joining(test::TwoRoleHarness::kGameID, test::TwoRoleHarness::kVersion, "late", 0);
        Packet request;
        request.address = NetAddress(NetAddress::LOCALHOST, 4000);
        snapshot.sourceNode = joining.addNode(&request, "ServerPlayer");
        THEROLE = &joining;
        joining.processMessage(&snapshot);
        const bool kept = !joining.bPeerFault && joining.getNodeCount() == 1;
        THEROLE = nullptr;
        return kept;
    }
};

struct SnapshotCase {
    int32_t planet;
    int32_t state;
    bool accepted;
};
void PrintTo(const SnapshotCase& c, std::ostream* os) {
    *os << "star system " << c.planet << " in state " << c.state << (c.accepted ? ", kept" : ", refused");
}

class PeerSnapshotTest : public PeerStarSystemTest, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(PeerSnapshotTest, OnlyTheFinishedGamesStarSystemLiesPastTheTable) {
    const SnapshotCase c = GetParam();
    startGame();
    GameController* gc = gcServer();
    gc->planet = c.planet;
    gc->waveInPlanet = 0;
    gc->stateBase.state = c.state;
    EXPECT_EQ(joinWithSnapshot(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerSnapshotTest,
                         ::testing::Values(SnapshotCase{0, GameController::STATE_PLAYING, true},
                                           SnapshotCase{12, GameController::STATE_WAVE_CLEARED, true},
                                           SnapshotCase{13, GameController::STATE_PLAYING, true},
                                           SnapshotCase{13, GameController::STATE_WAVE_CLEARED, true},
                                           SnapshotCase{13, GameController::STATE_WAVE_DONE, true},
                                           SnapshotCase{13, GameController::STATE_GAME_LOST, true},
                                           SnapshotCase{13, GameController::STATE_GAME_OVER, true},
                                           SnapshotCase{13, GameController::STATE_GAME_WON, true},
                                           SnapshotCase{14, GameController::STATE_GAME_WON, false},
                                           SnapshotCase{-1, GameController::STATE_PLAYING, false}));

TEST_F(PeerStarSystemTest, AClientJoinsWhileTheLastClearedWaveWaits) {
    startAndJoin();
    skipToWave(12, 9);
    runUntilState(GameController::STATE_WAVE_CLEARED);
    ASSERT_EQ(gcServer()->planet, GameController::PLANETS);
    EXPECT_TRUE(joinWithSnapshot());
}

// The client holds the finished game's star system 13 (as a late join gives it).
class PeerStateEntryTest : public PeerStarSystemTest {
protected:
    void SetUp() override {
        PeerStarSystemTest::SetUp();
        startAndJoin();
        runUntilState(GameController::STATE_PLAYING);
        ASSERT_TRUE(harness->stepUntil([&] { return harness->clientUpToDate(); }, 100));
        gcClient()->planet = GameController::PLANETS;
        waveBefore = gcClient()->wave;
    }
    int32_t waveBefore = 0;
};

// The entries that look up the star-system tables.
class PeerTableEntryTest : public PeerStateEntryTest, public ::testing::WithParamInterface<int32_t> {};

INSTANTIATE_TEST_SUITE_P(States, PeerTableEntryTest,
                         ::testing::Values(GameController::STATE_SYSTEM_START, GameController::STATE_WAVE_CLEARED));

TEST_P(PeerTableEntryTest, AnEntryFromTheServerPastTheTableFailsItsMessage) {
    // The server's state change as it sends it, without running its entry there.
    harness->onServer([&] {
        gcServer()->rpc_setState(GetParam());
        GameController::StateRpc call;
        call.target = gcServer();
        call.send();
    });
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->bPeerFault; }, 64));
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_DISCONNECTED);
    EXPECT_EQ(gcClient()->wave, waveBefore);
    EXPECT_EQ(gcClient()->planet, GameController::PLANETS);
}

TEST_P(PeerTableEntryTest, AGoToWithoutDelayPastTheTableRunsNoEntry) {
    // The switch that runs the entry at once on every host: the server's own counters
    // are in the table, the client's are not.
    const int32_t state = GetParam();
    const int32_t serverWaveBefore = gcServer()->wave;
    harness->onServer([&] { gcServer()->rpc_gotoState(state, 0.0); });
    ASSERT_TRUE(harness->stepUntil([&] { return gcClient()->stateBase.state == state; }, 64));
    EXPECT_FALSE(harness->client->bPeerFault);
    EXPECT_EQ(gcClient()->wave, waveBefore);
    EXPECT_EQ(gcClient()->planet, GameController::PLANETS);
    EXPECT_EQ(gcServer()->wave, serverWaveBefore + (state == GameController::STATE_WAVE_CLEARED ? 1 : 0));
}

TEST_F(PeerStateEntryTest, OurOwnClearedWavePastTheTableIsFatal) {
    GameController* gc = gcServer();
    gc->planet = GameController::PLANETS;
    EXPECT_EXIT(harness->onServer([&] { gc->rpc_gotoState(GameController::STATE_WAVE_CLEARED, 0.0); }),
                ::testing::ExitedWithCode(255), "planet>=0 && planet<PLANETS");
}

} // namespace
