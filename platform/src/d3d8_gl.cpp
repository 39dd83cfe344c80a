// The real Direct3D backend: the adapter's modes come from SDL's display modes,
// the device is an OpenGL 2.1 compatibility context on the main window's SDL
// window. The back buffer is the window's framebuffer, its top-left corner at
// the window's top-left. A reset changes size, full screen and swap interval but
// never destroys the context, so managed resources survive it. Textures and
// vertex buffers are GL objects filled from their CPU copies; stage 0 is a small
// shader program generated for each of its setups; states reach GL at draw time,
// and only those that changed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d3d8_gl.h"
#include "d3d8_internal.h"
#include "window_internal.h"

namespace plat::d3d {
namespace {

// Reduces SDL's many pixel formats to the few a display mode can have in D3D. Channel order and
// alpha are dropped: BGR888 and ARGB8888 both count as X8R8G8B8. A format not listed becomes
// D3DFMT_UNKNOWN, which GLDirect3D leaves out of its mode list.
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

// The way back, used as a wish when full screen is asked for. The two 16-bit formats keep their
// own SDL format; whatever else comes in, D3DFMT_UNKNOWN included, asks for a 32-bit mode.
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

// A refresh rate SDL does not know is 0 there and stays 0 here.
D3DDISPLAYMODE modeOfSdl(const SDL_DisplayMode& m) {
    return {UINT(m.w), UINT(m.h), UINT(m.refresh_rate), formatOfSdl(m.format)};
}

// Compares all four fields. GLDirect3D uses it on neighbours of its sorted list to drop
// duplicates.
bool sameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate &&
           a.Format == b.Format;
}

// Maps one factor of the blend function. The two BOTH... modes set source and destination
// together, so applyRenderStates splits them into ordinary factors before it comes here; left to
// this switch they would fall to GL_ONE.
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

// The default stands for D3DCMP_ALWAYS and for values outside the enumeration, so an odd value
// lets pixels pass instead of hiding them.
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

GLenum glBlendEquationOf(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The default covers triangle fans as well as unknown types.
GLenum glModeOf(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

GLint glAddressOf(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// How a texture format is held and moved: internal is the store asked of GL, format and type
// describe the texels in our memory, for uploads and for reading back alike.
struct GLFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Every texture format uploads as it lies in memory.
GLFormat glFormatOf(D3DFORMAT f) {
    // GL_BGRA with a _REV type reads each texel as one packed number with alpha, or the unused X
    // bits, at the top, as D3D defines it. The X formats get an internal format without alpha, so
    // sampling gives alpha 1 whatever the X bits hold. The default serves D3DFMT_A8R8G8B8.
    switch (f) {
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_R5G6B5:
        return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_X1R5G5B5:
        return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_X4R4G4B4:
        return {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    // In a shader an alpha texel reads as (0, 0, 0, A), and a luminance texel below as (L, L, L,
    // 1).
    case D3DFMT_A8:
        return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
    case D3DFMT_L8:
        return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    default:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

// Stage 0 runs in a small program of its own for each setup, generated and
// compiled on first use: a software rasteriser then spends per pixel only what
// the setup computes (a modulation costs what a plain textured draw does). The
// texture factor is a vertex attribute that stays constant over a draw, so the
// engine's per-object factor changes cost no shader constants, which drivers
// (Mesa's among them) handle far more slowly than vertex state.
constexpr GLuint kFactorAttribute = 7;

// What a generated program depends on, packed: per channel the operation, its
// scale and the arguments it reads; whether the stage is on, and whether it
// has a texture: without one the stage reads opaque white and samples nothing.
using ProgramKey = uint64_t;

// Four bits for an argument: the source in bits 0 and 1, complement in bit 2, alpha replication in
// bit 3. Source 1 complemented gives 1 | 4 = 5. The alpha channel passes replicate as false,
// because argText ignores that flag there and two keys for the same text would build the same
// program twice.
uint64_t argBits(const Arg& a, bool replicate) {
    return uint64_t(a.source) | uint64_t(a.complement) << 2 | uint64_t(replicate && a.alphaReplicate) << 3;
}

// The arguments of its first two that a channel's operation reads.
int argsUsed(const Channel& c) { return c.op == Combine::Replace ? 1 : 2; }

// The key of a channel: equal for setups that compute the same, whatever they
// leave unused.
uint64_t channelBits(const Channel& c, bool color) {
    // The layout, 15 bits in all: operation in bits 0 to 2, scale in 3 and 4, first argument in 5
    // to 8, second in 9 to 12, the source of the third in 13 and 14. programKeyOf relies on this
    // width, so a wider field here means moving the alpha channel's shift there.
    const int used = argsUsed(c);
    // Scales 1, 2 and 4 are coded as 0, 1 and 2. Any other scale would share the code of 1.
    uint64_t bits = uint64_t(c.op) | uint64_t(c.scale == 4.0f ? 2 : c.scale == 2.0f ? 1 : 0) << 3;
    for (int i = 0; i < used; ++i)
        bits |= argBits(c.args[i], color) << (5 + 4 * i);
    // Of the third argument just the source counts, since channelText reads its plain alpha and
    // ignores its complement and replicate flags.
    if (c.op == Combine::Interpolate)
        bits |= uint64_t(c.args[2].source) << 13;
    return bits;
}

// Whether the channel's result depends on a source. It looks at the arguments the operation uses,
// so a texture named in an argument that Replace ignores does not count as read.
bool reads(const Channel& c, Source source) {
    const int used = argsUsed(c);
    for (int i = 0; i < used; ++i)
        if (c.args[i].source == source)
            return true;
    return c.op == Combine::Interpolate && c.args[2].source == source;
}

// Packs a setup into 33 bits: bit 1 marks a stage that is on, bit 2 an absent texture, the colour
// channel starts at bit 3 and the alpha channel at 3 + 15 = 18. A disabled stage is the single key
// 1, which no other setup can produce because they leave bit 0 clear.
ProgramKey programKeyOf(const StageSetup& s, bool untextured) {
    if (!s.textured)
        return 1;
    // A missing texture matters only to a setup that reads it. Clearing the flag otherwise lets
    // draws with and without a texture share one program.
    untextured = untextured && (reads(s.color, Source::Texture) || reads(s.alpha, Source::Texture));
    return 2 | uint64_t(untextured) << 2 | channelBits(s.color, true) << 3 | channelBits(s.alpha, false) << 18;
}

// Indexed by Source: diffuse, texture, factor. The letters are the local variables programSourceOf
// declares in the fragment shader, so the two must stay in step.
constexpr const char* kSourceNames[3] = {"d", "t", "f"};

// One argument of a channel as GLSL: ".rgb" of the colour channel (or its alpha
// replicated), ".a" of the alpha channel; complemented where the argument says.
std::string argText(const Arg& a, bool color) {
    // The complement is put in brackets because the text is pasted into larger expressions: the
    // complemented diffuse colour gives "(1.0 - d.rgb)", which still multiplies correctly as the
    // factor of a product.
    const std::string v = std::string(kSourceNames[int(a.source)]) +
                          (!color ? ".a" : a.alphaReplicate ? ".aaa" : ".rgb");
    return a.complement ? "(1.0 - " + v + ")" : v;
}

// D3D's operation on a channel, clamped to 0..1 where it can leave that range.
std::string channelText(const Channel& c, bool color) {
    // Both texts are made whatever the operation, so the second argument's source must be a valid
    // index into kSourceNames even for Replace, which does not use it.
    const std::string a0 = argText(c.args[0], color), a1 = argText(c.args[1], color);
    std::string r;
    switch (c.op) {
    case Combine::Replace:
        r = a0;
        break;
    case Combine::Modulate:
        r = a0 + " * " + a1;
        break;
    case Combine::Add:
        r = a0 + " + " + a1;
        break;
    // Adds with 0.5 as the neutral value: 0.7 and 0.5 give 0.7, 0.7 and 0.2 give 0.4.
    case Combine::AddSigned:
        r = a0 + " + " + a1 + " - 0.5";
        break;
    case Combine::Subtract:
        r = a0 + " - " + a1;
        break;
    // GLSL's mix(x, y, a) is x at a = 0 and y at a = 1, so the arguments are swapped: the first
    // argument shows fully where the third one's alpha is 1, the second where it is 0.
    case Combine::Interpolate:
        r = "mix(" + a1 + ", " + a0 + ", " + kSourceNames[int(c.args[2].source)] + ".a)";
        break;
    }
    // Sources lie in 0..1, and so do their complements. Replacing, multiplying and interpolating
    // cannot leave that range, so these three need no clamp unless a scale follows.
    const bool bounded = c.op == Combine::Replace || c.op == Combine::Modulate || c.op == Combine::Interpolate;
    // The scale is written as a float literal because GLSL 1.10 does not convert integers by
    // itself. Modulating diffuse with texture at scale 2 gives "clamp((d.rgb * t.rgb) * 2.0, 0.0,
    // 1.0)"; 0.8 and 0.9 make 1.44 and end as 1.
    if (c.scale != 1.0f)
        r = "(" + r + ") * " + std::to_string(int(c.scale)) + ".0";
    return bounded && c.scale == 1.0f ? r : "clamp(" + r + ", 0.0, 1.0)";
}

// The text of both shaders, with what the program needs from a draw. The two flags end up in
// Program and tell applyStage whether to bind a texture and whether to send the factor.
struct ProgramSource {
    std::string vertex, fragment;
    bool samples = false; // reads the texture
    bool factor = false;  // reads the factor attribute
};

// Writes both shaders with just the inputs the setup reads. A setup that multiplies texture and
// diffuse in both channels ends in "gl_FragColor = vec4(t.rgb * d.rgb, t.a * d.a);", with no trace
// of the factor. Each varying declared in one shader must be declared and filled in the other, so
// the paired blocks below have to change together.
ProgramSource programSourceOf(const StageSetup& s, bool untextured) {
    bool uses[3] = {true, false, false}; // a disabled stage passes the diffuse colour
    std::string body = "    gl_FragColor = d;\n";
    if (s.textured) {
        // uses is indexed by Source, in the order of kSourceNames: 0 diffuse, 1 texture, 2 factor.
        for (int i = 0; i < 3; ++i)
            uses[i] = reads(s.color, Source(i)) || reads(s.alpha, Source(i));
        body = "    gl_FragColor = vec4(" + channelText(s.color, true) + ", " + channelText(s.alpha, false) + ");\n";
    }
    // A setup that reads the texture while none is there still declares t, but as a constant
    // white, and needs neither sampler nor coordinates.
    const bool sample = uses[1] && !untextured;
    ProgramSource p;
    p.samples = sample;
    p.factor = uses[2];
    p.vertex = "#version 110\n";
    p.fragment = "#version 110\n";
    if (sample) {
        p.vertex += "varying vec2 uv;\n";
        p.fragment += "uniform sampler2D texture0;\nvarying vec2 uv;\n";
    }
    // buildProgram ties factorIn to kFactorAttribute by this name.
    if (p.factor) {
        p.vertex += "attribute vec4 factorIn;\nvarying vec4 factor;\n";
        p.fragment += "varying vec4 factor;\n";
    }
    // ftransform uses GL's fixed modelview and projection matrices, the ones applyTransforms
    // loads.
    p.vertex += "void main() {\n    gl_Position = ftransform();\n";
    p.fragment += "void main() {\n";
    // The diffuse colour goes through the built-in colour variables and not a varying of our own,
    // because only those follow glShadeModel: a user varying would be interpolated under flat
    // shading too.
    if (uses[0]) {
        p.vertex += "    gl_FrontColor = gl_Color;\n";
        p.fragment += "    vec4 d = gl_Color;\n";
    }
    if (uses[1])
        p.fragment += sample ? "    vec4 t = texture2D(texture0, uv);\n" : "    vec4 t = vec4(1.0);\n";
    if (sample)
        p.vertex += "    uv = gl_MultiTexCoord0.xy;\n";
    if (p.factor) {
        p.vertex += "    factor = factorIn;\n";
        p.fragment += "    vec4 f = factor;\n";
    }
    p.vertex += "}\n";
    p.fragment += body + "}\n";
    return p;
}

// Returns a shader the caller must delete, or 0 after printing the driver's log. The log buffer
// starts zeroed and its last byte is never offered to GL, so the text is terminated in any case.
GLuint compileShader(const GL& gl, GLenum kind, const char* source) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        gl.GetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "Could not compile the stage shader: %s\n", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Swaps red and blue of every vertex colour in a range of vertices, for GL
// drivers that read colour arrays as RGBA only.
void swizzleColors(BYTE* data, UINT size, const VertexLayout& layout) {
    // The range must start on a vertex and the layout must have a diffuse colour. A D3DCOLOR lies
    // in memory as B, G, R, A; swapping bytes 0 and 2 makes it R, G, B, A. An incomplete vertex at
    // the end is left alone: 100 bytes at 24 per vertex swizzle four vertices and skip the last 4
    // bytes.
    for (UINT at = 0; at + layout.size <= size; at += layout.size)
        std::swap(data[at + UINT(layout.diffuse)], data[at + UINT(layout.diffuse) + 2]);
}

// The device on one GL context, which it owns; the window belongs to others. D3D states gather in
// the base class and reach GL in drawPrimitives, compared against applied_, the record of what GL
// holds. Whatever changes GL state outside that path must either update applied_ as well or call
// forgetAppliedState, or a later draw will skip a state it needs.
class GLDevice final : public DeviceBase {
public:
    // Takes over the context but makes no GL calls. The context must already be current and gl
    // loaded from it; applyPresentation and then initialise have to succeed before the device can
    // draw.
    GLDevice(D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params, SDL_Window* window, SDL_GLContext context,
             const GL& gl, std::vector<D3DDISPLAYMODE> modes)
        : DeviceBase(type, params), window_(window), context_(context), gl_(gl), modes_(std::move(modes)) {}

    // Everything that lives in GL has to go while the context exists, so the context is deleted
    // last.
    ~GLDevice() override {
        makeCurrent();
        // Belongs in this destructor: by the time the base class's runs, gl_, the context and the
        // overrides that release GL objects are gone.
        detachResources();
        for (const auto& entry : programs_)
            if (entry.second.name)
                gl_.DeleteProgram(entry.second.name);
        if (!params_.Windowed)
            SDL_SetWindowFullscreen(window_, 0);
        SDL_GL_DeleteContext(context_);
    }

    // Puts the presentation into effect; D3D_OK or the failure to return.
    HRESULT applyPresentation(const D3DPRESENT_PARAMETERS& p) {
        // Full screen is left before the size is set, so that the size applies to an ordinary
        // window. SDL's desktop full screen contains the same flag bit and is left too.
        if (p.Windowed) {
            if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)
                if (SDL_SetWindowFullscreen(window_, 0) != 0)
                    return D3DERR_NOTAVAILABLE;
            SDL_SetWindowSize(window_, int(p.BackBufferWidth), int(p.BackBufferHeight));
        } else {
            // SDL looks for a mode at least as large as the wanted one, weighing size first, then
            // format, then refresh rate; a rate of 0 means the desktop's. With no mode large
            // enough it returns null and nothing has been changed yet.
            SDL_DisplayMode want{};
            want.format = sdlFormatOf(p.BackBufferFormat);
            want.w = int(p.BackBufferWidth);
            want.h = int(p.BackBufferHeight);
            want.refresh_rate = int(p.FullScreen_RefreshRateInHz);
            SDL_DisplayMode closest{};
            // SDL answers with a negative number when it cannot tell the window's display; display
            // 0 is used then.
            int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
            if (!SDL_GetClosestDisplayMode(display, &want, &closest))
                return D3DERR_NOTAVAILABLE;
            if (SDL_SetWindowDisplayMode(window_, &closest) != 0)
                return D3DERR_NOTAVAILABLE;
            // Without a window manager nothing moves a window that goes full screen:
            // put it on the display's origin while it is still a window (SDL only
            // notes positions given to a full-screen one).
            SDL_Rect bounds{};
            if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) && SDL_GetDisplayBounds(display, &bounds) == 0)
                SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, want.w, want.h);
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
                return D3DERR_NOTAVAILABLE;
        }
        // Some drivers refuse a swap interval; presentation then just does not wait.
        SDL_GL_SetSwapInterval(swapInterval(p));
        return D3D_OK;
    }

    // The fixed GL state our mapping relies on; then every state of the device,
    // as after a reset.
    HRESULT initialise() {
        makeCurrent();
        gl_.Disable(GL_DEPTH_TEST); // no depth buffer, as our caps say
        gl_.Disable(GL_LIGHTING);
        gl_.FrontFace(GL_CW);
        // D3D takes a flat-shaded triangle's colour from its first vertex, GL by default from its
        // last. The function is optional and stays null where the driver lacks it.
        if (gl_.ProvokingVertex)
            gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        // Every vertex has a position, so this array stays on for good. The colour and texture
        // coordinate arrays are switched by applyArrays.
        gl_.EnableClientState(GL_VERTEX_ARRAY);
        // The default setup's program, made now: a driver without shaders fails here.
        StageSetup first;
        // The program made here stays in programs_, so the first draw with the default setup finds
        // it ready.
        stageSetupOf(stageStates_[0], &first);
        if (!programFor(programKeyOf(first, false), first).name)
            return D3DERR_NOTAVAILABLE;
        // One check for all the calls above, as GL keeps an error until it is asked for.
        if (gl_.GetError() != GL_NO_ERROR)
            return D3DERR_NOTAVAILABLE;
        restart();
        return D3D_OK;
    }

    // The state is polled from the window's flags, not pushed by events, so a device minimised and
    // restored between two calls passes unnoticed.
    HRESULT TestCooperativeLevel() override {
        updateCooperation();
        return cooperationResult(cooperation_);
    }

    // A null pointer or a lost device returns without touching anything. Every later failure
    // leaves the device NotReset, so Present refuses until a Reset succeeds. A reset inside a
    // scene is one of those failures.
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
        // Stored only once the window has taken the new presentation, and before restart, which
        // works out viewport and pixel mapping from the size in params_.
        params_ = *params;
        // The states go back to their defaults here; restart then makes GL forget what it was
        // sent, so the next draw sends those defaults in full.
        resetStates();
        restart();
        cooperation_ = Cooperation::Ok;
        return D3D_OK;
    }

    // Rectangles, window and dirty region are ignored: the whole window is swapped. A device
    // waiting for its reset gets D3DERR_DEVICELOST as well; TestCooperativeLevel tells the two
    // cases apart.
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        updateCooperation();
        if (cooperation_ != Cooperation::Ok)
            return D3DERR_DEVICELOST;
        makeCurrent();
        SDL_GL_SwapWindow(window_);
        return D3D_OK;
    }

    // Both sides use three tables of 256 16-bit values, so the ramp passes on unchanged.
    void SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) override {
        if (!ramp)
            return;
        // Many desktops refuse gamma changes; the picture is then just uncorrected.
        SDL_SetWindowGammaRamp(window_, ramp->red, ramp->green, ramp->blue);
    }

