// The real Direct3D backend: the adapter's modes come from SDL's display modes,
// the device is an OpenGL 2.1 compatibility context on the main window's SDL
// window. The back buffer is the window's framebuffer, its top-left corner at
// the window's top-left. A reset changes size, full screen and swap interval but
// never destroys the context, so managed resources survive it.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3d8_internal.h"
#include "window_internal.h"

namespace plat::d3d {
namespace {

D3DFORMAT formatOfSdl(Uint32 format) {
    switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888:
        return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_RGB24:
        return D3DFMT_R8G8B8;
    default:
        return D3DFMT_UNKNOWN;
    }
}

Uint32 sdlFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R5G6B5:
        return SDL_PIXELFORMAT_RGB565;
    case D3DFMT_X1R5G5B5:
        return SDL_PIXELFORMAT_RGB555;
    default:
        return SDL_PIXELFORMAT_RGB888;
    }
}

D3DDISPLAYMODE modeOfSdl(const SDL_DisplayMode& m) {
    return {UINT(m.w), UINT(m.h), UINT(m.refresh_rate), formatOfSdl(m.format)};
}

bool sameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate &&
           a.Format == b.Format;
}

// The GL entry points we use, loaded from the context (no link-time GL).
struct GL {
    decltype(&::glGetString) GetString = nullptr;
    decltype(&::glGetError) GetError = nullptr;
    decltype(&::glViewport) Viewport = nullptr;
    decltype(&::glScissor) Scissor = nullptr;
    decltype(&::glClearColor) ClearColor = nullptr;
    decltype(&::glClear) Clear = nullptr;
    decltype(&::glColorMask) ColorMask = nullptr;
    decltype(&::glEnable) Enable = nullptr;
    decltype(&::glDisable) Disable = nullptr;
    decltype(&::glBlendFunc) BlendFunc = nullptr;
    decltype(&::glAlphaFunc) AlphaFunc = nullptr;
    decltype(&::glCullFace) CullFace = nullptr;
    decltype(&::glFrontFace) FrontFace = nullptr;
    decltype(&::glMatrixMode) MatrixMode = nullptr;
    decltype(&::glLoadMatrixf) LoadMatrixf = nullptr;
    decltype(&::glMultMatrixf) MultMatrixf = nullptr;
    decltype(&::glReadPixels) ReadPixels = nullptr;
    decltype(&::glPixelStorei) PixelStorei = nullptr;

    bool load() {
        bool ok = true;
        auto get = [&ok](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
            if (!fn)
                ok = false;
        };
        get(GetString, "glGetString");
        get(GetError, "glGetError");
        get(Viewport, "glViewport");
        get(Scissor, "glScissor");
        get(ClearColor, "glClearColor");
        get(Clear, "glClear");
        get(ColorMask, "glColorMask");
        get(Enable, "glEnable");
        get(Disable, "glDisable");
        get(BlendFunc, "glBlendFunc");
        get(AlphaFunc, "glAlphaFunc");
        get(CullFace, "glCullFace");
        get(FrontFace, "glFrontFace");
        get(MatrixMode, "glMatrixMode");
        get(LoadMatrixf, "glLoadMatrixf");
        get(MultMatrixf, "glMultMatrixf");
        get(ReadPixels, "glReadPixels");
        get(PixelStorei, "glPixelStorei");
        return ok;
    }
};

