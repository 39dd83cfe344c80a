// The null Direct3D backend: an adapter whose modes tests choose, a device with
// a CPU back buffer that Clear and the CPU rasteriser write, a record of the
// calls and draws made, and the controls that lose the device or make its
// calls fail.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "d3d8_internal.h"
#include "d3d8_raster.h"
#include "qelplat/media_backend.h"

namespace plat::d3d {
namespace {

// Simulates a Direct3D adapter and device in memory, steered and inspected from outside through
// one process-wide record, NullGraphics. The functions of plat::null write modes, capabilities,
// forced results and the cooperation state into it; NullDirect3D and NullDevice read them at each
// call and write back the calls, draws and parameters they saw. Its mutex guards every field and
// is not recursive, so code holding it must not call record or another function that locks. Pixels
// are the exception: each device owns its back buffer, outside the lock. Cooperation is shared
// too, so losing the device affects all devices at once.
struct NullGraphics {
    std::mutex lock;
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop{};
    D3DCAPS8 caps{};
    bool available = true;
    HRESULT capsResult = D3D_OK;
    HRESULT displayModeResult = D3D_OK;
    HRESULT createResult = D3D_OK;
    HRESULT resetResult = D3D_OK;
    HRESULT presentResult = D3D_OK;
    Cooperation cooperation = Cooperation::Ok;
    bool created = false;
    null::DeviceCreation creation{};
    bool reset = false;
    D3DPRESENT_PARAMETERS resetParams{};
    bool gammaSet = false;
    D3DGAMMARAMP gamma{};
    std::vector<std::string> calls;
    std::deque<null::DrawRecord> draws;
    bool rasterizer = true;
    std::map<std::string, HRESULT> callResults;

    NullGraphics() { restoreDefaults(); }

    // Takes no lock itself: the constructor runs before the object is shared, and resetGraphics
    // already holds the mutex.
    void restoreDefaults() {
        modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                 {800, 600, 60, D3DFMT_X8R8G8B8},
                 {1024, 768, 60, D3DFMT_X8R8G8B8},
                 {1280, 1024, 60, D3DFMT_X8R8G8B8}};
        desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};
        caps = standardCaps(D3DDEVTYPE_HAL);
        available = true;
        capsResult = displayModeResult = createResult = resetResult = presentResult = D3D_OK;
        cooperation = Cooperation::Ok;
        // Clearing the flags is enough to forget creation, resetParams and gamma: their getters
        // copy the value out only while the matching flag is set.
        created = reset = gammaSet = false;
        calls.clear();
        draws.clear();
        rasterizer = true;
        callResults.clear();
    }
};

// A function-local static is built on first use, with thread-safe initialisation, so callers in
// other translation units need no start-up order.
NullGraphics& state() {
    static NullGraphics s;
    return s;
}

