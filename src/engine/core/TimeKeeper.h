// The engine's clock: seconds since start-up from the performance counter, never
// running backwards, checked once against the millisecond clock, minus the spans
// discarded while the program is paused or its device is lost.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "engine/core/RuntimeClass.h"

class TimeKeeper : public QelBase {
    QEL_DECLARE_CLASS(TimeKeeper)
public:
    // Sets the timer period, starts the counter and measures the sleep accuracy.
    TimeKeeper();
    ~TimeKeeper() override; // ends the timer period

    // Real seconds since construction (the millisecond clock when there is no counter).
    double getPhysicalTime();
    // Engine time: physical time without the discarded spans.
    double getTime();

    // Starts or ends a discarded span, by the root's bTickWhilePaused.
    void onQELmodeChange(int oldMode, int newMode) override;

    // Past this physical time the counter is checked against the millisecond clock.
    static constexpr double kCalibrationTime = 10.0;
    // A counter off by more than this fraction is corrected.
    static constexpr double kMaxSkew = 0.02;

    int64_t startCount = 0;
    int64_t counterFrequency = 0;
    double secondsPerCount = 0;
    bool useCounter = false;
    uint32_t timerPeriod = 0;
    double pauseStart = 0;
    double discarded = 0;
    double lastPhysical = 0;
    uint32_t tickOrigin = 0;
    bool calibrated = false;

private:
    void calibrate(int64_t count, double t);
};
