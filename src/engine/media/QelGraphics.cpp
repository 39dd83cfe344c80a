/*
 * Opens a Direct3D 8 device on the engine's window, chooses its display mode, sets the fixed
 * render state and takes screenshots. The constructor queries the desktop before it builds the
 * present parameters, because a window takes its format and size limit from there. Mode requests
 * pass through calcClosestMatchParameters, which overwrites them with what the adapter can show; a
 * changed mode is then only requested through theQel->resetRequested, and restorePresentation does
 * the reset. Screenshots read the back buffer, for TGA files a second time after a pass that draws
 * coverage.
 */
#include "engine/media/QelGraphics.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/D3DCheck.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/Vertex.h"
#include "qelplat/winuser.h"

#include "engine/core/Context.h"

QEL_IMPLEMENT_CLASS(QelGraphics)

namespace {

// The object that the static crashDisplay works on; null before the constructor has its Direct3D
// object and after the destructor.
QelGraphics* g_instance = nullptr;

struct FormatName {
    D3DFORMAT format;
    const char* name;
};

// Pairs each constant with its own spelling, so that a logged name cannot differ from its value.
#define QEL_FORMAT(f)                                                                                        \
    { f, #f }
constexpr FormatName kFormatNames[] = {
    QEL_FORMAT(D3DFMT_UNKNOWN),      QEL_FORMAT(D3DFMT_R8G8B8),      QEL_FORMAT(D3DFMT_A8R8G8B8),
    QEL_FORMAT(D3DFMT_X8R8G8B8),     QEL_FORMAT(D3DFMT_R5G6B5),      QEL_FORMAT(D3DFMT_X1R5G5B5),
    QEL_FORMAT(D3DFMT_A1R5G5B5),     QEL_FORMAT(D3DFMT_A4R4G4B4),    QEL_FORMAT(D3DFMT_R3G3B2),
    QEL_FORMAT(D3DFMT_A8),           QEL_FORMAT(D3DFMT_A8R3G3B2),    QEL_FORMAT(D3DFMT_X4R4G4B4),
    QEL_FORMAT(D3DFMT_A2B10G10R10),  QEL_FORMAT(D3DFMT_G16R16),      QEL_FORMAT(D3DFMT_A8P8),
    QEL_FORMAT(D3DFMT_P8),           QEL_FORMAT(D3DFMT_L8),          QEL_FORMAT(D3DFMT_A8L8),
    QEL_FORMAT(D3DFMT_A4L4),         QEL_FORMAT(D3DFMT_V8U8),        QEL_FORMAT(D3DFMT_L6V5U5),
    QEL_FORMAT(D3DFMT_X8L8V8U8),     QEL_FORMAT(D3DFMT_Q8W8V8U8),    QEL_FORMAT(D3DFMT_V16U16),
    QEL_FORMAT(D3DFMT_W11V11U10),    QEL_FORMAT(D3DFMT_A2W10V10U10), QEL_FORMAT(D3DFMT_UYVY),
    QEL_FORMAT(D3DFMT_YUY2),         QEL_FORMAT(D3DFMT_DXT1),        QEL_FORMAT(D3DFMT_DXT2),
    QEL_FORMAT(D3DFMT_DXT3),         QEL_FORMAT(D3DFMT_DXT4),        QEL_FORMAT(D3DFMT_DXT5),
    QEL_FORMAT(D3DFMT_D16_LOCKABLE), QEL_FORMAT(D3DFMT_D32),         QEL_FORMAT(D3DFMT_D15S1),
    QEL_FORMAT(D3DFMT_D24S8),        QEL_FORMAT(D3DFMT_D16),         QEL_FORMAT(D3DFMT_D24X8),
    QEL_FORMAT(D3DFMT_D24X4S4),      QEL_FORMAT(D3DFMT_VERTEXDATA),  QEL_FORMAT(D3DFMT_INDEX16),
    QEL_FORMAT(D3DFMT_INDEX32),
};
#undef QEL_FORMAT

// --- Screenshots ------------------------------------------------------------------

// The colour of a pixel drawn with coverage A (1 to 254) over black, brought back
// to its full value: c x (1 / (A / 255)) in single precision, at most 255.
uint8_t uncover(uint8_t channel, float inverseCoverage) {
    const float value = float(channel) * inverseCoverage;
    // A channel of 100 at coverage 128 gives 100 x 1.992 = 199.2, stored as 199. A channel of 200
    // would give 398, beyond what uint8_t can hold, hence the limit before the conversion.
    return value >= 255.0f ? uint8_t(255) : uint8_t(value);
}

// Alpha from the red channel of the alpha pass; partly covered colours un-blended.
void applyCoverage(MemoryImageFile& image, const MemoryImageFile& coverage) {
    // Only the area that both images share is changed, so neither is read past its edge.
    const int width = std::min(image.width, coverage.width);
    const int height = std::min(image.height, coverage.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t a = coverage.pixel(x, y).red();
            UColor& c = image.pixel(x, y);
            uint8_t red = c.red(), green = c.green(), blue = c.blue();
            // Coverage 0 would divide by zero and has no colour to bring back; 255 would multiply
            // by 1. Both keep their colour and only take the alpha.
            if (a > 0 && a < 255) {
                const float inverse = 1.0f / (float(a) / 255.0f);
                red = uncover(red, inverse);
                green = uncover(green, inverse);
                blue = uncover(blue, inverse);
            }
            c = UColor::fromChannels(red, green, blue, a);
        }
    }
}

// The image format of a screenshot: the first of these found anywhere in the name.
enum class ShotFormat { None, TGA, BMP, JPG };

// The search is case-sensitive and its order decides: "shot.tga.jpg" is a TGA, while "SHOT.TGA" is
// None, for which screenshot writes nothing.
ShotFormat shotFormat(const std::string& fileName) {
    if (fileName.find(".tga") != std::string::npos)
        return ShotFormat::TGA;
    if (fileName.find(".bmp") != std::string::npos)
        return ShotFormat::BMP;
    if (fileName.find(".jpg") != std::string::npos)
        return ShotFormat::JPG;
    return ShotFormat::None;
}

constexpr int kJpegQuality = 60;

} // namespace

