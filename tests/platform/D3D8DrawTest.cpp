// Vertex buffers and drawing on the null Direct3D backend: locks, the checks of
// DrawPrimitive, the record of every draw with its vertices and states, and
// the CPU rasteriser's pixels (pixel-exact quads, stage operations, blending,
// the alpha test, addressing, filtering, culling, pretransformed vertices).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/DrawScenarios.h"
#include "platform/PresentParameters.h"
#include "platform/QuadDrawing.h"
#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"
#include "qelplat/media_backend.h"

namespace {

using test::QelVertex;

constexpr UINT kWidth = 32, kHeight = 24;

// Each test gets its own Direct3D object and device on the null backend. Tests hand their
// resources to `owned`, so a check that fails halfway still releases them.
class D3D8DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend's records and settings are global, not part of the device. They are reset
        // before and after each test because some tests count draw records without clearing them
        // first.
        plat::null::resetGraphics();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = test::windowedPresentation(kWidth, kHeight);
        // A fatal failure here skips the test body, but TearDown still runs, so it must cope with
        // a null device or a null Direct3D object.
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &device),
                  D3D_OK);
        test::engineStates(device, kWidth, kHeight);
    }
    void TearDown() override {
        // Resources go first, then the device that made them, then the Direct3D object that made
        // the device.
        for (IUnknown* r : owned)
            r->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        plat::null::resetGraphics();
    }

    // Takes over the caller's reference without adding one, so a kept resource must not be
    // released again by the test. Null is passed through and not stored, which lets a creation
    // call be wrapped directly.
    template <class T> T* keep(T* resource) {
        if (resource)
            owned.push_back(resource);
        return resource;
    }

    // Makes a managed buffer holding exactly these vertices and keeps it for TearDown. The list
    // must not be empty, since a buffer of zero bytes is refused and there would be nothing to
    // lock. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    IDirect3DVertexBuffer8* buffer(const std::vector<QelVertex>& vertices) {
        IDirect3DVertexBuffer8* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(UINT(vertices.size() * sizeof(QelVertex)), D3DUSAGE_WRITEONLY,
                                             test::kQelFvf, D3DPOOL_MANAGED, &vb),
                  D3D_OK);
        BYTE* data = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(QelVertex));
        EXPECT_EQ(vb->Unlock(), D3D_OK);
        return keep(vb);
    }

    // Draws a quad in its own scene.
    void draw(IDirect3DVertexBuffer8* vb, IDirect3DTexture8* texture) {
        // A failed ASSERT in this helper leaves only the helper; the calling test carries on.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        test::drawQuad(device, vb, texture);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }

    DWORD pixel(int x, int y) { return test::pixelAt(device, x, y); }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::vector<IUnknown*> owned;
};