// Appends one formatted line to the call log. It locks the state, so callers must have released
// the mutex first or they deadlock. Text beyond 159 characters is cut off, and the format
// attribute lets the compiler check the arguments against the format string.
__attribute__((format(printf, 1, 2))) void record(const char* fmt, ...) {
    char text[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    NullGraphics& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.calls.emplace_back(text);
}

// Bounds the draw history, since each record carries its own copy of the vertices and states. Once
// it is full, the oldest record makes room for the newest.
constexpr size_t kMaxDrawRecords = 65536;

// Returns a copy, so that callers can walk the list without holding the lock while setAdapterModes
// replaces it.
std::vector<D3DDISPLAYMODE> adapterModes() {
    NullGraphics& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.modes;
}

// A device whose state checks come from DeviceBase and whose renderer is backBuffer_. The
// overrides that log do so before delegating, so a call that the base class then refuses still
// appears in the log; Reset and Present log afterwards.
class NullDevice final : public DeviceBase {
public:
    NullDevice(D3DDEVTYPE type, const D3DPRESENT_PARAMETERS& params) : DeviceBase(type, params) {
        resizeBackBuffer();
    }

    // Detaching here and not in the base destructor matters because virtual calls made back into
    // the device still reach NullDevice at this point.
    ~NullDevice() override { detachResources(); }

    HRESULT TestCooperativeLevel() override {
        NullGraphics& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return cooperationResult(s.cooperation);
    }

    // Reads the shared capabilities at each call, so setDeviceCaps also changes what an existing
    // device reports. The result forced by setGetDeviceCapsResult applies to the adapter's query
    // and not to this one.
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
        if (!caps)
            return D3DERR_INVALIDCALL;
        NullGraphics& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        *caps = s.caps;
        caps->DeviceType = type_;
        return D3D_OK;
    }

    // The work sits in resetResult so that its lock is gone by the time record takes the same
    // mutex.
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
        HRESULT hr = resetResult(params);
        record("Reset(%s)", hr == D3D_OK ? "ok" : "failed");
        return hr;
    }

    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        HRESULT hr = D3D_OK;
        {
            // The inner scope ends the lock before record is called. A device that is Lost or
            // NotReset reports D3DERR_DEVICELOST whatever setPresentResult asked for; so after
            // restoreDevice, Present keeps failing until a Reset succeeds.
            NullGraphics& s = state();
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.cooperation != Cooperation::Ok)
                hr = D3DERR_DEVICELOST;
            else
                hr = s.presentResult;
        }
        record("%s", "Present");
        return hr;
    }

    // A null ramp is logged but leaves the last stored ramp and its flag as they were.
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override {
        record("SetGammaRamp(%u)", unsigned(flags));
        if (!ramp)
            return;
        NullGraphics& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        s.gammaSet = true;
        s.gamma = *ramp;
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) override {
        record("Clear(%u,0x%x,0x%08x)", unsigned(count), unsigned(flags), unsigned(color));
        HRESULT hr;
        // checkClear fills hr only when it refuses the request, so hr must not be read on the
        // other path.
        if (!checkClear(count, rects, flags, &hr))
            return hr;
        const int w = int(params_.BackBufferWidth), h = int(params_.BackBufferHeight);
        // Clips to the back buffer, right and bottom edges exclusive. On 640x480, the rectangle
        // (-10, -10, 20, 20) fills x and y from 0 to 19; one wholly outside ends up with x1 >= x2
        // or y1 >= y2 and writes nothing.
        auto fill = [&](int x1, int y1, int x2, int y2) {
            x1 = std::max(x1, 0), y1 = std::max(y1, 0);
            x2 = std::min(x2, w), y2 = std::min(y2, h);
            for (int y = y1; y < y2; ++y)
                for (int x = x1; x < x2; ++x)
                    backBuffer_[size_t(y) * size_t(w) + size_t(x)] = color;
        };
        // No rectangles means the whole target, as in Direct3D.
        if (count == 0)
            fill(0, 0, w, h);
        for (DWORD i = 0; i < count; ++i)
            fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        return D3D_OK;
    }

    HRESULT BeginScene() override {
        record("%s", "BeginScene");
        return DeviceBase::BeginScene();
    }
    HRESULT EndScene() override {
        record("%s", "EndScene");
        return DeviceBase::EndScene();
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) override {
        record("SetTransform(%u)", unsigned(type));
        return DeviceBase::SetTransform(type, matrix);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE type, DWORD value) override {
        record("SetRenderState(%u,%u)", unsigned(type), unsigned(value));
        return DeviceBase::SetRenderState(type, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        record("SetTextureStageState(%u,%u,%u)", unsigned(stage), unsigned(type), unsigned(value));
        return DeviceBase::SetTextureStageState(stage, type, value);
    }
    // Logs whether a texture was given and not its address, which keeps the log text the same from
    // run to run.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
        record("SetTexture(%u,%s)", unsigned(stage), texture ? "texture" : "null");
        return DeviceBase::SetTexture(stage, texture);
    }
    HRESULT ValidateDevice(DWORD* passes) override {
        record("%s", "ValidateDevice");
        return DeviceBase::ValidateDevice(passes);
    }
    HRESULT SetVertexShader(DWORD handle) override {
        record("SetVertexShader(0x%x)", unsigned(handle));
        return DeviceBase::SetVertexShader(handle);
    }

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
        record("SetStreamSource(%u,%s,%u)", unsigned(stream), buffer ? "buffer" : "null", unsigned(stride));
        return DeviceBase::SetStreamSource(stream, buffer, stride);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
        record("DrawPrimitive(%u,%u,%u)", unsigned(type), unsigned(startVertex), unsigned(primitiveCount));
        return DeviceBase::DrawPrimitive(type, startVertex, primitiveCount);
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        record("CreateTexture(%u,%u,%u,0x%x,%u,%u)", width, height, levels, unsigned(usage), unsigned(format),
               unsigned(pool));
        return DeviceBase::CreateTexture(width, height, levels, usage, format, pool, texture);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override {
        record("CreateVertexBuffer(%u,0x%x,0x%x,%u)", length, unsigned(usage), unsigned(fvf), unsigned(pool));
        return DeviceBase::CreateVertexBuffer(length, usage, fvf, pool, buffer);
    }
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override {
        record("CreateImageSurface(%u,%u,%u)", width, height, unsigned(format));
        return DeviceBase::CreateImageSurface(width, height, format, surface);
    }
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override {
        record("GetBackBuffer(%u)", index);
        return DeviceBase::GetBackBuffer(index, type, backBuffer);
    }
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count, IDirect3DSurface8* dest,
                      const POINT* destPoints) override {
        record("CopyRects(%u)", count);
        return DeviceBase::CopyRects(source, sourceRects, count, dest, destPoints);
    }

    // Copies rows from the full-width buffer into packed rows. With a 640-wide buffer and the
    // rectangle (10, 5)-(14, 7), w is 4: row 5 comes from index 3210 and goes to argb[0], row 6
    // comes from 3850 and goes to argb[4].
    bool readBackBuffer(const RECT& r, DWORD* argb) override {
        if (!rectInside(r, params_.BackBufferWidth, params_.BackBufferHeight))
            return false;
        const size_t w = size_t(r.right - r.left);
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(argb + size_t(y - r.top) * w, backBuffer_.data() + size_t(y) * params_.BackBufferWidth + size_t(r.left),
                        w * 4);
        return true;
    }

    // The reverse of readBackBuffer, from packed rows. A rectangle that is empty or reaches
    // outside is refused before anything is written.
    bool writeBackBuffer(const RECT& r, const DWORD* argb) override {
        if (!rectInside(r, params_.BackBufferWidth, params_.BackBufferHeight))
            return false;
        const size_t w = size_t(r.right - r.left);
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(backBuffer_.data() + size_t(y) * params_.BackBufferWidth + size_t(r.left), argb + size_t(y - r.top) * w,
                        w * 4);
        return true;
    }

    // Looks the call up by its exact name; a name without an entry succeeds.
    HRESULT injectedResult(const char* call) override {
        NullGraphics& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.callResults.find(call);
        return it == s.callResults.end() ? D3D_OK : it->second;
    }

