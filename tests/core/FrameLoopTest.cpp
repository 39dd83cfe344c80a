// The frame loop on the null backend: engine modes driven by scripted focus and
// device events, the pacing wait on the fake clocks, statistics and the mode change
// announcements.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/core/QelBase.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "qelplat/winbase.h"
#include "support/FileText.h"
#include "support/QelRootFixture.h"

namespace {

// A live object that notes every mode step it is told of.
class ModeSpy : public QelBase {
public:
    void onQELmodeChange(int oldMode, int newMode) override { steps.push_back({oldMode, newMode}); }
    std::vector<std::pair<int, int>> steps;
};

using Steps = std::vector<std::pair<int, int>>;

// Holds one root and one spy per test. The spy is made after the root and has to be deleted before
// it, and a test that deletes either one itself must set its pointer to null, because TearDown
// deletes both again.
class FrameLoopTest : public test::QelRootFixture {
protected:
    // Starts the root with these [Qel] lines and the clocks at a round value.
    void startWith(const std::string& qelKeys) {
        // The config has to be on disk before start() creates the root that reads it.
        if (!qelKeys.empty()) writeConfig("[Qel]\r\n" + qelKeys);
        plat::null::setSleepAdvancesClocks(true);
        qel = start();
        spy = new ModeSpy;
        // Drops the device calls made during start-up, so presents() and the call lists begin with
        // the test's first frame.
        plat::null::clearDeviceCalls();
    }
    void TearDown() override {
        delete spy;
        delete qel;
        theQel = nullptr;
    }

    // Elapsed time is taken as a difference of two readings; one millisecond is 1000000 counts, as
    // in advanceMs.
    static int64_t counter() {
        LARGE_INTEGER c{};
        QueryPerformanceCounter(&c);
        return c.QuadPart;
    }
    static void advanceMs(uint32_t ms) {
        // Both fake clocks move by the same amount so that they stay in step. The cast comes
        // before the multiplication because 5000 ms already gives 5000000000 counts, too many for
        // 32 bits.
        plat::null::advancePerformanceCounter(int64_t(ms) * 1000000);
        plat::null::advanceMilliseconds(ms);
    }
    // Counts since the call list was last cleared, so the number keeps growing from frame to
    // frame.
    static int presents() {
        int n = 0;
        for (const std::string& call : plat::null::deviceCalls()) n += call == "Present";
        return n;
    }
    // Counts occurrences of a piece of text, not whole lines. Callers can pass a fragment such as
    // "Notifying", or end the text with CR LF to pin down the end of the line.
    int countLines(const std::string& line) const {
        const std::string text = logText();
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }

