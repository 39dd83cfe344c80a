// The device behaviour both Direct3D backends share (argument checks, states,
// bindings, resource creation, rectangle copies), the capabilities they report,
// and Direct3DCreate8 choosing between them.
#include <algorithm>
#include <cstring>

#include "d3d8_internal.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"

namespace plat::d3d {

// Direct3D calls pass through one shared DeviceBase, which checks their arguments and keeps
// matrices, render states, stage states and bindings in its own members. Nothing is drawn when a
// state is set: DrawPrimitive gathers the current bindings into a DrawCall and hands it to the
// backend's drawPrimitives. Textures and vertex buffers are built here first and then given
// storage by a backend hook, and are released again if that fails. Bound objects hold a reference
// that releaseBindings gives back, and detachResources cuts the remaining resources loose before
// the device goes. Present parameters are expected to pass validPresentParameters before a device
// works with them.
IDirect3D8* createNullDirect3D();
IDirect3D8* createGLDirect3D();

namespace {

// Clears all sixteen elements first and then writes the diagonal; the other order would wipe the
// ones.
void setIdentity(D3DMATRIX* m) {
    std::memset(m, 0, sizeof(*m));
    m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

bool supportedBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

// With this limit the byte size worked out in GetBackBuffer fits a 32-bit UINT: 16384 * 16384 * 4
// is 2^30.
constexpr UINT kMaxBackBufferSide = 16384;
// Both reported in the capabilities and enforced by DrawPrimitive, so the two cannot drift apart.
constexpr DWORD kMaxPrimitiveCount = 0xFFFFF;
// Reported as MaxStreamStride and enforced by SetStreamSource.
constexpr UINT kMaxStreamStride = 255;
// What GetAvailableTextureMem reports; GL has no portable query for it.
constexpr UINT kTextureMemory = 256u * 1024u * 1024u;

} // namespace

// Everything starts at zero, so a capability not set here is reported as absent. CreateTexture
// tests its arguments against these same values, which means that changing a texture limit or flag
// here also changes which textures can be created.
D3DCAPS8 standardCaps(D3DDEVTYPE type) {
    D3DCAPS8 c{};
    c.DeviceType = type;
    c.AdapterOrdinal = D3DADAPTER_DEFAULT;
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY |
                D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
                D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    c.RasterCaps = D3DPRASTERCAPS_DITHER;
    constexpr DWORD allCompares = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL |
                                  D3DPCMPCAPS_LESSEQUAL | D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL |
                                  D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
    // No depth comparison is offered because the devices have no depth buffer.
    c.ZCmpCaps = 0;
    c.AlphaCmpCaps = allCompares;
    constexpr DWORD blends = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                             D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                             D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                             D3DPBLENDCAPS_INVDESTCOLOR | D3DPBLENDCAPS_SRCALPHASAT;
    c.SrcBlendCaps = blends;
    // The saturating alpha factor is offered for the source side only; the destination gets the
    // rest of the list.
    c.DestBlendCaps = blends & ~DWORD(D3DPBLENDCAPS_SRCALPHASAT);
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    // The POW2 flag makes CreateTexture refuse a 640 by 480 texture, while 256 by 64 passes
    // because SQUAREONLY is not set.
    c.TextureCaps =
        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 2048;
    c.MaxTextureRepeat = 8192;
    // Equal to the largest side, so a 2048 by 1 texture is just within the ratio and the side
    // limits are what really bind.
    c.MaxTextureAspectRatio = 2048;
    c.MaxAnisotropy = 1;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = -8192.0f;
    c.GuardBandTop = -8192.0f;
    c.GuardBandRight = 8192.0f;
    c.GuardBandBottom = 8192.0f;
    // The low word counts the texture coordinate sets that can be used, here one. vertexLayoutOf
    // still accepts vertices that carry up to eight, so that their size comes out right.
    c.FVFCaps = 1;
    c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                      D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                      D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                      D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                      D3DTEXOPCAPS_BLENDFACTORALPHA;
    // ValidateDevice keeps to this limit by refusing a setup whose second stage is enabled.
    c.MaxTextureBlendStages = 1;
    c.MaxSimultaneousTextures = 1;
    c.MaxPointSize = 1.0f;
    c.MaxPrimitiveCount = kMaxPrimitiveCount;
    c.MaxVertexIndex = 0xFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = kMaxStreamStride;
    c.VertexShaderVersion = 0xFFFE0000; // no vertex shaders (version 0.0)
    c.PixelShaderVersion = 0xFFFF0000;  // no pixel shaders (version 0.0)
    return c;
}

// Only checks and changes nothing. The mode list matters to full-screen requests alone, so a
// windowed request can pass with an empty list.
bool validPresentParameters(const D3DPRESENT_PARAMETERS& p, const std::vector<D3DDISPLAYMODE>& modes) {
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
        return false;
    if (p.BackBufferWidth > kMaxBackBufferSide || p.BackBufferHeight > kMaxBackBufferSide)
        return false;
    if (!supportedBackBufferFormat(p.BackBufferFormat))
        return false;
    // Both 0 and 1 are accepted; GetBackBuffer treats 0 as one buffer.
    if (p.BackBufferCount > 1)
        return false;
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE)
        return false;
    // The swap effects are numbered consecutively from DISCARD, so a range test covers them and
    // also refuses a structure left at zero.
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return false;
    if (p.EnableAutoDepthStencil)
        return false; // our devices have no depth buffer
    // A windowed device may not choose its own interval or refresh rate; anything but the defaults
    // is refused.
    if (p.Windowed) {
        return p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT &&
               p.FullScreen_RefreshRateInHz == D3DPRESENT_RATE_DEFAULT;
    }
    if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
        p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
        p.FullScreen_PresentationInterval != DWORD(D3DPRESENT_INTERVAL_IMMEDIATE))
        return false;
    // Size and format must match a listed mode exactly, while a refresh rate of 0 accepts any
    // rate. A request for 640 by 480 at 75 Hz fails if that size is listed only at 60 Hz, but
    // passes with the rate left at 0.
    for (const D3DDISPLAYMODE& mode : modes) {
        if (mode.Width == p.BackBufferWidth && mode.Height == p.BackBufferHeight &&
            mode.Format == p.BackBufferFormat &&
            (p.FullScreen_RefreshRateInHz == 0 || p.FullScreen_RefreshRateInHz == mode.RefreshRate))
            return true;
    }
    return false;
}

