// The clocks of both backends: the null backend's move only when told to, the
// real one's run on the monotonic clock.
#include <gtest/gtest.h>

#include "qelplat/backend.h"
#include "qelplat/win32.h"

namespace {

// Checks the performance counter, the millisecond clock and the timer period calls on both
// backends. The null clocks are set by hand, so their tests compare exact values and reset the
// shared state before and after each test. The real clocks cannot be predicted, so their tests
// check only the frequency and how readings relate to each other. Both backends must report the
// same default period range, which is why this helper is shared.
void expectCaps(UINT periodMin, UINT periodMax) {
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), MMRESULT(TIMERR_NOERROR));
    EXPECT_EQ(caps.wPeriodMin, periodMin);
    EXPECT_EQ(caps.wPeriodMax, periodMax);
}

class NullClockTest : public ::testing::Test {
protected:
    void SetUp() override { plat::null::resetClocks(); }
    void TearDown() override { plat::null::resetClocks(); }

    // The fatal ASSERT macros need a function returning void, so a failed read is reported with
    // EXPECT and the value is still returned.
    static int64_t counter() {
        LARGE_INTEGER c{};
        EXPECT_TRUE(QueryPerformanceCounter(&c));
        return c.QuadPart;
    }
};

TEST_F(NullClockTest, ClocksMoveOnlyWhenTold) {
    plat::null::setPerformanceCounter(500);
    plat::null::setMilliseconds(70);
    EXPECT_EQ(counter(), 500);
    EXPECT_EQ(counter(), 500);
    EXPECT_EQ(timeGetTime(), 70u);

    plat::null::advancePerformanceCounter(-200); // a counter may be made to step back
    plat::null::advanceMilliseconds(30);
    // 500 - 200 for the counter and 70 + 30 for the milliseconds: each clock moves by its own
    // amount.
    EXPECT_EQ(counter(), 300);
    EXPECT_EQ(timeGetTime(), 100u);

    Sleep(250); // off by default
    EXPECT_EQ(counter(), 300);
    EXPECT_EQ(timeGetTime(), 100u);
}

TEST_F(NullClockTest, MillisecondsWrapAt32Bits) {
    plat::null::setMilliseconds(0xFFFFFFF0u);
    plat::null::advanceMilliseconds(0x20);
    // The sum is 0x100000010, and dropping the bit above 32 leaves 0x10.
    EXPECT_EQ(timeGetTime(), 0x10u);
}

TEST_F(NullClockTest, SleepAdvancesBothClocksWhenOn) {
    plat::null::setPerformanceFrequency(3000000);
    plat::null::setPerformanceCounter(10);
    plat::null::setMilliseconds(5);
    plat::null::setSleepAdvancesClocks(true);
    Sleep(20);
    EXPECT_EQ(timeGetTime(), 25u);
    // At 3000000 ticks a second a millisecond is 3000 ticks, so sleeping 20 ms moves the counter
    // from 10 to 60010.
    EXPECT_EQ(counter(), 10 + 20 * 3000);
}

TEST_F(NullClockTest, FrequencyZeroMeansNoCounter) {
    plat::null::setPerformanceFrequency(0);
    LARGE_INTEGER f{};
    // A nonzero start shows that the failing call writes 0 itself.
    f.QuadPart = 99;
    EXPECT_FALSE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 0);
    LARGE_INTEGER c{};
    EXPECT_FALSE(QueryPerformanceCounter(&c));
}

TEST_F(NullClockTest, TimerCapsAndPeriodsAreRecorded) {
    expectCaps(1, 1000000);
    TIMECAPS caps{};
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof(caps)), MMRESULT(TIMERR_NOCANDO));
    EXPECT_EQ(timeGetDevCaps(&caps, 1), MMRESULT(TIMERR_NOCANDO));

    plat::null::setTimerCaps(4, 50);
    expectCaps(4, 50);

    // Within the range 4 to 50 set above, while 51 lies just past its end.
    EXPECT_EQ(timeBeginPeriod(5), MMRESULT(TIMERR_NOERROR));
    EXPECT_EQ(timeBeginPeriod(51), MMRESULT(TIMERR_NOCANDO));
    EXPECT_EQ(timeEndPeriod(5), MMRESULT(TIMERR_NOERROR));
    const auto calls = plat::null::timerPeriodCalls();
    // The refused period of 51 is recorded too, so the list holds attempts and not just successes.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].begin);
    EXPECT_EQ(calls[0].period, 5u);
    EXPECT_EQ(calls[1].period, 51u);
    EXPECT_FALSE(calls[2].begin);
    EXPECT_EQ(calls[2].period, 5u);
}

// The real backend, read without sleeping.
class RealClockTest : public ::testing::Test {
protected:
    void SetUp() override { plat::selectBackend(plat::Backend::Real); }
    void TearDown() override { plat::selectBackend(plat::Backend::Null); }
};

TEST_F(RealClockTest, CounterIsMonotonicNanoseconds) {
    LARGE_INTEGER f{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    // A thousand million ticks a second makes one tick a nanosecond.
    EXPECT_EQ(f.QuadPart, 1000000000);

    LARGE_INTEGER previous{};
    ASSERT_TRUE(QueryPerformanceCounter(&previous));
    for (int i = 0; i < 1000; ++i) {
        LARGE_INTEGER now{};
        ASSERT_TRUE(QueryPerformanceCounter(&now));
        // Equal readings are allowed, as two calls may fall on the same tick.
        ASSERT_GE(now.QuadPart, previous.QuadPart);
        previous = now;
    }
}

TEST_F(RealClockTest, MillisecondsFollowTheCounter) {
    LARGE_INTEGER before{}, after{};
    QueryPerformanceCounter(&before);
    // Read between the two counter readings, so its value must lie between theirs once they are
    // converted to milliseconds.
    const DWORD ms = timeGetTime();
    QueryPerformanceCounter(&after);
    // The same clock, in milliseconds wrapping at 2^32.
    const DWORD lo = DWORD(uint64_t(before.QuadPart / 1000000));
    const DWORD hi = DWORD(uint64_t(after.QuadPart / 1000000));
    // Distances from lo are compared instead of the values, so the check holds across a wrap: with
    // lo 0xFFFFFFFF, ms 0 and hi 1 it compares 1 with 2.
    EXPECT_LE(DWORD(ms - lo), DWORD(hi - lo));
}

TEST_F(RealClockTest, TimerCallsSucceed) {
    expectCaps(1, 1000000);
    EXPECT_EQ(timeBeginPeriod(1), MMRESULT(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), MMRESULT(TIMERR_NOERROR));
    // Zero lies below the minimum period of 1.
    EXPECT_EQ(timeBeginPeriod(0), MMRESULT(TIMERR_NOCANDO));
}

} // namespace
