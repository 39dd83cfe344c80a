// What the GL and null Direct3D backends share: reference counting, the state
// every device keeps (transforms, render and texture-stage states, bindings,
// the scene bracket, the lost/not-reset cycle), the textures, surfaces and
// vertex buffers with their CPU copies, pixel formats and vertex layouts, the
// texture-stage combiner both renderers follow, the capabilities our devices
// report and the adapter's mode list.
#pragma once

#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

#include "qelplat/d3d8.h"

namespace plat::d3d {

template <class Interface> class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// The fixed capabilities of our devices (one texture stage, power-of-two
// textures with mipmaps, no depth or stencil buffer).
D3DCAPS8 standardCaps(D3DDEVTYPE type);

// Whether the parameters describe a back buffer we can make; a full-screen one
// must match one of the adapter's modes.
bool validPresentParameters(const D3DPRESENT_PARAMETERS& params, const std::vector<D3DDISPLAYMODE>& modes);
// The default adapter with a HAL or reference device: what our backends make.
bool supportedDevice(UINT adapter, D3DDEVTYPE type);
// A supported device with exactly one kind of vertex processing.
bool validCreateRequest(UINT adapter, D3DDEVTYPE type, DWORD behaviorFlags);

// Where a device stands in the loss cycle, and what TestCooperativeLevel says then.
enum class Cooperation { Ok, Lost, NotReset };
HRESULT cooperationResult(Cooperation cooperation);

// The swap interval a presentation asks for: 1 only in full screen with INTERVAL_ONE.
int swapInterval(const D3DPRESENT_PARAMETERS& params);

constexpr int kMaxStages = 8;
constexpr int kMaxRenderState = 256;
constexpr int kMaxStageState = 32;

// Limits that keep a request from allocating without bound.
constexpr uint64_t kMaxSurfaceBytes = 256ull << 20;
constexpr uint64_t kMaxBufferBytes = 64ull << 20;

// --- Pixel formats ---------------------------------------------------------------

// Bytes per pixel of a format we can store; 0 for any other.
UINT formatBytes(D3DFORMAT format);
bool formatHasAlpha(D3DFORMAT format);
// Formats a texture can have (every storable one but 24-bit RGB).
bool textureFormat(D3DFORMAT format);
// One pixel to and from 0xAARRGGBB; formats without alpha read opaque.
DWORD decodePixel(D3DFORMAT format, const BYTE* pixel);
void encodePixel(D3DFORMAT format, DWORD argb, BYTE* pixel);
void decodeRow(D3DFORMAT format, const BYTE* source, DWORD* argb, UINT count);
void encodeRow(D3DFORMAT format, const DWORD* argb, BYTE* dest, UINT count);
// A non-empty rectangle inside a width x height surface.
bool rectInside(const RECT& rect, UINT width, UINT height);

// --- Vertex layouts ---------------------------------------------------------------

// Where the parts of a flexible-format vertex lie; offsets in bytes, -1 when absent.
struct VertexLayout {
    DWORD fvf = 0;
    bool pretransformed = false; // x, y in back-buffer pixels, z, 1/w
    UINT size = 0;
    int diffuse = -1;
    UINT texSets = 0;
    int texOffset[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The coordinate set a stage reads (D3DTSS_TEXCOORDINDEX); -1 without one.
    int texCoords(DWORD index) const { return index < texSets ? texOffset[index] : -1; }
};
// False for codes we cannot draw (no position, blend weights, shader handles).
bool vertexLayoutOf(DWORD fvf, VertexLayout* layout);
// Vertices that count primitives of a type use; 0 for an unknown type or no primitives.
UINT verticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount);

// --- Texture stage 0 as both renderers compute it ------------------------------------

enum class Source { Diffuse, Texture, Factor };
struct Arg {
    Source source = Source::Diffuse;
    bool complement = false;
    bool alphaReplicate = false;
};
enum class Combine { Replace, Modulate, Add, AddSigned, Subtract, Interpolate };
// result = op(args[0], args[1]) x scale; Interpolate is args[0] x a + args[1] x (1 - a),
// a being the alpha of args[2].
struct Channel {
    Combine op = Combine::Modulate;
    Arg args[3];
    float scale = 1.0f;
};
struct StageSetup {
    bool textured = true; // false: the stage is off and the diffuse colour passes
    Channel color;
    Channel alpha;
};
// Stage 0 from its states; HRESULT of what ValidateDevice says about it (the setup
// is still usable, with a modulation in place of an unsupported operation).
HRESULT stageSetupOf(const DWORD* stage, StageSetup* setup);

class DeviceBase;
class Texture;
class VertexBuffer;

// Everything a device makes. A resource can outlive its device (the engine may
// release them in any order): the device then detaches it, and it keeps only
// its CPU copy.
class Resource {
public:
    explicit Resource(DeviceBase* device, bool tracked = true);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    DeviceBase* owner() const { return device_; }
    // The device is going: drop what lives in its renderer, then forget it.
    void detach();

protected:
    // Before detaching: bring back what lives only in the renderer.
    virtual void keepContents() {}
    virtual void releaseRendererData() {}
    DeviceBase* device_;
    bool tracked_;
};

// What a backend keeps for a texture or buffer in its renderer.
struct RendererData {
    unsigned name = 0;
    bool samplerKnown = false;
    int sampler[5] = {}; // min and mag filters, u and v addressing, border colour
};

// A surface: a level of a texture, an image surface in system memory, or a view
// of the device's back buffer. Pixels of the first two live in a CPU copy; a
// level's copy may go while its device holds the texels, and comes back (read
// from the device) when the level is locked or read.
class Surface final : public IDirect3DSurface8, public Resource {
public:
    enum class Kind { Level, Image, BackBuffer };