bool supportedDevice(UINT adapter, D3DDEVTYPE type) {
    return adapter == D3DADAPTER_DEFAULT && (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF);
}

bool validCreateRequest(UINT adapter, D3DDEVTYPE type, DWORD behaviorFlags) {
    if (!supportedDevice(adapter, type))
        return false;
    // Masks out the other creation flags, which are therefore ignored here. Exactly one vertex
    // processing bit must remain: none, or two together, equals none of the three values compared
    // below.
    const DWORD processing =
        behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    return processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
           processing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
           processing == D3DCREATE_MIXED_VERTEXPROCESSING;
}

// Lost, and any value outside the enumeration, ends at D3DERR_DEVICELOST, so an unexpected state
// is never reported as usable.
HRESULT cooperationResult(Cooperation cooperation) {
    switch (cooperation) {
    case Cooperation::Ok:
        return D3D_OK;
    case Cooperation::NotReset:
        return D3DERR_DEVICENOTRESET;
    case Cooperation::Lost:
        break;
    }
    return D3DERR_DEVICELOST;
}

// Returns the number of retraces to wait for at each present. A windowed device gets 0 whatever
// its interval field holds.
int swapInterval(const D3DPRESENT_PARAMETERS& p) {
    // D3D's default interval waits for the retrace as ONE does.
    if (p.Windowed)
        return 0;
    return p.FullScreen_PresentationInterval == DWORD(D3DPRESENT_INTERVAL_IMMEDIATE) ? 0 : 1;
}

