// What the Direct3D layer costs over plain GL: 2000 textured, tinted quads per
// frame at 800 x 600 on the offscreen GL backend, drawn the way the engine
// draws a Quad (world matrix, colour stages, texture, its own four-vertex
// buffer as a strip) and the same quads drawn with direct GL calls. The goal
// is a layer within 20 % of plain GL; compare the two times per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"
#include "qelplat/gl_reference.h"
#include "qelplat/media_backend.h"

namespace {

// Two benchmarks draw the same quad list with the same camera on a fresh Display: BM_LayerQuads
// issues each quad through IDirect3DDevice8, BM_PlainGLQuads hands the whole list to a
// plat::glref::QuadBatch. Both lists match because quads() starts from a fixed seed. Window,
// texture and buffer creation stay outside the timed loops. Without a device, both skip with an
// error.
constexpr UINT kTitleId = 9301;
const AfxStringResource title(kTitleId, "D3D GL Bench");
constexpr UINT kWidth = 800, kHeight = 600;
constexpr int kQuads = 2000;

// A window, the Direct3D object and a device on it, gone with the scope.
struct Display {
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;

    // Each early return leaves the later members null, so callers need to test only device and the
    // destructor can undo a half-built display. The driver variable and the backend are set before
    // the window is made, since they decide what kind of window it is.
    Display() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::selectBackend(plat::Backend::Real);
        auto* frame = new CFrameWnd;
        if (!frame->LoadFrame(kTitleId, WS_CAPTION | WS_SYSMENU))
            return;
        hwnd = frame->m_hWnd;
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d)
            return;
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        if (d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                              &device) != D3D_OK)
            device = nullptr;
    }
    ~Display() {
        // Releases in reverse order of creation; the backend goes back to Null last, so the window
        // is destroyed under the backend that made it.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        plat::selectBackend(plat::Backend::Null);
    }
};

// 32-unit quads spread over the field, a few colours, some half transparent.
std::vector<plat::glref::Quad> quads() {
    std::vector<plat::glref::Quad> out;
    uint32_t x = 12345;
    // A linear congruential step whose bits 16 to 30 are used. The first call gives 7584; 7584 %
    // 800 is 384, so the first quad has x = -16. Braced initialisers evaluate left to right, so x
    // always takes its number before y.
    auto next = [&x] { return (x = x * 214013u + 2531011u) >> 16 & 0x7FFF; };
    static constexpr DWORD colors[4] = {0xFFFFFFFF, 0xFFFF8040, 0x80FFFFFF, 0xFF40C0FF};
    for (int i = 0; i < kQuads; ++i)
        out.push_back({float(next() % kWidth) - kWidth / 2.0f, float(next() % kHeight) - kHeight / 2.0f, 32.0f,
                       colors[i % 4]});
    return out;
}

// The engine's camera: 90 degrees wide, half a field width back.
void camera(D3DXMATRIX* view, D3DXMATRIX* projection) {
    // A view 2 wide at distance 1 is 800 wide at distance 400, where the view matrix puts the
    // quads, so one world unit covers one pixel.
    D3DXMatrixPerspectiveLH(projection, 2.0f, 2.0f * float(kHeight) / float(kWidth), 1.0f, 1048576.0f);
    D3DXMatrixIdentity(view);
    // The half-unit shift left and up is half a pixel; Direct3D 8 has its pixel centres at whole
    // coordinates, and this lines texels up with them.
    view->_41 = -0.5f, view->_42 = 0.5f, view->_43 = kWidth / 2.0f;
}

