// A server's star system must lie in the table of star systems: a join snapshot with
// one past it (other than the finished game's) and a cleared wave counted on past the
// table fail the server's message, and the client drops the server instead of reading
// past the table of waves per star system.
#include <gtest/gtest.h>

#include <cstring>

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

class PeerSnapshotTest : public PeerStarSystemTest, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(PeerSnapshotTest, AStarSystemPastTheTableIsOnlyTheFinishedGames) {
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
                                           SnapshotCase{13, GameController::STATE_PLAYING, false},
                                           SnapshotCase{13, GameController::STATE_WAVE_CLEARED, false},
                                           SnapshotCase{13, GameController::STATE_WAVE_DONE, true},
                                           SnapshotCase{13, GameController::STATE_GAME_WON, true},
                                           SnapshotCase{14, GameController::STATE_GAME_WON, false},
                                           SnapshotCase{-1, GameController::STATE_PLAYING, false}));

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

TEST_F(PeerStateEntryTest, AClearedWaveFromTheServerPastTheTableFailsItsMessage) {
    // The server's state change as it sends it, without running its entry there.
    harness->onServer([&] {
        gcServer()->rpc_setState(GameController::STATE_WAVE_CLEARED);
        GameController::StateRpc call;
        call.target = gcServer();
        call.send();
    });
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->bPeerFault; }, 64));
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_DISCONNECTED);
    EXPECT_EQ(gcClient()->wave, waveBefore);
    EXPECT_EQ(gcClient()->planet, GameController::PLANETS);
}

TEST_F(PeerStateEntryTest, AGoToWithoutDelayPastTheTableCountsNothing) {
    // The switch that runs the entry at once on every host: the server's own counters
    // are in the table, the client's are not.
    harness->onServer([&] { gcServer()->rpc_gotoState(GameController::STATE_WAVE_CLEARED, 0.0); });
    ASSERT_TRUE(harness->stepUntil(
        [&] { return gcClient()->stateBase.state == GameController::STATE_WAVE_CLEARED; }, 64));
    EXPECT_EQ(gcClient()->wave, waveBefore);
    EXPECT_EQ(gcClient()->planet, GameController::PLANETS);
    EXPECT_EQ(gcServer()->wave, waveBefore + 1);
}

TEST_F(PeerStateEntryTest, OurOwnClearedWavePastTheTableIsFatal) {
    GameController* gc = gcServer();
    gc->planet = GameController::PLANETS;
    EXPECT_EXIT(harness->onServer([&] { gc->rpc_gotoState(GameController::STATE_WAVE_CLEARED, 0.0); }),
                ::testing::ExitedWithCode(255), "planet>=0 && planet<PLANETS");
}

} // namespace