// params_ has to be set before the body runs, because resetStates reads it. resetStates also
// releases the bindings, so those pointers must already be null or valid at this point.
DeviceBase::DeviceBase(D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params) : type_(type), params_(params) {
    resetStates();
}

// The backend's derived part is already destroyed here, so work that depends on its overrides has
// to be done by an earlier detachResources call. After such a call this one finds nothing left to
// do.
DeviceBase::~DeviceBase() {
    detachResources();
}

// Gives back the reference that SetTexture or SetStreamSource took for each binding. The pointers
// are nulled so that a repeated call cannot release the same object twice.
void DeviceBase::releaseBindings() {
    for (Texture*& t : textures_) {
        if (t)
            t->Release();
        t = nullptr;
    }
    if (stream_)
        stream_->Release();
    stream_ = nullptr;
    streamStride_ = 0;
}

void DeviceBase::detachResources() {
    // Bindings go first because giving up a last reference can destroy a resource; the copy of the
    // set must be taken only after that, or it could hold a dead pointer.
    releaseBindings();
    // Detaching may not free anything, so the set stays as it is while we walk it.
    std::vector<Resource*> all(resources_.begin(), resources_.end());
    resources_.clear();
    for (Resource* r : all)
        r->detach();
}

// Puts the device in the state Direct3D documents for a new or reset one. The matrices are written
// directly and not through SetTransform, so onTransformChanged is not called, and a backend that
// caches them has to refresh its copy itself.
void DeviceBase::resetStates() {
    setIdentity(&world_);
    setIdentity(&view_);
    setIdentity(&projection_);
    // States not named below therefore start at 0, which leaves alpha blending and alpha testing
    // off.
    std::memset(renderStates_, 0, sizeof(renderStates_));
    renderStates_[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? 1 : 0;
    renderStates_[D3DRS_FILLMODE] = 3;  // solid
    renderStates_[D3DRS_SHADEMODE] = 2; // Gouraud
    renderStates_[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates_[D3DRS_LASTPIXEL] = TRUE;
    renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    renderStates_[D3DRS_LIGHTING] = TRUE;
    renderStates_[D3DRS_COLORVERTEX] = TRUE;
    // One bit for each of red, green, blue and alpha, so all four channels are written.
    renderStates_[D3DRS_COLORWRITEENABLE] = 0xF;
    renderStates_[D3DRS_BLENDOP] = 1; // add
    std::memset(stageStates_, 0, sizeof(stageStates_));
    for (int stage = 0; stage < kMaxStages; ++stage) {
        DWORD* s = stageStates_[stage];
        // Only stage 0 is active at first. It multiplies the texture colour by the diffuse colour
        // and takes alpha from the texture alone, so vertex alpha has no effect until ALPHAOP is
        // changed.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the coordinate set with its own number.
        s[D3DTSS_TEXCOORDINDEX] = DWORD(stage);
        s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        s[D3DTSS_MAXANISOTROPY] = 1;
        s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // Zero names no vertex position, so vertexLayoutOf refuses it and DrawPrimitive fails until
    // SetVertexShader has been called.
    vertexShader_ = 0;
    inScene_ = false;
    releaseBindings();
}

UINT DeviceBase::GetAvailableTextureMem() {
    return kTextureMemory;
}

HRESULT DeviceBase::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = standardCaps(type_);
    return D3D_OK;
}

HRESULT DeviceBase::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) {
    if (!backBuffer)
        return D3DERR_INVALIDCALL;
    *backBuffer = nullptr;
    // A count of 0 or 1 gives one valid index, 0.
    if (index >= std::max(1u, params_.BackBufferCount) || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = injectedResult("GetBackBuffer"); hr != D3D_OK)
        return hr;
    // The descriptor is built from the present parameters. For 640 by 480 its size is 1228800
    // bytes in a 32-bit format and 614400 in a 16-bit one.
    const D3DSURFACE_DESC desc{params_.BackBufferFormat,
                               D3DRTYPE_SURFACE,
                               D3DUSAGE_RENDERTARGET,
                               D3DPOOL_DEFAULT,
                               params_.BackBufferWidth * params_.BackBufferHeight *
                                   formatBytes(params_.BackBufferFormat),
                               D3DMULTISAMPLE_NONE,
                               params_.BackBufferWidth,
                               params_.BackBufferHeight};
    *backBuffer =
        Surface::createBackBufferView(this, desc, (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    return D3D_OK;
}

namespace {

// v & (v - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 leaves 64. Zero would pass that
// test, so it is excluded first.
bool powerOfTwo(UINT v) {
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

// The caller's pointer is nulled before the checks and set only at the very end, so after a
// failure it never refers to a half-made texture.
HRESULT DeviceBase::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture) {
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (HRESULT hr = injectedResult("CreateTexture"); hr != D3D_OK)
        return hr;
    D3DCAPS8 caps{};
    GetDeviceCaps(&caps);
    // Zero sides must be refused before the aspect ratio test below, which divides by the smaller
    // side.
    if (width == 0 || height == 0 || !textureFormat(format))
        return D3DERR_INVALIDCALL;
    // No render targets or depth textures: nothing here could draw into them.
    if (usage & ~DWORD(D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    // Pool values past the last enumerator are refused, and so is a dynamic texture in the managed
    // pool, a pairing Direct3D forbids.
    if (pool > D3DPOOL_SCRATCH || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && (!powerOfTwo(width) || !powerOfTwo(height)))
        return D3DERR_INVALIDCALL;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height)
        return D3DERR_INVALIDCALL;
    if (caps.MaxTextureAspectRatio &&
        std::max(width, height) / std::min(width, height) > caps.MaxTextureAspectRatio)
        return D3DERR_INVALIDCALL;
    // A level count of 0 asks for the whole mipmap chain, so anything other than 1 needs mipmap
    // support.
    if (levels != 1 && !(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP))
        return D3DERR_INVALIDCALL;
    Texture* created = nullptr;
    if (HRESULT hr = Texture::create(this, width, height, levels, usage, format, pool, &created); hr != D3D_OK)
        return hr;
    // Scratch textures get no backend storage, since SetTexture refuses to bind them.
    if (pool != D3DPOOL_SCRATCH) {
        if (HRESULT hr = createTextureStorage(*created); hr != D3D_OK) {
            // Gives up the only reference held here; the caller's pointer is still null.
            created->Release();
            return hr;
        }
    }
    *texture = created;
    return D3D_OK;
}

HRESULT DeviceBase::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (HRESULT hr = injectedResult("CreateVertexBuffer"); hr != D3D_OK)
        return hr;
    constexpr DWORD allowed = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                              D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS;
    // Scratch is refused along with unknown pools, because vertex buffers have no such pool.
    if (length == 0 || (usage & ~allowed) || pool > D3DPOOL_SYSTEMMEM ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    // A stated vertex format must be one vertexLayoutOf understands, and the buffer must hold at
    // least one vertex of it. XYZRHW with diffuse and one 2D coordinate set takes 16 + 4 + 8 = 28
    // bytes, so a length of 27 is refused. With 0 the layout is first checked when drawing.
    if (fvf != 0) {
        VertexLayout layout;
        if (!vertexLayoutOf(fvf, &layout) || length < layout.size)
            return D3DERR_INVALIDCALL;
    }
    VertexBuffer* created = nullptr;
    if (HRESULT hr = VertexBuffer::create(this, length, usage, fvf, pool, &created); hr != D3D_OK)
        return hr;
    // Asked for in every accepted pool, system memory included, unlike textures, which skip it for
    // scratch.
    if (HRESULT hr = createBufferStorage(*created); hr != D3D_OK) {
        created->Release();
        return hr;
    }
    *buffer = created;
    return D3D_OK;
}

// Size and format are left to Surface::createImage, whose error is passed on. No backend storage
// hook is called for an image surface.
HRESULT DeviceBase::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (HRESULT hr = injectedResult("CreateImageSurface"); hr != D3D_OK)
        return hr;
    Surface* created = nullptr;
    if (HRESULT hr = Surface::createImage(this, width, height, format, &created); hr != D3D_OK)
        return hr;
    *surface = created;
    return D3D_OK;
}

// Same-format copies of whole rectangles, no stretching; every rectangle is
// checked before anything is copied.
HRESULT DeviceBase::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                              IDirect3DSurface8* dest, const POINT* destPoints) {
    Surface* from = ourSurface(source);
    Surface* to = ourSurface(dest);
    // Refusing a copy within one surface means that source and destination rectangles never
    // overlap.
    if (!from || !to || from == to || from->locked() || to->locked())
        return D3DERR_INVALIDCALL;
    if (from->desc().Format != to->desc().Format)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = injectedResult("CopyRects"); hr != D3D_OK)
        return hr;
    const RECT whole = {0, 0, LONG(from->desc().Width), LONG(from->desc().Height)};
    // Without source rectangles the given count is ignored and the whole surface is copied once,
    // to the first destination point if there is one. With a rectangle array, a count of 0 copies
    // nothing and succeeds.
    if (!sourceRects)
        count = 1;
    struct Copy {
        RECT from, to;
    };
    std::vector<Copy> copies;
    for (UINT i = 0; i < count; ++i) {
        const RECT r = sourceRects ? sourceRects[i] : whole;
        // Without destination points a rectangle lands at the position it had in the source.
        const POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
        if (!rectInside(r, from->desc().Width, from->desc().Height))
            return D3DERR_INVALIDCALL;
        // Keeps the size and moves the corner: {10, 20, 42, 52} sent to (100, 50) becomes {100,
        // 50, 132, 82}.
        const RECT d = {p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
        if (!rectInside(d, to->desc().Width, to->desc().Height))
            return D3DERR_INVALIDCALL;
        copies.push_back({r, d});
    }
    const UINT bytes = formatBytes(from->desc().Format);
    std::vector<BYTE> pixels;
    for (const Copy& c : copies) {
        // One buffer serves all the copies and is resized to the packed size of each rectangle, so
        // 32 by 32 pixels of 2 bytes take 2048 bytes.
        pixels.resize(size_t(c.from.right - c.from.left) * size_t(c.from.bottom - c.from.top) * bytes);
        if (HRESULT hr = from->readRaw(c.from, pixels.data()); hr != D3D_OK)
            return hr;
        if (HRESULT hr = to->writeRaw(c.to, pixels.data()); hr != D3D_OK)
            return hr;
    }
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene fails until EndScene. DrawPrimitive works only between
// the two, and resetStates closes a scene left open.
HRESULT DeviceBase::BeginScene() {
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceBase::EndScene() {
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT DeviceBase::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        world_ = *matrix;
        break;
    case D3DTS_VIEW:
        view_ = *matrix;
        break;
    case D3DTS_PROJECTION:
        projection_ = *matrix;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    // Called after the matrix is stored, so a backend that reads it back sees the new value.
    onTransformChanged(state);
    return D3D_OK;
}

HRESULT DeviceBase::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix)
        return D3DERR_INVALIDCALL;
    switch (state) {
    case D3DTS_WORLD:
        *matrix = world_;
        return D3D_OK;
    case D3DTS_VIEW:
        *matrix = view_;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = projection_;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

// Render states are kept here and read by the renderer at draw time.
HRESULT DeviceBase::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The unsigned cast lets one comparison also refuse negative values before they index the
    // array. The value itself is stored unchecked.
    if (DWORD(state) >= DWORD(kMaxRenderState))
        return D3DERR_INVALIDCALL;
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT DeviceBase::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || DWORD(state) >= DWORD(kMaxRenderState))
        return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT DeviceBase::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (stage >= DWORD(kMaxStages))
        return D3DERR_INVALIDCALL;
    // Rebinding the same texture leaves its reference count alone. Null skips this shortcut and
    // unbinds further down.
    if (texture && texture == textures_[stage])
        return D3D_OK; // the engine binds its texture before every draw
    Texture* ours = nullptr;
    if (texture) {
        ours = dynamic_cast<Texture*>(texture);
        // Another device's textures and scratch ones cannot be sampled here.
        if (!ours || ours->owner() != this || ours->pool() == D3DPOOL_SCRATCH)
            return D3DERR_INVALIDCALL;
        // The new reference is taken only after every check has passed and before the old one is
        // released, so a refused call leaves the earlier binding as it was.
        ours->AddRef();
    }
    if (textures_[stage])
        textures_[stage]->Release();
    textures_[stage] = ours;
    return D3D_OK;
}

HRESULT DeviceBase::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (!texture || stage >= DWORD(kMaxStages))
        return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    // The caller receives a reference of its own and has to release it.
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

// Stage states are kept per stage and applied by the renderer at draw time.
HRESULT DeviceBase::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kMaxStageState))
        return D3DERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceBase::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!value || stage >= DWORD(kMaxStages) || DWORD(type) >= DWORD(kMaxStageState))
        return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

