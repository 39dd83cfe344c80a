// A step of the network wizard: the average frame rate over three seconds while a
// burst of particles plays; the wizard goes on to the network configuration only
// at 20 frames a second or more.
#pragma once

#include <cstdint>

#include "engine/core/Context.h"

class MenuButton;
class MessageViewer;
class ProgressBar;

class ContextSpeedTest : public Context {
public:
    enum Phase : int32_t { PHASE_MEASURING = 1, PHASE_RESULT = 2 };

    ContextSpeedTest();
    ~ContextSpeedTest() override;

    void tickContents(double time, double dt) override;

    static constexpr double kDuration = 3.0;
    static constexpr float kRequiredFps = 20.0f;

    MessageViewer* viewer = nullptr;
    MenuButton* nextButton = nullptr;
    ProgressBar* progressBar = nullptr;
    float fpsSum = 0;
    int32_t samples = 0;
};
