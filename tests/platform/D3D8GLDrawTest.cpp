// Drawing through the real Direct3D backend (Mesa's software GL, offscreen):
// textured, tinted and blended quads read back at known pixels with
// Direct3D's pixel-centre rule, the stage operations, the alpha test,
// addressing and filtering, textures changed after upload, managed resources
// through a reset, the back-buffer copies, and an engine-like scene drawn by
// both backends that must agree pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/DrawScenarios.h"
#include "platform/GLDeviceTest.h"
#include "platform/QuadDrawing.h"
#include "qelplat/d3dx8.h"

namespace {

constexpr UINT kTitleId = 9202;
const AfxStringResource title(kTitleId, "GL Draw Test");
constexpr UINT kWidth = 64, kHeight = 48;

class D3D8GLDrawTest : public test::GLDeviceTest {
protected:
    D3D8GLDrawTest() : GLDeviceTest(kTitleId) {}

    void SetUp() override {
        GLDeviceTest::SetUp();
        ASSERT_EQ(createDevice(kWidth, kHeight), D3D_OK);
        test::engineStates(device, kWidth, kHeight);
    }
    void TearDown() override {
        for (IUnknown* r : owned)
            r->Release();
        owned.clear();
        GLDeviceTest::TearDown();
    }

    template <class T> T* keep(T* resource) {
        if (resource)
            owned.push_back(resource);
        return resource;
    }

    void draw(IDirect3DVertexBuffer8* vb, IDirect3DTexture8* texture) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        test::drawQuad(device, vb, texture);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    void clear(DWORD color) { ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK); }

    std::vector<IUnknown*> owned;
};

class GLStageTest : public D3D8GLDrawTest, public ::testing::WithParamInterface<test::StageCase> {};

// The same table the null backend runs: both must give these colours.
TEST_P(GLStageTest, QuadHasTheCombinedColourOnItsPixelsOnly) {
    const test::StageCase& c = GetParam();
    test::drawStageCase(device, kWidth, kHeight, c);
    test::expectQuadPixels(device, c.expected, c.background | 0xFF000000u, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, GLStageTest, ::testing::ValuesIn(test::stageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D8GLDrawTest, TexelsMapOntoPixelsAndAddressModesApply) {
    test::texelsMapOntoPixelsAndAddressModesApply(device, 10, 20);
}

TEST_F(D3D8GLDrawTest, PointAndLinearFilteringDiffer) {
    test::pointAndLinearFilteringDiffer(device);
}

// Pixels written after the first upload reach the drawn texture: a locked
// sub-rectangle, and an image copied in with D3DX.
TEST_F(D3D8GLDrawTest, TextureChangesAfterUploadAreDrawn) {
    IDirect3DTexture8* t = keep(test::makeTexture(device, 4, 4, std::vector<DWORD>(16, 0xFF000080)));
    IDirect3DVertexBuffer8* vb = keep(test::makeQuad(device, 0, 0, 4, 4, 0xFFFFFFFF));
    draw(vb, t);
    EXPECT_EQ(pixel(2, 1), 0xFF000080u);

    const RECT r = {2, 1, 3, 2};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, &r, 0), D3D_OK);
    const DWORD red = 0xFFFF0000;
    std::memcpy(locked.pBits, &red, 4);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);

    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    const DWORD greens[2] = {0xFF00FF00, 0xFF00C000};
    const RECT source = {0, 0, 2, 1}, dest = {0, 3, 2, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &dest, greens, D3DFMT_A8R8G8B8, 8, nullptr, &source,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    level->Release();
    draw(vb, t);
    EXPECT_EQ(pixel(2, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 1), 0xFF000080u);
    EXPECT_EQ(pixel(0, 3), 0xFF00FF00u);
    EXPECT_EQ(pixel(1, 3), 0xFF00C000u);
    EXPECT_EQ(pixel(2, 3), 0xFF000080u);
}

