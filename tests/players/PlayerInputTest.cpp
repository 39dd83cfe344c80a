// The player's input on its way from the controlling client to the server: keys with
// acceleration and friction by sensitivity, the mouse, fire and alternate fire with
// swapped buttons, the flight bounds, edges that last one engine frame, and the two
// calls a client may make, refused for a record the client does not own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/Console.h"
#include "game/app/GameSettings.h"
#include "players/PlayersFixture.h"

namespace {

// Each test sets keys, mouse motion or buttons on the null platform, runs engine frames through
// the fixture, and then compares the player's record or ship on the client with the server's.
// Joining comes first, since the accessors for players and ships need a joined session. Input
// passes through the client's record to the server's, so a change shows there only some frames
// later, and the tests wait for it before checking. The ownership tests skip the sampling and make
// the record's calls directly in the client's role.
class PlayerInputTest : public test::PlayersFixture {
protected:
    // The null platform's input lives outside the fixture, so a key or button left held would
    // otherwise reach the next test.
    void TearDown() override {
        plat::null::resetInput();
        PlayersFixture::TearDown();
    }
    int32_t key(GameSettings::Control control) const { return global->settings->keyBindings[control][0]; }
    // Frames until the server's record shows the change (at most two network periods).
    void untilServer(const std::function<bool(const PlayerInfo&)>& seen) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // Running out of the 32 frames does not fail here; callers must check the record
        // afterwards.
        for (int i = 0; i < 32 && !seen(*serverPlayer()); ++i) frame();
    }
    PlayerInfo* clientCopyOf(const PlayerInfo* serverRecord) const {
        // Both hosts know the record by the same objectUID. The result can be null, which callers
        // assert against before using it.
        return static_cast<PlayerInfo*>(harness->client->findObject(serverRecord->objectUID, false));
    }
};

// Sensitivity, the speed a held key adds per frame of 1/64 s (A/2 net of friction),
// and the frames to full speed.
struct KeyCase {
    int32_t sensitivity;
    float perFrame;
    int framesToFull;
};

class KeyAccelerationTest : public PlayerInputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyAccelerationTest, AHeldKeyReachesFullSpeedAtHalfTheAccelerationAndFrictionStopsIt) {
    const KeyCase c = GetParam();
    global->settings->mouseSensitivity = c.sensitivity;
    startAndJoin();
    PlayerInfo* p = clientPlayer();
    plat::null::setKey(key(GameSettings::CONTROL_RIGHT), true);
    frame();
    EXPECT_FLOAT_EQ(p->keyVelocity.x, c.perFrame);
    // One frame has already run, so this brings the count to one short of full speed. At
    // sensitivity 2 that is 10 frames of 48, or 480; the eleventh would give 528 and is held at
    // 512.
    frames(c.framesToFull - 2);
    EXPECT_LT(p->keyVelocity.x, 512);
    frame();
    EXPECT_FLOAT_EQ(p->keyVelocity.x, 512);
    frames(10);
    EXPECT_FLOAT_EQ(p->keyVelocity.x, 512);
    plat::null::setKey(key(GameSettings::CONTROL_RIGHT), false);
    // Friction alone takes off as much per frame as the held key added. At sensitivity 2, ten
    // frames leave 512 - 480 = 32, and the next stops at 0 instead of passing to -16.
    frames(c.framesToFull - 1);
    EXPECT_GT(p->keyVelocity.x, 0);
    frame();
    EXPECT_FLOAT_EQ(p->keyVelocity.x, 0);
}

INSTANTIATE_TEST_SUITE_P(Sensitivities, KeyAccelerationTest,
                         ::testing::Values(KeyCase{0, 16, 32}, KeyCase{2, 48, 11}, KeyCase{4, 80, 7}));

TEST_F(PlayerInputTest, OppositeKeysCancel) {
    startAndJoin();
    plat::null::setKey(key(GameSettings::CONTROL_LEFT), true);
    plat::null::setKey(key(GameSettings::CONTROL_RIGHT), true);
    frames(20);
    EXPECT_FLOAT_EQ(clientPlayer()->keyVelocity.x, 0);
}