TEST_F(D3D8DrawTest, VertexBufferLocksAreChecked) {
    IDirect3DVertexBuffer8* vb = nullptr;
    // 240 bytes are ten vertices of 24 bytes each; the offsets below are chosen against that size.
    ASSERT_EQ(device->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY, test::kQelFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    keep(vb);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 240u);
    EXPECT_EQ(desc.FVF, test::kQelFvf);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_WRITEONLY));

    BYTE* whole = nullptr;
    BYTE* part = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
    ASSERT_EQ(vb->Lock(48, 24, &part, 0), D3D_OK); // locks nest
    // Both locks point into the same storage, so the inner one is simply 48 bytes (two vertices)
    // further on.
    EXPECT_EQ(part, whole + 48);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    // Two locks were taken and two given back, so a third unlock has nothing to match.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    // 200 + 48 = 248 runs past the 240 bytes. The next call starts beyond the end, which is
    // refused even with size 0, the value that otherwise locks the whole buffer.
    EXPECT_EQ(vb->Lock(200, 48, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(241, 0, &part, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);

    // A locked buffer cannot be drawn.
    ASSERT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 24), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The same call succeeds after the unlock below, which shows that the lock alone caused the
    // refusal.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    IDirect3DVertexBuffer8* bad = nullptr;
    // Three refusals: no bytes at all, 20 bytes where one vertex takes 24, and a format without a
    // position. The output pointer must stay null each time, so there is nothing to release.
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, test::kQelFvf, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(20, 0, test::kQelFvf, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(240, 0, 0x1, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(bad, nullptr);
}

// One row of the table: a draw and the number of vertices it must consume. `start + vertices` may
// not exceed the ten vertices in the test's buffer.
struct PrimitiveCase {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT start, primitives;
    UINT vertices;
};

class PrimitiveCountTest : public D3D8DrawTest, public ::testing::WithParamInterface<PrimitiveCase> {};

// A draw reads the vertices its primitives need, from its first vertex on.
TEST_P(PrimitiveCountTest, ReadsTheVerticesOfItsPrimitives) {
    const PrimitiveCase& c = GetParam();
    // Every vertex carries its own index in several fields, so the ends of a recorded range can be
    // recognised: vertex 3 has x 3, y 6, diffuse 0xFF000003 and u 0.3. The refused draw below
    // starts one vertex too late: for nine vertices it starts at 10 - 9 + 1 = 2 and would need
    // index 10.
    std::vector<QelVertex> vertices(10);
    for (UINT i = 0; i < 10; ++i)
        vertices[i] = {float(i), 2.0f * float(i), 0.0f, 0xFF000000u | i, 0.1f * float(i), 0.0f};
    IDirect3DVertexBuffer8* vb = buffer(vertices);
    ASSERT_EQ(device->SetStreamSource(0, vb, 24), D3D_OK);
    plat::null::clearDrawRecords();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(c.type, c.start, c.primitives), D3D_OK);
    // One vertex past the end of the buffer is refused.
    EXPECT_EQ(device->DrawPrimitive(c.type, 10 - c.vertices + 1, c.primitives), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(c.type, c.start, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    // Only the accepted draw leaves a record; the two refused ones add nothing.
    ASSERT_EQ(draws.size(), 1u);
    const plat::null::DrawRecord& d = draws[0];
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.startVertex, c.start);
    EXPECT_EQ(d.primitiveCount, c.primitives);
    EXPECT_EQ(d.fvf, test::kQelFvf);
    EXPECT_EQ(d.stride, 24u);
    ASSERT_EQ(d.vertices.size(), c.vertices);
    // The first and last vertex pin down the range. The Strip row starts at 2 and takes 4, so the
    // front has diffuse 0xFF000002 and the back is vertex 5, with y 10 and u 0.5.
    EXPECT_EQ(d.vertices.front().diffuse, 0xFF000000u | c.start);
    EXPECT_FLOAT_EQ(d.vertices.back().y, 2.0f * float(c.start + c.vertices - 1));
    EXPECT_FLOAT_EQ(d.vertices.back().u, 0.1f * float(c.start + c.vertices - 1));
}

// For n primitives the vertex counts are n for points, 2n for lines, n + 1 for a line strip, 3n
// for triangles, and n + 2 for a triangle strip or fan. The Triangles row uses 1 + 9 = 10, so it
// also proves that a draw may end exactly on the last vertex.
INSTANTIATE_TEST_SUITE_P(Table, PrimitiveCountTest,
                         ::testing::Values(PrimitiveCase{"Points", D3DPT_POINTLIST, 1, 5, 5},
                                           PrimitiveCase{"Lines", D3DPT_LINELIST, 2, 2, 4},
                                           PrimitiveCase{"LineStrip", D3DPT_LINESTRIP, 0, 3, 4},
                                           PrimitiveCase{"Triangles", D3DPT_TRIANGLELIST, 1, 3, 9},
                                           PrimitiveCase{"Strip", D3DPT_TRIANGLESTRIP, 2, 2, 4},
                                           PrimitiveCase{"Fan", D3DPT_TRIANGLEFAN, 0, 4, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D8DrawTest, DrawsNeedAVertexFormatAStrideAndAKnownType) {
    IDirect3DVertexBuffer8* vb = buffer(std::vector<QelVertex>(6));
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // no stream
    ASSERT_EQ(device->SetStreamSource(0, vb, 24), D3D_OK);
    // The primitive types run from 1 to 6, so 7 is the first value past them.
    EXPECT_EQ(device->DrawPrimitive(D3DPRIMITIVETYPE(7), 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetVertexShader(0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // no position
    // The format is put back so that the short stride is the only thing wrong with the next draw.
    ASSERT_EQ(device->SetVertexShader(test::kQelFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 16), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL); // stride below the vertex
    // These two are refused when binding, before any draw: a buffer with a zero stride, and a
    // stream other than 0.
    EXPECT_EQ(device->SetStreamSource(0, vb, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetStreamSource(1, vb, 24), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_TRUE(plat::null::drawRecords().empty());
}

// Each draw keeps the states, transforms and texture it was drawn with; the
// call log names the bindings and the draw.
TEST_F(D3D8DrawTest, DrawsAreRecordedWithTheirStates) {
    IDirect3DTexture8* t = keep(test::makeTexture(device, 1, 1, {0xFFFFFFFF}));
    IDirect3DVertexBuffer8* vb = keep(test::makeQuad(device, 0, 0, 4, 4, 0xFF00FF00));
    // The matrix starts as all zeros, so the diagonal has to be set before the shift of 3 units
    // along x.
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._41 = 3.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80402010);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Cleared after the setup, so that the log compared below holds only the calls made by draw().
    plat::null::clearDeviceCalls();
    plat::null::clearDrawRecords();
    draw(vb, t);
    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    ASSERT_EQ(draws.size(), 1u);
    const plat::null::DrawRecord& d = draws[0];
    EXPECT_EQ(d.texture, t);
    EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.renderState(D3DRS_TEXTUREFACTOR), 0x80402010u);
    EXPECT_EQ(d.renderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(d.stageState(D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(d.stageState(D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
    EXPECT_FLOAT_EQ(d.world._41, 3.0f);
    EXPECT_FLOAT_EQ(d.projection._11, 2.0f / kWidth);
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.vertices[3].diffuse, 0xFF00FF00u);
    // Recorded vertices are as stored in the buffer, before the world matrix: the right edge is 4
    // - 0.5, not 6.5. The half pixel is there because Direct3D 8 puts pixel centres on whole
    // coordinates.
    EXPECT_FLOAT_EQ(d.vertices[3].x, 3.5f);
    EXPECT_FLOAT_EQ(d.vertices[3].u, 1.0f);
    // The log is compared whole and in order, so an added or reordered call in drawQuad fails
    // here. In the draw entry, 5 is the triangle strip, 0 the first vertex and 2 the primitive
    // count.
    const std::vector<std::string> expected = {"BeginScene", "SetTexture(0,texture)", "SetStreamSource(0,buffer,24)",
                                               "DrawPrimitive(5,0,2)", "EndScene"};
    EXPECT_EQ(plat::null::deviceCalls(), expected);
    // The pixels moved with the world matrix.
    EXPECT_EQ(pixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(6, 3), 0xFFFFFFFFu);
    // Columns 0 to 3 moved by 3 become 3 to 6, so columns 2 and 7 lie just outside. The quad is
    // white although its vertices are green, because SELECTARG1 takes the texture's colour alone.
    EXPECT_EQ(pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(pixel(7, 3), 0xFF000000u);
}

class NullStageTest : public D3D8DrawTest, public ::testing::WithParamInterface<test::StageCase> {};

TEST_P(NullStageTest, QuadHasTheCombinedColourOnItsPixelsOnly) {
    const test::StageCase& c = GetParam();
    test::drawStageCase(device, kWidth, kHeight, c);
    // The background is compared with full alpha whatever alpha the case gives it.
    test::expectQuadPixels(device, c.expected, c.background | 0xFF000000u, 1);
}

// Each row of the shared table becomes a test named after it, so row names must be unique and
// valid in a test name. The GL suite runs the same rows.
INSTANTIATE_TEST_SUITE_P(Table, NullStageTest, ::testing::ValuesIn(test::stageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The bodies of this test and the next three are shared with the GL suite, so changing a scenario
// changes what both backends must satisfy.
TEST_F(D3D8DrawTest, TexelsMapOntoPixelsAndAddressModesApply) {
    test::texelsMapOntoPixelsAndAddressModesApply(device, 0, 0);
}

TEST_F(D3D8DrawTest, PointAndLinearFilteringDiffer) {
    test::pointAndLinearFilteringDiffer(device);
}

TEST_F(D3D8DrawTest, CullingFollowsTheWinding) {
    test::cullingFollowsTheWinding(device);
}

TEST_F(D3D8DrawTest, PretransformedVerticesArePixels) {
    test::pretransformedVerticesArePixels(device);
    const std::vector<plat::null::DrawRecord> draws = plat::null::drawRecords();
    // Nothing is cleared here, so the count relies on the reset in SetUp and on the scenario
    // drawing exactly twice.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].fvf, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    EXPECT_EQ(draws[0].vertices[1].diffuse, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(draws[0].vertices[1].x, 13.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[1].rhw, 1.0f);
}

// The engine's debug drawing: an untextured line strip through a quad's corners.
TEST_F(D3D8DrawTest, LinesAndPointsAreDrawnUntextured) {
    std::vector<QelVertex> line = {{2, 5, 0, 0xFFFFFF00, 0, 0}, {10, 5, 0, 0xFFFFFF00, 0, 0}};
    IDirect3DVertexBuffer8* vb = buffer(line);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 24), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, 0, 1), D3D_OK);
    // The points land on both ends of the line, so the check at x = 10 holds even if the line
    // itself leaves out its last pixel.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    for (int x = 2; x <= 10; ++x)
        EXPECT_EQ(pixel(x, 5), 0xFFFFFF00u) << x;
    // The neighbours past each end and the row above must keep the clear colour, so the line is
    // neither too long nor thickened upwards.
    EXPECT_EQ(pixel(1, 5), 0xFF000000u);
    EXPECT_EQ(pixel(11, 5), 0xFF000000u);
    EXPECT_EQ(pixel(6, 4), 0xFF000000u);
}

// A managed texture and buffer keep their contents through a reset.
TEST_F(D3D8DrawTest, ManagedResourcesSurviveAReset) {
    IDirect3DTexture8* t = keep(test::makeTexture(device, 1, 1, {0xFF123456}));
    IDirect3DVertexBuffer8* vb = keep(test::makeQuad(device, 0, 0, 8, 8, 0xFFFFFFFF));
    D3DPRESENT_PARAMETERS p = test::windowedPresentation(kWidth, kHeight);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    test::engineStates(device, kWidth, kHeight); // a reset restores the default states
    draw(vb, t);
    // White vertices leave the texel's colour unchanged, so this exact value can only come from
    // the texture made before the reset.
    EXPECT_EQ(pixel(4, 4), 0xFF123456u);
}

// Tests that draw a lot can switch the pixels off and keep the record.
TEST_F(D3D8DrawTest, TheRasteriserCanBeSwitchedOff) {
    // The switch belongs to the backend, not the device, and is not turned back on in this test;
    // the reset in TearDown follows it.
    plat::null::setRasterizer(false);
    IDirect3DVertexBuffer8* vb = keep(test::makeQuad(device, 0, 0, 8, 8, 0xFFFFFFFF));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    draw(vb, nullptr);
    // The quad is white and covers this pixel, so black means the draw wrote nothing, while the
    // record below still counts it.
    EXPECT_EQ(pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(plat::null::drawRecords().size(), 1u);
}

} // namespace