QelGraphics::QelGraphics() {
    QEL_LOG("Starting...");

    MemoryIniFile& config = *theQel->config;
    const std::string& section = staticClass()->name;
    fovWidth = config.readInt(section, "fovWidth", 800);
    fovHeight = config.readInt(section, "fovHeight", 600);
    screenWidth = config.readInt(section, "screenWidth", 800);
    screenHeight = config.readInt(section, "screenHeight", 600);
    texelAlignment.x = float(config.readDouble(section, "texelAlignment.x", 0.5));
    texelAlignment.y = float(config.readDouble(section, "texelAlignment.y", -0.5));
    texelAlignment.z = float(config.readDouble(section, "texelAlignment.z", 0.0));
    bFullScreen = config.readBool(section, "bFullScreen", true);
    bBilinearFilter = config.readBool(section, "bBilinearFilter", true);
    bUseReferenceDevice = config.readBool(section, "bUseReferenceDevice", false);
    bUseHardwareTL = config.readBool(section, "bUseHardwareTL", true);
    bUseVSync = config.readBool(section, "bUseVSync", false);
    bEnableFontCache = config.readBool(section, "bEnableFontCache", true);
    bBrokenAlphaOp = config.readBool(section, "bBrokenAlphaOp", false);
    bTFACTORSupport = config.readBool(section, "bTFACTORSupport", false);
    bSimulate256x256TextureHW = config.readBool(section, "bSimulate256x256TextureHW", true);
    // A zero width would divide by zero; the aspect then stays as it was.
    if (fovWidth != 0)
        fovAspect = float(fovHeight) / float(fovWidth);

    // The checks from here on rely on QEL_ERROR and QEL_DX_FAILED not returning: the lines after
    // them use the result without another test.
    dxD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!dxD3D)
        QEL_ERROR("%s", "Could not create DirectX object. Make sure you have DirectX 8.0 (or later) "
                        "installed.");
    // Registered before the device exists, so that the hook can release dxD3D during the steps
    // below as well. For this reason crashDisplay tests dxDevice before using it.
    g_instance = this;
    qelCrashGraphicsHook = &QelGraphics::crashDisplay;

    const D3DDEVTYPE deviceType = bUseReferenceDevice ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    if (FAILED(dxD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, deviceType, &caps)))
        QEL_ERROR("%s", "Cannot find Direct3D hardware acceleration on your primary display device.");

    dumpAdapterInfo();
    dumpCaps();

    // Needs both the setting and the device's capability; otherwise the device is created with
    // software vertex processing.
    const bool bAllowTL = bUseHardwareTL && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    if (bAllowTL)
        QEL_LOG("Using hardware T&L.");
    else
        QEL_LOG("Hardware T&L is not available (or disabled).");

    // Read before CreateDevice, since a full-screen device changes the display mode. The size and
    // format kept here limit the window size, give the windowed format and centre the window.
    D3DDISPLAYMODE desktopMode{};
    HRESULT hr = dxD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
    if (FAILED(hr))
        QEL_DX_FAILED(hr, "dxD3D->GetAdapterDisplayMode( D3DADAPTER_DEFAULT, &desktopMode )");
    QEL_LOG("Desktop resolution is %dx%d %s @ %d Hz.", int(desktopMode.Width), int(desktopMode.Height),
            D3DFORMAT2string(desktopMode.Format).c_str(), int(desktopMode.RefreshRate));
    desktopWidth = int32_t(desktopMode.Width);
    desktopHeight = int32_t(desktopMode.Height);
    desktopFormat = desktopMode.Format;

    d3dpp = buildPresentParameters();

    hr = dxD3D->CreateDevice(D3DADAPTER_DEFAULT, deviceType, theQel->hWindowHandle,
                             bAllowTL ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                      : D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                             &d3dpp, &dxDevice);
    if (FAILED(hr))
        QEL_DX_FAILED(hr, "dxD3D->CreateDevice( D3DADAPTER_DEFAULT, "
                          "bUseReferenceDevice?D3DDEVTYPE_REF:D3DDEVTYPE_HAL, qel->hWindowHandle, "
                          "bAllowTL?D3DCREATE_HARDWARE_VERTEXPROCESSING:D3DCREATE_SOFTWARE_"
                          "VERTEXPROCESSING, &d3dpp, &dxDevice )");

    QEL_LOG("Available texture memory: %lu", static_cast<unsigned long>(dxDevice->GetAvailableTextureMem()));
    resetGammaRamp();
    // The device is new and needs no reset, only its render state and the window's place.
    restorePresentation(false);
    QEL_LOG("Started.");
}

