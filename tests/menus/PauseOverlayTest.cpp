// The pause overlay in a running local game (server and client roles): RESUME and
// Escape close it on every host only once it is older than 0.75 s, with the players'
// input reset so the closing key opens nothing new; QUITGAME ends the game only after
// 0.75 s; Escape belongs to an open chat screen; what it draws and in which order.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ContextManager.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"
#include "game/menus/ContextChat.h"
#include "game/menus/ContextPause.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/WidgetResources.h"
#include "game/players/PlayerInfo.h"
#include "language/Language.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "session/SessionFixture.h"
#include "support/DrawnTexts.h"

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
}

// The client's pause screen drawn: the frozen game, the panel and buttons, the mouse
// pointer, and in a network game every other player's pointer and name.
class PauseDrawTest : public PauseOverlayTest {
protected:
    void SetUp() override {
        PauseOverlayTest::SetUp();
        global->contextManager = new ContextManager; // its pointer layer
        atlas = std::make_unique<test::GlyphAtlas>(*medium);
        THEROLE = harness->client;
    }
    void TearDown() override {
        THEROLE = nullptr;
        atlas.reset();
        PauseOverlayTest::TearDown();
    }
    struct Draw {
        const IDirect3DBaseTexture8* texture;
        float x, y;    // the world translation
        DWORD colour; // of its first vertex
    };
    template <class Render> std::vector<Draw> draws(Render render) {
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        render();
        qel->graphics->dxDevice->EndScene();
        std::vector<Draw> out;
        for (const plat::null::DrawRecord& r : plat::null::drawRecords())
            out.push_back({r.texture, r.world._41, r.world._42, r.vertices.empty() ? 0 : r.vertices[0].diffuse});
        return out;
    }
    static const IDirect3DBaseTexture8* textureOf(const char* name) {
        return findResourceAs<Texture>(name)->dxTexture;
    }
    PlayerInfo* player() const { return static_cast<PlayerInfo*>(clientRoot()->playerInfoList->firstChild); }

    std::unique_ptr<test::GlyphAtlas> atlas;
};

TEST_F(PauseDrawTest, TheGameThenThePanelAndButtonsThenThePointer) {
    const std::vector<Draw> game = draws([&] { clientRoot()->gameController->renderFrame(); });
    ASSERT_FALSE(game.empty());
    const std::vector<Draw> all = draws([&] { clientPause()->renderFrame(); });
    ASSERT_GT(all.size(), game.size());
    for (size_t i = 0; i < game.size(); ++i)
        EXPECT_EQ(all[i].texture, game[i].texture) << i;
    // The panel and the two buttons (frames of "gui-game-button" and their texts),
    // then the pointer last.
    size_t frames = 0, i = game.size();
    for (; i < all.size() && (all[i].texture == textureOf("gui-game-button") || all[i].texture == atlas->texture());
         ++i) {
        frames += all[i].texture == textureOf("gui-game-button");
        // No dark backing: the game stays in view through the panel.
        EXPECT_NE(all[i].colour, DWORD(0xFF000000)) << i;
    }
    EXPECT_GE(frames, 3u);
    ASSERT_EQ(all.size(), i + 1);
    EXPECT_EQ(all[i].texture, textureOf("mousePointer"));
    const Language& language = *qel->language;
    EXPECT_EQ(atlas->find(language.text(TEXT_PAUSED), 0xFF406080).text, language.text(TEXT_PAUSED));
    EXPECT_EQ(atlas->find(language.text(TEXT_RESUME), DWORD(clientPause()->resumeButton->textColor)).text,
              language.text(TEXT_RESUME));
}

TEST_F(PauseDrawTest, ANetworkGameShowsTheOtherPlayersPointersAndNames) {
    PlayerInfo* p = player();
    p->_playerName = "Ann";
    p->_playerID = 1;
    p->pointerPosition = D3DXVECTOR3(100, 50, 0);
    const auto pointers = [&] {
        std::vector<Draw> out;
        for (const Draw& d : draws([&] { clientPause()->renderFrame(); }))
            if (d.texture == textureOf("mousePointer")) out.push_back(d);
        return out;
    };
    // A local game, or the local player of a network game: the mouse pointer alone.
    EXPECT_EQ(pointers().size(), 1u);
    harness->client->gameType = 2;
    EXPECT_EQ(pointers().size(), 1u);
    EXPECT_TRUE(atlas->find("Ann", 0xFFFF8000).text.empty());

    // Another host's player.
    const uint32_t owner = p->_ownerHostUID;
    p->_ownerHostUID = harness->client->hostUID + 1;
    const std::vector<Draw> drawn = pointers();
    p->_ownerHostUID = owner;
    harness->client->gameType = NetRole::GAME_LOCAL;
    ASSERT_EQ(drawn.size(), 2u); // after the mouse pointer
    const D3DXVECTOR3& origin = findResourceAs<Skin>("mousePointer:0")->origin;
    EXPECT_EQ(drawn[1].x, 100 - origin.x);
    EXPECT_EQ(drawn[1].y, 50 - origin.y);
    // The name in the player's colour, hanging from (35, -30) beside the pointer.
    const test::DrawnText name = atlas->find("Ann", 0xFFFF8000);
    EXPECT_EQ(name.text, "Ann");
    EXPECT_EQ(name.left, 135.0f);
    EXPECT_EQ(name.top, 20.0f);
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