    // Depth and stencil values are ignored, as there is no such buffer. When checkClear returns
    // false, hr holds the result to hand back.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) override {
        HRESULT hr;
        if (!checkClear(count, rects, flags, &hr))
            return hr;
        makeCurrent();
        const int w = int(params_.BackBufferWidth), h = int(params_.BackBufferHeight);
        const int bottom = originY();
        // A D3DCOLOR is 0xAARRGGBB: 0x80FF0000 clears to red 1, green 0, blue 0 and alpha 128 /
        // 255, about 0.5.
        gl_.ClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                       float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        // GL's clear obeys the colour mask, so it is opened for all channels. Recording 0xF in
        // applied_ makes the next draw send its own mask again if it differs.
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        applied_.colorWrite = 0xF;
        // The scissor test confines a clear to a rectangle. It is switched on only in this method
        // and off again at its end, as no draw sets or checks it.
        gl_.Enable(GL_SCISSOR_TEST);
        auto fill = [&](int x1, int y1, int x2, int y2) {
            // Rectangles are cut to the back buffer and skipped when nothing is left, since a
            // negative scissor size is a GL error. Rows are turned over: with h = 480 and bottom =
            // 0, D3D rows 10 to 30 become a scissor box starting at GL row 450, 20 rows high.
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
        return D3D_OK;
    }