TEST_F(PlayerInputTest, TheShipFollowsTheMouseOnBothHostsWithinTheFlightBounds) {
    joinAndPlay();
    const D3DXVECTOR3 start = serverShip()->_refPosition;
    // Mouse y grows downward and the ship's y upward, so -40 here becomes +40 in the expected
    // position.
    plat::null::moveMouse(100, -40); // right and up
    frame();
    frames(24);
    settle();
    frames(24);
    EXPECT_FLOAT_EQ(serverShip()->_refPosition.x, start.x + 100);
    EXPECT_FLOAT_EQ(serverShip()->_refPosition.y, start.y + 40);
    // The controlling client's own replay arrives at the same place.
    EXPECT_NEAR(clientShip()->_refPosition.x, start.x + 100, 0.5);
    EXPECT_NEAR(clientShip()->_refPosition.y, start.y + 40, 0.5);

    // Far beyond the edges: the ship stops there.
    const struct {
        int dx, dy;
        float x, y;
    } edges[] = {{5000, -5000, 380, 240}, {-10000, 10000, -380, -210}};
    // The second move is twice the first, so it reaches the opposite edges wherever the first one
    // left the pointer. The vertical bounds are not symmetric: 240 at the top, -210 at the bottom.
    for (const auto& e : edges) {
        plat::null::moveMouse(e.dx, e.dy);
        frames(40);
        EXPECT_FLOAT_EQ(serverShip()->_refPosition.x, e.x);
        EXPECT_FLOAT_EQ(serverShip()->_refPosition.y, e.y);
    }
    expectLockstep();
}

TEST_F(PlayerInputTest, FireAndAlternateFireFollowTheButtonsAndTheSwapSetting) {
    const struct {
        bool swap;
        int button;
        bool fire;
        bool altFire;
    } cases[] = {{false, 0, true, false}, {false, 1, false, true}, {true, 0, false, true}, {true, 1, true, false}};
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    for (const auto& c : cases) {
        // The traced number equals the row's index in the table, 0 to 3.
        SCOPED_TRACE(c.swap * 2 + c.button);
        global->settings->bSwapMouseButtons = c.swap;
        plat::null::setMouseButton(c.button, true);
        // Waiting for either flag lets a wrong mapping end the wait too, so that the checks below
        // report which button did what.
        untilServer([](const PlayerInfo& r) { return r.bFire || r.bAltFire; });
        EXPECT_EQ(p->bFire, c.fire);
        EXPECT_EQ(p->bAltFire, c.altFire);
        EXPECT_EQ(p->bFirePressed, c.fire);
        EXPECT_EQ(p->bAltFirePressed, c.altFire);
        // The edge lasts the frame in which the message arrived; the button stays held.
        frame();
        EXPECT_FALSE(p->bFirePressed || p->bAltFirePressed);
        EXPECT_EQ(p->bFire, c.fire);
        plat::null::setMouseButton(c.button, false);
        // Both flags must be off before the next row, or its wait would end at once on this row's
        // press.
        untilServer([](const PlayerInfo& r) { return !r.bFire && !r.bAltFire; });
        // The release edges are read in the very frame that ended the wait; one more frame would
        // clear them.
        EXPECT_TRUE(p->bFireReleased == c.fire && p->bAltFireReleased == c.altFire);
    }
}

TEST_F(PlayerInputTest, TheFireKeyFiresAndTheLastKeyIsPassedOnForOneFrame) {
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    plat::null::setKey(key(GameSettings::CONTROL_FIRE), true);
    untilServer([](const PlayerInfo& r) { return r.bFire; });
    EXPECT_TRUE(p->bFire);
    EXPECT_EQ(p->lastPressedKey, key(GameSettings::CONTROL_FIRE));
    frame();
    EXPECT_EQ(p->lastPressedKey, 0);
    EXPECT_TRUE(p->bFire);
}

