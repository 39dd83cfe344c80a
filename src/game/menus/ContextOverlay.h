// A replicated screen shown over the game by its root object instead of the game
// (the pause screen, the cutscene sequences). Only the server closes it, on every
// host at once: on a client a finished or skipped overlay older than 0.75 s asks the
// server to, on each network tick until it has.
#pragma once

#include "engine/core/Context.h"

class ContextOverlay : public Context {
    QEL_DECLARE_CLASS(ContextOverlay)
public:
    static constexpr double kMinimumAge = 0.75;
    static constexpr int kKeyEscape = 1;

    ContextOverlay();
    ~ContextOverlay() override;

    // The children, Escape as a skip (unless the chat screen has it), then the close
    // request; a finish or skip in the first 0.75 s is dropped.
    void tickContents(double time, double dt) override;

    bool bSkipped = false;
};
