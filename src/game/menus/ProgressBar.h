// A horizontal bar showing a fraction: the left part of one texture frame, cut at
// the fraction, drawn over a background frame of the same texture. The loading
// screen, the head-up display and the set-up screens show their progress with it.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"

class Quad;
class Texture;

class ProgressBar : public Renderable {
public:
    // A negative background frame leaves the bar without a background.
    ProgressBar(Texture* texture, int backgroundFrame, int barFrame);
    ~ProgressBar() override;

    // Keeps the value as given and shows it clamped to 0..1.
    void setProgress(float fraction);

    // The bar follows the progress bar's own transform.
    void invalidate() override;
    // The background, then the bar, both in the progress bar's colour.
    void render() override;

    Texture* texture = nullptr; // not owned: a resource
    int32_t barFrame = 0;
    // Not a child; owns its Quad, which grows to the right from the full bar's left end.
    Renderable bar;
    float progress = 0;

private:
    Quad* barQuad = nullptr; // owned through `bar`
};