protected:
    // Records the draw first and rasterises second. The rasterizer flag is copied out under the
    // lock so that the slow pixel work runs without it.
    HRESULT drawPrimitives(const DrawCall& call) override {
        bool raster;
        {
            NullGraphics& s = state();
            std::lock_guard<std::mutex> guard(s.lock);
            // Dropping the oldest before adding keeps the queue at or below kMaxDrawRecords.
            if (s.draws.size() >= kMaxDrawRecords)
                s.draws.pop_front();
            s.draws.push_back(recordOf(call));
            raster = s.rasterizer;
        }
        if (raster) {
            const RasterTarget target{backBuffer_.data(), int(params_.BackBufferWidth), int(params_.BackBufferHeight),
                                      params_.BackBufferFormat == D3DFMT_A8R8G8B8};
            rasterize(target, call, RasterStates{&world_, &view_, &projection_, renderStates_, stageStates_[0]});
        }
        return D3D_OK;
    }

private:
    // Null parameters, a Lost device and an open scene are refused without touching the
    // cooperation state. Past those checks a failure moves the device to NotReset, even from Ok;
    // success moves it to Ok.
    HRESULT resetResult(D3DPRESENT_PARAMETERS* params) {
        if (!params)
            return D3DERR_INVALIDCALL;
        NullGraphics& s = state();
        std::unique_lock<std::mutex> guard(s.lock);
        if (s.cooperation == Cooperation::Lost)
            return D3DERR_DEVICELOST;
        if (inScene_)
            return D3DERR_INVALIDCALL;
        // A forced failure takes precedence over the check of the parameters.
        HRESULT hr = s.resetResult;
        if (hr == D3D_OK && !validPresentParameters(*params, s.modes))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK) {
            // A failed reset leaves the device waiting for a good one.
            s.cooperation = Cooperation::NotReset;
            return hr;
        }
        s.cooperation = Cooperation::Ok;
        s.reset = true;
        s.resetParams = *params;
        // The mutex is released before the base class is called, because an override reached from
        // there could lock it again.
        guard.unlock();
        // params_ must be set before resizeBackBuffer, which takes the new size from it.
        params_ = *params;
        resetStates();
        resizeBackBuffer();
        return D3D_OK;
    }

    // Runs with the state locked, so it must not call record. Vertices are copied by value, which
    // keeps the record true after the buffer is rewritten. The destination arrays need room for
    // kMaxRenderState and kMaxStageState entries, as std::copy does not check.
    null::DrawRecord recordOf(const DrawCall& call) const {
        null::DrawRecord r{};
        r.type = call.type;
        r.startVertex = call.startVertex;
        r.primitiveCount = call.primitiveCount;
        r.fvf = call.layout.fvf;
        r.stride = call.stride;
        r.texture = call.texture;
        r.world = world_, r.view = view_, r.projection = projection_;
        std::copy(std::begin(renderStates_), std::end(renderStates_), r.renderStates.begin());
        std::copy(std::begin(stageStates_[0]), std::end(stageStates_[0]), r.stage0.begin());
        // The low 16 bits select the coordinate set; the high bits hold Direct3D's coordinate
        // generation flags. 0x00010000 therefore reads set 0. A set the vertex lacks gives -1, and
        // u and v stay 0.
        const int tex = call.layout.texCoords(stageStates_[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        for (UINT i = 0; i < call.vertexCount; ++i) {
            // For startVertex 4 and stride 24, the second vertex (i = 1) is read at byte 120.
            const BYTE* p = call.buffer->data() + size_t(call.startVertex + i) * call.stride;
            // Defaults for parts the layout does not have: rhw 1, opaque white, coordinates 0.
            null::DrawnVertex v{0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
            // One copy fills x, y and z, so these must stay three adjacent floats in DrawnVertex.
            // memcpy also avoids any demand on the alignment of the vertex data.
            std::memcpy(&v.x, p, 12);
            if (call.layout.pretransformed)
                std::memcpy(&v.rhw, p + 12, 4);
            if (call.layout.diffuse >= 0)
                std::memcpy(&v.diffuse, p + call.layout.diffuse, 4);
            if (tex >= 0) {
                std::memcpy(&v.u, p + tex, 4);
                std::memcpy(&v.v, p + tex + 4, 4);
            }
            r.vertices.push_back(v);
        }
        return r;
    }

    // assign resizes and also clears old pixels, so after creation and after each successful reset
    // every pixel is 0, alpha included.
    void resizeBackBuffer() {
        backBuffer_.assign(size_t(params_.BackBufferWidth) * size_t(params_.BackBufferHeight), 0);
    }

    // 0xAARRGGBB pixels, top row first, without padding: (x, y) is at y * BackBufferWidth + x. The
    // width comes from params_, so the two have to change together.
    std::vector<DWORD> backBuffer_;
};

// Holds no state beyond its reference count; two instances see the same modes, results and
// capabilities.
class NullDirect3D final : public RefCounted<IDirect3D8> {
public:
    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
        if (adapter != D3DADAPTER_DEFAULT || !id)
            return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER8{};
        std::snprintf(id->Driver, sizeof(id->Driver), "null");
        std::snprintf(id->Description, sizeof(id->Description), "Null display adapter");
        // Four 16-bit parts from the top down, which read as version 1.0.0.1.
        id->DriverVersion.QuadPart = (int64_t(1) << 48) | (int64_t(0) << 32) | 1;
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        return adapter == D3DADAPTER_DEFAULT ? UINT(adapterModes().size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
        if (adapter != D3DADAPTER_DEFAULT || !out)
            return D3DERR_INVALIDCALL;
        // The bound check and the read use the same snapshot, so a change of the mode list between
        // them cannot put the index out of range.
        std::vector<D3DDISPLAYMODE> modes = adapterModes();
        if (mode >= modes.size())
            return D3DERR_INVALIDCALL;
        *out = modes[mode];
        return D3D_OK;
    }

    // The desktop mode is stored apart from the mode list and need not be one of its entries. A
    // forced failure leaves the output untouched.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
        if (adapter != D3DADAPTER_DEFAULT || !out)
            return D3DERR_INVALIDCALL;
        NullGraphics& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.displayModeResult != D3D_OK)
            return s.displayModeResult;
        *out = s.desktop;
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (!supportedDevice(adapter, type) || !caps)
            return D3DERR_INVALIDCALL;
        NullGraphics& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.capsResult != D3D_OK)
            return s.capsResult;
        *caps = s.caps;
        // The stored block is shared by device types, so the type asked for is written over the
        // stored one.
        caps->DeviceType = type;
        return D3D_OK;
    }

    // Clears the output first, so a failure after that leaves null there. The attempt is logged
    // before validation, and nothing in the shared state besides the log changes until all checks
    // have passed.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        record("CreateDevice(%u,0x%x)", unsigned(type), unsigned(behaviorFlags));
        if (!validCreateRequest(adapter, type, behaviorFlags) || !params)
            return D3DERR_INVALIDCALL;
        NullGraphics& s = state();
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // A forced result comes before the capability and mode checks, so it is returned even
            // for parameters those would refuse.
            if (s.createResult != D3D_OK)
                return s.createResult;
            // Taking the transform-and-light bit away with setDeviceCaps makes hardware vertex
            // processing fail here, while software processing can still succeed.
            if ((behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
                !(s.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
                return D3DERR_INVALIDCALL;
            if (!validPresentParameters(*params, s.modes))
                return D3DERR_INVALIDCALL;
            s.created = true;
            s.creation = {type, focusWindow, behaviorFlags, *params};
            // A new device starts usable even if loseDevice was called before; as the state is
            // shared, this also revives an older device.
            s.cooperation = Cooperation::Ok;
        }
        *device = new NullDevice(type, *params);
        return D3D_OK;
    }
};

} // namespace