// One stage with the operations and filters our renderers compute.
HRESULT DeviceBase::ValidateDevice(DWORD* passes) {
    if (!passes)
        return D3DERR_INVALIDCALL;
    *passes = 0;
    // stageSetupOf judges the operations and arguments of stage 0 and names the first one that is
    // unsupported.
    StageSetup setup;
    if (HRESULT hr = stageSetupOf(stageStates_[0], &setup); hr != D3D_OK)
        return hr;
    // Looking at stage 1 is enough, because Direct3D ends the chain at the first disabled stage.
    if (stageStates_[1][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        return D3DERR_TOOMANYOPERATIONS;
    // Magnification and minification must be point or linear, so NONE and anisotropic filters are
    // refused. The mipmap filter may also be NONE.
    auto filterOk = [](DWORD f) { return f == D3DTEXF_POINT || f == D3DTEXF_LINEAR; };
    const DWORD* s = stageStates_[0];
    if (!filterOk(s[D3DTSS_MAGFILTER]) || !filterOk(s[D3DTSS_MINFILTER]) || s[D3DTSS_MIPFILTER] > D3DTEXF_LINEAR)
        return D3DERR_UNSUPPORTEDTEXTUREFILTER;
    *passes = 1;
    return D3D_OK;
}

// Any handle is stored. DrawPrimitive later reads it as a vertex format code, and an unusable one
// makes the draw fail there.
HRESULT DeviceBase::SetVertexShader(DWORD handle) {
    vertexShader_ = handle;
    return D3D_OK;
}

HRESULT DeviceBase::GetVertexShader(DWORD* handle) {
    if (!handle)
        return D3DERR_INVALIDCALL;
    *handle = vertexShader_;
    return D3D_OK;
}

HRESULT DeviceBase::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    // The stride is compared too. If only the stride changes, the code below runs with the buffer
    // already bound; AddRef comes before Release there, so its count cannot reach zero in between.
    if (buffer && buffer == stream_ && stride == streamStride_)
        return D3D_OK;
    VertexBuffer* ours = nullptr;
    if (buffer) {
        ours = dynamic_cast<VertexBuffer*>(buffer);
        if (!ours || ours->owner() != this || stride == 0 || stride > kMaxStreamStride)
            return D3DERR_INVALIDCALL;
        ours->AddRef();
    }
    if (stream_)
        stream_->Release();
    stream_ = ours;
    // Unbinding records a stride of 0 whatever the caller passed.
    streamStride_ = ours ? stride : 0;
    return D3D_OK;
}

HRESULT DeviceBase::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    if (stream != 0 || !buffer || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = stream_;
    *stride = streamStride_;
    if (stream_)
        stream_->AddRef();
    return D3D_OK;
}

// Everything is checked here so that a backend receives only draws whose vertices lie inside the
// bound buffer. The scene must be open and the buffer unlocked.
HRESULT DeviceBase::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = injectedResult("DrawPrimitive"); hr != D3D_OK)
        return hr;
    DrawCall call{};
    call.type = type;
    call.startVertex = startVertex;
    call.primitiveCount = primitiveCount;
    call.vertexCount = verticesFor(type, primitiveCount);
    // A vertex count of 0 stands for both an empty draw and an unknown primitive type.
    if (call.vertexCount == 0 || primitiveCount > kMaxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    // The layout has to be worked out before the stride is compared with its size. A larger stride
    // is fine and leaves padding between vertices.
    if (!stream_ || stream_->locked() || !vertexLayoutOf(vertexShader_, &call.layout) ||
        streamStride_ < call.layout.size)
        return D3DERR_INVALIDCALL;
    // The last vertex needs only its own data, not a full stride: three vertices of 28 bytes at
    // stride 32 end at 2 * 32 + 28 = 92. The 64-bit arithmetic keeps a huge startVertex from
    // wrapping round and passing the test.
    const uint64_t end = (uint64_t(startVertex) + call.vertexCount - 1) * streamStride_ + call.layout.size;
    if (end > stream_->desc().Size)
        return D3DERR_INVALIDCALL;
    call.stride = streamStride_;
    // These pointers carry no reference of their own and are kept alive by the device's bindings
    // during the call. The texture may be null.
    call.buffer = stream_;
    call.texture = textures_[0];
    return drawPrimitives(call);
}