    // Fills argb with the rectangle's pixels, top row first and without gaps, so it must have room
    // for width times height values.
    bool readBackBuffer(const RECT& r, DWORD* argb) override {
        if (!rectInside(r, params_.BackBufferWidth, params_.BackBufferHeight))
            return false;
        makeCurrent();
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::vector<DWORD> rows(size_t(w) * size_t(h));
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        // GL reads upwards from the lowest row, so the start is the row of the rectangle's bottom
        // edge.
        gl_.ReadPixels(r.left, glRowOf(r.bottom), w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        if (gl_.GetError() != GL_NO_ERROR)
            return false;
        // GL's rows run upwards.
        for (int y = 0; y < h; ++y)
            std::memcpy(argb + size_t(y) * size_t(w), rows.data() + size_t(h - 1 - y) * size_t(w), size_t(w) * 4);
        return true;
    }

    bool writeBackBuffer(const RECT& r, const DWORD* argb) override {
        if (!rectInside(r, params_.BackBufferWidth, params_.BackBufferHeight))
            return false;
        makeCurrent();
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::vector<DWORD> rows(size_t(w) * size_t(h));
        // The rows are turned over first, because DrawPixels also builds the picture upwards from
        // its starting row.
        for (int y = 0; y < h; ++y)
            std::memcpy(rows.data() + size_t(h - 1 - y) * size_t(w), argb + size_t(y) * size_t(w), size_t(w) * 4);
        // The pixels go in unchanged: nothing of the drawing state may touch them.
        gl_.Disable(GL_BLEND);
        gl_.Disable(GL_ALPHA_TEST);
        gl_.Disable(GL_DITHER);
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        gl_.UseProgram(0); // its fragments would be shaded too
        // Sets the raster position directly in window pixels, past the matrices, so it does not
        // matter which ones the last draw loaded.
        gl_.WindowPos2i(r.left, glRowOf(r.bottom));
        gl_.DrawPixels(w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        // The calls above changed blending, tests, dither, mask and program without telling
        // applied_. Without this the next draw would take them for still set.
        forgetAppliedState();
        return gl_.GetError() == GL_NO_ERROR;
    }

    // Hands the function table to code outside the class, with the context made current for it.
    // Changes made through it are not recorded in applied_.
    const GL& gl() {
        makeCurrent();
        return gl_;
    }

    // --- Resources in GL ---------------------------------------------------------

    HRESULT createTextureStorage(Texture& t) override {
        // Also used by updateTexture to replace a texture's store, so it must set every parameter
        // of a fresh GL texture and not rely on an earlier call.
        makeCurrent();
        // GL can hold several errors from earlier calls. They are drained so that the check after
        // the upload speaks of this texture alone.
        while (gl_.GetError() != GL_NO_ERROR) {
        }
        GLuint name = 0;
        gl_.GenTextures(1, &name);
        bindTexture(name);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // GL otherwise expects levels down to 1x1 and treats a shorter chain as incomplete when
        // mipmaps are used. A texture of one level gets 0 here.
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t.levelCount()) - 1);
        t.renderer.name = name;
        // Notes the parameters just set, so applySampler sends only what differs. The border
        // colour is not sent: 0 is transparent black, GL's own default.
        t.renderer.samplerKnown = true;
        t.renderer.sampler[0] = GL_NEAREST, t.renderer.sampler[1] = GL_NEAREST;
        t.renderer.sampler[2] = GL_REPEAT, t.renderer.sampler[3] = GL_REPEAT;
        t.renderer.sampler[4] = 0;
        const GLFormat f = glFormatOf(t.format());
        // Rows follow each other without padding. With GL's default alignment of 4, an A8 row 5
        // texels wide would be read as 8 bytes and the picture would slant.
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        for (UINT i = 0; i < t.levelCount(); ++i) {
            const Surface& level = t.level(i);
            gl_.TexImage2D(GL_TEXTURE_2D, GLint(i), f.internal, GLsizei(level.desc().Width),
                           GLsizei(level.desc().Height), 0, f.format, f.type, level.bits());
        }
        const GLenum error = gl_.GetError();
        if (error != GL_NO_ERROR) {
            // Deletes the name and sets it to 0, which the other methods and applyStage read as a
            // texture without storage.
            releaseTexture(t);
            return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_NOTAVAILABLE;
        }
        // GL keeps 32-bit texels exactly as given, so it can hand them back: no
        // second copy in our memory.
        if (t.format() == D3DFMT_A8R8G8B8)
            t.dropCopies();
        return D3D_OK;
    }

