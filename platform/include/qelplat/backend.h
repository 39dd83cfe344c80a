// Choice of platform backend and the controls the null backend gives tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class Backend { Real, Null };

// Chosen once at start-up, before any other platform call. Tests use Null.
void selectBackend(Backend backend);
Backend currentBackend();

namespace null {

// Clocks of the null backend: they move only when a test moves them.
void setPerformanceCounter(int64_t count);
void advancePerformanceCounter(int64_t ticks);
void setPerformanceFrequency(int64_t frequency); // 0 = no counter
void setMilliseconds(uint32_t ms);
void advanceMilliseconds(uint32_t ms);
// Sleep() in the null backend advances both clocks by the time asked for.
void setSleepAdvancesClocks(bool on);
// The periods timeGetDevCaps reports (by default {1, 1000000}).
void setTimerCaps(unsigned periodMin, unsigned periodMax);
// timeBeginPeriod (begin true) and timeEndPeriod calls so far, in order.
struct TimerPeriodCall {
    bool begin;
    unsigned period;
};
std::vector<TimerPeriodCall> timerPeriodCalls();
// Counter 0 at 1e9 Hz, milliseconds 0, Sleep not moving them, default caps, no calls.
void resetClocks();

// Message boxes shown so far (caption, text); they return IDOK at once.
struct MessageBoxRecord {
    std::string caption;
    std::string text;
    unsigned type;
};
const std::vector<MessageBoxRecord>& messageBoxes();
void clearMessageBoxes();

} // namespace null
} // namespace plat
