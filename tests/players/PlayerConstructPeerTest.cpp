// The player record's construct call builds the ship once, in a game: from the server
// a second construct, or one for a record outside a game, fails the message (the
// client drops the server and keeps its one ship); our own repeated construct is fatal.
// A copy of the record may not give it another ship either.
#include <gtest/gtest.h>

#include "engine/core/Packet.h"
#include "game/players/PlayerInfoRpc.h"
#include "game/players/PlayerObject.h"
#include "players/PlayersFixture.h"

namespace {

class PlayerConstructPeerTest : public test::PlayersFixture {
protected:
    static int ships(NetRole& role) {
        int n = 0;
        for (const auto& entry : role.objectMap) n += dynamic_cast<PlayerObject*>(entry.second) != nullptr;
        return n;
    }
};

TEST_F(PlayerConstructPeerTest, ASecondConstructFromTheServerFailsItsMessage) {
    startAndJoin();
    ASSERT_EQ(ships(*harness->client), 1);
    PlayerObject* ship = clientPlayer()->getShip();
    onServer([&] {
        PlayerInfo::ConstructRpc call;
        call.target = serverPlayer();
        call._ownerHostUID = serverPlayer()->_ownerHostUID;
        call._playerName = "again";
        call.send();
    });
    ASSERT_TRUE(harness->stepUntil([&] { return harness->client->bPeerFault; }, 64));
    EXPECT_EQ(harness->client->peerFaultText, "malformed RPC command");
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_DISCONNECTED);
    EXPECT_EQ(ships(*harness->client), 1);
    EXPECT_EQ(clientPlayer()->getShip(), ship);
    EXPECT_EQ(clientPlayer()->_playerName, "guest");
}

// The record's copy as a server could write it, naming no ship or the record's own.
TEST_F(PlayerConstructPeerTest, ACopyOfTheRecordMustNameTheShipItHolds) {
    startAndJoin();
    PlayerObject* ship = clientPlayer()->getShip();
    auto copyFails = [&] {
        Packet message;
        THEROLE = harness->server;
        harness->server->writeCommand(&message, NetRole::CMD_COPYOBJ);
        int32_t uid = serverPlayer()->objectUID;
        message.doUInt(uid);
        serverPlayer()->netReplicate(message);
        message.rewindToRead();
        message.sourceNode = harness->clientNode();
        harness->client->processMessage(&message);
        THEROLE = nullptr;
        return message.isFailed();
    };
    EXPECT_FALSE(copyFails());
    EXPECT_EQ(clientPlayer()->getShip(), ship);
    PlayerObject* serverShip = serverPlayer()->getShip();
    serverPlayer()->ship.target = nullptr;
    EXPECT_TRUE(copyFails());
    serverPlayer()->ship.target = serverShip;
    EXPECT_EQ(clientPlayer()->getShip(), ship);
}

TEST_F(PlayerConstructPeerTest, AConstructForARecordOutsideAGameFailsTheRead) {
    NetRole client(false);
    THEROLE = &client;
    auto* record = new PlayerInfo;
    client.registerObject(record);
    Packet packet;
    PlayerInfo::ConstructRpc sent;
    sent.target = record;
    sent.serialize(packet);
    packet.rewindToRead();
    PlayerInfo::ConstructRpc received;
    received.serialize(packet);
    EXPECT_TRUE(packet.isFailed());
    client.unregisterObject(record);
    THEROLE = nullptr;
    delete record;
}

TEST_F(PlayerConstructPeerTest, OurOwnSecondConstructIsFatal) {
    startAndJoin();
    EXPECT_EXIT(onServer([&] { serverPlayer()->construct(1, 0, "again"); }), ::testing::ExitedWithCode(255),
                "canConstruct\\(\\)");
}

} // namespace