    // Gives back one whole level in the layout it was uploaded in, rows packed; out must have room
    // for it.
    bool readTexture(const Texture& t, UINT levelIndex, BYTE* out) override {
        if (!t.renderer.name)
            return false;
        makeCurrent();
        // Old errors are cleared so that the result tells of this read alone.
        while (gl_.GetError() != GL_NO_ERROR) {
        }
        bindTexture(t.renderer.name);
        const GLFormat f = glFormatOf(t.format());
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        gl_.GetTexImage(GL_TEXTURE_2D, GLint(levelIndex), f.format, f.type, out);
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
        return gl_.GetError() == GL_NO_ERROR;
    }

    // Here rows points at the rectangle's own texels, packed at the rectangle's width. That is why
    // the row length is 0, unlike in updateTexture, which cuts the rectangle out of a full level.
    bool writeTexture(Texture& t, UINT levelIndex, const RECT& r, const BYTE* rows) override {
        if (!t.renderer.name)
            return false;
        makeCurrent();
        bindTexture(t.renderer.name);
        const GLFormat f = glFormatOf(t.format());
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        gl_.TexSubImage2D(GL_TEXTURE_2D, GLint(levelIndex), r.left, r.top, r.right - r.left, r.bottom - r.top,
                          f.format, f.type, rows);
        return true;
    }