    Qel* qel = nullptr;
    ModeSpy* spy = nullptr;
};

TEST_F(FrameLoopTest, FocusLossPausesAndItsFrameEndsAtOnce) {
    startWith("");
    qel->focused = false;
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
    EXPECT_EQ(qel->frameCount, 0);
    EXPECT_EQ(presents(), 0); // nothing drawn in a frame that changed the mode
    // Each pair is the old and the new mode: 3 is MODE_OK, 2 is MODE_PAUSED and 1 is
    // MODE_DEVICELOST.
    EXPECT_EQ(spy->steps, (Steps{{3, 2}}));
    // The text stops at "(t=" because the time printed after it is not part of the check.
    EXPECT_EQ(countLines("Qel::changeQELmode(): Change request from 3 to 2 (t="), 1);
    EXPECT_EQ(countLines("Qel::changeQELmode(): Changing mode from 3 to 2.\r\n"), 1);
    EXPECT_EQ(countLines("Qel::changeQELmode(): Mode change complete.\r\n"), 1);

    qel->focused = true;
    // Coming back also uses up a whole frame: the mode changes, but nothing is counted or
    // presented until the next call.
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_EQ(spy->steps, (Steps{{3, 2}, {2, 3}}));
    EXPECT_EQ(qel->frameCount, 0);
    qel->frame(nullptr);
    EXPECT_EQ(qel->frameCount, 1);
    EXPECT_EQ(presents(), 1);
}

TEST_F(FrameLoopTest, PausedWithoutTickingSleepsAndOnlyRenders) {
    startWith("bTickWhilePaused=No\r\n");
    qel->focused = false;
    qel->frame(nullptr);
    ASSERT_EQ(qel->qelMode, MODE_PAUSED);
    const double clock = qel->getGlobalClock();
    for (int i = 1; i <= 3; ++i) {
        const int64_t before = counter();
        qel->frame(nullptr);
        // Exact equality works because the fake clocks move only when told to or by a sleep; a
        // pacing wait on top would make the difference larger.
        EXPECT_EQ(counter() - before, 500 * 1000000LL); // the sleep, and no pacing wait
        EXPECT_EQ(presents(), i);
    }
    EXPECT_EQ(qel->frameCount, 0);
    // Frames are presented here, yet the engine's clock and frame counter stand still.
    EXPECT_EQ(qel->getGlobalClock(), clock);
    EXPECT_EQ(plat::null::pendingTimers(), 0u);
}

TEST_F(FrameLoopTest, PausedWhileTickingRunsAtTheNormalRate) {
    startWith("bTickWhilePaused=Yes\r\n");
    qel->focused = false;
    qel->frame(nullptr);
    ASSERT_EQ(qel->qelMode, MODE_PAUSED);
    for (int i = 1; i <= 3; ++i) {
        const double clock = qel->getGlobalClock();
        qel->frame(nullptr);
        EXPECT_EQ(qel->frameCount, i);
        // One frame lasts 15 ms, and the clock advances by that much even though the engine is
        // paused.
        EXPECT_NEAR(qel->getGlobalClock() - clock, 0.015, 1e-9);
    }
    EXPECT_EQ(presents(), 3);
}

TEST_F(FrameLoopTest, DeviceLostWhilePausedStepsOnceAndComesBackThroughPaused) {
    startWith("");
    qel->focused = false;
    qel->frame(nullptr);
    spy->steps.clear();

    // The pause above has already logged a notification, so the checks below count from this
    // number.
    const int notified = countLines("Notifying");
    plat::null::loseDevice();
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_DEVICELOST);
    // The engine was already paused, so one step is enough; from MODE_OK it would take two.
    EXPECT_EQ(spy->steps, (Steps{{2, 1}}));
    EXPECT_EQ(countLines("Qel::changeQELmode(): Change request from 2 to 1 (t="), 1);
    EXPECT_EQ(countLines("Qel::changeQELmode(): Changing mode from 2 to 1.\r\n"), 1);
    EXPECT_EQ(countLines("Notifying"), notified + 1);
    EXPECT_EQ(countLines(format("Qel::changeQELmode(): Notifying %d objects.\r\n", int(qel->liveObjects.count()))),
              notified + 1);

    // Still lost: every frame sleeps 500 ms and ends.
    const int64_t before = counter();
    qel->frame(nullptr);
    EXPECT_EQ(counter() - before, 500 * 1000000LL);
    EXPECT_EQ(qel->qelMode, MODE_DEVICELOST);
    EXPECT_EQ(presents(), 0);

    plat::null::restoreDevice();
    qel->frame(nullptr);
    // The engine still has no focus, so it stays in MODE_PAUSED once the device is back.
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
    EXPECT_EQ(spy->steps, (Steps{{2, 1}, {1, 2}}));
    EXPECT_EQ(presents(), 0);
}