bool DeviceBase::readPixel(int x, int y, DWORD* argb) {
    if (x < 0 || y < 0 || UINT(x) >= params_.BackBufferWidth || UINT(y) >= params_.BackBufferHeight)
        return false;
    // Right and bottom are exclusive, so this covers exactly one pixel.
    const RECT r = {x, y, x + 1, y + 1};
    if (!readBackBuffer(r, argb))
        return false;
    // A back buffer without alpha reads opaque.
    if (params_.BackBufferFormat != D3DFMT_A8R8G8B8)
        *argb |= 0xFF000000u;
    return true;
}

// True tells the backend to clear the target. False means it should return *result at once, which
// is an error for bad arguments and D3D_OK when the flags simply ask for nothing.
bool DeviceBase::checkClear(DWORD count, const D3DRECT* rects, DWORD flags, HRESULT* result) const {
    *result = D3D_OK;
    if ((count > 0 && !rects) || (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
        // No depth or stencil buffer to clear.
        *result = D3DERR_INVALIDCALL;
        return false;
    }
    return (flags & D3DCLEAR_TARGET) != 0;
}

} // namespace plat::d3d

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // The backend is looked up on each call, so it must be selected before the first Direct3D
    // object is made.
    if (plat::currentBackend() == plat::Backend::Null)
        return plat::d3d::createNullDirect3D();
    return plat::d3d::createGLDirect3D();
}

bool plat::readBackBufferPixel(IDirect3DDevice8* device, int x, int y, DWORD* argb) {
    // The cast yields null both for a null device and for one not derived from DeviceBase, so
    // either returns false.
    auto* ours = dynamic_cast<plat::d3d::DeviceBase*>(device);
    if (!ours || !argb)
        return false;
    return ours->readPixel(x, y, argb);
}
