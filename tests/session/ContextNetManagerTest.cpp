// The set-up screen of a local game on the screen stack: it makes both roles, goes
// to its playing state once the local client is connected, and on the client's quit
// reason stops, deletes the roles and leaves, with the high-score screen on top only
// after a game over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/net/QelNetwork.h"
#include "game/session/ContextNetManager.h"
#include "engine/core/Context.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextOverlay.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextPause.h"
#include "qelplat/backend.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"
#include "support/NullEngine.h"

namespace {

class ContextNetManagerTest : public ::testing::Test, public test::GameResources {
protected:
    static constexpr double kFrame = 1.0 / 64;

    void SetUp() override {
        plat::null::resetInput();
        engine = std::make_unique<test::NullEngine>();
        qel = engine->qel;
        qel->language->setCurrentLanguage(0);
        qel->network->bEmulateLocalhost = true;
        qel->input->update();
        qel->input->update();
        global = installGame(qel);
        global->contextManager = new ContextManager;
    }
    void TearDown() override {
        removeGame(global);
        engine.reset();
        plat::null::resetInput();
    }

    void frame() {
        qel->timer.prevClock = qel->timer.clock;
        qel->timer.clock += kFrame;
        plat::null::advancePerformanceCounter(int64_t(std::llround(kFrame * 1e9)));
        qel->input->update();
        global->contextManager->tickFrame(0, 0);
    }
    bool frameUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }
    Context* top() const { return static_cast<Context*>(global->contextManager->lastChild); }

    std::unique_ptr<test::NullEngine> engine;
    Qel* qel = nullptr;
    GameGlobal* global = nullptr;
};

TEST_F(ContextNetManagerTest, TheClientsQuitReasonStopsTheGameAndOnlyAGameOverShowsTheHighScores) {
    for (int32_t reason : {NetRole::QUIT_USERQUIT, NetRole::QUIT_DISCONNECTED, NetRole::QUIT_GAMEOVER,
                           NetRole::QUIT_EMERGENCY}) {
        SCOPED_TRACE(reason);
        auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
        EXPECT_EQ(global->netManager, screen);
        EXPECT_EQ(global->profiles->latestHighScorePlace, -1);
        global->contextManager->pushContext(screen);
        EXPECT_EQ(screen->stateBase.state, ContextNetManager::STATE_WAITCONNECT);
        EXPECT_FALSE(screen->bEscapeCloses);
        ASSERT_NE(screen->server, nullptr);
        ASSERT_NE(screen->client, nullptr);
        EXPECT_EQ(screen->server->root->objectUID, 1);

        ASSERT_TRUE(frameUntil([&] { return screen->stateBase.state == ContextNetManager::STATE_PLAYING; }, 300));
        ASSERT_TRUE(frameUntil([&] {
            auto* root = dynamic_cast<MyRootObject*>(screen->client->root);
            return root && root->countPlayers() == 1;
        }, 300));
        frame(); // the pointer rule is applied at the start of each tick
        EXPECT_FALSE(screen->bPointerVisible);

        screen->client->quitReason = reason;
        frame();
        EXPECT_EQ(screen->stateBase.state, ContextNetManager::STATE_STOPPED);
        EXPECT_TRUE(screen->bDone);
        EXPECT_EQ(screen->server, nullptr);
        EXPECT_EQ(screen->client, nullptr);
        EXPECT_EQ(dynamic_cast<ContextHighScores*>(top()) != nullptr, reason == NetRole::QUIT_GAMEOVER);

        // Once the high scores (if any) are closed, the stack takes the done screen off
        // and deletes it, which empties the slot.
        if (auto* scores = dynamic_cast<ContextHighScores*>(top())) {
            frame();
            EXPECT_EQ(top(), scores);
            scores->bDone = true;
        }
        frame();
        frame();
        EXPECT_EQ(global->netManager, nullptr);
        EXPECT_EQ(global->contextManager->firstChild, nullptr);
    }
}

// A node in a role's tree that notes, as it dies, whether the game object still held
// its backdrop, which the game object deletes first of all it owns after the session.
class Witness : public QelBase {
public:
    Witness(std::vector<std::string>& seen, std::string name) : seen(seen), name(std::move(name)) {}
    ~Witness() override {
        seen.push_back(name + (theGlobal && theGlobal->backdrop ? " with backdrop" : " without backdrop"));
    }

private:
    std::vector<std::string>& seen;
    std::string name;
};

TEST_F(ContextNetManagerTest, TheGameObjectDeletesARunningSessionWithItsRolesBeforeAnythingElse) {
    global->backdrop = new ContextBackdrop;
    auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
    global->contextManager->pushContext(screen);
    ASSERT_TRUE(frameUntil([&] { return screen->stateBase.state == ContextNetManager::STATE_PLAYING; }, 300));
    std::vector<std::string> seen;
    screen->server->root->append(new Witness(seen, "server"));
    screen->client->root->append(new Witness(seen, "client"));
    removeGame(global);
    // The client's tree goes first, then the server's, both while the rest stood.
    EXPECT_EQ(seen, (std::vector<std::string>{"client with backdrop", "server with backdrop"}));
}

} // namespace