QelGraphics::~QelGraphics() {
    // Saved before the switch to a window below, which clears bFullScreen and can change the
    // screen size. Saved afterwards, a full-screen user would start in a window next time.
    if (theQel && theQel->config) {
        MemoryIniFile& config = *theQel->config;
        const std::string& section = staticClass()->name;
        config.setInt(section, "screenWidth", screenWidth);
        config.setInt(section, "screenHeight", screenHeight);
        config.setBool(section, "bFullScreen", bFullScreen);
        config.setBool(section, "bBilinearFilter", bBilinearFilter);
        config.setBool(section, "bUseVSync", bUseVSync);
        config.setDouble(section, "texelAlignment.x", texelAlignment.x);
        config.setDouble(section, "texelAlignment.y", texelAlignment.y);
        config.setDouble(section, "texelAlignment.z", texelAlignment.z);
    }
    // The device goes back to a window before it is released.
    if (bFullScreen && dxDevice) {
        bFullScreen = false;
        restorePresentation(true);
    }
    // The device goes before the Direct3D object that created it.
    if (dxDevice)
        dxDevice->Release();
    dxDevice = nullptr;
    if (dxD3D)
        dxD3D->Release();
    dxD3D = nullptr;
    // Only the registered object withdraws the hook, so that it cannot be called on a destroyed
    // one.
    if (g_instance == this) {
        g_instance = nullptr;
        qelCrashGraphicsHook = nullptr;
    }
}

// The teardown of the destructor without saving the settings. The screenshot comes first, as it
// needs the device and the mode still in place. The pointers are set to null so that a second
// call, or the destructor later, finds nothing left to release.
void QelGraphics::crashDisplay() {
    QelGraphics* self = g_instance;
    if (!self)
        return;
    self->screenshot(crashScreenshotPath(), nullptr);
    if (self->bFullScreen && self->dxDevice) {
        self->bFullScreen = false;
        self->restorePresentation(true);
    }
    if (self->dxDevice)
        self->dxDevice->Release();
    self->dxDevice = nullptr;
    if (self->dxD3D)
        self->dxD3D->Release();
    self->dxD3D = nullptr;
}

