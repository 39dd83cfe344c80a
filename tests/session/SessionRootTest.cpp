// The replicated root of a game as the set-up screen builds it: the join of the one
// player, the order of the root's and the controller's children, the player numbers,
// the overlay that freezes the game, and the two roles staying in lockstep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "game/menus/ContextBlender.h"
#include "game/menus/MessageViewer.h"
#include "game/players/PlayerInfo.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
#include "session/SessionFixture.h"

namespace {

using test::SessionFixture;

// Gives the ids in link order, so comparing two results checks the order of the children as well
// as which ones there are. A node without children gives an empty list.
std::vector<int32_t> childIds(const QelBase* node) {
    std::vector<int32_t> ids;
    for (const BasicLink* l = node->firstChild; l; l = l->next) ids.push_back(static_cast<const QelBase*>(l)->objectUID);
    return ids;
}

// Tells children apart by class only; plain layers all read "QelBase", so their identity needs
// childIds().
std::vector<std::string> childClasses(const QelBase* node) {
    std::vector<std::string> names;
    for (const BasicLink* l = node->firstChild; l; l = l->next)
        names.push_back(static_cast<const QelBase*>(l)->getClass()->className);
    return names;
}

class SessionRootTest : public SessionFixture {};

TEST_F(SessionRootTest, TheJoiningClientGetsRootPlayerListThenControllerAndItsPlayer) {
    startAndJoin();
    for (MyRootObject* root : {serverRoot(), clientRoot()}) {
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->objectUID, 1);
        ASSERT_NE(root->playerInfoList, nullptr);
        ASSERT_NE(root->gameController, nullptr);
        // The expected list is built from the root's own pointers, which shows both that the
        // player list comes before the controller and that the pointers name the real children.
        EXPECT_EQ(childIds(root), (std::vector<int32_t>{root->playerInfoList->objectUID,
                                                         root->gameController->objectUID}));
        ASSERT_EQ(root->countPlayers(), 1);
        auto* player = static_cast<PlayerInfo*>(root->playerInfoList->firstChild);
        EXPECT_EQ(player->_playerID, 0);
        EXPECT_EQ(player->_playerName, "guest");
        // Both copies must name the client's host as owner, not the host that the copy lives on.
        EXPECT_EQ(player->_ownerHostUID, harness->client->hostUID);
    }
    EXPECT_EQ(childIds(serverRoot()), childIds(clientRoot()));
    // Each role holds its own copy of the player, so the ids are compared and not the pointers.
    EXPECT_EQ(serverRoot()->findPlayerInfoByHostUID(harness->client->hostUID)->objectUID,
              clientRoot()->findPlayerInfoByHostUID(harness->client->hostUID)->objectUID);
    // Both roles write to the same console, so a count of 1 also shows that the client did not log
    // the join a second time.
    EXPECT_EQ(countConsoleLines("MyRootObject::server_playerConnected |   Player 'guest' joined."), 1);
    // The system message reaches the client's (hidden) list, not the server.
    ASSERT_TRUE(harness->stepUntil([&] { return !gameClient()->messageList->entries.empty(); }, 200));
    EXPECT_EQ(gameClient()->messageList->entries.back(), "Player 'guest' joined.");
    harness->onServer([&] { EXPECT_EQ(serverRoot()->findSoloPlayerInfo(), serverRoot()->playerInfoList->firstChild); });
}

TEST_F(SessionRootTest, TheControllerMakesItsContextsAndLayersInDrawingOrderOnEveryHost) {
    startAndJoin();
    // Three contexts and then eight plain layers, eleven children in all.
    const std::vector<std::string> order = {"ContextSpace", "ContextBlender", "ContextHUD", "QelBase", "QelBase",
                                            "QelBase",      "QelBase",        "QelBase",    "QelBase", "QelBase",
                                            "QelBase"};
    for (MyRootObject* root : {serverRoot(), clientRoot()}) {
        GameController* gc = root->gameController;
        EXPECT_EQ(childClasses(gc), order);
        // The class names cannot tell the eight layers apart, so the controller's named pointers
        // are listed in the same order and matched to the children by id.
        const std::vector<QelBase*> named = {gc->space,         gc->blender,           gc->hud,
                                             gc->collectibleLayer, gc->enemyShotLayer, gc->underEffectLayer,
                                             gc->enemyLayer,    gc->playerShotLayer,   gc->weaponEffectLayer,
                                             gc->playerLayer,   gc->overEffectLayer};
        std::vector<int32_t> ids;
        // A pointer that was never set becomes -1 and fails the comparison instead of crashing the
        // test.
        for (QelBase* o : named) ids.push_back(o ? o->objectUID : -1);
        EXPECT_EQ(ids, childIds(gc));
        // One after another, right after the controller's own id.
        for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], gc->objectUID + 1 + int32_t(i));
    }
    EXPECT_EQ(childIds(serverRoot()->gameController), childIds(clientRoot()->gameController));
    // The ship went into the player layer on both.
    EXPECT_EQ(serverRoot()->gameController->playerLayer->count(), 1u);
    EXPECT_EQ(clientRoot()->gameController->playerLayer->count(), 1u);
}

TEST_F(SessionRootTest, ANewPlayerGetsTheLowestFreeNumber) {
    struct Case {
        std::vector<int32_t> taken;
        int32_t expected;
    };
    // Covers an empty list, a gap in the middle, a free 0 below a taken number, and no gap at all,
    // where the next number after the highest is due.
    const Case cases[] = {{{}, 0}, {{0, 1, 3}, 2}, {{1}, 0}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15}};
    for (const Case& c : cases) {
        MyRootObject root;
        // The list must be both the root's named pointer and its child, as it is in a running
        // game.
        root.playerInfoList = new QelBase;
        root.append(root.playerInfoList);
        for (int32_t id : c.taken) {
            auto* p = new PlayerInfo;
            p->_playerID = id;
            root.playerInfoList->append(p);
        }
        EXPECT_EQ(root.getAvailablePlayerID(), c.expected);
    }
}

