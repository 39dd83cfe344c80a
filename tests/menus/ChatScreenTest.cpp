// The chat entry of a network game on the client: typing into its field (at most 25
// characters), Enter and Escape acting when released, and the typed line reaching
// the server as the local player's chat message (nothing for an empty line).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/menus/ContextChat.h"
#include "game/menus/MenuTextField.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"

namespace {

class ChatScreenTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Enter is also player 1's alternate fire: the ship stays quiet while a line is typed.
        global->settings->keyBindings[GameSettings::CONTROL_ALTFIRE][0] = 0;
        startAndJoin();
        THEROLE = harness->client;
        chat = std::make_unique<ContextChat>();
        THEROLE = nullptr;
    }
    void TearDown() override {
        chat.reset();
        SessionFixture::TearDown();
    }
    // One frame of the game, then the chat screen's own tick on the client.
    void frame() {
        harness->step();
        THEROLE = harness->client;
        chat->tickFrame(0, 0);
        THEROLE = nullptr;
    }
    void hold(int dik, bool down) {
        plat::null::setKey(dik, down);
        frame();
    }
    void type(int dik) {
        hold(dik, true);
        hold(dik, false);
    }
    int sentLines() const { return countConsoleLines("Chat message: "); }

    std::unique_ptr<ContextChat> chat;
};

TEST_F(ChatScreenTest, EnterSendsTheTypedLineOnReleaseAndNothingWhenEmpty) {
    struct Case {
        std::vector<int> keys;
        std::string sent; // empty: nothing
    };
    const Case cases[] = {{{DIK_H, DIK_I}, "hi"}, {{}, ""}, {std::vector<int>(30, DIK_A), std::string(25, 'a')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        chat = std::make_unique<ContextChat>();
        const int before = sentLines();
        for (int key : c.keys) type(key);
        EXPECT_EQ(std::string(chat->message), c.sent);
        // Held down, nothing happens yet.
        hold(DIK_RETURN, true);
        hold(DIK_RETURN, true);
        EXPECT_FALSE(chat->bDone);
        hold(DIK_RETURN, false);
        EXPECT_TRUE(chat->bDone);
        harness->steps(16);
        EXPECT_EQ(sentLines() - before, c.sent.empty() ? 0 : 1);
        if (!c.sent.empty()) {
            EXPECT_EQ(countConsoleLines("Chat message: " + c.sent), 1);
        }
    }
}

TEST_F(ChatScreenTest, EscapeCancelsOnReleaseWithoutSending) {
    type(DIK_H);
    hold(DIK_ESCAPE, true);
    EXPECT_FALSE(chat->bDone);
    hold(DIK_ESCAPE, false);
    EXPECT_TRUE(chat->bDone);
    harness->steps(16);
    EXPECT_EQ(sentLines(), 0);
}

TEST_F(ChatScreenTest, TheFieldTakesKeysWithoutThePointerOverIt) {
    MenuTextField* field = nullptr;
    for (BasicLink* l = chat->firstChild; l; l = l->next)
        if (auto* f = dynamic_cast<MenuTextField*>(static_cast<QelBase*>(l))) field = f;
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->bForceHover);
    EXPECT_EQ(field->maxLength, ContextChat::kMaxLength);
    EXPECT_EQ(field->position, D3DXVECTOR3(75, -270, 0));
    EXPECT_EQ(field->target, chat->message);
}

} // namespace