    void updateTexture(Texture& t, UINT levelIndex, const RECT& r) override {
        if (!t.renderer.name)
            return;
        makeCurrent();
        const Surface& level = t.level(levelIndex);
        // Software GL waits for every queued draw that samples a texture before it is
        // written in place; a small one-level texture (a text cache, rewritten while a
        // frame is drawn) gets a new store with the whole image instead. Same texels.
        if (t.levelCount() == 1 && level.desc().Width * level.desc().Height <= kFreshStoreTexels) {
            const GLuint old = t.renderer.name;
            // Deleting a bound texture unbinds it, and GL may give its name to the new one at
            // once. A stale record would then make a draw believe it is already bound.
            if (applied_.texture == old)
                applied_.texture = 0;
            gl_.DeleteTextures(1, &old);
            t.renderer.name = 0;
            // The result is not passed on. A failure leaves the name 0, and draws with this
            // texture read opaque white from then on.
            createTextureStorage(t);
            return;
        }
        bindTexture(t.renderer.name);
        const GLFormat f = glFormatOf(t.format());
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Lets GL pick the rectangle out of the full level: row length is the level's width, the
        // skips are the rectangle's corner. In a level 1024 wide, left 16 and top 8 start at texel
        // 8 * 1024 + 16 = 8208.
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, GLint(level.desc().Width));
        gl_.PixelStorei(GL_UNPACK_SKIP_PIXELS, r.left);
        gl_.PixelStorei(GL_UNPACK_SKIP_ROWS, r.top);
        gl_.TexSubImage2D(GL_TEXTURE_2D, GLint(levelIndex), r.left, r.top, r.right - r.left, r.bottom - r.top,
                          f.format, f.type, level.bits());
        gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        gl_.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }

    // Does nothing for a texture without a name, so it may be called twice. The record in applied_
    // is cleared because GL can reuse the name, and applyStage would skip binding its next owner.
    void releaseTexture(Texture& t) override {
        if (!t.renderer.name)
            return;
        makeCurrent();
        if (applied_.texture == t.renderer.name)
            applied_.texture = 0;
        gl_.DeleteTextures(1, &t.renderer.name);
        t.renderer.name = 0;
    }

    HRESULT createBufferStorage(VertexBuffer& b) override {
        makeCurrent();
        while (gl_.GetError() != GL_NO_ERROR) {
        }
        GLuint name = 0;
        gl_.GenBuffers(1, &name);
        // Set before the upload, since uploadBuffer binds the buffer through this field.
        b.renderer.name = name;
        uploadBuffer(b, 0, b.desc().Size, true);
        const GLenum error = gl_.GetError();
        if (error != GL_NO_ERROR) {
            releaseBuffer(b);
            return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    }

    // Passes a changed range on to GL; whole says that the contents may be replaced altogether.
    void updateBuffer(VertexBuffer& b, UINT offset, UINT size, bool whole) override {
        if (!b.renderer.name)
            return;
        makeCurrent();
        uploadBuffer(b, offset, size, whole);
    }

    void releaseBuffer(VertexBuffer& b) override {
        if (!b.renderer.name)
            return;
        makeCurrent();
        // GL drops its binding with the buffer, and the array pointers still refer to it, so
        // applyArrays must set them again even if the next buffer gets the same name.
        if (applied_.buffer == b.renderer.name)
            applied_.buffer = 0, applied_.arraysKnown = false;
        gl_.DeleteBuffers(1, &b.renderer.name);
        b.renderer.name = 0;
    }

protected:
    // Just marks the matrix for the next untransformed draw. World, view and any other state share
    // one flag, since world and view are multiplied into GL's single modelview matrix.
    void onTransformChanged(D3DTRANSFORMSTATETYPE state) override {
        if (state == D3DTS_PROJECTION)
            projectionDirty_ = true;
        else
            modelviewDirty_ = true;
    }

    // Brings GL up to the current states and draws. startVertex is an index into the buffer, as
    // applyArrays sets its pointers from the buffer's start; vertexCount counts vertices, not
    // primitives. GL errors are not asked for here.
    HRESULT drawPrimitives(const DrawCall& call) override {
        makeCurrent();
        applyTransforms(call.layout.pretransformed);
        applyRenderStates();
        applyStage(call);
        applyArrays(call);
        gl_.DrawArrays(glModeOf(call.type), GLint(call.startVertex), GLsizei(call.vertexCount));
        return D3D_OK;
    }

private:
    // Largest one-level texture, in texels, that updateTexture replaces as a whole.
    static constexpr UINT kFreshStoreTexels = 512 * 512;

    // What GL holds of our state, so that a draw only sends what changed.
    struct Applied {
        bool statesKnown = false;
        // These have no initial values. They may be compared only while statesKnown is true, which
        // applyRenderStates ensures by testing that first.
        DWORD blend, srcBlend, destBlend, blendOp, alphaTest, alphaFunc, alphaRef, cull, fill, shade, dither;
        DWORD colorWrite = 0xF;
        GLuint texture = 0;
        bool programKnown = false;
        GLuint program = 0;
        bool factorKnown = false;
        DWORD factor = 0;
        bool arraysKnown = false;
        GLuint buffer = 0;
        UINT stride = 0;
        // Offsets within the vertex; -1 when the vertex has no such part.
        int color = -1, tex = -1;
    };

    // Asks SDL first, because switching contexts is costly and this runs before every draw.
    void makeCurrent() {
        if (SDL_GL_GetCurrentContext() != context_)
            SDL_GL_MakeCurrent(window_, context_);
    }

    // After a reset or creation: the viewport of the new size, every state sent again.
    void restart() {
        // Reads the size from params_, so it must run after that is stored. The pixel matrices
        // depend on the size too, which is why they count as not loaded.
        makeCurrent();
        gl_.Viewport(0, originY(), GLsizei(params_.BackBufferWidth), GLsizei(params_.BackBufferHeight));
        forgetAppliedState();
        projectionDirty_ = modelviewDirty_ = true;
        pixelMatrices_ = false;
    }

    void forgetAppliedState() {
        applied_.statesKnown = false;
        applied_.programKnown = false;
        applied_.factorKnown = false;
        applied_.arraysKnown = false;
        // applyRenderStates compares with a mask cut to four bits, so 0x10 can match none and the
        // next draw sends its mask.
        applied_.colorWrite = 0x10; // none of the masks
        // 0 is enough to force a bind, as a sampling program is chosen only for a texture whose
        // name is not 0.
        applied_.texture = 0;
    }

    // Binding through this method keeps applied_.texture true to GL, also for the methods that
    // bind just to upload or read.
    void bindTexture(GLuint name) {
        gl_.BindTexture(GL_TEXTURE_2D, name);
        applied_.texture = name;
    }

    void uploadBuffer(VertexBuffer& b, UINT offset, UINT size, bool whole) {
        // Sends a range of the buffer's CPU copy. offset and size must lie within the buffer.
        gl_.BindBuffer(GL_ARRAY_BUFFER, b.renderer.name);
        applied_.buffer = b.renderer.name;
        // Array pointers keep the buffer they were set with. After this bind applied_.buffer may
        // name a buffer the pointers do not refer to, and applyArrays would wrongly find them up
        // to date.
        applied_.arraysKnown = false;
        VertexLayout layout;
        const bool swizzle = !gl_.bgraColors && vertexLayoutOf(b.desc().FVF, &layout) && layout.diffuse >= 0;
        // Where GL cannot read BGRA colours, the whole buffer is copied, swizzled and sent,
        // whatever range was asked for: a range need not start on a vertex, and our own copy must
        // keep D3D's order.
        if (swizzle) {
            std::vector<BYTE> copy(b.data(), b.data() + b.desc().Size);
            swizzleColors(copy.data(), b.desc().Size, layout);
            gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.desc().Size), copy.data(), GL_DYNAMIC_DRAW);
        } else if (whole) {
            // A new data store lets the driver keep the old one for draws still under way, instead
            // of waiting for them.
            gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.desc().Size), b.data(), GL_DYNAMIC_DRAW);
        } else {
            gl_.BufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), b.data() + offset);
        }
    }

    void applyTransforms(bool pretransformed) {
        if (pretransformed) {
            // Pixel matrices depend only on the back buffer's size, so a run of pretransformed
            // draws loads them once.
            if (pixelMatrices_)
                return;
            // Back-buffer pixels with D3D's centres onto GL's, depth 0..1 onto -1..1.
            const float w = float(params_.BackBufferWidth), h = float(params_.BackBufferHeight);
            // Written column by column, as GL takes it. At w = 640, x = 0 gives 1/640 - 1, which
            // the viewport puts at 0.5, the centre of the first pixel; y = 0 gives 1 - 1/h, half a
            // pixel below the top edge. Depth z becomes 2z - 1.
            const float pixels[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 2, 0, 1 / w - 1, 1 - 1 / h, -1, 1};
            static constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            gl_.MatrixMode(GL_PROJECTION);
            gl_.LoadMatrixf(pixels);
            gl_.MatrixMode(GL_MODELVIEW);
            gl_.LoadMatrixf(identity);
            pixelMatrices_ = true;
            // The world, view and projection matrices were overwritten in GL, so the next draw
            // that needs them must load both again.
            projectionDirty_ = modelviewDirty_ = true;
            return;
        }
        pixelMatrices_ = false;
        if (projectionDirty_) {
            // D3D's row-vector matrices load unchanged as GL's column-major ones.
            // Then: depth 0..1 to GL's -1..1 (z' = 2z - w), and D3D's pixel centres
            // (integers) onto GL's (half-integers): x' = x + w/W, y' = y - w/H.
            const float sx = 1.0f / float(params_.BackBufferWidth);
            const float sy = -1.0f / float(params_.BackBufferHeight);
            float p[16];
            // m[3] is what this row adds to w. Adding a multiple of it to x and y therefore shifts
            // the picture by the same amount after the division by w: 1/W of clip space, which
            // spans 2 over W pixels, is half a pixel. Depth z = 0 becomes -w and z = w stays w, so
            // the range ends at -1 and 1.
            for (int row = 0; row < 4; ++row) {
                const float* m = projection_.m[row];
                p[row * 4 + 0] = m[0] + m[3] * sx;
                p[row * 4 + 1] = m[1] + m[3] * sy;
                p[row * 4 + 2] = 2.0f * m[2] - m[3];
                p[row * 4 + 3] = m[3];
            }
            gl_.MatrixMode(GL_PROJECTION);
            gl_.LoadMatrixf(p);
            projectionDirty_ = false;
        }
        if (modelviewDirty_) {
            // v * World * View: the product, loaded as it stands.
            float mv[16];
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    mv[i * 4 + j] = world_.m[i][0] * view_.m[0][j] + world_.m[i][1] * view_.m[1][j] +
                                    world_.m[i][2] * view_.m[2][j] + world_.m[i][3] * view_.m[3][j];
            gl_.MatrixMode(GL_MODELVIEW);
            gl_.LoadMatrixf(mv);
            modelviewDirty_ = false;
        }
    }

    void applyRenderStates() {
        const DWORD* rs = renderStates_;
        Applied& a = applied_;
        // After a reset or writeBackBuffer nothing is known and every state is sent. Otherwise
        // each is compared with the D3D value it was last set from.
        const bool all = !a.statesKnown;
        auto toggle = [this](GLenum cap, bool on) { on ? gl_.Enable(cap) : gl_.Disable(cap); };
        if (all || a.blend != rs[D3DRS_ALPHABLENDENABLE])
            toggle(GL_BLEND, (a.blend = rs[D3DRS_ALPHABLENDENABLE]) != 0);
        if (all || a.srcBlend != rs[D3DRS_SRCBLEND] || a.destBlend != rs[D3DRS_DESTBLEND]) {
            // The record keeps D3D's values as given, before the BOTH... modes are split below.
            // Storing the split ones would make such a mode differ on every draw.
            a.srcBlend = rs[D3DRS_SRCBLEND], a.destBlend = rs[D3DRS_DESTBLEND];
            DWORD src = a.srcBlend, dest = a.destBlend;
            // These modes fix both factors, so the destination state is overruled.
            if (src == D3DBLEND_BOTHSRCALPHA)
                src = D3DBLEND_SRCALPHA, dest = D3DBLEND_INVSRCALPHA;
            else if (src == D3DBLEND_BOTHINVSRCALPHA)
                src = D3DBLEND_INVSRCALPHA, dest = D3DBLEND_SRCALPHA;
            gl_.BlendFunc(glBlendOf(src), glBlendOf(dest));
        }
        if (all || a.blendOp != rs[D3DRS_BLENDOP])
            gl_.BlendEquation(glBlendEquationOf(a.blendOp = rs[D3DRS_BLENDOP]));
        if (all || a.alphaTest != rs[D3DRS_ALPHATESTENABLE])
            toggle(GL_ALPHA_TEST, (a.alphaTest = rs[D3DRS_ALPHATESTENABLE]) != 0);
        if (all || a.alphaFunc != rs[D3DRS_ALPHAFUNC] || a.alphaRef != rs[D3DRS_ALPHAREF]) {
            a.alphaFunc = rs[D3DRS_ALPHAFUNC], a.alphaRef = rs[D3DRS_ALPHAREF];
            // Only the low 8 bits of the reference count: 0x80 becomes 128 / 255, about 0.502.
            gl_.AlphaFunc(glCompareOf(a.alphaFunc), float(a.alphaRef & 0xFF) / 255.0f);
        }
        if (all || a.cull != rs[D3DRS_CULLMODE]) {
            // Our projections turn D3D's screen upside down into GL's window, so a
            // triangle turns the same way on both: GL's front faces are clockwise
            // (set at creation), and D3D's default (cull CCW) culls GL's back faces.
            a.cull = rs[D3DRS_CULLMODE];
            // D3DCULL_NONE, and any value that is neither winding, turns culling off.
            if (a.cull == D3DCULL_CW || a.cull == D3DCULL_CCW) {
                gl_.Enable(GL_CULL_FACE);
                gl_.CullFace(a.cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
            } else {
                gl_.Disable(GL_CULL_FACE);
            }
        }
        if (all || a.fill != rs[D3DRS_FILLMODE]) {
            a.fill = rs[D3DRS_FILLMODE];
            gl_.PolygonMode(GL_FRONT_AND_BACK, a.fill == D3DFILL_POINT       ? GL_POINT
                                               : a.fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                             : GL_FILL);
        }
        if (all || a.shade != rs[D3DRS_SHADEMODE])
            gl_.ShadeModel((a.shade = rs[D3DRS_SHADEMODE]) == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        if (all || a.dither != rs[D3DRS_DITHERENABLE])
            toggle(GL_DITHER, (a.dither = rs[D3DRS_DITHERENABLE]) != 0);
        const DWORD mask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
        // Compared without the all flag: forgetAppliedState puts an impossible mask into the
        // record, and Clear writes what it set.
        if (a.colorWrite != mask) {
            a.colorWrite = mask;
            gl_.ColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                          (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
        }
        a.statesKnown = true;
    }

    void applyStage(const DrawCall& call) {
        const DWORD* st = stageStates_[0];
        // The operations and arguments; the setup is worked out again only when they change.
        const DWORD key[6] = {st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2],
                              st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]};
        if (std::memcmp(key, stageKey_, sizeof(key)) != 0 || !stageKnown_) {
            stageSetupOf(st, &stageSetup_);
            std::memcpy(stageKey_, key, sizeof(key));
            stageKnown_ = true;
        }
        const StageSetup& setup = stageSetup_;
        Applied& a = applied_;
        // A stage that is off ignores the bound texture. The const is cast away because
        // applySampler records the settings in the texture's renderer data.
        Texture* texture = setup.textured ? const_cast<Texture*>(call.texture) : nullptr;
        // A null texture and one without GL storage both give 0, and the key then picks the
        // program that reads white.
        const GLuint name = texture ? texture->renderer.name : 0;
        // Has to come before the test of programKnown, as building a program switches programs and
        // clears that flag. The reference points into programs_ and holds only until another
        // program is added.
        const Program& program = programFor(programKeyOf(setup, name == 0), setup);
        if (!a.programKnown || a.program != program.name) {
            gl_.UseProgram(program.name);
            a.program = program.name;
            a.programKnown = true;
        }
        // samples implies a name other than 0, so texture is not null here. The bind comes first
        // because applySampler sets parameters on whatever is bound.
        if (program.samples) {
            if (a.texture != name)
                bindTexture(name);
            applySampler(*texture);
        }
        const DWORD factor = renderStates_[D3DRS_TEXTUREFACTOR];
        // Sent only for programs that read it. A factor changed in between is not lost: the record
        // keeps the last one sent, so the next program that reads it sees the difference. The
        // value belongs to the context, not to a program, so it outlives a program switch.
        if (program.factor && (!a.factorKnown || a.factor != factor)) {
            gl_.VertexAttrib4f(kFactorAttribute, float((factor >> 16) & 0xFF) / 255.0f,
                               float((factor >> 8) & 0xFF) / 255.0f, float(factor & 0xFF) / 255.0f,
                               float(factor >> 24) / 255.0f);
            a.factor = factor;
            a.factorKnown = true;
        }
    }

    // Name 0 stands for GL's fixed pipeline, with both flags false, so that applyStage then sends
    // neither texture nor factor.
    struct Program {
        GLuint name = 0;
        bool samples = false, factor = false;
    };

    // The program of a setup: the last one used, one made before, or a new one.
    const Program& programFor(ProgramKey key, const StageSetup& setup) {
        // Draws tend to repeat the last setup, so it is tried first. The size test also covers the
        // empty list.
        if (lastProgram_ < programs_.size() && programs_[lastProgram_].first == key)
            return programs_[lastProgram_].second;
        for (size_t i = 0; i < programs_.size(); ++i)
            if (programs_[i].first == key) {
                lastProgram_ = i;
                return programs_[i].second;
            }
        Program p;
        // Bit 2 of the key is programKeyOf's mark for a missing texture. Taking it from the key,
        // not from the draw, keeps the program fit for every draw with that key.
        const ProgramSource source = programSourceOf(setup, (key & 4) != 0);
        p.name = buildProgram(source);
        p.samples = source.samples;
        p.factor = source.factor;
        if (!p.name) {
            // Not expected of a driver that built the first; GL's fixed pipeline
            // (program 0) then draws the vertex colours.
            std::fprintf(stderr, "Could not build the stage program for setup %llx\n",
                         static_cast<unsigned long long>(key));
            p = Program{};
        }
        lastProgram_ = programs_.size();
        // Failures are stored as well, so a refused setup costs one build and one message and not
        // one per draw. Adding an entry may move the list, which ends references returned earlier.
        programs_.emplace_back(key, p);
        return programs_.back().second;
    }

    // A linked program with its sampler on unit 0; 0 when the driver refuses it.
    GLuint buildProgram(const ProgramSource& source) {
        // Both shaders are compiled before either is checked, so the log shows the errors of both.
        const GLuint vertex = compileShader(gl_, GL_VERTEX_SHADER, source.vertex.c_str());
        const GLuint fragment = compileShader(gl_, GL_FRAGMENT_SHADER, source.fragment.c_str());
        GLuint program = 0;
        if (vertex && fragment) {
            program = gl_.CreateProgram();
            gl_.AttachShader(program, vertex);
            gl_.AttachShader(program, fragment);
            // An attribute's location takes effect at linking, so it must be bound before that.
            if (source.factor)
                gl_.BindAttribLocation(program, kFactorAttribute, "factorIn");
            gl_.LinkProgram(program);
        }
        // A shader attached to a program lives on until the program is deleted; this only gives up
        // our hold on it, on success and failure alike.
        if (vertex)
            gl_.DeleteShader(vertex);
        if (fragment)
            gl_.DeleteShader(fragment);
        GLint linked = GL_FALSE;
        if (program)
            gl_.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            if (program)
                gl_.DeleteProgram(program);
            return 0;
        }
        const GLint sampler = gl_.GetUniformLocation(program, "texture0");
        // A program that samples nothing has no such uniform, and its location is -1.
        if (sampler >= 0) {
            // Uniforms are set on the program in use, so it is switched to here, and applied_ is
            // told that the program is no longer the recorded one.
            gl_.UseProgram(program);
            gl_.Uniform1i(sampler, 0);
            applied_.programKnown = false;
        }
        return program;
    }

    // D3D keeps sampling per stage, GL per texture: the stage's settings go onto
    // the bound texture when they differ from what it has.
    void applySampler(Texture& t) {
        const DWORD* s = stageStates_[0];
        // With a single level the mip filter has no effect, and a plain minification filter is
        // used.
        const bool mips = t.levelCount() > 1 && s[D3DTSS_MIPFILTER] != D3DTEXF_NONE;
        // Filters above linear, such as anisotropic, count as linear.
        const bool minLinear = s[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        int minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mips) {
            const bool mipLinear = s[D3DTSS_MIPFILTER] == D3DTEXF_LINEAR;
            // The first word of GL's names is the filter within a level, the last the one between
            // levels: linear minification with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
            minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        }
        const int want[5] = {minFilter, s[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST,
                             glAddressOf(s[D3DTSS_ADDRESSU]), glAddressOf(s[D3DTSS_ADDRESSV]),
                             int(s[D3DTSS_BORDERCOLOR])};
        RendererData& r = t.renderer;
        static constexpr GLenum names[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                            GL_TEXTURE_WRAP_T};
        // Sends and records in one step. The texture must be the bound one, as TexParameteri has
        // no name to go by.
        for (int i = 0; i < 4; ++i)
            if (!r.samplerKnown || r.sampler[i] != want[i])
                gl_.TexParameteri(GL_TEXTURE_2D, names[i], r.sampler[i] = want[i]);
        if (!r.samplerKnown || r.sampler[4] != want[4]) {
            // Kept as an int next to the other settings and turned back into 0xAARRGGBB here, with
            // red first for GL.
            const DWORD c = DWORD(r.sampler[4] = want[4]);
            const float color[4] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                                    float(c & 0xFF) / 255.0f, float(c >> 24) / 255.0f};
            gl_.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, color);
        }
        r.samplerKnown = true;
    }

    void applyArrays(const DrawCall& call) {
        Applied& a = applied_;
        // The draw's buffer must have its GL storage; the pointers below are offsets into it.
        const GLuint buffer = call.buffer->renderer.name;
        const int color = call.layout.diffuse;
        // The low 16 bits pick the vertex's coordinate set; the high ones hold D3D's flags for
        // generated coordinates. A negative result means the vertex has no such set.
        const int tex = call.layout.texCoords(stageStates_[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        if (a.arraysKnown && a.buffer == buffer && a.stride == call.stride && a.color == color && a.tex == tex) {
            // The current colour is not part of the record, so it is sent again for each draw
            // without vertex colours.
            if (color < 0)
                gl_.Color4ub(255, 255, 255, 255);
            return;
        }
        // With a buffer bound, GL takes these pointers as byte offsets into it. The bind must
        // therefore come before the pointer calls, which remember the buffer bound at that moment.
        auto at = [](int offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); };
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
        // The position comes first in every vertex. Of a pretransformed one x, y and z are read
        // and rhw is skipped, so w is 1.
        gl_.VertexPointer(3, GL_FLOAT, GLsizei(call.stride), at(0));
        if (color >= 0) {
            gl_.EnableClientState(GL_COLOR_ARRAY);
            // GL_BGRA in place of a size makes GL read D3D's byte order. Without it plain RGBA is
            // read, which fits because uploadBuffer swapped the bytes under the same flag.
            gl_.ColorPointer(gl_.bgraColors ? GL_BGRA : 4, GL_UNSIGNED_BYTE, GLsizei(call.stride), at(color));
        } else {
            // D3D's colour of a vertex without one: opaque white.
            gl_.DisableClientState(GL_COLOR_ARRAY);
            gl_.Color4ub(255, 255, 255, 255);
        }
        if (tex >= 0) {
            gl_.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl_.TexCoordPointer(2, GL_FLOAT, GLsizei(call.stride), at(tex));
        } else {
            // A vertex without coordinates samples the texture at its corner (0, 0).
            gl_.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            gl_.TexCoord2f(0.0f, 0.0f);
        }
        a.arraysKnown = true;
        a.buffer = buffer, a.stride = call.stride, a.color = color, a.tex = tex;
    }

    // Lost while a full-screen window is minimised; then resettable.
    void updateCooperation() {
        // The states move one way: Ok to Lost when minimised, Lost to NotReset when restored, and
        // only Reset leads back to Ok. A windowed device is not lost by being minimised.
        bool minimised = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
        if (cooperation_ == Cooperation::Ok && !params_.Windowed && minimised)
            cooperation_ = Cooperation::Lost;
        else if (cooperation_ == Cooperation::Lost && !minimised)
            cooperation_ = Cooperation::NotReset;
    }

    // GL row of the back buffer's bottom edge in the window's framebuffer.
    int originY() const {
        // GL counts rows from the bottom, and the back buffer sits at the top of a framebuffer
        // that may be taller: 600 rows with a back buffer of 480 give 120. It is asked for anew
        // each time, because the window can change size without a reset.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        return dh - int(params_.BackBufferHeight);
    }

    // GL row of the first back-buffer row below a rectangle ending at row y (D3D rows).
    int glRowOf(LONG y) const { return originY() + int(params_.BackBufferHeight) - int(y); }

    // Not owned: the device changes its size and mode but does not destroy it.
    SDL_Window* window_;
    SDL_GLContext context_;
    // A copy of the function table, loaded for context_.
    GL gl_;
    // The adapter's modes as they were at creation; Reset checks new parameters against them.
    std::vector<D3DDISPLAYMODE> modes_;
    Cooperation cooperation_ = Cooperation::Ok;
    std::vector<std::pair<ProgramKey, Program>> programs_; // few: the setups the engine uses
    // Index of the program used last in programs_. An index stays valid when the list grows, where
    // a pointer would not.
    size_t lastProgram_ = 0;
    DWORD stageKey_[6] = {};
    // False until the first draw, when stageKey_ is all zeros and could match a real key by
    // chance.
    bool stageKnown_ = false;
    StageSetup stageSetup_;
    Applied applied_;
    // While pixelMatrices_ is true both dirty flags are true as well, since GL then holds neither
    // of the device's own matrices.
    bool projectionDirty_ = true, modelviewDirty_ = true, pixelMatrices_ = false;
};

