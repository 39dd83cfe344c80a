// The set-up screen while its local client is not connected: the roles' failure
// lines, the 5 s wait on the bar that ends in "Stop.", and Cancel, heard only until
// the client is connected. A server with no room keeps the client refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/MenuButton.h"
#include "game/menus/ProgressBar.h"
#include "game/session/ContextNetManager.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"
#include "support/FileText.h"

namespace {

using Lines = std::vector<std::string>;

Lines linesOf(const MessageViewer* list) { return Lines(list->entries.begin(), list->entries.end()); }

bool holds(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The session fixture's engine and game object; the screen makes its own roles, so
// the harness keeps none and only moves the clocks and reads the input.
class SetUpScreenWaitTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        delete harness->client;
        harness->client = nullptr;
        delete harness->server;
        harness->server = nullptr;
        THEROLE = nullptr;
        global->contextManager = new ContextManager;
    }

    // The screen of a local game on the stack; with `refused` its server has no room.
    ContextNetManager* openScreen(bool refused) {
        logFrom = log().size(); // the harness's roles have gone by now
        auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
        if (refused) screen->server->maxNodes = 0;
        global->contextManager->pushContext(screen);
        return screen;
    }
    // Frames of 1/64 s (320 make the 5 s wait exactly).
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            harness->step();
            global->contextManager->tickFrame(0, 0);
        }
    }
    // A left click on a point of the screen's 800 x 600 plane (origin at the centre).
    void clickAt(const D3DXVECTOR3& at) {
        const D3DXVECTOR3 p = qel->input->pointerPosition;
        plat::null::moveMouse(int(std::lround(at.x + 400 - p.x)), -int(std::lround(at.y + 300 - p.y)));
        step();
        plat::null::setMouseButton(0, true);
        step();
        plat::null::setMouseButton(0, false);
    }
    Context* top() const { return static_cast<Context*>(global->contextManager->lastChild); }
    std::string log() const { return test::slurp(qel->logger->logPath); }
    // Where a line of the log starts after the screen was opened, or npos.
    size_t logged(const std::string& text) const { return log().find(text, logFrom); }

    size_t logFrom = 0;
};

TEST_F(SetUpScreenWaitTest, EachRoleWritesItsFailureLineOnTheScreenAndTheClientKeepsTheBareText) {
    ContextNetManager* screen = openScreen(false);
    auto* client = static_cast<GameClient*>(screen->client);

    screen->server->onFailure("No room.");
    client->onFailure("Go away.");
    EXPECT_EQ(linesOf(screen->messageList),
              (Lines{"Waiting for our local client to connect...", "SERVER failure: No room.", "CLIENT failure: Go away."}));
    EXPECT_TRUE(holds(linesOf(client->messageList), "Go away."));
    EXPECT_FALSE(holds(linesOf(client->messageList), "CLIENT failure: Go away."));

    // Without a live set-up screen only the client's own list takes it.
    global->netManager = nullptr;
    client->onFailure("Lost.");
    screen->server->onFailure("Gone.");
    global->netManager = screen;
    EXPECT_EQ(screen->messageList->entries.size(), 3u);
    EXPECT_TRUE(holds(linesOf(client->messageList), "Lost."));
}

TEST_F(SetUpScreenWaitTest, ARefusedClientIsShownAndTheWaitEndsAfterFiveSeconds) {
    ContextNetManager* screen = openScreen(true);
    ASSERT_EQ(screen->stateBase.state, ContextNetManager::STATE_WAITCONNECT);
    EXPECT_EQ(screen->countdownTotal, 5.0);

    step(160);
    EXPECT_FALSE(screen->progressBar->bHidden);
    EXPECT_FLOAT_EQ(screen->progressBar->progress, 0.5f);
    // The server answered the client's CONNECT with its refusal, shown on the screen.
    EXPECT_TRUE(holds(linesOf(screen->messageList), "CLIENT failure: Server is full."));
    EXPECT_TRUE(holds(linesOf(static_cast<GameClient*>(screen->client)->messageList), "Server is full."));

    step(159);
    EXPECT_EQ(screen->stateBase.state, ContextNetManager::STATE_WAITCONNECT);
    EXPECT_FALSE(screen->bDone);
    step();
    EXPECT_EQ(screen->stateBase.state, ContextNetManager::STATE_STOPPED);
    EXPECT_TRUE(screen->bDone);
    EXPECT_EQ(linesOf(screen->messageList).back(), "Stop.");
    EXPECT_EQ(screen->server, nullptr);
    EXPECT_EQ(screen->client, nullptr);
    EXPECT_EQ(dynamic_cast<ContextHighScores*>(top()), nullptr);

    step(2);
    EXPECT_EQ(global->netManager, nullptr);
    EXPECT_EQ(global->contextManager->firstChild, nullptr);
}

TEST_F(SetUpScreenWaitTest, CancelDuringTheWaitClosesTheScreenAndItsRolesGoWithIt) {
    ContextNetManager* screen = openScreen(true);
    step(30);
    const D3DXVECTOR3 cancelAt = screen->cancelButton->position;
    EXPECT_EQ(cancelAt, D3DXVECTOR3(-300, -250, 0));
    clickAt(cancelAt);
    EXPECT_TRUE(screen->bDone);
    EXPECT_EQ(screen->stateBase.state, ContextNetManager::STATE_WAITCONNECT);
    EXPECT_EQ(logged("SERVER stop"), std::string::npos);

    step(2);
    EXPECT_EQ(global->netManager, nullptr);
    EXPECT_EQ(global->contextManager->firstChild, nullptr);
    const size_t clientStop = logged("CLIENT stop");
    const size_t serverStop = logged("SERVER stop");
    EXPECT_NE(clientStop, std::string::npos);
    EXPECT_NE(serverStop, std::string::npos);
    EXPECT_GT(serverStop, clientStop); // the client goes first
}

TEST_F(SetUpScreenWaitTest, CancelIsNotHeardOnceTheClientIsConnected) {
    ContextNetManager* screen = openScreen(false);
    for (int i = 0; i < 300 && screen->stateBase.state != ContextNetManager::STATE_PLAYING; ++i) step();
    ASSERT_EQ(screen->stateBase.state, ContextNetManager::STATE_PLAYING);
    clickAt(screen->cancelButton->position);
    EXPECT_FALSE(screen->bDone);
    EXPECT_EQ(screen->stateBase.state, ContextNetManager::STATE_PLAYING);
}

} // namespace