TEST_F(FrameLoopTest, DeviceLostWhileRunningPassesThroughPausedBothWays) {
    startWith("");
    plat::null::loseDevice();
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_DEVICELOST);
    // Both steps down happen within a single frame, and listeners hear of each one, never of a
    // direct jump from 3 to 1.
    EXPECT_EQ(spy->steps, (Steps{{3, 2}, {2, 1}}));
    plat::null::restoreDevice();
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
    // The way up takes one frame per step: the previous call went from 1 to 2, this one goes from
    // 2 to 3.
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_EQ(spy->steps, (Steps{{3, 2}, {2, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(qel->frameCount, 0);
}

TEST_F(FrameLoopTest, FailedRestoreIsLoggedAndRetried) {
    startWith("");
    plat::null::loseDevice();
    qel->frame(nullptr);
    plat::null::restoreDevice();
    // The device reports that it can be restored but the reset fails, so the engine must stay in
    // MODE_DEVICELOST and try again on the next frame.
    plat::null::setResetResult(E_FAIL);
    for (int i = 1; i <= 2; ++i) {
        const int64_t before = counter();
        qel->frame(nullptr);
        EXPECT_EQ(qel->qelMode, MODE_DEVICELOST);
        EXPECT_EQ(counter() - before, 500 * 1000000LL);
        // One message per attempt: the total equals i after each pass.
        EXPECT_EQ(countLines("Qel::frame(): restorePresentation() failed. Aborting...\r\n"), i);
    }
    plat::null::setResetResult(D3D_OK);
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
}

TEST_F(FrameLoopTest, ResetRequestTakesTheEngineToDeviceLostAfterTheFrame) {
    startWith("");
    qel->resetRequested = true;
    qel->frame(nullptr);
    EXPECT_EQ(qel->frameCount, 1); // the frame itself ran to the end
    EXPECT_EQ(presents(), 1);
    EXPECT_EQ(qel->qelMode, MODE_DEVICELOST);
    // The request is used up by the mode change; if it stayed set, it would send the engine back
    // to MODE_DEVICELOST after a later frame.
    EXPECT_FALSE(qel->resetRequested);
    EXPECT_EQ(spy->steps, (Steps{{3, 2}, {2, 1}}));
    // The device was never lost: the next frame resets it with the new parameters.
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
    std::vector<std::string> calls = plat::null::deviceCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Reset(ok)"), calls.end());
}

TEST_F(FrameLoopTest, ResetRequestWhilePausedWaitsForTheRunningMode) {
    startWith("bTickWhilePaused=Yes\r\n");
    qel->focused = false;
    qel->frame(nullptr);
    qel->resetRequested = true;
    qel->frame(nullptr); // a ticking paused frame: no fatal assertion, the request waits
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
    EXPECT_TRUE(qel->resetRequested);
    qel->focused = true;
    qel->frame(nullptr); // back to running; this frame ends at the change
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_TRUE(qel->resetRequested);
    // The first frame to run in MODE_OK from start to end is the one that finally takes up the
    // request.
    qel->frame(nullptr);
    EXPECT_EQ(qel->qelMode, MODE_DEVICELOST);
    EXPECT_FALSE(qel->resetRequested);
}

TEST_F(FrameLoopTest, ModeChangeToTheCurrentModeAndDuringShutdown) {
    startWith("");
    qel->changeQELmode(MODE_OK);
    // Asking for the current mode logs the request and its completion but tells no object.
    EXPECT_TRUE(spy->steps.empty());
    EXPECT_EQ(countLines("Qel::changeQELmode(): Change request from 3 to 3 (t="), 1);
    EXPECT_EQ(countLines("Qel::changeQELmode(): Mode change complete.\r\n"), 1);
    EXPECT_EQ(countLines("Notifying"), 0);

    qel->shuttingDown = true;
    qel->changeQELmode(MODE_DEVICELOST);
    // During shutdown the request is dropped before any step, so both the mode and the listeners
    // stay untouched.
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_TRUE(spy->steps.empty());
    EXPECT_EQ(countLines("Qel::changeQELmode(): Shutdown in progress -- ignoring.\r\n"), 1);
    // Put back so that TearDown deletes a root in its ordinary state.
    qel->shuttingDown = false;
}

// An object that leaves the live list while it is told of a step.
class SelfDeletingListener : public QelBase {
public:
    explicit SelfDeletingListener(int* told) : told(told) {}
    void onQELmodeChange(int, int) override {
        // The count lives with the caller and is raised before the deletion, because no member may
        // be used after delete this.
        ++*told;
        delete this;
    }
    int* told;
};

TEST_F(FrameLoopTest, ObjectsMayLeaveTheListWhileTheyAreTold) {
    startWith("");
    int told = 0;
    // No pointer is kept: the object deletes itself when it is told of the step.
    new SelfDeletingListener(&told);
    qel->changeQELmode(MODE_PAUSED);
    EXPECT_EQ(told, 1);
    // The spy must still hear of the step exactly once, neither skipped nor told twice because the
    // list shrank during the walk.
    EXPECT_EQ(spy->steps, (Steps{{3, 2}}));
}

TEST_F(FrameLoopTest, FramesStartOneFrameDurationApart) {
    startWith("");
    std::vector<double> clocks{qel->getGlobalClock()};
    for (int i = 0; i < 4; ++i) {
        // Uses up 0, 4, 8 and 12 ms of the 15 ms budget, so the wait has to fill 15, 11, 7 and 3
        // ms.
        advanceMs(i * 4); // time between frames and inside them, below the frame length
        qel->frame(nullptr);
        clocks.push_back(qel->getGlobalClock());
        EXPECT_NEAR(qel->timer.waitError, 0.0, 1e-9);
    }
    for (size_t i = 1; i < clocks.size(); ++i) EXPECT_NEAR(clocks[i] - clocks[i - 1], 0.015, 1e-9) << i;
    EXPECT_NEAR(qel->getDelta(), 0.015, 1e-9);
    EXPECT_EQ(plat::null::pendingTimers(), 0u);
}

TEST_F(FrameLoopTest, ALateFrameDoesNotWaitAndIsNotMadeUp) {
    startWith("");
    qel->frame(nullptr);
    const double before = qel->getGlobalClock();
    advanceMs(40); // the frame took 40 ms of a 15 ms budget
    qel->frame(nullptr);
    EXPECT_NEAR(qel->getGlobalClock() - before, 0.040, 1e-9);
    // waitError is how far the frame start missed its due time: 40 - 15 = 25 ms late.
    EXPECT_NEAR(qel->timer.waitError, 0.025, 1e-9);
    // The next frame's budget starts from the late clock.
    qel->frame(nullptr);
    // 40 + 15 = 55 ms: a full frame length follows the late start, with no shorter frames to catch
    // up.
    EXPECT_NEAR(qel->getGlobalClock() - before, 0.055, 1e-9);
    EXPECT_NEAR(qel->timer.waitError, 0.0, 1e-9);
}

TEST_F(FrameLoopTest, WaitResults) {
    startWith("");
    // Applies to the next wait only, so each result below is set just before the frame that meets
    // it.
    plat::null::setNextWaitResult(WAIT_TIMEOUT);
    qel->frame(nullptr);
    EXPECT_EQ(countLines("QelTimer::wait(): Warning: WaitForSingleObject timed out!\r\n"), 1);
    EXPECT_EQ(plat::null::pendingTimers(), 0u); // its timer cannot end a later wait early
    plat::null::setNextWaitResult(WAIT_ABANDONED);
    qel->frame(nullptr);
    // The total is still 1 from the frame before: an abandoned wait is not reported as a timeout.
    EXPECT_EQ(countLines("timed out"), 1);
    plat::null::setNextWaitResult(0x1234);
    // EXPECT_EXIT runs the frame in a child process, so the fatal exit leaves this test's own root
    // alive for TearDown.
    EXPECT_EXIT(qel->frame(nullptr), ::testing::ExitedWithCode(255), "Unknown result 00001234");
}

TEST_F(FrameLoopTest, SleepsWhenNoTimerCanBeSet) {
    startWith("");
    // Windows 95 always sleeps; a remaining time under 1 ms sets no timer either.
    qel->osName = "Windows95";
    const int64_t before = counter();
    qel->frame(nullptr);
    // The sleep alone fills the whole 15 ms frame.
    EXPECT_EQ(counter() - before, 15 * 1000000LL);
    // Any other system name may use a timer again, so the next frame tests the short remaining
    // time and not the system check.
    qel->osName = "Null 1.0";
    plat::null::advancePerformanceCounter(14600000);
    qel->frame(nullptr);
    EXPECT_EQ(plat::null::pendingTimers(), 0u);
    // 14.6 of 15 ms are gone and the remaining 0.4 ms rounds down to a sleep of 0, so the frame
    // starts 0.4 ms early and the error is negative.
    EXPECT_NEAR(qel->timer.waitError, -0.0004, 1e-9); // a sleep of 0 ms
}

TEST_F(FrameLoopTest, StatisticsAndTheRateHistory) {
    startWith("");
    qel->frame(nullptr);
    qel->frame(nullptr);
    // No work in a frame of the fake clock: the work time is raised to 10 us.
    EXPECT_DOUBLE_EQ(qel->unforcedFps, 100000.0);
    // fps includes the pacing wait and comes to about 66.7, whereas unforcedFps counts the work
    // time alone.
    EXPECT_NEAR(qel->fps, 1.0 / 0.015, 1e-6);
    // Slot 2 is filled after two frames, so the index follows the counter after it has been
    // raised.
    EXPECT_EQ(qel->fpsHistory[2], 99999); // 1 / 0.00001 truncated
    EXPECT_NEAR(qel->lastStatTime, qel->getGlobalClock() - 0.015, 1e-9);

    // The counter wrapping round keeps the history index in range.
    qel->frameCount = INT32_MAX;
    // Cleared first, so the value found below can only come from the frame that wraps the counter.
    qel->fpsHistory[0] = 0;
    qel->frame(nullptr);
    EXPECT_EQ(qel->frameCount, INT32_MIN);
    // The counter is now negative, yet the slot written is 0 and not an index before the array.
    EXPECT_EQ(qel->fpsHistory[0], 99999);
}

TEST_F(FrameLoopTest, RedClearOnlyOutsideReleaseMode) {
    // The release pass comes first because startWith("") writes no config of its own, while the
    // other pass leaves a debugCode line on disk.
    for (bool release : {true, false}) {
        SCOPED_TRACE(release);
        startWith(release ? "" : format("debugCode=%d\r\n", Qel::debugAccessCode()));
        qel->frame(nullptr);
        std::vector<std::string> calls = plat::null::deviceCalls();
        std::vector<std::string> expected;
        if (!release) expected.push_back("Clear(0,0x1,0xffff0000)");
        for (const char* call : {"BeginScene", "EndScene", "Present"}) expected.push_back(call);
        // Compares the whole list, so an extra device call or a different order fails as well.
        EXPECT_EQ(calls, expected);
        // Called by hand because each pass needs a fresh root. The framework calls it once more
        // after the test body, and with the pointers set to null those deletes do nothing.
        TearDown();
        qel = nullptr;
        spy = nullptr;
    }
}

TEST_F(FrameLoopTest, ShutdownReportsTheFramesRendered) {
    startWith("");
    for (int i = 0; i < 3; ++i) qel->frame(nullptr);
    delete spy;
    spy = nullptr;
    // The report is written by the destructor, so the root has to go before the log is searched.
    delete qel;
    qel = nullptr;
    // The average prints as 0.0ms, so the 15 ms each frame spends waiting is not part of it.
    EXPECT_EQ(countLines("Qel::~Qel(): Rendered 3 frames, avg=0.0ms.\r\n"), 1);
}

} // namespace