TEST_F(SessionRootTest, WhileAnOverlayIsOpenTheGameStandsStillAndAStaleCloseChangesNothing) {
    startAndJoin();
    ContextPause* pause = nullptr;
    harness->onServer([&] {
        pause = new ContextPause;
        // Registered before it is handed over, because the client's copy is matched by this id and
        // closeOverlay() takes it too.
        THEROLE->registerObject(pause);
        serverRoot()->setOverlay(pause);
    });
    ASSERT_TRUE(harness->stepUntil([&] { return clientRoot()->contextOverlay != nullptr; }, 200));
    EXPECT_EQ(clientRoot()->contextOverlay->objectUID, pause->objectUID);

    // Read only after the overlay has reached the client; taken earlier, the client's clock would
    // still be running and the comparison below would fail.
    const double serverClock = serverRoot()->gameController->clock;
    const double clientClock = clientRoot()->gameController->clock;
    harness->steps(64);
    EXPECT_EQ(serverRoot()->gameController->clock, serverClock);
    EXPECT_EQ(clientRoot()->gameController->clock, clientClock);
    // The overlay runs on the client only.
    EXPECT_EQ(pause->clock, 0);
    EXPECT_GT(clientRoot()->contextOverlay->clock, 0.5);

    // A request for another overlay id is ignored.
    harness->onServer([&] { serverRoot()->closeOverlay(pause->objectUID + 1000); });
    harness->steps(8);
    EXPECT_EQ(serverRoot()->contextOverlay, pause);

    // The client's overlay finishes; after 0.75 s it asks, and every host closes it.
    clientRoot()->contextOverlay->bDone = true;
    // The step limit has to cover the 0.75 s wait as well as the request's way to the server and
    // the close's way back.
    ASSERT_TRUE(harness->stepUntil(
        [&] { return serverRoot()->contextOverlay == nullptr && clientRoot()->contextOverlay == nullptr; }, 400));
    // The clocks stood still until the close, so a few more steps are needed before they can be
    // greater than the stored values.
    harness->steps(8);
    EXPECT_GT(serverRoot()->gameController->clock, serverClock);
    EXPECT_GT(clientRoot()->gameController->clock, clientClock);
}

TEST_F(SessionRootTest, EscapeOrPauseOpensThePauseOnlyWhenNoOverlayIsOpen) {
    startAndJoin();
    auto* player = static_cast<PlayerInfo*>(serverRoot()->playerInfoList->firstChild);
    // One server tick of the root with the key as the record's input of this frame.
    auto tickWithKey = [&](int32_t key) {
        // Ticks the root directly instead of stepping the harness, so the key set here is what the
        // root sees. It must carry the current frame count to pass as input of this frame.
        harness->onServer([&] {
            player->lastPressedKey = key;
            player->lastInputFrame = qel->frameCount;
            serverRoot()->tick(harness->time, 0);
        });
    };
    struct Case {
        int32_t key;
        bool opens;
    };
    for (const Case c : {Case{MyRootObject::KEY_ESCAPE, true}, Case{MyRootObject::KEY_PAUSE, true}, Case{57, false}}) {
        tickWithKey(c.key);
        ContextOverlay* opened = serverRoot()->contextOverlay;
        EXPECT_EQ(opened != nullptr, c.opens) << c.key;
        // Key 57 opens nothing, so there is no overlay to hold or close in that case.
        if (!opened) continue;
        EXPECT_NE(dynamic_cast<ContextPause*>(opened), nullptr);
        // Held while it is open: nothing new.
        tickWithKey(c.key);
        // Compares pointers: the overlay must be the same object, not a second pause that replaced
        // the first.
        EXPECT_EQ(serverRoot()->contextOverlay, opened);

        harness->onServer([&] { serverRoot()->closeOverlay(opened->objectUID); });
        EXPECT_EQ(serverRoot()->contextOverlay, nullptr);
        // The close only sets this flag; the next root tick acts on it and resets lastPressedKey
        // to 0.
        EXPECT_TRUE(player->bClearInput);
        // The cleared input keeps the same key press from opening it again at once.
        harness->onServer([&] {
            // Only the frame stamp is renewed and lastPressedKey still holds the key, so without
            // the clearing this tick would take it for a new press and open another pause.
            player->lastInputFrame = qel->frameCount;
            serverRoot()->tick(harness->time, 0);
        });
        EXPECT_EQ(serverRoot()->contextOverlay, nullptr);
        EXPECT_EQ(player->lastPressedKey, 0);
        // The next case must start with no overlay on either host, and the client learns of the
        // close only through further steps.
        ASSERT_TRUE(harness->stepUntil([&] { return clientRoot()->contextOverlay == nullptr; }, 200));
    }
}

TEST_F(SessionRootTest, BothRolesStayInLockstep) {
    startAndJoin();
    int compared = 0;
    harness->stepNetworkTicks(40, [&] {
        // While the client is behind, its state belongs to an earlier moment than the server's, so
        // a comparison would fail without any real difference.
        if (!harness->clientUpToDate()) return;
        ++compared;
        // Besides the harness's own text, the digest holds the line that the fixture's hook adds:
        // the controller's counters, music number and player count.
        EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
    });
    // Guards against an empty pass: if the client were hardly ever up to date, the check above
    // would scarcely run and the test would prove nothing.
    EXPECT_GT(compared, 10);
}

} // namespace
