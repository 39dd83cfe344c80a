#include "engine/core/TimeKeeper.h"

#include <cinttypes>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "qelplat/win32.h"

QEL_IMPLEMENT_CLASS(TimeKeeper)

// The calibration reports as part of the reading that triggered it.
#define CALIBRATION_LOG(...) qelLogLine("TimeKeeper::getPhysicalTime", format(__VA_ARGS__))

namespace {

int64_t readCounter() {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

} // namespace

TimeKeeper::TimeKeeper() {
    QEL_LOG("Starting...");

    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof(caps));
    QEL_LOG("Multimedia timer granularity: wPeriodMin=%d", int(caps.wPeriodMin));
    QEL_LOG("Multimedia timer granularity: wPeriodMax=%d", int(caps.wPeriodMax));
    timerPeriod = caps.wPeriodMin;
    if (timerPeriod < 1)
        timerPeriod = 1;
    if (timerPeriod > caps.wPeriodMax)
        timerPeriod = caps.wPeriodMax;
    timeBeginPeriod(timerPeriod);
    QEL_LOG("Using a timer granularity of %d ms.", int(timerPeriod));

    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
        QEL_LOG("QueryPerformanceFrequency failed (no high-performance counter available).");
    } else {
        counterFrequency = frequency.QuadPart;
        QEL_LOG("Created high performance counter, %" PRId64 " Hz.", counterFrequency);
        secondsPerCount = 1.0 / double(counterFrequency);
        useCounter = true;
        startCount = readCounter();
    }

    // How much longer than asked one sleep of 1 ms lasts.
    Sleep(1);
    const double a = getTime() + 0.001;
    Sleep(1);
    const double b = getTime();
    QEL_LOG("Sleep() accuracy: %.3lf ms.", (b - a) * 1000.0);

    tickOrigin = timeGetTime();
    QEL_LOG("getTickCount() origin: %lu.", (unsigned long)tickOrigin);
    QEL_LOG("Started.");
}

TimeKeeper::~TimeKeeper() {
    timeEndPeriod(timerPeriod);
}

double TimeKeeper::getPhysicalTime() {
    if (!useCounter)
        return double(timeGetTime()) / 1000.0;

    const int64_t count = readCounter();
    double t = double(count - startCount) * secondsPerCount;
    if (t < lastPhysical)
        t = lastPhysical;
    lastPhysical = t;
    if (t > kCalibrationTime && !calibrated)
        calibrate(count, t);
    return t;
}

double TimeKeeper::getTime() {
    return getPhysicalTime() - discarded;
}

// Compares the counter with the millisecond clock once. A counter off by more
// than kMaxSkew gets a new origin and rate chosen so that the current reading
// stays where it is: (ticks + skew·t·f) · (1/f) · (w/t) = t.
void TimeKeeper::calibrate(int64_t count, double t) {
    CALIBRATION_LOG("Calibrating timerPeriod...");
    const int32_t elapsedMs = int32_t(timeGetTime() - tickOrigin);
    double w = double(elapsedMs);
    if (elapsedMs < 0)
        w += 4294967296.0;
    w /= 1000.0;
    CALIBRATION_LOG("timeGetTime() delta: %.9lf", w);
    CALIBRATION_LOG("QueryPerformanceCounter() delta: %.9lf", t);
    calibrated = true;

    // A millisecond clock that did not move gives nothing to compare against.
    if (w <= 0)
        return;
    const double skew = (t - w) / w;
    CALIBRATION_LOG("QueryPerformanceCounter() drift: %.9lf%%", skew * 100.0);
    if (std::fabs(skew) <= kMaxSkew)
        return;

    CALIBRATION_LOG("WARNING: Skew is too great. Calibrating...");
    const double driftTicks = skew * t * double(counterFrequency);
    // Out of the 64-bit range the correction cannot be represented; keep the rate.
    if (!(std::fabs(driftTicks) < 9.0e18))
        return;
    const int64_t drift = int64_t(driftTicks);
    CALIBRATION_LOG("HPCdrift: %" PRId64, drift);
    const double factor = w / t;
    CALIBRATION_LOG("Period scaling factor: %.6lf", factor);
    startCount -= drift;
    secondsPerCount *= factor;
    CALIBRATION_LOG("QueryPerformanceCounter() delta (after adjustment): %.9lf",
                    double(count - startCount) * secondsPerCount);
}

void TimeKeeper::onQELmodeChange(int oldMode, int newMode) {
    const bool tickWhilePaused = theQel ? theQel->bTickWhilePaused : true;
    // With ticking while paused only the device-lost spans are discarded, else
    // every span outside MODE_OK.
    const int upper = tickWhilePaused ? MODE_PAUSED : MODE_OK;
    const int lower = upper - 1;
    if (oldMode == upper && newMode == lower) {
        pauseStart = getPhysicalTime();
        QEL_LOG("Starting to discard time at %.3lf.", pauseStart);
    } else if (oldMode == lower && newMode == upper) {
        discarded += getPhysicalTime() - pauseStart;
        QEL_LOG("Discarded time is now %.3lf.", discarded);
    }
}