    // A level shares its texture's reference count.
    Surface(Texture* container, UINT level, const D3DSURFACE_DESC& desc, std::unique_ptr<BYTE[]> bits);
    static HRESULT createImage(DeviceBase* device, UINT width, UINT height, D3DFORMAT format, Surface** out);
    static Surface* createBackBufferView(DeviceBase* device, const D3DSURFACE_DESC& desc, bool lockable);
    ~Surface() override = default;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    Kind kind() const { return kind_; }
    const D3DSURFACE_DESC& desc() const { return desc_; }
    bool locked() const { return locked_; }
    // The device the pixels belong to (a level's: its texture's); null once detached.
    DeviceBase* device() const;
    // A rectangle inside the surface, rows packed, in the surface's own format or
    // as 0xAARRGGBB. Writes reach the renderer (texture upload, back buffer).
    HRESULT readRaw(const RECT& rect, BYTE* out);
    HRESULT writeRaw(const RECT& rect, const BYTE* in);
    HRESULT readArgb(const RECT& rect, DWORD* out);
    HRESULT writeArgb(const RECT& rect, const DWORD* in);

    // The CPU copy (levels and image surfaces); null for a level whose texels
    // only its device holds.
    const BYTE* bits() const { return bits_.get(); }
    UINT pitch() const { return pitch_; }

private:
    Surface(Kind kind, DeviceBase* device, const D3DSURFACE_DESC& desc);
    void changed(const RECT& rect);
    // The CPU copy of a level read back from its device where it had gone; false
    // when that cannot be done.
    bool restoreCopy();
    // A rectangle of packed rows written to a level without CPU copy.
    HRESULT writeToDevice(const RECT& rect, const BYTE* rows);

    Kind kind_;
    Texture* container_ = nullptr;
    UINT level_ = 0;
    std::atomic<ULONG> refs_{1};
    D3DSURFACE_DESC desc_;
    UINT pitch_ = 0;
    std::unique_ptr<BYTE[]> bits_;
    bool lockable_ = true;
    bool locked_ = false;
    RECT lockedRect_{};
    DWORD lockFlags_ = 0;
    std::unique_ptr<BYTE[]> staging_; // back-buffer pixels while locked

