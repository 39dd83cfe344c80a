// The pause overlay in a running local game (server and client roles): RESUME and
// Escape close it on every host only once it is older than 0.75 s, with the players'
// input reset so the closing key opens nothing new; QUITGAME ends the game only after
// 0.75 s; Escape belongs to an open chat screen.
#include <gtest/gtest.h>

#include <memory>

#include "engine/media/QelInput.h"
#include "game/menus/ContextChat.h"
#include "game/menus/ContextPause.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/players/PlayerInfo.h"
#include "language/Language.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"

namespace {

class PauseOverlayTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        startAndJoin();
        harness->onServer([&] {
            auto* pause = new ContextPause;
            THEROLE->registerObject(pause);
            serverRoot()->setOverlay(pause);
            pauseUID = pause->objectUID;
        });
        ASSERT_TRUE(harness->stepUntil([&] { return clientPause() != nullptr; }, 200));
    }

    ContextPause* clientPause() const {
        auto* pause = dynamic_cast<ContextPause*>(clientRoot()->contextOverlay);
        return pause && pause->objectUID == pauseUID ? pause : nullptr;
    }
    bool openOnServer() const { return serverRoot()->contextOverlay != nullptr; }
    // Frames until the client's pause screen is at least that old.
    void ageTo(double seconds) {
        ASSERT_TRUE(harness->stepUntil([&] { return clientPause()->stateBase.timeInState >= seconds; }, 400));
    }
    void pressEscape() {
        plat::null::setKey(DIK_ESCAPE, true);
        harness->step();
        plat::null::setKey(DIK_ESCAPE, false);
        harness->step();
    }
    // Frames until both hosts have closed it, at most that many.
    bool closesWithin(int frames) {
        return harness->stepUntil([&] { return !openOnServer() && !clientRoot()->contextOverlay; }, frames);
    }

    int32_t pauseUID = 0;
};

struct CloseCase {
    bool escape; // else RESUME
    double age;
    bool closes;
};

class PauseCloseTest : public PauseOverlayTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PauseCloseTest, ClosesEverywhereOnlyWhenOlderThanThreeQuartersOfASecond) {
    const CloseCase c = GetParam();
    ageTo(c.age);
    if (c.escape)
        pressEscape();
    else
        clientPause()->resumeButton->bClicked = true;
    if (c.closes) {
        ASSERT_TRUE(closesWithin(32));
        // Every player's reported input is cleared: the closing key opens nothing new.
        harness->steps(64);
        EXPECT_FALSE(openOnServer());
        for (BasicLink* l = serverRoot()->playerInfoList->firstChild; l; l = l->next)
            EXPECT_EQ(static_cast<PlayerInfo*>(l)->lastPressedKey, 0);
        return;
    }
    // Dropped at the next network tick; waiting does not bring it back.
    harness->steps(8);
    ASSERT_NE(clientPause(), nullptr);
    EXPECT_FALSE(clientPause()->bDone);
    EXPECT_FALSE(clientPause()->bSkipped);
    ageTo(1.5);
    EXPECT_TRUE(openOnServer());
    EXPECT_NE(clientPause(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(PauseResumeAndEscape, PauseCloseTest,
                         ::testing::Values(CloseCase{false, 0.3, false}, CloseCase{false, 0.6, false},
                                           CloseCase{false, 0.9, true}, CloseCase{true, 0.3, false},
                                           CloseCase{true, 0.6, false}, CloseCase{true, 0.9, true}));

TEST_F(PauseOverlayTest, QuitEndsTheGameOnlyAfterThreeQuartersOfASecond) {
    ageTo(0.3);
    clientPause()->quitButton->bClicked = true;
    harness->step();
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_NONE);
    EXPECT_FALSE(clientPause()->quitButton->bClicked);

    ageTo(0.9);
    clientPause()->quitButton->bClicked = true;
    harness->step();
    EXPECT_EQ(harness->client->quitReason, NetRole::QUIT_USERQUIT);
}

TEST_F(PauseOverlayTest, ThePanelAndButtonsAndThePointerMayLeaveTheWindow) {
    ContextPause* pause = clientPause();
    const Language& language = *qel->language;
    const auto panels = [&] {
        std::vector<MenuPanel*> out;
        for (BasicLink* l = pause->firstChild; l; l = l->next)
            if (auto* p = dynamic_cast<MenuPanel*>(static_cast<QelBase*>(l))) out.push_back(p);
        return out;
    }();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->title, language.text(TEXT_PAUSED));
    EXPECT_EQ(pause->resumeButton->caption, language.text(TEXT_RESUME));
    EXPECT_EQ(pause->resumeButton->hint, language.text(TEXT_RESUMEHINT));
    EXPECT_EQ(pause->resumeButton->position, D3DXVECTOR3(0, 25, 0));
    EXPECT_EQ(pause->quitButton->caption, language.text(TEXT_QUITGAME));
    EXPECT_EQ(pause->quitButton->position, D3DXVECTOR3(0, -25, 0));

    qel->input->bReleaseMouseAtEdges = false;
    harness->step();
    EXPECT_TRUE(qel->input->bReleaseMouseAtEdges);
    // Drawn over the frozen game without trouble.
    THEROLE = harness->client;
    pause->renderFrame();
    THEROLE = nullptr;
}

TEST_F(PauseOverlayTest, EscapeDoesNotSkipWhileTheChatScreenIsOpen) {
    ageTo(0.9);
    THEROLE = harness->client;
    auto chat = std::make_unique<ContextChat>();
    THEROLE = nullptr;
    clientRoot()->contextChat = chat.get();
    pressEscape();
    harness->steps(16);
    EXPECT_FALSE(clientPause()->bSkipped);
    EXPECT_TRUE(openOnServer());
    clientRoot()->contextChat = nullptr;
}

} // namespace
