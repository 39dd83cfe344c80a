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
