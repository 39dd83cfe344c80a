// A networked game's player without lives: the ship waits out of play a second after
// its last death, the owner is told how to play along, and fire pressed while the game
// plays brings the ship back through arrival into play, with the score frozen.
#include <gtest/gtest.h>

#include "game/objects/HitArea.h"
#include "game/session/ContextHUD.h"
#include "players/PlayersFixture.h"

namespace test {
namespace {

class NetworkedLivesTest : public PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        // Before the game starts, as if both roles had been made for a network game.
        harness->server->gameType = 1;
        harness->client->gameType = 1;
        joinAndPlayUnprotected();
        addForeignPlayer(); // a second player who keeps its lives, so the game is not lost
        setControllerState(GameController::STATE_PLAYING);
    }
    void TearDown() override {
        plat::null::resetInput();
        PlayersFixture::TearDown();
    }

    // The controller held in a state on both hosts; in play, a wave enemy stands in
    // the server's enemy layer so that the wave does not end.
    void setControllerState(int32_t s) {
        for (MyRootObject* root : {serverRoot(), clientRoot()}) {
            StateBase& state = root->gameController->stateBase;
            state.state = state.stateGoto = s;
            state.stateLeft = 0;
        }
        QelBase* layer = serverRoot()->gameController->enemyLayer;
        if (!layer->firstChild) layer->append(new QelBase);
    }
    int32_t shipState() const { return serverShip()->stateBase.state; }
    static bool areasActive(const PlayerObject* ship) {
        return static_cast<const HitArea*>(ship->hitAreas.firstChild)->bActive;
    }
};

TEST_F(NetworkedLivesTest, TheLastDeathWaitsOutOfPlayAndFireRejoinsWhileTheGamePlays) {
    onServer([&] { serverPlayer()->setLives(1); });
    hitServerShip();
    ASSERT_EQ(shipState(), PlayerObject::STATE_DESTROYED);
    EXPECT_TRUE(serverPlayer()->bOutOfLives);
    frames(60);
    EXPECT_EQ(shipState(), PlayerObject::STATE_DESTROYED);
    frames(5);
    EXPECT_EQ(shipState(), PlayerObject::STATE_OUTOFLIVES);
    settle();
    EXPECT_EQ(clientShip()->stateBase.state, PlayerObject::STATE_OUTOFLIVES);
    EXPECT_FALSE(areasActive(serverShip()));
    EXPECT_FALSE(serverShip()->canFire(true));
    // The owner's two tips.
    ContextHUD* hud = clientRoot()->gameController->hud;
    EXPECT_NE(hud->messenger8.firstChild, nullptr);
    EXPECT_NE(hud->messenger9.firstChild, nullptr);
    EXPECT_EQ(serverRoot()->gameController->stateBase.state, GameController::STATE_PLAYING);

    // Fire pressed between waves does nothing, nor does holding it on into play.
    setControllerState(GameController::STATE_WAVE_CLEARED);
    plat::null::setMouseButton(0, true);
    frames(12);
    EXPECT_EQ(shipState(), PlayerObject::STATE_OUTOFLIVES);
    setControllerState(GameController::STATE_PLAYING);
    frames(12);
    EXPECT_EQ(shipState(), PlayerObject::STATE_OUTOFLIVES);
    plat::null::setMouseButton(0, false);
    frames(12);
    EXPECT_EQ(shipState(), PlayerObject::STATE_OUTOFLIVES);

    // Fire pressed while the game plays: waiting at once, then arriving and in play.
    plat::null::setMouseButton(0, true);
    for (int i = 0; i < 16 && shipState() == PlayerObject::STATE_OUTOFLIVES; ++i) frame();
    plat::null::setMouseButton(0, false);
    EXPECT_EQ(shipState(), PlayerObject::STATE_WAITING);
    for (int i = 0; i < 200 && shipState() != PlayerObject::STATE_PLAYING; ++i) frame();
    EXPECT_EQ(shipState(), PlayerObject::STATE_PLAYING);
    EXPECT_TRUE(areasActive(serverShip()));
    EXPECT_TRUE(serverShip()->canFire(false));

    // Playing along scores nothing; the next death is out of play again.
    onServer([&] { serverPlayer()->addScore(5000); });
    while (serverShip()->isProtected()) frame();
    hitServerShip();
    EXPECT_EQ(shipState(), PlayerObject::STATE_DESTROYED);
    frames(65);
    EXPECT_EQ(shipState(), PlayerObject::STATE_OUTOFLIVES);
    settle();
    for (PlayerInfo* record : {serverPlayer(), clientPlayer()}) {
        EXPECT_EQ(record->_score, 0);
        EXPECT_EQ(record->_lives, 0);
        EXPECT_EQ(record->getShip()->stateBase.state, PlayerObject::STATE_OUTOFLIVES);
    }
}

} // namespace
} // namespace test