void BM_LayerQuads(benchmark::State& state) {
    Display display;
    IDirect3DDevice8* d = display.device;
    if (!d) {
        state.SkipWithError("no GL device");
        return;
    }
    D3DXMATRIX view, projection;
    camera(&view, &projection);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetTransform(D3DTS_VIEW, &view);
    // The engine's global state.
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline. It must
    // agree with the field order of Vertex below.
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);

    IDirect3DTexture8* texture = nullptr;
    D3DXCreateTexture(d, 256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    // Pitch is in bytes, hence the division by 4 to step in DWORDs. The multiplication wraps at 32
    // bits and the shift leaves 24, so alpha stays 0xFF: texel (1, 0) becomes 0xFF9E3779.
    for (UINT y = 0; y < 256; ++y)
        for (UINT x = 0; x < 256; ++x)
            static_cast<DWORD*>(locked.pBits)[y * UINT(locked.Pitch) / 4 + x] =
                0xFF000000u | DWORD((y * 256 + x) * 2654435761u >> 8);
    texture->UnlockRect(0);

    struct Vertex {
        float x, y, z;
        DWORD color;
        float u, v;
    };
    const std::vector<plat::glref::Quad> qs = quads();
    std::vector<IDirect3DVertexBuffer8*> buffers;
    for (const plat::glref::Quad& q : qs) {
        const float h = q.size / 2;
        // Corners are centred on the origin, so the world matrix alone places the quad. The order
        // top left, top right, bottom left, bottom right lets a strip form two triangles from four
        // vertices.
        const Vertex v[4] = {{-h, h, 0, q.color, 0, 0},
                             {h, h, 0, q.color, 1, 0},
                             {-h, -h, 0, q.color, 0, 1},
                             {h, -h, 0, q.color, 1, 1}};
        IDirect3DVertexBuffer8* vb = nullptr;
        d->CreateVertexBuffer(sizeof(v), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                              D3DPOOL_MANAGED, &vb);
        BYTE* data = nullptr;
        vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, v, sizeof(v));
        vb->Unlock();
        buffers.push_back(vb);
    }
    D3DXMATRIX world;
    // Set once: the loop rewrites just the two translation cells, and the rest must stay identity.
    D3DXMatrixIdentity(&world);
    for (auto _ : state) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        for (size_t i = 0; i < qs.size(); ++i) {
            // Renderable::render, then Quad::render through VertexBuffer::draw.
            world._41 = qs[i].x, world._42 = qs[i].y;
            d->SetTransform(D3DTS_WORLD, &world);
            // Multiplying by white or by full alpha changes nothing, so the stage then selects its
            // first argument, by default the texture. Colour and alpha are decided apart:
            // 0x80FFFFFF selects colour but modulates alpha, 0xFFFF8040 the reverse.
            const bool white = (qs[i].color & 0xFFFFFF) == 0xFFFFFF, opaque = qs[i].color >> 24 == 0xFF;
            d->SetTextureStageState(0, D3DTSS_COLOROP, white ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, opaque ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
            d->SetTexture(0, texture);
            d->SetStreamSource(0, buffers[i], sizeof(Vertex));
            d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        d->EndScene();
        // GL may run commands after the calls return; without the readback the loop could time
        // little more than their submission.
        DWORD pixel = 0;
        plat::readBackBufferPixel(d, 0, 0, &pixel); // waits for the frame
        benchmark::DoNotOptimize(pixel);
    }
    // A Direct3D 8 device holds references to its bound texture and stream, so both are unbound
    // before the releases below.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    for (IDirect3DVertexBuffer8* vb : buffers)
        vb->Release();
    texture->Release();
    state.counters["quads"] = kQuads;
}
BENCHMARK(BM_LayerQuads)->Unit(benchmark::kMillisecond);

void BM_PlainGLQuads(benchmark::State& state) {
    Display display;
    if (!display.device) {
        state.SkipWithError("no GL device");
        return;
    }
    D3DXMATRIX view, projection;
    camera(&view, &projection);
    auto batch = plat::glref::QuadBatch::create(display.device, quads(), view, projection, 256);
    if (!batch) {
        state.SkipWithError("not a GL device");
        return;
    }
    for (auto _ : state)
        batch->drawFrame();
    // Drops the batch while the device it was created from still exists.
    batch.reset();
    state.counters["quads"] = kQuads;
}
BENCHMARK(BM_PlainGLQuads)->Unit(benchmark::kMillisecond);

} // namespace
