// Test scaffolding for graphics code on the null backend: a windowed QelGraphics
// under a bare engine root, its log at hand, and a device spy put in front of the
// null device that notes the draw calls, can fail buffer creation, locks,
// validation and the back buffer, and lets a test draw into the back buffer just before a scene ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/media_backend.h"
#include "support/TestRoot.h"

namespace test {

// A vertex buffer of the null device with a lock that can be made to fail.
class BufferSpy final : public IDirect3DVertexBuffer8 {
public:
    // Takes over the reference that creation gave on `inner` without adding one. `lockResult`
    // stays a pointer, so a buffer already made follows later changes to the device spy's setting.
    BufferSpy(IDirect3DVertexBuffer8* inner, const HRESULT* lockResult)
        : inner(inner), lockResult(lockResult) {}

    // Counts references on the spy alone; `inner` keeps its single reference until the last
    // Release() here gives it up.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        // The count is copied to a local because `delete this` below ends the life of `refs`
        // before the return.
        const ULONG left = --refs;
        if (left == 0) {
            inner->Release();
            delete this;
        }
        return left;
    }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override { return inner->GetDesc(desc); }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
        // Counted before the failure check, so `locks` and `lastLockFlags` cover refused locks
        // too. On a refusal `data` is left untouched.
        ++locks;
        lastLockFlags = flags;
        if (FAILED(*lockResult))
            return *lockResult;
        return inner->Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return inner->Unlock(); }

    IDirect3DVertexBuffer8* inner;
    // Points into the DeviceSpy that made this buffer, so that spy must outlive any Lock().
    const HRESULT* lockResult;
    ULONG refs = 1;
    int locks = 0;
    DWORD lastLockFlags = 0;
};

// Forwards every call to the null device; notes what draws need.
class DeviceSpy final : public IDirect3DDevice8 {
public:
    explicit DeviceSpy(IDirect3DDevice8* inner) : inner(inner) {}

