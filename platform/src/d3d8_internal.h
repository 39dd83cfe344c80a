// What the GL and null Direct3D backends share: reference counting, the state
// every device keeps (transforms, render and texture-stage states, the scene
// bracket, the lost/not-reset cycle), the capabilities our devices report and
// the adapter's mode list.
#pragma once

#include <atomic>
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

// The fixed capabilities of our devices (one texture stage with the modulate
// and select operations, power-of-two textures, no depth or stencil buffer).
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

class DeviceBase : public RefCounted<IDirect3DDevice8> {
public:
    explicit DeviceBase(D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params);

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

    // The back-buffer pixel as 0xAARRGGBB (test hook).
    virtual bool readPixel(int x, int y, DWORD* argb) = 0;

protected:
    // Back to D3D's initial states, as a reset leaves them.
    void resetStates();
    // Hooks for a backend that mirrors state into its renderer.
    virtual void onTransformChanged(D3DTRANSFORMSTATETYPE) {}
    virtual void onRenderStateChanged(D3DRENDERSTATETYPE, DWORD) {}
    // Checks a Clear request; false with the result to return when it is not allowed.
    bool checkClear(DWORD count, const D3DRECT* rects, DWORD flags, HRESULT* result) const;

    D3DDEVTYPE type_;
    D3DPRESENT_PARAMETERS params_;
    bool inScene_ = false;
    D3DMATRIX world_{};
    D3DMATRIX view_{};
    D3DMATRIX projection_{};
    DWORD renderStates_[kMaxRenderState] = {};
    DWORD stageStates_[kMaxStages][kMaxStageState] = {};
    DWORD vertexShader_ = 0;
};

} // namespace plat::d3d
