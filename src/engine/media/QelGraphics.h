// The graphics owner: the Direct3D object and device, the chosen video mode and
// presentation (with its reset after a loss or a restart request), the window's
// placement, the global render state, screenshots of the back buffer, the adapter
// and capability report, and the settings of section [QelGraphics].
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/RuntimeClass.h"
#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"

class Context;
class MemoryImageFile;

class QelGraphics {
    QEL_DECLARE_ROOT_CLASS(QelGraphics)
public:
    // Reads the settings, creates the Direct3D object and the device in the video
    // mode closest to the request and applies the presentation. Every failure to
    // get a device is fatal.
    QelGraphics();
    // Writes the settings back, leaves full screen, releases the device.
    virtual ~QelGraphics();
    QelGraphics(const QelGraphics&) = delete;
    QelGraphics& operator=(const QelGraphics&) = delete;

    // Clears the back buffer to `colour` (ARGB).
    void clear(uint32_t colour);
    // Presents the back buffer; a failure is only logged (the frame loop sees a loss).
    void flip();
    // With bReset, resets the device with new presentation parameters (false when
    // that fails); then applies the global render state and places the window.
    bool restorePresentation(bool bReset);
    // The graphics settings' restart request: applies the filtering at once and asks
    // the engine for a restart when the mode, full screen or retrace wait changes.
    void changePresentationParameters(int32_t width, int32_t height, bool fullScreen, bool vsync,
                                      bool bilinear);

    // The presentation for the current settings (may change the screen size and
    // bFullScreen to the closest available mode).
    D3DPRESENT_PARAMETERS buildPresentParameters();
    // The video mode closest to the request: all four are in and out.
    void calcClosestMatchParameters(D3DFORMAT& pixelFormat, bool& fullScreen, int32_t& width,
                                    int32_t& height);
    // Centres a client area of the screen size on the desktop; maximised in full screen.
    void placeWindow();
    // The identity gamma ramp, in full screen only.
    void resetGammaRamp();
    // World matrix back to identity, before drawing in world coordinates.
    void resetWorldTransform();

    // Projection, blending, alpha test and texture stage 0 as every frame needs them.
    void setGlobalRenderState();
    // The adapter's identification, and its modes and capabilities, to the log.
    void dumpAdapterInfo();
    void dumpCaps();

    // Writes the back buffer to fileName, as TGA, BMP or JPEG by the first of ".tga",
    // ".bmp", ".jpg" in the name (none: nothing). A TGA gets its alpha from a second
    // render of `scene` (may be null: alpha 0), which stays in the back buffer.
    void screenshot(const std::string& fileName, Context* scene);
    // A copy of the back buffer (screen size, row 0 at the top); the caller deletes it.
    // *ok (when given) tells whether it could be read; else the pixels are black.
    MemoryImageFile* grabBackBuffer(bool* ok = nullptr);

    // The Direct3D 8 constant name ("D3DFMT_X8R8G8B8"), or "unknown(%d)".
    static std::string D3DFORMAT2string(D3DFORMAT value);
    // Bits per pixel of a back-buffer format; 0 (logged) for any other.
    static int D3DFORMAT2bits(D3DFORMAT value);
    // The value that fills a texture's colour channels; 0 (logged) for unknown formats.
    static uint32_t D3DFORMAT2colormask(D3DFORMAT value);

    // Offsets the cameras add to their rounded eye and target.
    D3DXVECTOR3 texelAlignment{0.5f, -0.5f, 0.0f};
    bool bFullScreen = true;
    bool bBilinearFilter = true;
    bool bUseVSync = false;
    bool bEnableFontCache = true;
    bool bUseReferenceDevice = false;
    bool bUseHardwareTL = true;
    bool bSimulate256x256TextureHW = true;
    int32_t fovWidth = 800;
    int32_t fovHeight = 600;
    int32_t screenWidth = 800;
    int32_t screenHeight = 600;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    int32_t bitsPerPixel = 0;
    float fovAspect = 0.75f;
    bool bBrokenAlphaOp = false;
    bool bTFACTORSupport = false;
    bool bAlphaCapture = false;
    bool bTextShadows = false;
    IDirect3DDevice8* dxDevice = nullptr;
    IDirect3D8* dxD3D = nullptr;
    D3DCAPS8 caps{};
    D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;

    // The presentation the device was last created or reset with.
    D3DPRESENT_PARAMETERS d3dpp{};

    // The window sizes a windowed mode chooses from.
    struct WindowSize {
        int32_t width;
        int32_t height;
    };
    static constexpr WindowSize kWindowSizes[] = {
        {320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};

private:
    // The error path's display steps: the crash screenshot, back to a window, then
    // the device released.
    static void crashDisplay();
};
