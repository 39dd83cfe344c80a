// The root's chat entry in a networked game: the chat key opens it on release, Enter
// sends the typed line as the local player's chat message and closes it, the player
// input step reads nothing while it is open, and a local game never opens it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Context.h"
#include "game/menus/ContextChat.h"
#include "game/players/PlayerInfo.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"

namespace {

class ChatHookTest : public test::SessionFixture, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Before the game starts, as if both roles had been made for that game type.
        harness->server->gameType = GetParam();
        harness->client->gameType = GetParam();
        startAndJoin();
    }
    void hold(int dik, bool down, int frames = 1) {
        plat::null::setKey(dik, down);
        harness->steps(frames);
    }
    void type(int dik) {
        hold(dik, true);
        hold(dik, false);
    }
    void openChat() {
        type(DIK_T);
        ASSERT_NE(clientRoot()->contextChat, nullptr);
    }
    ContextChat* chat() const { return static_cast<ContextChat*>(clientRoot()->contextChat); }
    PlayerInfo* serverPlayer() const { return static_cast<PlayerInfo*>(serverRoot()->playerInfoList->firstChild); }
    PlayerInfo* clientPlayer() const { return static_cast<PlayerInfo*>(clientRoot()->playerInfoList->firstChild); }
};

class NetworkChatTest : public ChatHookTest {};
class LocalChatTest : public ChatHookTest {};

TEST_P(NetworkChatTest, TheChatKeyOpensOnReleaseAndEnterSendsTheLine) {
    hold(DIK_T, true, 3);
    EXPECT_EQ(clientRoot()->contextChat, nullptr);
    hold(DIK_T, false);
    ASSERT_NE(chat(), nullptr);
    // The key that opened it is not typed; the server host never has one.
    EXPECT_STREQ(chat()->message, "");
    EXPECT_EQ(serverRoot()->contextChat, nullptr);

    type(DIK_H);
    type(DIK_I);
    EXPECT_STREQ(chat()->message, "hi");
    hold(DIK_RETURN, true, 3);
    EXPECT_FALSE(chat()->bDone);
    hold(DIK_RETURN, false);
    // Done on release, gone the frame after.
    harness->step();
    EXPECT_EQ(clientRoot()->contextChat, nullptr);
    ASSERT_TRUE(harness->stepUntil([&] { return countConsoleLines("Chat message: hi") == 1; }, 200));

    // The key opens a new, empty one afterwards.
    openChat();
    EXPECT_STREQ(chat()->message, "");
}

TEST_P(NetworkChatTest, WhileTheChatIsOpenThePlayerInputStepReadsNothing) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "chat open" : "chat closed");
        if (open) {
            openChat();
            // The chat key itself went down before the screen opened; let it pass.
            harness->steps(32);
        }
        const D3DXVECTOR3 pointer = clientPlayer()->pointerPosition;
        bool fired = false;
        bool altFired = false;
        bool keySeen = false;
        plat::null::setMouseButton(0, true);
        // Enter is the alternate fire; it is released only after the check.
        plat::null::setKey(DIK_RETURN, true);
        for (int i = 0; i < 40; ++i) {
            if (i % 8 == 0) plat::null::moveMouse(20, -10);
            // A frame later, so that it is the one key that went down then.
            if (i == 1) plat::null::setKey(DIK_H, true);
            harness->step();
            fired |= serverPlayer()->bFire;
            altFired |= serverPlayer()->bAltFire;
            keySeen |= serverPlayer()->lastPressedKey != 0;
        }
        EXPECT_EQ(fired, !open);
        EXPECT_EQ(altFired, !open);
        EXPECT_EQ(keySeen, !open);
        EXPECT_EQ(clientPlayer()->pointerPosition != pointer, !open);
        plat::null::setMouseButton(0, false);
        hold(DIK_H, false);
        if (open) {
            // The field took the key instead of the ship.
            EXPECT_STREQ(chat()->message, "h");
            ASSERT_FALSE(chat()->bDone);
        }
        hold(DIK_RETURN, false, 2);
        EXPECT_EQ(clientRoot()->contextChat, nullptr);
        harness->steps(16);
    }
}

TEST_P(LocalChatTest, ALocalGameNeverOpensTheChat) {
    for (int i = 0; i < 3; ++i) type(DIK_T);
    harness->steps(8);
    EXPECT_EQ(clientRoot()->contextChat, nullptr);
    EXPECT_EQ(serverRoot()->contextChat, nullptr);
}

INSTANTIATE_TEST_SUITE_P(GameTypes, NetworkChatTest, ::testing::Values(2, 3));
INSTANTIATE_TEST_SUITE_P(GameTypes, LocalChatTest, ::testing::Values(0));

} // namespace