void QelGraphics::clear(uint32_t colour) {
    // No rectangles means the whole target. Only colour is cleared: buildPresentParameters asks
    // for no depth buffer, so the depth and stencil values have no effect.
    dxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

void QelGraphics::flip() {
    // Four nulls present the whole back buffer in the device's own window. A failure is logged and
    // the caller goes on without being told.
    const HRESULT hr = dxDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr != D3D_OK)
        QEL_LOG("Present failed with code %08x (%s).", static_cast<unsigned>(hr), hresultText(hr).c_str());
}

bool QelGraphics::restorePresentation(bool bReset) {
    // Reset loses the device's render state, texture stages and transforms, so they are set again
    // afterwards. It fails while resources in the default memory pool are still held, so these
    // must be released before the call. On failure neither the state nor the window is touched.
    if (bReset) {
        d3dpp = buildPresentParameters();
        const HRESULT hr = dxDevice->Reset(&d3dpp);
        QEL_LOG("dxDevice->Reset() returned %s.", hresultText(hr).c_str());
        if (FAILED(hr))
            return false;
    }
    setGlobalRenderState();
    placeWindow();
    return true;
}

void QelGraphics::changePresentationParameters(int32_t width, int32_t height, bool fullScreen, bool vsync,
                                               bool bilinear) {
    bBilinearFilter = bilinear;
    bool restart = vsync != bUseVSync;
    bUseVSync = vsync;
    D3DFORMAT pixelFormat = D3DFMT_X8R8G8B8;
    // The request is matched on local copies first and compared afterwards, so one that ends at
    // the mode already in use causes no restart. The matched format is not kept;
    // buildPresentParameters works it out again.
    calcClosestMatchParameters(pixelFormat, fullScreen, width, height);
    if (fullScreen != bFullScreen || width != screenWidth || height != screenHeight)
        restart = true;
    bFullScreen = fullScreen;
    screenWidth = width;
    screenHeight = height;
    if (restart) {
        QEL_LOG("Restarting to apply configuration.");
        // The device is not reset here. The members already hold the new mode, from which
        // buildPresentParameters starts at the reset.
        theQel->resetRequested = true;
    } else {
        // A change of the filter alone is just render state and takes effect at once.
        setGlobalRenderState();
    }
}

D3DPRESENT_PARAMETERS QelGraphics::buildPresentParameters() {
    D3DFORMAT pixelFormat = D3DFMT_X8R8G8B8;
    // The members themselves are passed by reference, so this call can turn bFullScreen off and
    // change the screen size. Everything below must read them after it.
    calcClosestMatchParameters(pixelFormat, bFullScreen, screenWidth, screenHeight);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = UINT(screenWidth);
    p.BackBufferHeight = UINT(screenHeight);
    p.BackBufferFormat = pixelFormat;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    // With this swap effect the back buffer's content is undefined after Present, so a frame has
    // to be grabbed before flip.
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = nullptr;
    p.Windowed = bFullScreen ? FALSE : TRUE;
    p.EnableAutoDepthStencil = FALSE;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    // Direct3D 8 accepts only the default interval in a window, so bUseVSync counts in full screen
    // alone.
    if (bFullScreen)
        p.FullScreen_PresentationInterval =
            bUseVSync ? D3DPRESENT_INTERVAL_ONE : UINT(D3DPRESENT_INTERVAL_IMMEDIATE);
    else
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    bitsPerPixel = D3DFORMAT2bits(pixelFormat);
    return p;
}

