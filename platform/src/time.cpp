// Multimedia timer, millisecond clock, performance counter and Sleep: CLOCK_MONOTONIC
// in the real backend, clocks that move only when told to in the null backend.
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

#include "qelplat/backend.h"
#include "qelplat/win32.h"

namespace {

// Each call first asks which backend is in use, then either reads the system's monotonic clock or
// works on one shared NullClocks record. The functions in plat::null set and advance that record,
// and the Windows-style calls read it back, so a test decides what time it is. Sleep is the one
// Windows-style call that can move the fake clocks, and does so when sleepAdvances is on. The
// millisecond clock and the counter are separate values: setting one leaves the other where it
// was.
constexpr int64_t kNanosPerSecond = 1000000000;
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

bool isNull() {
    return plat::currentBackend() == plat::Backend::Null;
}

int64_t monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

// The null backend's clocks. Atomics, so that a worker thread may read them.
struct NullClocks {
    std::atomic<int64_t> counter{0};
    // Ticks per second of the fake counter. Zero plays a machine without a performance counter,
    // and both Query calls then return FALSE.
    std::atomic<int64_t> frequency{kNanosPerSecond};
    std::atomic<uint32_t> milliseconds{0};
    std::atomic<bool> sleepAdvances{false};
    std::atomic<UINT> periodMin{kPeriodMin};
    std::atomic<UINT> periodMax{kPeriodMax};
    // Guards periodCalls alone; the other fields are atomics and are read without it.
    std::mutex callsLock;
    std::vector<plat::null::TimerPeriodCall> periodCalls;
};

NullClocks& nullClocks() {
    // Built at the first call, so code that runs during static initialisation can use the clocks
    // too.
    static NullClocks clocks;
    return clocks;
}

void recordPeriodCall(bool begin, UINT period) {
    NullClocks& c = nullClocks();
    std::lock_guard<std::mutex> lock(c.callsLock);
    c.periodCalls.push_back({begin, period});
}

MMRESULT checkPeriod(UINT period, UINT lo, UINT hi) {
    // Both ends are allowed: with the limits 1 and 1000000 a period of 0 is refused and 1000000
    // passes.
    return (period < lo || period > hi) ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

} // namespace

DWORD timeGetTime() {
    if (isNull())
        return nullClocks().milliseconds.load();
    // Milliseconds of the monotonic clock, wrapping at 2^32 like the Windows clock.
    return DWORD(uint64_t(monotonicNanos() / 1000000));
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS))
        return TIMERR_NOCANDO;
    if (isNull()) {
        caps->wPeriodMin = nullClocks().periodMin.load();
        caps->wPeriodMax = nullClocks().periodMax.load();
    } else {
        caps->wPeriodMin = kPeriodMin;
        caps->wPeriodMax = kPeriodMax;
    }
    return TIMERR_NOERROR;
}

// Linux timers need no system-wide resolution request; the calls only validate.
MMRESULT timeBeginPeriod(UINT period) {
    if (isNull()) {
        // Recorded before the check, so a refused period shows up in timerPeriodCalls as well.
        recordPeriodCall(true, period);
        return checkPeriod(period, nullClocks().periodMin.load(), nullClocks().periodMax.load());
    }
    return checkPeriod(period, kPeriodMin, kPeriodMax);
}

MMRESULT timeEndPeriod(UINT period) {
    if (isNull()) {
        recordPeriodCall(false, period);
        return checkPeriod(period, nullClocks().periodMin.load(), nullClocks().periodMax.load());
    }
    return checkPeriod(period, kPeriodMin, kPeriodMax);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    if (isNull()) {
        if (nullClocks().frequency.load() == 0) {
            // The output is written even on failure, so a caller that ignores the result reads 0
            // and not an old value.
            count->QuadPart = 0;
            return FALSE;
        }
        count->QuadPart = nullClocks().counter.load();
        return TRUE;
    }
    // The count is in nanoseconds, which matches the fixed frequency that
    // QueryPerformanceFrequency reports.
    count->QuadPart = monotonicNanos();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    if (isNull()) {
        frequency->QuadPart = nullClocks().frequency.load();
        return frequency->QuadPart != 0 ? TRUE : FALSE;
    }
    frequency->QuadPart = kNanosPerSecond;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (isNull()) {
        NullClocks& c = nullClocks();
        if (c.sleepAdvances.load()) {
            c.milliseconds.fetch_add(milliseconds);
            // Multiplying before dividing keeps the fraction of a tick rate: 16 ms at 3579545
            // ticks per second gives 57272, where dividing first would give 57264. The largest
            // DWORD times the default frequency still fits in 64 bits. A frequency of 0 leaves the
            // counter still.
            c.counter.fetch_add(int64_t(milliseconds) * c.frequency.load() / 1000);
        }
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // Nanoseconds must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000
    // ns.
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    timespec rest{};
    // A signal cuts the sleep short; sleep on for what is left.
    while (nanosleep(&left, &rest) != 0 && errno == EINTR)
        left = rest;
}

namespace plat::null {

void setPerformanceCounter(int64_t count) {
    nullClocks().counter.store(count);
}
void advancePerformanceCounter(int64_t ticks) {
    nullClocks().counter.fetch_add(ticks);
}
void setPerformanceFrequency(int64_t frequency) {
    nullClocks().frequency.store(frequency);
}
void setMilliseconds(uint32_t ms) {
    nullClocks().milliseconds.store(ms);
}
void advanceMilliseconds(uint32_t ms) {
    nullClocks().milliseconds.fetch_add(ms);
}
void setSleepAdvancesClocks(bool on) {
    nullClocks().sleepAdvances.store(on);
}

void setTimerCaps(unsigned periodMin, unsigned periodMax) {
    nullClocks().periodMin.store(periodMin);
    nullClocks().periodMax.store(periodMax);
}

std::vector<TimerPeriodCall> timerPeriodCalls() {
    NullClocks& c = nullClocks();
    std::lock_guard<std::mutex> lock(c.callsLock);
    // Returns a copy made under the lock, so later calls do not change what the caller holds.
    return c.periodCalls;
}

void resetClocks() {
    NullClocks& c = nullClocks();
    c.counter.store(0);
    c.frequency.store(kNanosPerSecond);
    c.milliseconds.store(0);
    c.sleepAdvances.store(false);
    c.periodMin.store(kPeriodMin);
    c.periodMax.store(kPeriodMax);
    std::lock_guard<std::mutex> lock(c.callsLock);
    c.periodCalls.clear();
}

} // namespace plat::null