GLenum glBlendOf(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum glCompareOf(DWORD cmp) {
    switch (cmp) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

class GLDevice final : public DeviceBase {
public:
    GLDevice(D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params, SDL_Window* window, SDL_GLContext context,
             const GL& gl, std::vector<D3DDISPLAYMODE> modes)
        : DeviceBase(type, params), window_(window), context_(context), gl_(gl), modes_(std::move(modes)) {}

    ~GLDevice() override {
        SDL_GL_MakeCurrent(window_, context_);
        if (!params_.Windowed)
            SDL_SetWindowFullscreen(window_, 0);
        SDL_GL_DeleteContext(context_);
    }

    // Puts the presentation into effect; D3D_OK or the failure to return.
    HRESULT applyPresentation(const D3DPRESENT_PARAMETERS& p) {
        if (p.Windowed) {
            if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)
                if (SDL_SetWindowFullscreen(window_, 0) != 0)
                    return D3DERR_NOTAVAILABLE;
            SDL_SetWindowSize(window_, int(p.BackBufferWidth), int(p.BackBufferHeight));
        } else {
            SDL_DisplayMode want{};
            want.format = sdlFormatOf(p.BackBufferFormat);
            want.w = int(p.BackBufferWidth);
            want.h = int(p.BackBufferHeight);
            want.refresh_rate = int(p.FullScreen_RefreshRateInHz);
            SDL_DisplayMode closest{};
            int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
            if (!SDL_GetClosestDisplayMode(display, &want, &closest))
                return D3DERR_NOTAVAILABLE;
            if (SDL_SetWindowDisplayMode(window_, &closest) != 0)
                return D3DERR_NOTAVAILABLE;
            SDL_SetWindowSize(window_, want.w, want.h);
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
                return D3DERR_NOTAVAILABLE;
        }
        // Some drivers refuse a swap interval; presentation then just does not wait.
        SDL_GL_SetSwapInterval(swapInterval(p));
        return D3D_OK;
    }

    // All of the device's state into GL, as after creation or a reset.
    void applyAllStates() {
        SDL_GL_MakeCurrent(window_, context_);
        updateViewport();
        static constexpr D3DRENDERSTATETYPE mirrored[] = {
            D3DRS_ZENABLE,          D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
            D3DRS_CULLMODE,         D3DRS_ALPHAREF,        D3DRS_DITHERENABLE,
            D3DRS_ALPHABLENDENABLE, D3DRS_LIGHTING,        D3DRS_COLORWRITEENABLE,
        };
        for (D3DRENDERSTATETYPE state : mirrored)
            onRenderStateChanged(state, renderStates_[state]);
        onTransformChanged(D3DTS_WORLD);
        onTransformChanged(D3DTS_PROJECTION);
    }

    HRESULT TestCooperativeLevel() override {
        updateCooperation();
        return cooperationResult(cooperation_);
    }

    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
        if (!params)
            return D3DERR_INVALIDCALL;
        updateCooperation();
        if (cooperation_ == Cooperation::Lost)
            return D3DERR_DEVICELOST;
        if (inScene_ || !validPresentParameters(*params, modes_)) {
            cooperation_ = Cooperation::NotReset;
            return D3DERR_INVALIDCALL;
        }
        HRESULT hr = applyPresentation(*params);
        if (hr != D3D_OK) {
            cooperation_ = Cooperation::NotReset;
            return hr;
        }
        params_ = *params;
        resetStates();
        applyAllStates();
        cooperation_ = Cooperation::Ok;
        return D3D_OK;
    }

    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        updateCooperation();
        if (cooperation_ != Cooperation::Ok)
            return D3DERR_DEVICELOST;
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SwapWindow(window_);
        return D3D_OK;
    }

    void SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) override {
        if (!ramp)
            return;
        // Many desktops refuse gamma changes; the picture is then just uncorrected.
        SDL_SetWindowGammaRamp(window_, ramp->red, ramp->green, ramp->blue);
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) override {
        HRESULT hr;
        if (!checkClear(count, rects, flags, &hr))
            return hr;
        SDL_GL_MakeCurrent(window_, context_);
        const int w = int(params_.BackBufferWidth), h = int(params_.BackBufferHeight);
        const int bottom = originY();
        gl_.ClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                       float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.Enable(GL_SCISSOR_TEST);
        auto fill = [&](int x1, int y1, int x2, int y2) {
            x1 = std::max(x1, 0), y1 = std::max(y1, 0);
            x2 = std::min(x2, w), y2 = std::min(y2, h);
            if (x1 >= x2 || y1 >= y2)
                return;
            gl_.Scissor(x1, bottom + (h - y2), x2 - x1, y2 - y1);
            gl_.Clear(GL_COLOR_BUFFER_BIT);
        };
        if (count == 0)
            fill(0, 0, w, h);
        for (DWORD i = 0; i < count; ++i)
            fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        gl_.Disable(GL_SCISSOR_TEST);
        onRenderStateChanged(D3DRS_COLORWRITEENABLE, renderStates_[D3DRS_COLORWRITEENABLE]);
        return D3D_OK;
    }

    bool readPixel(int x, int y, DWORD* argb) override {
        const int w = int(params_.BackBufferWidth), h = int(params_.BackBufferHeight);
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        SDL_GL_MakeCurrent(window_, context_);
        GLuint pixel = 0;
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl_.ReadPixels(x, originY() + (h - 1 - y), 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
        if (gl_.GetError() != GL_NO_ERROR)
            return false;
        if (params_.BackBufferFormat != D3DFMT_A8R8G8B8)
            pixel |= 0xFF000000u;
        *argb = pixel;
        return true;
    }

protected:
    void onRenderStateChanged(D3DRENDERSTATETYPE state, DWORD value) override {
        SDL_GL_MakeCurrent(window_, context_);
        auto toggle = [this](GLenum cap, bool on) { on ? gl_.Enable(cap) : gl_.Disable(cap); };
        switch (state) {
        case D3DRS_ZENABLE:
            toggle(GL_DEPTH_TEST, value != 0);
            break;
        case D3DRS_ALPHABLENDENABLE:
            toggle(GL_BLEND, value != 0);
            break;
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND:
            gl_.BlendFunc(glBlendOf(renderStates_[D3DRS_SRCBLEND]),
                          glBlendOf(renderStates_[D3DRS_DESTBLEND]));
            break;
        case D3DRS_ALPHATESTENABLE:
            toggle(GL_ALPHA_TEST, value != 0);
            break;
        case D3DRS_ALPHAREF:
        case D3DRS_ALPHAFUNC:
            gl_.AlphaFunc(glCompareOf(renderStates_[D3DRS_ALPHAFUNC]),
                          float(renderStates_[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
            break;
        case D3DRS_CULLMODE:
            // D3D judges winding with y down, GL with y up: D3D's clockwise is GL's
            // counter-clockwise, so D3D's default (cull CCW) culls GL's back faces.
            if (value == D3DCULL_NONE) {
                gl_.Disable(GL_CULL_FACE);
            } else {
                gl_.Enable(GL_CULL_FACE);
                gl_.FrontFace(GL_CCW);
                gl_.CullFace(value == D3DCULL_CCW ? GL_BACK : GL_FRONT);
            }
            break;
        case D3DRS_DITHERENABLE:
            toggle(GL_DITHER, value != 0);
            break;
        case D3DRS_LIGHTING:
            toggle(GL_LIGHTING, value != 0);
            break;
        case D3DRS_COLORWRITEENABLE:
            gl_.ColorMask((value & 4) != 0, (value & 2) != 0, (value & 1) != 0, (value & 8) != 0);
            break;
        default:
            break; // kept, applied at draw time
        }
    }

    void onTransformChanged(D3DTRANSFORMSTATETYPE state) override {
        SDL_GL_MakeCurrent(window_, context_);
        if (state == D3DTS_PROJECTION) {
            // D3D's row-vector matrices load unchanged as GL's column-major ones.
            // Then: depth 0..1 to GL's -1..1 (z' = 2z - w), and D3D's pixel centres
            // (integers) onto GL's (half-integers): x' = x + w/W, y' = y - w/H.
            const float sx = 1.0f / float(params_.BackBufferWidth);
            const float sy = -1.0f / float(params_.BackBufferHeight);
            float p[16];
            for (int row = 0; row < 4; ++row) {
                const float* m = projection_.m[row];
                p[row * 4 + 0] = m[0] + m[3] * sx;
                p[row * 4 + 1] = m[1] + m[3] * sy;
                p[row * 4 + 2] = 2.0f * m[2] - m[3];
                p[row * 4 + 3] = m[3];
            }
            gl_.MatrixMode(GL_PROJECTION);
            gl_.LoadMatrixf(p);
        } else {
            // v * World * View as GL's View^T * World^T.
            gl_.MatrixMode(GL_MODELVIEW);
            gl_.LoadMatrixf(&view_.m[0][0]);
            gl_.MultMatrixf(&world_.m[0][0]);
        }
    }

private:
    // Lost while a full-screen window is minimised; then resettable.
    void updateCooperation() {
        bool minimised = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
        if (cooperation_ == Cooperation::Ok && !params_.Windowed && minimised)
            cooperation_ = Cooperation::Lost;
        else if (cooperation_ == Cooperation::Lost && !minimised)
            cooperation_ = Cooperation::NotReset;
    }

    // GL row of the back buffer's bottom edge in the window's framebuffer.
    int originY() const {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        return dh - int(params_.BackBufferHeight);
    }

    void updateViewport() {
        gl_.Viewport(0, originY(), GLsizei(params_.BackBufferWidth), GLsizei(params_.BackBufferHeight));
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    GL gl_;
    std::vector<D3DDISPLAYMODE> modes_;
    Cooperation cooperation_ = Cooperation::Ok;
};

class GLDirect3D final : public RefCounted<IDirect3D8> {
public:
    GLDirect3D() {
        const int display = 0;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(display, &desktop) == 0)
            desktop_ = modeOfSdl(desktop);
        std::vector<D3DDISPLAYMODE> modes;
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(display, i, &m) == 0)
                modes.push_back(modeOfSdl(m));
        }
        if (desktop_.Width)
            modes.push_back(desktop_);
        // D3D lists modes from small to large.
        std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
            const bool aMain = a.Format == D3DFMT_X8R8G8B8, bMain = b.Format == D3DFMT_X8R8G8B8;
            if (aMain != bMain)
                return aMain; // the 32-bit modes first
            if (a.Format != b.Format)
                return a.Format < b.Format;
            if (a.Width != b.Width)
                return a.Width < b.Width;
            if (a.Height != b.Height)
                return a.Height < b.Height;
            return a.RefreshRate < b.RefreshRate;
        });
        for (const D3DDISPLAYMODE& m : modes)
            if (m.Format != D3DFMT_UNKNOWN && (modes_.empty() || !sameMode(modes_.back(), m)))
                modes_.push_back(m);
        const char* driver = SDL_GetCurrentVideoDriver();
        std::snprintf(driverName_, sizeof(driverName_), "SDL %s OpenGL", driver ? driver : "?");
        const char* name = SDL_GetDisplayName(display);
        std::snprintf(description_, sizeof(description_), "%s", name ? name : "Display");
    }

    ~GLDirect3D() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
        if (adapter != D3DADAPTER_DEFAULT || !id)
            return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER8{};
        std::snprintf(id->Driver, sizeof(id->Driver), "%s", driverName_);
        std::snprintf(id->Description, sizeof(id->Description), "%s", description_);
        SDL_version v;
        SDL_GetVersion(&v);
        id->DriverVersion.QuadPart =
            (int64_t(v.major) << 48) | (int64_t(v.minor) << 32) | (int64_t(v.patch) << 16);
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        return adapter == D3DADAPTER_DEFAULT ? UINT(modes_.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
        if (adapter != D3DADAPTER_DEFAULT || !out || mode >= modes_.size())
            return D3DERR_INVALIDCALL;
        *out = modes_[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
        if (adapter != D3DADAPTER_DEFAULT || !out)
            return D3DERR_INVALIDCALL;
        if (desktop_.Width == 0)
            return D3DERR_NOTAVAILABLE;
        *out = desktop_;
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (!supportedDevice(adapter, type) || !caps)
            return D3DERR_INVALIDCALL;
        *caps = standardCaps(type);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (!validCreateRequest(adapter, type, behaviorFlags) || !params)
            return D3DERR_INVALIDCALL;
        SDL_Window* window = sdlWindowOf(params->hDeviceWindow ? params->hDeviceWindow : focusWindow);
        if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
            return D3DERR_INVALIDCALL;
        if (!validPresentParameters(*params, modes_))
            return D3DERR_INVALIDCALL;

        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            std::fprintf(stderr, "Could not create the OpenGL context: %s\n", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        GL gl;
        if (SDL_GL_MakeCurrent(window, context) != 0 || !gl.load()) {
            SDL_GL_DeleteContext(context);
            return D3DERR_NOTAVAILABLE;
        }
        auto* created = new GLDevice(type, *params, window, context, gl, modes_);
        HRESULT hr = created->applyPresentation(*params);
        if (hr != D3D_OK) {
            created->Release();
            return hr;
        }
        created->applyAllStates();
        if (const GLubyte* renderer = gl.GetString(GL_RENDERER))
            std::snprintf(description_, sizeof(description_), "%s", reinterpret_cast<const char*>(renderer));
        *device = created;
        return D3D_OK;
    }

private:
    D3DDISPLAYMODE desktop_{};
    std::vector<D3DDISPLAYMODE> modes_;
    char driverName_[MAX_DEVICE_IDENTIFIER_STRING] = {};
    char description_[MAX_DEVICE_IDENTIFIER_STRING] = {};
};

} // namespace

IDirect3D8* createGLDirect3D() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Could not start the video system: %s\n", SDL_GetError());
        return nullptr;
    }
    // The GL driver stays loaded for the life of the process: SDL would unload it
    // with its last window, and drivers neither unload cleanly nor load quickly.
    static const bool driverKept = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverKept;
    return new GLDirect3D();
}

} // namespace plat::d3d
