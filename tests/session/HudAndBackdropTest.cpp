// The client's view of the running game: the HUD's rolling score, bonus stack,
// heat beep and boss bar, nothing of it on the server, and the space backdrop's
// 4-second velocity and hyperspace transitions with its camera wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/objects/BonusMessage.h"
#include "game/objects/Starfield.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextSpace.h"
#include "session/SessionStatesFixture.h"

namespace {

using test::SessionStatesFixture;
using test::TwoRoleHarness;

// Both the server and a joined client run here, and the client's HUD is the one looked at. No test
// body starts before the client's copy of the player has a ship, because the heat tests write the
// blaster charge on it.
class HudTest : public SessionStatesFixture {
protected:
    void SetUp() override {
        SessionStatesFixture::SetUp();
        startAndJoin();
        // A fatal failure in SetUp keeps the test body from running, so a ship that does not come
        // within 400 steps ends the test here instead of at a null pointer later.
        ASSERT_TRUE(harness->stepUntil([&] { return clientPlayer()->getShip() != nullptr; }, 400));
    }
    ContextHUD& hud() const { return *gcClient()->hud; }
    // Frames covering that many seconds.
    void run(double seconds) { harness->steps(int(std::lround(seconds / TwoRoleHarness::kFrame))); }
};

TEST_F(HudTest, TheServersHudNeitherTicksNorPlacesItsBonuses) {
    auto* bonus = new BonusMessage("A", "B", 0xffffffff);
    // The bonus goes straight into the server's list, so only a tick of that HUD could still give
    // it time or a place. Zero in both after half a second shows that there was none.
    gcServer()->hud->bonusList.append(bonus);
    run(0.5);
    EXPECT_EQ(bonus->stateBase.timeInState, 0.0);
    EXPECT_EQ(bonus->basePosition, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(gcServer()->hud->scoreDisplay.target, 0.0f);
}

TEST_F(HudTest, TheScoreRollsUpInAboutEightTenthsOfASecondAndNeverShowsMoreThanTheScore) {
    harness->step();
    // The score is written on the client's own record, so the display has to find the change in
    // its following ticks and roll towards it.
    clientPlayer()->_score = 5000;
    int32_t last = 0;
    for (int frame = 0; frame < 30; ++frame) {
        harness->step();
        // The shown value must lie between the last one and the real score: it may stand still for
        // a frame, but neither drop nor overshoot.
        const int32_t shown = hud().shownScore(clientPlayer()->_score);
        EXPECT_LE(shown, 5000);
        EXPECT_GE(shown, last);
        last = shown;
        if (frame == 25) {
            EXPECT_LT(shown, 5000); // 0.4 s in: still rolling
        }
    }
    // The 30 frames and this half second together pass the end of the roll, so the display must
    // now equal the score exactly.
    run(0.5);
    EXPECT_EQ(hud().shownScore(clientPlayer()->_score), 5000);
}

TEST_F(HudTest, OnlyFiveBonusPanelsArePlacedAndTheOldestScrollsAway) {
    BonusMessage* panels[6];
    for (auto*& p : panels) {
        p = new BonusMessage("Bonus", "100", 0xffffffff);
        hud().bonusList.append(p);
    }
    // One tick places the first five panels 30 units apart downwards, at y 250, 220, 190, 160 and
    // 130. The sixth gets no tick at all, so its time on the stack has not begun.
    harness->step();
    for (int i = 0; i < 5; ++i) {
        EXPECT_GT(panels[i]->stateBase.timeInState, 0.0) << i;
        EXPECT_EQ(panels[i]->basePosition, D3DXVECTOR3(-400, 250.0f - 30.0f * float(i), 0)) << i;
    }
    EXPECT_EQ(panels[5]->stateBase.timeInState, 0.0);
    // One second on the stack, then one second of scrolling 30 units.
    run(1.5);
    // After about 1.5 s the stack is half-way through its scroll: the offset has grown, but the
    // oldest panel is still in the list.
    EXPECT_GT(hud().bonusScroll, 0.0f);
    EXPECT_EQ(hud().bonusList.count(), 6u);
    // This brings the total to about 2.1 s, past the one second of rest and the one of scrolling.
    // Panel 0 has left the list and is not touched again; panel 1 leads, and the sixth has moved
    // into the five that tick.
    run(0.6);
    EXPECT_EQ(hud().bonusList.count(), 5u);
    EXPECT_EQ(hud().bonusList.firstChild, panels[1]);
    EXPECT_GT(panels[5]->stateBase.timeInState, 0.0);
}

TEST_F(HudTest, TheOverheatBeepSoundsOncePerDipAndArmsAgainOnlyAboveThreeTenths) {
    PlayerObject* ship = clientPlayer()->getShip();
    Sound* beep = sound("overheatBeep");
    struct Step {
        float charge;
        bool bBeeps;
        bool bArmedAfter;
    };
    // The rows build on each other, so their order matters. 0.1 beeps and disarms; 0.3 exactly
    // does not arm again, which is why 0.15 stays silent; 0.31 arms, and 0.14 then beeps.
    const Step steps[] = {
        {0.5f, false, true},   {0.1f, true, false},  {0.1f, false, false}, {0.3f, false, false},
        {0.15f, false, false}, {0.31f, false, true}, {0.14f, true, false},
    };
    for (const Step& s : steps) {
        // A changed play time is how a beep is noticed, so it is read just before the step.
        const double before = beep->lastPlayTime;
        ship->_blaster = s.charge;
        harness->step();
        EXPECT_EQ(beep->lastPlayTime != before, s.bBeeps) << "charge " << s.charge;
        EXPECT_EQ(hud().bOverheatArmed, s.bArmedAfter) << "charge " << s.charge;
        // The heat bar shows what the blaster has spent.
        EXPECT_FLOAT_EQ(hud().heatBar.progress, 1.0f - s.charge);
    }
    ship->_bBlasterRecharging = true;
    harness->step();
    EXPECT_EQ(hud().heatBar.color, UColor(0xff808080));
}

TEST_F(HudTest, TheBossBarFollowsTheDamageAndKeepsItsValueWithoutHealth) {
    GameController& gc = *gcClient();
    // 50 of 200 gives 0.25. With no health spawned there is nothing to divide by, so the bar must
    // still hold the 0.25 of the step before.
    gc.waveStats.healthSpawned = 200;
    gc.waveStats.damageDealt = 50;
    harness->step();
    EXPECT_FLOAT_EQ(hud().bossBar.progress, 0.25f);
    gc.waveStats.healthSpawned = 0;
    harness->step();
    EXPECT_FLOAT_EQ(hud().bossBar.progress, 0.25f);
}

TEST_F(HudTest, TheProgressBarShowsWhilePlayingABossWaveOrWithTheUnlockable) {
    GameController& gc = *gcClient();
    struct Case {
        int32_t state;
        int32_t health;
        int32_t waveInPlanet;
        bool bUnlockable;
        bool bShown;
    };
    // The first row is the base case. Each later one changes the wave, the unlockable, the health
    // or the state; the unlockable makes up for an ordinary wave, but nothing makes up for zero
    // health or a state other than playing.
    const Case cases[] = {
        {GameController::STATE_PLAYING, 100, 9, false, true},
        {GameController::STATE_PLAYING, 100, 3, false, false},
        {GameController::STATE_PLAYING, 100, 3, true, true},
        {GameController::STATE_PLAYING, 0, 9, false, false},
        {GameController::STATE_WAVE_CLEARED, 100, 9, false, false},
    };
    // The loop overwrites the state of a live controller, so it is kept here and put back at the
    // end.
    const int32_t state = gc.stateBase.state;
    for (const Case& c : cases) {
        gc.stateBase.state = c.state;
        gc.waveStats.healthSpawned = c.health;
        gc.planet = 3;
        gc.waveInPlanet = c.waveInPlanet;
        profile().unlockableOn[ProfileData::UNLOCKABLE_PROGRESSINDICATOR] = c.bUnlockable;
        // The call is made outside a harness step, so the client has to be made the role at work
        // by hand, and the former role restored after it.
        NetRole* previous = THEROLE;
        THEROLE = harness->client;
        EXPECT_EQ(gc.showProgressBar(), c.bShown) << c.state << " " << c.health << " " << c.waveInPlanet;
        THEROLE = previous;
    }
    // Past the last star system there is no wave to show.
    gc.planet = 13;
    gc.waveInPlanet = 0;
    gc.waveStats.healthSpawned = 100;
    gc.stateBase.state = GameController::STATE_PLAYING;
    EXPECT_FALSE(gc.isLastWave());
    gc.stateBase.state = state;
}

// ---------------------------------------------------------------------------
// Backdrop

class BackdropTest : public SessionStatesFixture {
protected:
    ContextSpace& clientSpace() const { return *gcClient()->space; }
    ContextSpace& serverSpace() const { return *gcServer()->space; }
    void run(double seconds) { harness->steps(int(std::lround(seconds / TwoRoleHarness::kFrame))); }
    // A backdrop made where the client is the role at work.
    std::unique_ptr<ContextSpace> makeOnClient() {
        // The constructor makes the hyperspace stars depending on the role at work and the detail
        // setting, so the role must be set before the space is built.
        NetRole* previous = THEROLE;
        THEROLE = harness->client;
        auto space = std::make_unique<ContextSpace>();
        THEROLE = previous;
        return space;
    }
};

TEST_F(BackdropTest, TheVelocityCallReachesOnlyTheClient) {
    startAndJoin();
    runUntilState(GameController::STATE_SYSTEM_START);
    ASSERT_NE(clientSpace().hyperspaceStars, nullptr);
    EXPECT_EQ(serverSpace().hyperspaceStars, nullptr);
    // Taken before the call, so that the comparison at the end covers the whole time in which the
    // client's camera moves.
    const D3DXVECTOR3 serverRest = serverSpace().blenderCamera()->restPosition;
    harness->onServer([&] { serverSpace().setVelocity(D3DXVECTOR3(0, 3000, 0), true); });
    harness->steps(8);
    EXPECT_EQ(clientSpace().cameraVelocity.target, D3DXVECTOR3(0, 3000, 0));
    EXPECT_EQ(clientSpace().hyperspaceLevel.target, 1.0f);
    EXPECT_NE(clientSpace().blenderCamera()->restPosition.y, 0.0f);
    // The server's backdrop never moves and never takes the call.
    EXPECT_EQ(serverSpace().blenderCamera()->restPosition, serverRest);
    EXPECT_EQ(serverSpace().cameraVelocity.target, D3DXVECTOR3(0, 0, 0));
}

TEST_F(BackdropTest, VelocityAndHyperspaceRunLinearlyOverFourSecondsFromWhereTheyAre) {
    startAndJoin();
    auto space = makeOnClient();
    NetRole* previous = THEROLE;
    THEROLE = harness->client;
    // This space is in no tree, so harness steps would not tick it. The lambda hides the fixture's
    // function of the same name and ticks the space directly.
    auto run = [&](double seconds) {
        for (int i = 0; i < int(std::lround(seconds / TwoRoleHarness::kFrame)); ++i)
            space->tickContents(0, TwoRoleHarness::kFrame);
    };
    // Two of the four seconds give half of each target: 1500 of 3000, and level 0.5. Half of 255
    // is 127.5, which the alpha cuts to 127.
    space->local_setVelocity(D3DXVECTOR3(0, 3000, 0), true);
    run(2.0);
    EXPECT_NEAR(space->cameraVelocity.value.y, 1500.0f, 1.0f);
    EXPECT_NEAR(space->hyperspaceLevel.value, 0.5f, 0.01f);
    EXPECT_EQ(space->hyperspaceStars->color.alpha(), 127);
    // A new call half-way starts from the velocity reached, not from the old target.
    space->local_setVelocity(D3DXVECTOR3(0, 0, 0), false);
    // The way from 1500 to 0 is half done after two seconds, hence 750. Starting from the old
    // target of 3000 would give 1500 here.
    run(2.0);
    EXPECT_NEAR(space->cameraVelocity.value.y, 750.0f, 2.0f);
    // With 4.1 s in all the transition is over, and the value must rest on its target without
    // running past it.
    run(2.1);
    EXPECT_FLOAT_EQ(space->cameraVelocity.value.y, 0.0f);
    EXPECT_EQ(space->hyperspaceStars->color.alpha(), 0);
    // Hyperspace comes on with zero velocity, which shows that the stars fade by the flag and not
    // by the speed.
    space->local_setVelocity(D3DXVECTOR3(0, 0, 0), true);
    run(4.1);
    EXPECT_EQ(space->hyperspaceStars->color.alpha(), 255);
    THEROLE = previous;
}

TEST_F(BackdropTest, TheCameraWrapsBackByTheTilePeriodOncePerTick) {
    startAndJoin();
    auto space = makeOnClient();
    NetRole* previous = THEROLE;
    THEROLE = harness->client;
    struct Case {
        float y;
        float after;
    };
    // The period is 762: 800 becomes 38, while 762 itself stays, so only a greater value wraps.
    // 2000 becomes 1238, still above the period, because a tick takes off one period at most.
    for (const Case& c :
         {Case{800.0f, 38.0f}, Case{762.0f, 762.0f}, Case{2000.0f, 1238.0f}, Case{10.0f, 10.0f}}) {
        space->blenderCamera()->restPosition.y = c.y;
        // A tick of no length adds no movement, so any change in y comes from the wrap alone.
        space->tickContents(0, 0);
        EXPECT_FLOAT_EQ(space->blenderCamera()->restPosition.y, c.after) << c.y;
    }
    THEROLE = previous;
}

TEST_F(BackdropTest, AtDetailZeroThereIsNoHyperspaceFieldButTheVelocityStillChanges) {
    startAndJoin();
    // The setting has to be lowered before the space is made, as the star field is created or left
    // out then.
    global->settings->detail = 0;
    auto space = makeOnClient();
    EXPECT_EQ(space->hyperspaceStars, nullptr);
    // The call asks for hyperspace although there is no star field, so it must cope with the null
    // pointer and still set the velocity target.
    space->local_setVelocity(D3DXVECTOR3(0, 3000, 0), true);
    EXPECT_EQ(space->cameraVelocity.target, D3DXVECTOR3(0, 3000, 0));
}

} // namespace