// All four arguments are both request and answer. The first part settles the format or gives up
// full screen; the second picks the size, from the adapter's modes in full screen and from
// kWindowSizes in a window. The desktop size and format must be known by then.
void QelGraphics::calcClosestMatchParameters(D3DFORMAT& pixelFormat, bool& fullScreen, int32_t& width,
                                             int32_t& height) {
    QEL_LOG("Requested mode %dx%d, %s %s (%dbpp).", width, height, fullScreen ? "fullscreen" : "windowed",
            D3DFORMAT2string(pixelFormat).c_str(), D3DFORMAT2bits(pixelFormat));

    const UINT modeCount = dxD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    // Zeroed before the query, so a failed one leaves no values of an earlier mode behind.
    auto modeAt = [this](UINT i, D3DDISPLAYMODE* mode) {
        *mode = D3DDISPLAYMODE{};
        return SUCCEEDED(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, mode));
    };

    if (fullScreen) {
        // The requested format is tried first, then the 32-bit ones before the 16-bit ones; the
        // first that any mode offers wins.
        const D3DFORMAT candidates[] = {pixelFormat, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                        D3DFMT_X1R5G5B5};
        bool found = false;
        for (D3DFORMAT candidate : candidates) {
            QEL_LOG("Checking for video mode %s.", D3DFORMAT2string(candidate).c_str());
            for (UINT i = 0; i < modeCount && !found; ++i) {
                D3DDISPLAYMODE mode;
                if (modeAt(i, &mode) && mode.Format == candidate && candidate != D3DFMT_UNKNOWN)
                    found = true;
            }
            if (found) {
                QEL_LOG("Found.");
                pixelFormat = candidate;
                break;
            }
        }
        // Without a usable format the request becomes a windowed one and takes the other branch
        // below.
        if (!found) {
            QEL_LOG("No suitable format found, trying windowed.");
            fullScreen = false;
        }
    }

    if (fullScreen) {
        bool haveNarrowest = false, haveFit = false;
        D3DDISPLAYMODE narrowest{}, best{};
        for (UINT i = 0; i < modeCount; ++i) {
            D3DDISPLAYMODE mode;
            if (!modeAt(i, &mode))
                continue;
            // The fallback when no mode fits: a request for 320 x 200 on an adapter that starts at
            // 640 x 480 gets 640 x 480.
            if (!haveNarrowest || mode.Width < narrowest.Width) {
                narrowest = mode;
                haveNarrowest = true;
            }
            // The best mode may not shrink in either direction: for 1024 x 768, the modes 640 x
            // 480, 800 x 600 and 1280 x 1024 leave 800 x 600, and 1024 x 576 coming after it would
            // be passed over as too low. The 64-bit casts keep the comparison signed, so a
            // negative request fits no mode.
            if (int64_t(mode.Width) <= width && int64_t(mode.Height) <= height && mode.Width >= best.Width &&
                mode.Height >= best.Height) {
                best = mode;
                haveFit = true;
            }
        }
        const D3DDISPLAYMODE& chosen = haveFit ? best : narrowest;
        // A full-screen request always finds its format among the modes, so there is one.
        width = int32_t(chosen.Width);
        height = int32_t(chosen.Height);
    } else {
        // A windowed back buffer has to match the desktop's format in Direct3D 8, so the requested
        // one is dropped.
        pixelFormat = desktopFormat;
        QEL_LOG("Running windowed, forcing desktop video mode %s.", D3DFORMAT2string(pixelFormat).c_str());
        constexpr int count = int(std::size(kWindowSizes));
        // The last entry no wider than the request is taken, or entry 0 if there is none. The
        // requested height plays no part in a window.
        int entry = 0;
        for (int i = 0; i < count; ++i)
            if (kWindowSizes[i].width <= width)
                entry = i;
        // Steps down until the size is smaller than the desktop both ways; an entry of exactly the
        // desktop's size is refused too. Entry 0 stays whatever its size, which keeps the index in
        // range.
        while (entry > 0 &&
               (kWindowSizes[entry].width >= desktopWidth || kWindowSizes[entry].height >= desktopHeight))
            --entry;
        width = kWindowSizes[entry].width;
        height = kWindowSizes[entry].height;
    }

    QEL_LOG("Best mode found %dx%d, %s %s (%dbpp).", width, height, fullScreen ? "fullscreen" : "windowed",
            D3DFORMAT2string(pixelFormat).c_str(), D3DFORMAT2bits(pixelFormat));
}