TEST_F(D3D8GLDrawTest, ManagedResourcesSurviveAReset) {
    IDirect3DTexture8* t = keep(test::makeTexture(device, 2, 1, {0xFF123456, 0xFF654321}));
    IDirect3DVertexBuffer8* vb = keep(test::makeQuad(device, 0, 0, 2, 1, 0xFFFFFFFF));
    D3DPRESENT_PARAMETERS bigger = windowed(80, 60);
    ASSERT_EQ(device->Reset(&bigger), D3D_OK);
    test::engineStates(device, 80, 60); // a reset restores the default states
    clear(0xFF000000);
    draw(vb, t);
    EXPECT_EQ(pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(pixel(1, 0), 0xFF654321u);
    EXPECT_EQ(pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// The screenshot path: the back buffer read into an image surface matches the
// pixels, rows from the top, opaque.
TEST_F(D3D8GLDrawTest, BackBufferCopiesMatchThePixels) {
    clear(0xFF204080);
    IDirect3DVertexBuffer8* vb = keep(test::makeQuad(device, 5, 2, 9, 7, 0xFFFF8000));
    draw(vb, nullptr);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &image), D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(image, nullptr, nullptr, back, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    IDirect3DSurface8* same = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, &same), D3D_OK);
    ASSERT_EQ(device->CopyRects(back, nullptr, 0, same, nullptr), D3D_OK);

    D3DLOCKED_RECT a{}, b{};
    ASSERT_EQ(image->LockRect(&a, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(same->LockRect(&b, nullptr, D3DLOCK_READONLY), D3D_OK);
    int mismatches = 0;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x) {
            DWORD pa = 0, pb = 0;
            std::memcpy(&pa, static_cast<BYTE*>(a.pBits) + y * a.Pitch + x * 4, 4);
            std::memcpy(&pb, static_cast<BYTE*>(b.pBits) + y * b.Pitch + x * 4, 4);
            const DWORD want = pixel(x, y);
            mismatches += pa != want || (pb | 0xFF000000u) != want;
        }
    EXPECT_EQ(mismatches, 0);
    DWORD corner = 0, inside = 0;
    std::memcpy(&corner, a.pBits, 4);
    std::memcpy(&inside, static_cast<BYTE*>(a.pBits) + 2 * a.Pitch + 5 * 4, 4);
    EXPECT_EQ(corner, 0xFF204080u);
    EXPECT_EQ(inside, 0xFFFF8000u);
    image->UnlockRect();
    same->UnlockRect();
    image->Release();
    same->Release();
    back->Release();
}

TEST_F(D3D8GLDrawTest, ALockableBackBufferIsWrittenOnUnlock) {
    device->Release();
    device = nullptr;
    test::lockableBackBufferIsWrittenOnUnlock(d3d, hwnd, kWidth, kHeight, &device);
}

TEST_F(D3D8GLDrawTest, PretransformedVerticesArePixels) {
    test::pretransformedVerticesArePixels(device);
}

TEST_F(D3D8GLDrawTest, CullingFollowsTheWinding) {
    test::cullingFollowsTheWinding(device);
}

// The GL objects go with the device; textures and buffers released later only
// drop their CPU copies.
TEST_F(D3D8GLDrawTest, ResourcesOutliveTheirDevice) {
    IDirect3DTexture8* t = test::makeTexture(device, 2, 2, std::vector<DWORD>(4, 0xFFFFFFFF));
    IDirect3DVertexBuffer8* vb = test::makeQuad(device, 0, 0, 2, 2, 0xFFFFFFFF);
    draw(vb, t);
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
}

// An engine-like frame: the 90-degree perspective, the camera half a field
// width back with the default texel alignment, tinted, blended and factor
// coloured quads with every stage setup the engine uses (modulated, the
// texture's colour or alpha alone, the alpha capture's factor colour). The GL
// renderer and the null backend's rasteriser agree.
void drawEngineScene(IDirect3DDevice8* d, std::vector<IUnknown*>& owned) {
    test::engineStates(d, kWidth, kHeight);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveLH(&projection, 2.0f, 2.0f * 0.75f, 1.0f, 1048576.0f);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    view._41 = -0.5f, view._42 = 0.5f, view._43 = float(kWidth) / 2; // eye at (0.5, -0.5, -32)
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetTransform(D3DTS_VIEW, &view);
    std::vector<DWORD> texels(8 * 8);
    for (int i = 0; i < 64; ++i)
        texels[size_t(i)] = 0xFF000000u | DWORD((i % 8) * 32) << 16 | DWORD((i / 8) * 32) << 8 | 0x40;
    IDirect3DTexture8* pattern = test::makeTexture(d, 8, 8, texels);
    IDirect3DTexture8* glass = test::makeTexture(d, 1, 1, {0x80FFFFFF});
    owned.push_back(pattern);
    owned.push_back(glass);
    // Quads in world units, y up: centred squares placed by the world matrix.
    struct Item {
        float x, y, size, angle;
        DWORD color, factor;
        IDirect3DTexture8* texture;
        bool tfactor;
        DWORD colorOp = D3DTOP_MODULATE, alphaOp = D3DTOP_MODULATE;
    };
    const Item items[] = {
        {-20, 8, 8, 0, 0xFFFFFFFF, 0, pattern, false},
        {-14, 4, 8, 0, 0x80FF8040, 0, glass, false},
        {10, -6, 16, 0, 0xFFFFFFFF, 0xFF40FF80, pattern, true},
        {16, 10, 10, 0.5f, 0xFF2060FF, 0, nullptr, false},
        {-22, -14, 8, 0, 0x80FFFFFF, 0, pattern, false, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
        {-8, -12, 8, 0, 0xFF80FF40, 0, glass, false, D3DTOP_MODULATE, D3DTOP_SELECTARG1},
        {-2, 12, 8, 0.3f, 0xFFFFFFFF, 0x60FF80FF, pattern, true, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
        {26, -16, 6, 0, 0xFFFFFFFF, 0xFFFFFFFF, glass, true, D3DTOP_SELECTARG2, D3DTOP_MODULATE},
        {2, -18, 6, 0, 0xC0FF4080, 0, nullptr, false, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
    };
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    d->BeginScene();
    for (const Item& it : items) {
        const float h = it.size / 2;
        const test::QelVertex quad[4] = {{-h, h, 0, it.color, 0, 0},
                                         {h, h, 0, it.color, 1, 0},
                                         {-h, -h, 0, it.color, 0, 1},
                                         {h, -h, 0, it.color, 1, 1}};
        IDirect3DVertexBuffer8* vb = nullptr;
        d->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, test::kQelFvf, D3DPOOL_MANAGED, &vb);
        owned.push_back(vb);
        BYTE* data = nullptr;
        vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, quad, sizeof(quad));
        vb->Unlock();
        D3DXMATRIX world;
        D3DXMatrixRotationYawPitchRoll(&world, 0, 0, it.angle);
        world._41 = it.x, world._42 = it.y;
        d->SetTransform(D3DTS_WORLD, &world);
        d->SetTextureStageState(0, D3DTSS_COLOROP, it.colorOp);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, it.alphaOp);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, it.tfactor ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, it.tfactor ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
        d->SetRenderState(D3DRS_TEXTUREFACTOR, it.tfactor ? it.factor : 0xFFFFFFFF);
        test::drawQuad(d, vb, it.texture);
    }
    d->EndScene();
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
}

TEST_F(D3D8GLDrawTest, TheGLAndNullRenderersAgreeOnAnEngineScene) {
    drawEngineScene(device, owned);
    std::vector<DWORD> gl(size_t(kWidth) * kHeight);
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x)
            gl[size_t(y) * kWidth + size_t(x)] = pixel(x, y);

    // The same frame on the null backend.
    plat::selectBackend(plat::Backend::Null);
    plat::null::resetGraphics();
    IDirect3D8* nullD3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(nullD3d, nullptr);
    IDirect3DDevice8* nullDevice = nullptr;
    D3DPRESENT_PARAMETERS p = windowed(kWidth, kHeight);
    ASSERT_EQ(nullD3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &nullDevice),
              D3D_OK);
    std::vector<IUnknown*> nullOwned;
    drawEngineScene(nullDevice, nullOwned);
    int mismatches = 0, drawn = 0;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x) {
            const DWORD want = gl[size_t(y) * kWidth + size_t(x)];
            const DWORD got = test::pixelAt(nullDevice, x, y);
            drawn += want != 0xFF102030u;
            if (!test::nearColor(got, want, 2)) {
                ++mismatches;
                ADD_FAILURE() << x << "," << y << std::hex << " GL 0x" << want << " null 0x" << got;
            }
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawn, 300); // the scene is there at all
    // The texel alignment puts the first quad's texels one to one on pixels:
    // world (-24, 12) is the top-left corner, pixel (8, 12).
    EXPECT_TRUE(test::nearColor(gl[12 * kWidth + 8], 0xFF000040, 0));
    EXPECT_TRUE(test::nearColor(gl[12 * kWidth + 15], 0xFFE00040, 0));
    EXPECT_TRUE(test::nearColor(gl[19 * kWidth + 8], 0xFF00E040, 0));
    for (IUnknown* r : nullOwned)
        r->Release();
    nullDevice->Release();
    nullD3d->Release();
    plat::null::resetGraphics();
    plat::selectBackend(plat::Backend::Real);
}

} // namespace