    // Reference counts go straight to the null device. Releasing the device through the spy
    // therefore never deletes the spy, which belongs to the fixture.
    ULONG AddRef() override { return inner->AddRef(); }
    ULONG Release() override { return inner->Release(); }
    HRESULT TestCooperativeLevel() override { return inner->TestCooperativeLevel(); }
    UINT GetAvailableTextureMem() override { return inner->GetAvailableTextureMem(); }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override { return inner->GetDeviceCaps(caps); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override { return inner->Reset(params); }
    HRESULT Present(const RECT* s, const RECT* d, HWND w, const RGNDATA* r) override {
        return inner->Present(s, d, w, r);
    }
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override {
        if (FAILED(backBufferResult)) {
            *surface = nullptr;
            return backBufferResult;
        }
        return inner->GetBackBuffer(index, type, surface);
    }
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override { inner->SetGammaRamp(flags, ramp); }
    HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        return inner->CreateTexture(w, h, levels, usage, format, pool, texture);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override {
        // Noted before the failure check, so refused creations appear in `calls` as well. Length
        // and pool are decimal, usage and format hexadecimal: 64, 8, 0x104 and 0 give
        // "CreateVertexBuffer(64,0x8,0x104,0)".
        note("CreateVertexBuffer(%u,0x%x,0x%x,%u)", unsigned(length), unsigned(usage), unsigned(fvf),
             unsigned(pool));
        if (FAILED(createBufferResult)) {
            *buffer = nullptr;
            return createBufferResult;
        }
        IDirect3DVertexBuffer8* made = nullptr;
        // Only a buffer that was really made gets wrapped; the wrapper then owns the reference in
        // `made`. If the null device itself fails, the caller gets null and that device's own
        // result.
        const HRESULT hr = inner->CreateVertexBuffer(length, usage, fvf, pool, &made);
        *buffer = SUCCEEDED(hr) ? new BufferSpy(made, &lockResult) : nullptr;
        return hr;
    }
    HRESULT CreateImageSurface(UINT w, UINT h, D3DFORMAT format, IDirect3DSurface8** surface) override {
        return inner->CreateImageSurface(w, h, format, surface);
    }
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count, IDirect3DSurface8* dest,
                      const POINT* points) override {
        return inner->CopyRects(source, rects, count, dest, points);
    }
    HRESULT BeginScene() override { return inner->BeginScene(); }
    HRESULT EndScene() override {
        // The scene is still open here, so the callback may draw. It gets the null device rather
        // than the spy, so its calls are not noted and skip the stage state filter.
        if (beforeEndScene)
            beforeEndScene(inner);
        return inner->EndScene();
    }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override {
        return inner->Clear(count, rects, flags, color, z, stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
        return inner->SetTransform(state, m);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override {
        return inner->GetTransform(state, m);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        note("SetRenderState(%u,0x%x)", unsigned(state), unsigned(value));
        return inner->SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        return inner->GetRenderState(state, value);
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
        // Only null or not null is kept, since a pointer value would differ from run to run and
        // could not be compared with fixed text.
        note("SetTexture(%u,%s)", unsigned(stage), texture ? "texture" : "null");
        return inner->SetTexture(stage, texture);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        // The caller is not told of a changed value; GetTextureStageState() asks the null device,
        // which was handed the filtered one.
        if (stageStateFilter)
            value = stageStateFilter(stage, type, value);
        return inner->SetTextureStageState(stage, type, value);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        return inner->GetTextureStageState(stage, type, value);
    }
    HRESULT ValidateDevice(DWORD* passes) override {
        if (FAILED(validateResult)) {
            *passes = 0;
            return validateResult;
        }
        return inner->ValidateDevice(passes);
    }
    HRESULT SetVertexShader(DWORD handle) override { return inner->SetVertexShader(handle); }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override {
        note("SetStreamSource(%u,%s,%u)", unsigned(stream), buffer ? "buffer" : "null", unsigned(stride));
        // The null device must be given its own buffer, not the wrapper. The cast yields null for
        // a null buffer and for one made before the spy was installed, and both are then passed on
        // as they came.
        auto* spy = dynamic_cast<BufferSpy*>(buffer);
        return inner->SetStreamSource(stream, spy ? spy->inner : buffer, stride);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT first, UINT count) override {
        note("DrawPrimitive(%u,%u,%u)", unsigned(type), unsigned(first), unsigned(count));
        return inner->DrawPrimitive(type, first, count);
    }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override {
        return inner->GetTexture(stage, texture);
    }
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override {
        // The buffer comes straight from the null device, without a BufferSpy around it.
        return inner->GetStreamSource(stream, buffer, stride);
    }
    HRESULT GetVertexShader(DWORD* handle) override { return inner->GetVertexShader(handle); }

    // The draws noted, in order ("DrawPrimitive(5,0,2)").
    std::vector<std::string> draws() const {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The result is a fresh copy that later draws do not change.
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind("DrawPrimitive", 0) == 0)
                out.push_back(call);
        return out;
    }

    // Not owned: the spy neither adds a reference when built nor drops one when destroyed.
    IDirect3DDevice8* inner;
    // Holds the calls of the methods that use note(), in call order, and is not emptied between
    // scenes.
    std::vector<std::string> calls;
    // This and the three results below work as switches: a failure code is returned in place of
    // the forwarded call until the test sets it back, while any success code lets the call
    // through.
    HRESULT createBufferResult = D3D_OK;
    HRESULT lockResult = D3D_OK;
    HRESULT validateResult = D3D_OK;
    HRESULT backBufferResult = D3D_OK;
    // Runs inside every scene, on the null device, before it ends.
    std::function<void(IDirect3DDevice8*)> beforeEndScene;
    // The value a texture stage state is really set to (a driver that gets one wrong).
    std::function<DWORD(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)> stageStateFilter;

private:
    // The format string is argument 2 because the hidden `this` counts as argument 1; the
    // attribute lets the compiler check the values against it.
    __attribute__((format(printf, 2, 3))) void note(const char* fmt, ...) {
        // Text beyond 159 characters would be cut, not overrun, as vsnprintf keeps room for the
        // terminator.
        char text[160];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(text, sizeof(text), fmt, args);
        va_end(args);
        calls.emplace_back(text);
    }
};

// A bare root with a logger, a user configuration and a window; the graphics start
// windowed on the null backend with start().
class GraphicsFixture : public ::testing::Test {
protected:
    static constexpr UINT kTitleId = 9302;
    static constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