void QelGraphics::placeWindow() {
    HWND window = theQel->hWindowHandle;
    WINDOWPLACEMENT placement{};
    // Windows requires the length to be filled in before the call.
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(window, &placement))
        return;
    RECT r;
    // Centred on the desktop: 800 x 600 on 1280 x 1024 starts at 240, 212.
    r.left = (desktopWidth - screenWidth) / 2;
    r.top = (desktopHeight - screenHeight) / 2;
    r.right = r.left + screenWidth;
    r.bottom = r.top + screenHeight;
    // Grows the rectangle by the frame of the window's style, so that the client area, not the
    // whole window, has the screen size. FALSE says that there is no menu bar.
    AdjustWindowRect(&r, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE);
    placement.rcNormalPosition = r;
    placement.showCmd = bFullScreen ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    SetWindowPlacement(window, &placement);
    // Takes the window out of the topmost group, where it would stay above other programs. The
    // zero position and size are ignored because of the two flags.
    if (!bFullScreen)
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void QelGraphics::resetGammaRamp() {
    // The ramp applies to the whole display, so it is left alone in a window.
    if (!bFullScreen)
        return;
    D3DGAMMARAMP ramp;
    // A straight line from 0 to 255 x 256 = 65280, which still fits the 16-bit entries.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 256);
    dxDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
}

void QelGraphics::resetWorldTransform() {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    dxDevice->SetTransform(D3DTS_WORLD, &identity);
}

void QelGraphics::setGlobalRenderState() {
    D3DXMATRIX projection;
    // The view is 2 wide at distance 1, which is 90 degrees across; its height follows the aspect,
    // so 800 x 600 gives 0.75 and a height of 1.5.
    D3DXMatrixPerspectiveLH(&projection, 2.0f, 2.0f * fovAspect, 1.0f, 1048576.0f);
    dxDevice->SetTransform(D3DTS_PROJECTION, &projection);
    dxDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    dxDevice->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    dxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The three alpha test states together drop pixels of alpha 0, which would add nothing to the
    // picture under this blending.
    dxDevice->SetRenderState(D3DRS_ALPHAREF, 0);
    dxDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dxDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    dxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // For the coverage pass the colour comes from argument 2 alone, without the texture's colour,
    // while the alpha is still multiplied by the texture's. A white source of alpha 128 blended
    // over black then leaves about 128 in the red channel, which applyCoverage reads as alpha.
    if (bAlphaCapture) {
        dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dxDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    } else {
        dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    // One source serves as second argument for both colour and alpha, so tint and transparency
    // come from the same place.
    const DWORD colourSource = bTFACTORSupport ? D3DTA_TFACTOR : D3DTA_DIFFUSE;
    dxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, colourSource);
    dxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, colourSource);
    dxDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    dxDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    const DWORD filter = bBilinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    dxDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    dxDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    dxDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, filter);

    DWORD passes = 0;
    // Checks the combination of states set above, so it comes after them. The result is only
    // logged.
    const HRESULT hr = dxDevice->ValidateDevice(&passes);
    QEL_LOG("Device validation: %s (%s, %d passes required).", SUCCEEDED(hr) ? "PASSED" : "FAILED",
            hresultText(hr).c_str(), int(passes));
    // In Direct3D 8 a vertex format code given here selects the fixed pipeline with that vertex
    // layout.
    dxDevice->SetVertexShader(D3DFVF_QELVERTEX);
}