// Returns null while Direct3D is set unavailable. Otherwise the new object starts with one
// reference, which belongs to the caller.
IDirect3D8* createNullDirect3D() {
    NullGraphics& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.available)
            return nullptr;
    }
    return new NullDirect3D();
}

} // namespace plat::d3d

namespace plat::null {

using plat::d3d::Cooperation;
using plat::d3d::NullGraphics;
using plat::d3d::state;

namespace {

// Sets one field, chosen by member pointer, under the lock. Field and Value are deduced
// separately, so the value only has to be assignable to the field.
template <class Field, class Value> void assign(Field NullGraphics::*field, const Value& value) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.*field = value;
}

} // namespace

void resetGraphics() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.restoreDefaults();
}

// Takes effect for later enumeration, creation and reset; a device already made keeps its current
// size.
void setAdapterModes(const std::vector<D3DDISPLAYMODE>& modes) {
    assign(&NullGraphics::modes, modes);
}

void setDesktopMode(const D3DDISPLAYMODE& mode) {
    assign(&NullGraphics::desktop, mode);
}

D3DCAPS8 defaultDeviceCaps() {
    return plat::d3d::standardCaps(D3DDEVTYPE_HAL);
}

void setDeviceCaps(const D3DCAPS8& caps) {
    assign(&NullGraphics::caps, caps);
}

