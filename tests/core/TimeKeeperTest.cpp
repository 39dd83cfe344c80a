// The engine clock on the null backend's fake counter and millisecond clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "qelplat/backend.h"
#include "support/TestRoot.h"

namespace {

// Moves two fake clocks, a high-resolution counter and a millisecond clock, and checks what the
// engine clock makes of them: its start, readings that do not go back, the one-time skew
// correction, discarded pause time and the system timer period. The fixture sets the fakes to
// known values and installs a logger before a TimeKeeper is built. The constructor takes its
// origins and timer limits from the fakes, so a test that needs other values sets them first. Many
// checks then read the log file while the logger is still installed.
constexpr int64_t kFrequency = 1000000; // one tick per microsecond

class TimeKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::null::resetClocks();
        plat::null::setPerformanceFrequency(kFrequency);
        plat::null::setPerformanceCounter(777777); // the counter does not start at 0
        root.root->logger = new Logger;
    }
    // A keeper local to the test body is already destroyed by now, so the logger was still there
    // for its whole life.
    void TearDown() override {
        delete root.root->logger;
        root.root->logger = nullptr;
        plat::null::resetClocks();
    }

    std::string logText() const {
        // The path comes from the installed logger, so this must be called before TearDown deletes
        // it.
        std::ifstream in(root.root->logger->logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        // The search resumes one character after each hit, so overlapping matches would count too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Moves the counter by `seconds` as it counts them, the millisecond clock by `ms`.
    static void advance(double counterSeconds, uint32_t ms) {
        // The product is cut to whole ticks: 2.5 seconds become 2500000. A negative value moves
        // the counter back. The two clocks take separate amounts so that a test can make them
        // disagree.
        plat::null::advancePerformanceCounter(int64_t(counterSeconds * double(kFrequency)));
        plat::null::advanceMilliseconds(ms);
    }

    test::TestRoot root;
};

TEST_F(TimeKeeperTest, StartsAtZeroWithTheCounter) {
    // Set before construction, because the keeper records the millisecond clock as its origin
    // there.
    plat::null::setMilliseconds(123456);
    TimeKeeper keeper;
    EXPECT_TRUE(keeper.useCounter);
    EXPECT_EQ(keeper.counterFrequency, kFrequency);
    EXPECT_DOUBLE_EQ(keeper.secondsPerCount, 1.0 / double(kFrequency));
    EXPECT_EQ(keeper.startCount, 777777);
    EXPECT_EQ(keeper.tickOrigin, 123456u);
    EXPECT_FALSE(keeper.calibrated);
    // Time is measured from startCount, so a counter already at 777777 reads as 0.
    EXPECT_DOUBLE_EQ(keeper.getPhysicalTime(), 0.0);
    advance(2.5, 2500);
    EXPECT_DOUBLE_EQ(keeper.getPhysicalTime(), 2.5);
    EXPECT_DOUBLE_EQ(keeper.getTime(), 2.5);

    const std::string log = logText();
    const char* lines[] = {
        "TimeKeeper::TimeKeeper(): Starting...\r\n",
        "TimeKeeper::TimeKeeper(): Multimedia timer granularity: wPeriodMin=1\r\n",
        "TimeKeeper::TimeKeeper(): Multimedia timer granularity: wPeriodMax=1000000\r\n",
        "TimeKeeper::TimeKeeper(): Using a timer granularity of 1 ms.\r\n",
        "TimeKeeper::TimeKeeper(): Created high performance counter, 1000000 Hz.\r\n",
        "TimeKeeper::TimeKeeper(): Sleep() accuracy: -1.000 ms.\r\n", // a fake sleep takes no time
        "TimeKeeper::TimeKeeper(): getTickCount() origin: 123456.\r\n",
        "TimeKeeper::TimeKeeper(): Started.\r\n",
    };
    size_t at = 0;
    for (const char* line : lines) {
        // Each search starts where the previous line was found, so the lines must also appear in
        // this order. After a miss the position is npos and the remaining lines fail as well.
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line;
    }
}

TEST_F(TimeKeeperTest, ReadingsNeverDecrease) {
    TimeKeeper keeper;
    // Counter steps in seconds, some backwards.
    const double steps[] = {1.0, -0.5, 0.25, -3.0, 0.1, 4.0, -0.001, 2.0};
    double previous = keeper.getPhysicalTime();
    double highest = 0;
    double counterTime = 0;
    for (double step : steps) {
        advance(step, 0);
        // The counter's own time runs 1, 0.5, 0.75, -2.25, -2.15, 1.85, 1.849, 3.849, so the
        // expected readings are 1 five times, 1.85 twice and then 3.849. It stays under ten
        // seconds, which keeps the calibration check out of this test.
        counterTime += step;
        if (counterTime > highest)
            highest = counterTime;
        const double now = keeper.getPhysicalTime();
        EXPECT_GE(now, previous) << "after a step of " << step;
        // Held at the last value, then following the counter once it is past it.
        EXPECT_NEAR(now, highest, 1e-9);
        previous = now;
    }
}

TEST_F(TimeKeeperTest, WithoutACounterTheMillisecondClockIsUsed) {
    // Replaces the fixture's frequency before the keeper is built; zero stands for a machine
    // without the counter.
    plat::null::setPerformanceFrequency(0);
    plat::null::setMilliseconds(40000);
    TimeKeeper keeper;
    EXPECT_FALSE(keeper.useCounter);
    EXPECT_EQ(count(logText(), "QueryPerformanceFrequency failed (no high-performance counter available)."),
              1);
    // The reading is the clock's value in seconds, 40000 ms giving 40.0. Unlike with the counter,
    // it does not start at zero.
    EXPECT_DOUBLE_EQ(keeper.getPhysicalTime(), 40.0); // counts from the clock's own origin
    plat::null::advanceMilliseconds(1500);
    EXPECT_DOUBLE_EQ(keeper.getTime(), 41.5);
    EXPECT_FALSE(keeper.calibrated);
}

struct SkewCase {
    const char* name;
    double rate;       // counter seconds per millisecond-clock second
    uint32_t msOrigin; // millisecond clock at construction
    bool corrected;
};

class TimeKeeperCalibrationTest : public TimeKeeperTest, public ::testing::WithParamInterface<SkewCase> {};

TEST_P(TimeKeeperCalibrationTest, CorrectsOnlyLargeSkewOnceWithoutAJump) {
    const SkewCase& c = GetParam();
    plat::null::setMilliseconds(c.msOrigin);
    TimeKeeper keeper;
    // A correction changes both the start and the scale, so both are kept for comparison.
    const int64_t startCount = keeper.startCount;
    const double secondsPerCount = keeper.secondsPerCount;

    // Just under ten seconds of counter time: no check yet.
    advance(9.9, uint32_t(9.9 / c.rate * 1000.0 + 0.5));
    // For a rate of 1.03 the millisecond clock has moved 9612 ms here. The skew is already 3
    // percent, but the check waits for ten counter seconds.
    keeper.getPhysicalTime();
    EXPECT_FALSE(keeper.calibrated);

    // Past ten seconds on the counter: the check runs in this reading.
    const uint32_t msAtCheck = 11000;
    plat::null::setMilliseconds(c.msOrigin);
    // For the origin 0xFFFFF000 the clock wraps after 4096 ms and ends at 6904. The elapsed time
    // must still come out as 11000 ms, which unsigned subtraction gives.
    plat::null::advanceMilliseconds(msAtCheck);
    // The counter time becomes 11.33 seconds for a rate of 1.03 and 10.67 for 0.97, past the
    // ten-second mark in each case.
    plat::null::setPerformanceCounter(777777 + int64_t(11.0 * c.rate * double(kFrequency)));
    const double atCheck = keeper.getPhysicalTime();
    EXPECT_TRUE(keeper.calibrated);
    // The reading that runs the check still returns the uncorrected counter time.
    EXPECT_NEAR(atCheck, 11.0 * c.rate, 1e-9);
    // Changing the scale alone would make the time jump. At rate 1.03 the new scale is 1/1.03 of
    // the old, so for 11.33 seconds to stay 11.33 the start has to move back by about 339900
    // counts.
    EXPECT_EQ(keeper.startCount != startCount, c.corrected);
    EXPECT_EQ(keeper.secondsPerCount != secondsPerCount, c.corrected);

    // No jump: the reading right after equals the one before.
    EXPECT_NEAR(keeper.getPhysicalTime(), atCheck, 1e-6);

    // From then on a corrected clock runs at the millisecond clock's rate.
    advance(2.0 * c.rate, 2000);
    const double interval = keeper.getPhysicalTime() - atCheck;
    // At rate 1.03 the counter moves 2.06 seconds and the corrected clock reads 2.0. At 1.01 there
    // was no correction, so 2.02 is expected.
    EXPECT_NEAR(interval, c.corrected ? 2.0 : 2.0 * c.rate, 1e-6);

    // The check never runs again, however far off the counter goes.
    const double spc = keeper.secondsPerCount;
    const int64_t start = keeper.startCount;
    advance(50.0, 1000);
    keeper.getPhysicalTime();
    // Fifty counter seconds against one real second would trigger a correction if the check could
    // run twice.
    EXPECT_EQ(keeper.secondsPerCount, spc);
    EXPECT_EQ(keeper.startCount, start);

    const std::string log = logText();
    EXPECT_EQ(count(log, "TimeKeeper::getPhysicalTime(): Calibrating timerPeriod..."), 1);
    EXPECT_EQ(count(log, "TimeKeeper::getPhysicalTime(): timeGetTime() delta: 11.000000000\r\n"), 1);
    EXPECT_EQ(count(log, "TimeKeeper::getPhysicalTime(): QueryPerformanceCounter() delta: "), 1);
    EXPECT_EQ(count(log, "TimeKeeper::getPhysicalTime(): QueryPerformanceCounter() drift: "), 1);
    EXPECT_EQ(count(log, "WARNING: Skew is too great. Calibrating..."), c.corrected ? 1 : 0);
    EXPECT_EQ(count(log, "HPCdrift: "), c.corrected ? 1 : 0);
    EXPECT_EQ(count(log, "Period scaling factor: "), c.corrected ? 1 : 0);
    const std::string after = "QueryPerformanceCounter() delta (after adjustment): ";
    // An assertion, not an expectation: the parsing below needs the text to be present, since find
    // would otherwise give npos.
    ASSERT_EQ(count(log, after), c.corrected ? 1 : 0);
    if (c.corrected) {
        EXPECT_NEAR(std::stod(log.substr(log.find(after) + after.size())), atCheck, 1e-8);
    }
}

// Skews of 3 percent are corrected and skews of 1 percent are left alone, in both directions. The
// names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Rates, TimeKeeperCalibrationTest,
                         ::testing::Values(SkewCase{"fast3", 1.03, 5000, true},
                                           SkewCase{"slow3", 0.97, 5000, true},
                                           SkewCase{"fast1", 1.01, 5000, false},
                                           SkewCase{"slow1", 0.99, 5000, false},
                                           // the millisecond clock wraps between start and check
                                           SkewCase{"fast3wrap", 1.03, 0xFFFFF000u, true},
                                           SkewCase{"fast1wrap", 1.01, 0xFFFFF000u, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeKeeperTest, StalledMillisecondClockChangesNothing) {
    TimeKeeper keeper;
    const double spc = keeper.secondsPerCount;
    advance(12.0, 0);
    EXPECT_DOUBLE_EQ(keeper.getPhysicalTime(), 12.0);
    // The check ran and is used up, but a millisecond delta of 0 gives no usable scale, so the
    // counter's own scale stays.
    EXPECT_TRUE(keeper.calibrated);
    EXPECT_EQ(keeper.secondsPerCount, spc);
}

// One mode step: first the clocks move by `seconds`, then the mode changes.
struct Step {
    double seconds;
    int oldMode;
    int newMode;
};

struct DiscardCase {
    const char* name;
    bool tickWhilePaused;
    std::vector<Step> steps;
    // Total seconds by which game time must lag behind physical time at the end.
    double expectDiscarded;
};

class TimeKeeperDiscardTest : public TimeKeeperTest, public ::testing::WithParamInterface<DiscardCase> {};

TEST_P(TimeKeeperDiscardTest, DiscardsBySetting) {
    const DiscardCase& c = GetParam();
    theQel->bTickWhilePaused = c.tickWhilePaused;
    TimeKeeper keeper;
    for (const Step& s : c.steps) {
        // Both clocks move by the same amount, so the longer cases, which pass ten seconds, meet
        // the calibration check without any skew to correct.
        advance(s.seconds, uint32_t(s.seconds * 1000));
        keeper.onQELmodeChange(s.oldMode, s.newMode);
    }
    advance(1.0, 1000);
    EXPECT_NEAR(keeper.discarded, c.expectDiscarded, 1e-9);
    // One second has passed since the last mode change, so equality here also shows that
    // discarding has stopped. The fake clocks stand still between the two calls.
    EXPECT_NEAR(keeper.getPhysicalTime() - keeper.getTime(), c.expectDiscarded, 1e-9);
}

// In the device loss cases the mode leaves 3 at 1 second, enters 1 at 3, leaves it at 7 and is
// back at 3 at 10. With the setting off all of 10 - 1 = 9 seconds are discarded; with it on only 7
// - 3 = 4. The last case goes from 3 to 1 directly, which discards nothing when the setting is on.
INSTANTIATE_TEST_SUITE_P(
    Modes, TimeKeeperDiscardTest,
    ::testing::Values(
        DiscardCase{"focusLossNo", false, {{1, 3, 2}, {5, 2, 3}}, 5.0},
        DiscardCase{"focusLossYes", true, {{1, 3, 2}, {5, 2, 3}}, 0.0},
        DiscardCase{"deviceLossYes", true, {{1, 3, 2}, {2, 2, 1}, {4, 1, 2}, {3, 2, 3}}, 4.0},
        // With No the whole span outside MODE_OK counts, the device loss inside it adds nothing.
        DiscardCase{"deviceLossNo", false, {{1, 3, 2}, {2, 2, 1}, {4, 1, 2}, {3, 2, 3}}, 9.0},
        DiscardCase{"twoSpansAdd", false, {{1, 3, 2}, {2, 2, 3}, {1, 3, 2}, {0.5, 2, 3}}, 2.5},
        DiscardCase{"otherStepsNothing", true, {{1, 3, 2}, {2, 2, 3}, {1, 3, 1}, {1, 1, 3}}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeKeeperTest, GameTimeStepsBackWhenTheSpanEnds) {
    theQel->bTickWhilePaused = false;
    TimeKeeper keeper;
    advance(3.0, 3000);
    const double before = keeper.getTime();
    keeper.onQELmodeChange(MODE_OK, MODE_PAUSED);
    EXPECT_DOUBLE_EQ(keeper.pauseStart, 3.0);
    advance(5.0, 5000);
    EXPECT_NEAR(keeper.getTime(), before + 5.0, 1e-9); // still running during the span
    // The discarded time is added only when the span ends, so getTime drops from 8 to 3 at this
    // call. Code that keeps a game time across the change must expect a smaller value afterwards.
    keeper.onQELmodeChange(MODE_PAUSED, MODE_OK);
    EXPECT_NEAR(keeper.getTime(), before, 1e-9); // continues from where the span began

    const std::string log = logText();
    EXPECT_EQ(count(log, "TimeKeeper::onQELmodeChange(): Starting to discard time at 3.000.\r\n"), 1);
    EXPECT_EQ(count(log, "TimeKeeper::onQELmodeChange(): Discarded time is now 5.000.\r\n"), 1);
}

struct PeriodCase {
    unsigned periodMin;
    unsigned periodMax;
    unsigned expected;
};

class TimeKeeperPeriodTest : public TimeKeeperTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TimeKeeperPeriodTest, SetsThePeriodAndEndsItOnDeletion) {
    const PeriodCase& c = GetParam();
    plat::null::setTimerCaps(c.periodMin, c.periodMax);
    // On the heap so that it can be deleted before the recorded calls are inspected: one begin and
    // one end with the same period, as the system timer requires.
    auto* keeper = new TimeKeeper;
    EXPECT_EQ(keeper->timerPeriod, c.expected);
    delete keeper;
    const auto calls = plat::null::timerPeriodCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].begin);
    EXPECT_EQ(calls[0].period, c.expected);
    EXPECT_FALSE(calls[1].begin);
    EXPECT_EQ(calls[1].period, c.expected);
}

// The period is the device minimum but at least 1, so 0 becomes 1 and 5 stays 5. The maximum has
// the last word: a minimum of 10 with a maximum of 3 gives 3.
INSTANTIATE_TEST_SUITE_P(Caps, TimeKeeperPeriodTest,
                         ::testing::Values(PeriodCase{1, 1000000, 1}, PeriodCase{0, 100, 1},
                                           PeriodCase{5, 100, 5}, PeriodCase{10, 3, 3}));

TEST_F(TimeKeeperTest, IsALiveObjectOfItsClass) {
    TimeKeeper keeper;
    ASSERT_NE(keeper.getClass(), nullptr);
    EXPECT_EQ(keeper.getClass()->name, "TimeKeeper");
}

} // namespace