// The adapter. Modes are read once, at construction, so displays plugged in later do not show.
// Each object holds one start of SDL's video system, made by createGLDirect3D and given back in
// the destructor.
class GLDirect3D final : public RefCounted<IDirect3D8> {
public:
    GLDirect3D() {
        const int display = 0;
        SDL_DisplayMode desktop{};
        // When SDL cannot tell the desktop's mode, desktop_ stays zero; a width of 0 is the sign
        // for unknown that GetAdapterDisplayMode checks.
        if (SDL_GetDesktopDisplayMode(display, &desktop) == 0)
            desktop_ = modeOfSdl(desktop);
        std::vector<D3DDISPLAYMODE> modes;
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(display, i, &m) == 0)
                modes.push_back(modeOfSdl(m));
        }
        // The desktop's mode must be offered even if SDL's list lacks it. If it is there twice,
        // the pass after the sort drops one.
        if (desktop_.Width)
            modes.push_back(desktop_);
        // D3D lists modes from small to large.
        std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
            // Every field takes part in the order, so equal modes end up side by side. The removal
            // of duplicates below compares only neighbours and depends on that.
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
        // Different SDL formats can fall on the same D3D format, which makes equal modes common
        // here.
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
        // Four 16-bit fields from the top: major, minor, patch and 0, the layout of a Windows
        // driver version.
        id->DriverVersion.QuadPart =
            (int64_t(v.major) << 48) | (int64_t(v.minor) << 32) | (int64_t(v.patch) << 16);
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        return adapter == D3DADAPTER_DEFAULT ? UINT(modes_.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
        // mode is an index below GetAdapterModeCount, in the sorted order.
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
        // The result pointer is checked first and cleared, so that after any later failure the
        // caller finds null there.
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (!validCreateRequest(adapter, type, behaviorFlags) || !params)
            return D3DERR_INVALIDCALL;
        // The presentation's own window wins over the focus window. SDL can make a context only on
        // a window created for OpenGL, hence the flag test.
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
        // Functions are looked up with the context current, since their addresses may depend on it
        // and load asks GL for its extensions.
        if (SDL_GL_MakeCurrent(window, context) != 0 || !gl.load()) {
            SDL_GL_DeleteContext(context);
            return D3DERR_NOTAVAILABLE;
        }
        // From here the device owns the context, so the failure path below releases the device and
        // must not delete the context itself.
        auto* created = new GLDevice(type, *params, window, context, gl, modes_);
        // Goes before initialise, which sets the viewport from the window's size and needs the
        // final one.
        HRESULT hr = created->applyPresentation(*params);
        if (hr == D3D_OK)
            hr = created->initialise();
        if (hr != D3D_OK) {
            created->Release();
            return hr;
        }
        // From now on GetAdapterIdentifier describes the adapter by GL's renderer name and not by
        // the display's.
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

// Fills the table from the current context. It goes through the whole list even after a miss and
// returns false if any required function is absent; the table must not be used then.
bool GL::load() {
    bool ok = true;
    auto get = [&ok](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
        if (!fn)
            ok = false;
    };
// The list macro calls this for each function with the field and its GL name, and #gl turns the
// latter into the string to look up.
#define QEL_GL_LOAD(name, gl) get(name, #gl);
    QEL_GL_FUNCTIONS(QEL_GL_LOAD)
#undef QEL_GL_LOAD
    ProvokingVertex = reinterpret_cast<decltype(ProvokingVertex)>(SDL_GL_GetProcAddress("glProvokingVertex"));
    // GetString is one of the loaded functions, so it can be called only when nothing is missing.
    // A null extension list counts as no support, and uploadBuffer then swizzles colours.
    if (ok) {
        const char* extensions = reinterpret_cast<const char*>(GetString(GL_EXTENSIONS));
        bgraColors = extensions && (std::strstr(extensions, "GL_ARB_vertex_array_bgra") ||
                                    std::strstr(extensions, "GL_EXT_vertex_array_bgra"));
    }
    return ok;
}

// Returns null for a null device or one of another backend. Otherwise the device's context is
// current afterwards, and the table lives as long as the device.
const GL* currentGL(IDirect3DDevice8* device) {
    auto* gl = dynamic_cast<GLDevice*>(device);
    return gl ? &gl->gl() : nullptr;
}

IDirect3D8* createGLDirect3D() {
    // SDL counts these starts, and the destructor of the object returned below undoes this one. On
    // failure there is nothing to undo, and the caller gets null.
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