TEST_F(PlayerInputTest, TwoMessagesInOneServerFrameAddTheirMovesAndAPressWithReleaseGivesNoEdge) {
    startAndJoin();
    PlayerInfo* p = serverPlayer();
    onServer([&] {
        // Moving the counter by hand starts a new frame for the record. Both calls then fall
        // within it, which calling frame() between them would prevent.
        ++qel->frameCount;
        p->local_setInput({}, D3DXVECTOR3(3, 1, 0), true, false, 0, 0, false);
        p->local_setInput({}, D3DXVECTOR3(4, 2, 0), false, false, 0, 0, false);
    });
    // The moves add up, 3 + 4 and 1 + 2. Fire went down in the first call and up in the second, so
    // neither edge remains.
    EXPECT_EQ(p->mousePositionDelta, D3DXVECTOR3(7, 3, 0));
    EXPECT_FALSE(p->bFirePressed);
    EXPECT_FALSE(p->bFireReleased);
}

TEST_F(PlayerInputTest, AClientCannotDriveAnotherPlayersRecord) {
    startAndJoin();
    PlayerInfo* other = addForeignPlayer();
    PlayerInfo* copy = clientCopyOf(other);
    ASSERT_NE(copy, nullptr);
    // Every kind of input is given a value other than its resting one, so that any part the server
    // applied would show below.
    onClient([&] { copy->setInput(D3DXVECTOR3(50, 50, 0), D3DXVECTOR3(200, 0, 0), true, true, 1, 0, false); });
    frames(16);
    EXPECT_FALSE(other->bFire);
    EXPECT_EQ(other->_pointerPos, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(other->lastPressedKey, 0);
    // The sender of the refused message is dropped.
    EXPECT_EQ(harness->server->getNodeCount(), 0);
}

TEST_F(PlayerInputTest, AClientCannotChatAsAnotherPlayer) {
    startAndJoin();
    PlayerInfo* other = addForeignPlayer();
    PlayerInfo* copy = clientCopyOf(other);
    ASSERT_NE(copy, nullptr);
    onClient([&] { copy->sendChatMessage("I am Other"); });
    frames(16);
    EXPECT_EQ(countConsoleLines("Chat message"), 0);
    EXPECT_EQ(harness->server->getNodeCount(), 0);
}

TEST_F(PlayerInputTest, TheOwnersChatReachesTheServerWithoutControlCharacters) {
    startAndJoin();
    onClient([&] { clientPlayer()->sendChatMessage("hi\nthere|\x1f"); });
    frames(16);
    // The newline, the bar and the control character each become one space, hence the two spaces
    // at the end.
    EXPECT_EQ(countConsoleLines("Chat message: hi there  "), 1);
    settle();
    EXPECT_GT(clientShip()->speechBubble.timeLeft, 0);
    // The node is still connected, unlike after the refused calls above.
    EXPECT_EQ(harness->server->getNodeCount(), 1);
}

TEST_F(PlayerInputTest, AKeyCodeThatNamesNoInputArrivesAsNone) {
    startAndJoin();
    clientPlayer()->_ownerHostUID ^= 1; // the client's own sampling stops
    onClient([&] { clientPlayer()->setInput({}, {}, false, false, 5000, 'x', true); });
    // The character travels in the same message as the key code, so its arrival proves that the
    // zero key below was received and is not just the initial value.
    untilServer([](const PlayerInfo& r) { return r.lastPressedAscii == 'x'; });
    EXPECT_EQ(serverPlayer()->lastPressedAscii, 'x');
    EXPECT_EQ(serverPlayer()->lastPressedKey, 0);
    // A second flip of the same bit restores the owner.
    clientPlayer()->_ownerHostUID ^= 1;
}

TEST_F(PlayerInputTest, RolesStayInLockstepWhileThePlayerFliesAndFires) {
    joinAndPlay();
    plat::null::setKey(key(GameSettings::CONTROL_UP), true);
    plat::null::setMouseButton(0, true);
    for (int round = 0; round < 4; ++round) {
        // The sideways moves alternate, 45 and then -30, while the downward 10 works against the
        // held up key, so both axes keep changing between comparisons.
        plat::null::moveMouse(round % 2 ? -30 : 45, 10);
        frames(48);
        expectLockstep();
    }
}

} // namespace
