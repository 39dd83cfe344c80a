// The first screen after loading: within a few frames it draws test patterns into
// the back buffer, reads the pixels back and stores in the graphics object the
// texel alignment that maps textures exactly onto pixels, whether the texture
// factor works as a colour source, and whether nearly transparent textures blend
// wrongly. Its settings are in section [ContextAutoConfigure].
#pragma once

#include <cstdint>

#include "engine/core/Context.h"
#include "qelplat/d3dx8.h"

class MemoryImageFile;

class ContextAutoConfigure : public Context {
    QEL_DECLARE_CLASS(ContextAutoConfigure)
public:
    // Reads bAutoConfigure and bPauseAutoConfigure; a camera one back-buffer pixel
    // per unit; without the pause, no pointer and Escape does not close it.
    ContextAutoConfigure();
    ~ContextAutoConfigure() override;

    // When taken off because it is done, the results go to the graphics object.
    void onExit(bool removed) override;
    // The tests of this frame.
    void renderContents() override;

    // The brightest probe of a back-buffer image into the best fields; the first of
    // equal intensities wins.
    void measureAlignment(const MemoryImageFile& image);
    // The decisions from the pixels read back.
    static bool tfactorWorks(uint32_t p1, uint32_t p2);
    static bool alphaOpBroken(uint32_t p);

    static constexpr int kGridHalf = 16;
    static constexpr int kProbeSpacing = 6;
    static constexpr float kMinIntensity = 8.0f;

    D3DXVECTOR3 bestOffset{0, 0, 0};
    float bestIntensity = 0;
    int32_t bestCell[2] = {0, 0};
    bool bAutoConfigure = true;
    bool bPauseAutoConfigure = false;
    int32_t renderCount = 0;

private:
    // Each false when the test aborted (the screen is then done).
    bool testAlignment();
    bool testTextureFactor();
    bool testAlphaOp();
    void abort();
};