    friend class Texture;
};

class Texture final : public IDirect3DTexture8, public Resource {
public:
    static HRESULT create(DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, Texture** out);

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    DWORD GetLevelCount() override { return DWORD(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT format() const { return format_; }
    D3DPOOL pool() const { return pool_; }
    UINT levelCount() const { return UINT(levels_.size()); }
    const Surface& level(UINT i) const { return *levels_[i]; }
    // The CPU copies go, the device holding the texels; unless the texture was
    // locked or read (a text cache, a glyph sheet), which keeps them from then on.
    void dropCopies();
    bool keepsCopies() const { return keepCopies_; }
    RendererData renderer;

private:
    Texture(DeviceBase* device, D3DFORMAT format, D3DPOOL pool, DWORD usage);
    ~Texture() override;
    void keepContents() override;
    void releaseRendererData() override;
    void levelChanged(UINT level, const RECT& rect);

    std::atomic<ULONG> refs_{1};
    D3DFORMAT format_;
    D3DPOOL pool_;
    DWORD usage_;
    bool keepCopies_ = false;
    std::vector<std::unique_ptr<Surface>> levels_;

    friend class Surface;
};

class VertexBuffer final : public RefCounted<IDirect3DVertexBuffer8>, public Resource {
public:
    static HRESULT create(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          VertexBuffer** out);

    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    const D3DVERTEXBUFFER_DESC& desc() const { return desc_; }
    const BYTE* data() const { return data_.get(); }
    bool locked() const { return lockCount_ > 0; }
    RendererData renderer;

    ~VertexBuffer() override;

private:
    VertexBuffer(DeviceBase* device, const D3DVERTEXBUFFER_DESC& desc, std::unique_ptr<BYTE[]> data);
    void releaseRendererData() override;

    D3DVERTEXBUFFER_DESC desc_;
    std::unique_ptr<BYTE[]> data_;
    UINT lockCount_ = 0;
    UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
    bool discard_ = false;
};

// One checked DrawPrimitive, as the backend draws it.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT startVertex;
    UINT primitiveCount;
    UINT vertexCount;
    VertexLayout layout;
    UINT stride;
    const VertexBuffer* buffer;
    const Texture* texture; // stage 0, or null
};

class DeviceBase : public RefCounted<IDirect3DDevice8> {
public:
    explicit DeviceBase(D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params);
    ~DeviceBase() override;

    UINT GetAvailableTextureMem() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                      const POINT* destPoints) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT ValidateDevice(DWORD* passes) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT GetVertexShader(DWORD* handle) override;

    // The back-buffer pixel as 0xAARRGGBB (test hook).
    bool readPixel(int x, int y, DWORD* argb);

    // Resources register themselves while their device lives.
    void track(Resource* resource) { resources_.insert(resource); }
    void untrack(Resource* resource) { resources_.erase(resource); }

    // The renderer's side of resources; the CPU copies are the resources' own.
    virtual HRESULT createTextureStorage(Texture&) { return D3D_OK; }
    virtual void updateTexture(Texture&, UINT /*level*/, const RECT&) {}
    virtual void releaseTexture(Texture&) {}
    // For a level without CPU copy: its texels into `out` (packed rows, its
    // format), and a rectangle of packed rows written to it.
    virtual bool readTexture(const Texture&, UINT /*level*/, BYTE* /*out*/) { return false; }
    virtual bool writeTexture(Texture&, UINT /*level*/, const RECT&, const BYTE* /*rows*/) { return false; }
    virtual HRESULT createBufferStorage(VertexBuffer&) { return D3D_OK; }
    virtual void updateBuffer(VertexBuffer&, UINT /*offset*/, UINT /*size*/, bool /*whole*/) {}
    virtual void releaseBuffer(VertexBuffer&) {}
    // A rectangle of the back buffer (inside it) as 0xAARRGGBB, rows from the top.
    virtual bool readBackBuffer(const RECT& rect, DWORD* argb) = 0;
    virtual bool writeBackBuffer(const RECT& rect, const DWORD* argb) = 0;
    // A failure the tests asked a call of this device to return (null backend).
    virtual HRESULT injectedResult(const char* /*call*/) { return D3D_OK; }

    const D3DPRESENT_PARAMETERS& presentation() const { return params_; }

protected:
    // Back to D3D's initial states, as a reset leaves them (nothing bound).
    void resetStates();
    // Hooks for a backend that mirrors state into its renderer.
    virtual void onTransformChanged(D3DTRANSFORMSTATETYPE) {}
    // Draws a checked call with the current states.
    virtual HRESULT drawPrimitives(const DrawCall& call) = 0;
    // Checks a Clear request; false with the result to return when it is not allowed.
    bool checkClear(DWORD count, const D3DRECT* rects, DWORD flags, HRESULT* result) const;
    // Detaches every resource; derived destructors call it while their renderer lives.
    void detachResources();
    void releaseBindings();

    D3DDEVTYPE type_;
    D3DPRESENT_PARAMETERS params_;
    bool inScene_ = false;
    D3DMATRIX world_{};
    D3DMATRIX view_{};
    D3DMATRIX projection_{};
    DWORD renderStates_[kMaxRenderState] = {};
    DWORD stageStates_[kMaxStages][kMaxStageState] = {};
    DWORD vertexShader_ = 0;
    Texture* textures_[kMaxStages] = {};
    VertexBuffer* stream_ = nullptr;
    UINT streamStride_ = 0;

private:
    std::unordered_set<Resource*> resources_;
};

// Ours, or null for an interface another implementation made.
Surface* ourSurface(IDirect3DSurface8* surface);

} // namespace plat::d3d