    void SetUp() override {
        // Static, so it is built once at the first SetUp() and stays for later tests; LoadFrame()
        // below uses the same id.
        static const AfxStringResource title(kTitleId, "Graphics Fixture");
        plat::null::resetGraphics();
        plat::null::resetWindows();
        root.root->logger = new Logger;
        root.root->config = new MemoryIniFile(root.dir.file("user.cfg"));
        auto* frame = new CFrameWnd;
        // A failure leaves SetUp() at once and the test body is skipped, but TearDown() still
        // runs.
        ASSERT_TRUE(frame->LoadFrame(kTitleId, kGameStyle));
        root.root->hWindowHandle = frame->m_hWnd;
    }
    void TearDown() override {
        // The graphics go first, while logger, configuration, window and any spy still exist.
        // Deleting null is harmless for a test that never called start().
        delete graphics;
        graphics = nullptr;
        root.root->graphics = nullptr;
        delete root.root->config;
        root.root->config = nullptr;
        delete root.root->logger;
        root.root->logger = nullptr;
        HWND window = root.root->hWindowHandle;
        // A test may have closed the window already, so the handle is checked first.
        if (IsWindow(window))
            DestroyWindow(window); // the frame deletes itself
        plat::null::resetWindows();
        plat::null::resetGraphics();
    }

    MemoryIniFile& config() { return *root.root->config; }

    // Windowed at 800 x 600 unless the configuration says otherwise.
    void start() {
        // A test that wants another mode writes the key before calling start(); the default fills
        // in only a missing one.
        if (!config().hasKey("QelGraphics", "bFullScreen"))
            config().setBool("QelGraphics", "bFullScreen", false);
        graphics = new QelGraphics;
        root.root->graphics = graphics;
    }
    // Puts the spy in front of the device; it stays there until the graphics go.
    void spyOnDevice() {
        // Needs start() first, and is meant for one call per test: a second spy would wrap the
        // first, which this assignment destroys. Device calls made during start() are not noted.
        spy = std::make_unique<DeviceSpy>(graphics->dxDevice);
        graphics->dxDevice = spy.get();
    }

    std::string logText() const {
        // Binary mode keeps the "\r\n" pairs that logMessages() splits on. A log that cannot be
        // opened reads as an empty string.
        std::ifstream in(root.root->logger->logPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The messages of the log lines of `function`, in order.
    std::vector<std::string> logMessages(const std::string& function) const {
        const std::string text = logText();
        // The mark is found anywhere in a line, so "Init" also picks up a line holding
        // "Graphics::Init(): ok" and yields "ok".
        const std::string mark = function + "(): ";
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            // A last line without a line break still counts. In "A(): x\r\nB(): y" the first line
            // ends at 6 and the next starts at 8; the second ends at 14, `start` becomes 16 and
            // the loop stops.
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t at = line.find(mark);
            if (at != std::string::npos)
                out.push_back(line.substr(at + mark.size()));
            start = end + 2;
        }
        return out;
    }

    TestRoot root;
    QelGraphics* graphics = nullptr;
    // Destroyed with the fixture, after TearDown() has deleted the graphics that still point to
    // it.
    std::unique_ptr<DeviceSpy> spy;
};

} // namespace test