// The caller owns the returned image and deletes it. It is never null: a failed read gives a black
// image, and only ok tells the two apart.
MemoryImageFile* QelGraphics::grabBackBuffer(bool* ok) {
    if (ok)
        *ok = false;
    auto* image = new MemoryImageFile(screenWidth, screenHeight);
    // A back buffer that cannot be read gives black, never stale memory.
    std::fill_n(image->pImageData, size_t(image->width) * size_t(image->height), UColor(0));
    if (!dxDevice || screenWidth <= 0 || screenHeight <= 0)
        return image;

    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* copy = nullptr;
    bool locked = false;
    D3DLOCKED_RECT rect{};
    bool done = false;
    // Each step runs only if the one before it succeeded. The copy converts whatever format the
    // back buffer has into 32-bit pixels and can be locked, while the back buffer was not created
    // lockable.
    if (SUCCEEDED(dxDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer &&
        SUCCEEDED(
            dxDevice->CreateImageSurface(UINT(screenWidth), UINT(screenHeight), D3DFMT_A8R8G8B8, &copy)) &&
        copy &&
        SUCCEEDED(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, backBuffer, nullptr, nullptr,
                                             D3DX_FILTER_NONE, 0)) &&
        SUCCEEDED(copy->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
        locked = true;
        const size_t rowBytes = size_t(screenWidth) * sizeof(UColor);
        // The pitch can be larger than a row of pixels, so the rows are copied one by one and the
        // padding is skipped.
        if (rect.pBits && size_t(rect.Pitch) >= rowBytes) {
            const auto* source = static_cast<const BYTE*>(rect.pBits);
            for (int y = 0; y < screenHeight; ++y)
                std::memcpy(&image->pixel(0, y), source + size_t(y) * size_t(rect.Pitch), rowBytes);
            done = true;
        }
    }
    // Every exit from the chain comes through here and gives back just what was obtained, the lock
    // before its surface.
    if (locked)
        copy->UnlockRect();
    if (copy)
        copy->Release();
    if (backBuffer)
        backBuffer->Release();
    if (ok)
        *ok = done;
    return image;
}

void QelGraphics::screenshot(const std::string& fileName, Context* scene) {
    // Before the device exists, or after crashDisplay has released it, there is nothing to read.
    if (!dxD3D || !dxDevice)
        return;
    // The frame as drawn; a back buffer that cannot be read is written all the same.
    MemoryImageFile* image = grabBackBuffer();
    switch (shotFormat(fileName)) {
    case ShotFormat::TGA: {
        // The scene again, drawn in its coverage over black: the red channel becomes
        // the alpha of each pixel.
        bAlphaCapture = true;
        // bAlphaCapture has no effect until the state is set again. The pass overwrites the back
        // buffer, which is why the frame was read before it and why the buffer no longer holds the
        // frame afterwards.
        setGlobalRenderState();
        dxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        dxDevice->BeginScene();
        if (scene)
            scene->renderFrame();
        dxDevice->EndScene();
        // Flag and render state go back together; otherwise later frames would be drawn without
        // their texture colours.
        bAlphaCapture = false;
        setGlobalRenderState();
        MemoryImageFile* coverage = grabBackBuffer();
        // Without a scene, or when the second read fails, the coverage is black and the whole
        // picture gets alpha 0 with its colours kept.
        applyCoverage(*image, *coverage);
        delete coverage;
        image->saveTGA(fileName);
        break;
    }
    case ShotFormat::BMP:
        image->saveBMP(fileName);
        break;
    case ShotFormat::JPG:
        image->saveJPG(fileName, kJpegQuality);
        break;
    case ShotFormat::None:
        break;
    }
    delete image;
}

// A format outside the table still gives a text, such as "unknown(99)", so log lines can be
// written for whatever a driver reports.
std::string QelGraphics::D3DFORMAT2string(D3DFORMAT value) {
    for (const FormatName& entry : kFormatNames)
        if (entry.format == value)
            return entry.name;
    return format("unknown(%d)", int(value));
}

// Counts stored bits, including unused ones: X1R5G5B5 has 15 bits of colour but gives 16. An
// unlisted format is logged and gives 0.
int QelGraphics::D3DFORMAT2bits(D3DFORMAT value) {
    switch (value) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2B10G10R10:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
        return 16;
    default:
        QEL_LOG("Unhandled pixel format: %s", D3DFORMAT2string(value).c_str());
        return 0;
    }
}

// One set bit for each bit of colour, leaving out alpha and unused bits: X1R5G5B5 has 5 + 5 + 5 =
// 15, hence 0x7FFF, and A8R3G3B2 has 3 + 3 + 2 = 8, hence 0xFF.
uint32_t QelGraphics::D3DFORMAT2colormask(D3DFORMAT value) {
    switch (value) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 0xFFFFFF;
    case D3DFMT_R5G6B5:
        return 0xFFFF;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 0x7FFF;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 0xFFF;
    case D3DFMT_A8R3G3B2:
        return 0xFF;
    default:
        QEL_LOG("Unhandled pixel format: %s", D3DFORMAT2string(value).c_str());
        return 0;
    }
}