// Checked when the interface is created, so objects that already exist go on working.
void setDirect3DAvailable(bool available) {
    assign(&NullGraphics::available, available);
}

void setGetDeviceCapsResult(HRESULT hr) {
    assign(&NullGraphics::capsResult, hr);
}

void setGetAdapterDisplayModeResult(HRESULT hr) {
    assign(&NullGraphics::displayModeResult, hr);
}

void setCreateDeviceResult(HRESULT hr) {
    assign(&NullGraphics::createResult, hr);
}

// Enters Lost from any state. From there Reset returns D3DERR_DEVICELOST until restoreDevice has
// been called.
void loseDevice() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cooperation = Cooperation::Lost;
}

// Moves Lost to NotReset and not to Ok: the device becomes usable again only through a successful
// Reset. In any other state the call does nothing.
void restoreDevice() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.cooperation == Cooperation::Lost)
        s.cooperation = Cooperation::NotReset;
}

// Stays in force for each later Reset until it is set again or resetGraphics restores D3D_OK.
void setResetResult(HRESULT hr) {
    assign(&NullGraphics::resetResult, hr);
}

void setPresentResult(HRESULT hr) {
    assign(&NullGraphics::presentResult, hr);
}

// The return value tells whether a device was created since the last resetGraphics; pass null to
// ask just that. Failed attempts leave the stored parameters of the last success in place.
bool lastDeviceCreation(DeviceCreation* creation) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.created && creation)
        *creation = s.creation;
    return s.created;
}

// Reports the last successful reset; a refused one does not replace it.
bool lastResetParameters(D3DPRESENT_PARAMETERS* params) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.reset && params)
        *params = s.resetParams;
    return s.reset;
}

std::vector<std::string> deviceCalls() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.calls;
}

void clearDeviceCalls() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.calls.clear();
}

// Oldest first, as a copy that later draws and clearDrawRecords do not affect.
std::vector<DrawRecord> drawRecords() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return std::vector<DrawRecord>(s.draws.begin(), s.draws.end());
}

void clearDrawRecords() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.draws.clear();
}

// When off, draws are still recorded but leave the back buffer alone; Clear and writeBackBuffer go
// on changing it.
void setRasterizer(bool enabled) {
    assign(&NullGraphics::rasterizer, enabled);
}

// D3D_OK removes the entry, so the map holds just the names with a forced result, and
// injectedResult treats a missing name as success.
void setCallResult(const std::string& call, HRESULT hr) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (hr == D3D_OK)
        s.callResults.erase(call);
    else
        s.callResults[call] = hr;
}

// False until a non-null ramp has been set, and then the output is left as it was.
bool lastGammaRamp(D3DGAMMARAMP* ramp) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.gammaSet && ramp)
        *ramp = s.gamma;
    return s.gammaSet;
}

} // namespace plat::null
