// Drawing scenarios that the null and the GL Direct3D backends must both pass:
// texel-exact mapping with wrap and clamp, point against linear filtering,
// culling by winding, pretransformed vertices, and a lockable back buffer.
// Each takes a device set up with test::engineStates and releases what it makes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/PresentParameters.h"
#include "platform/QuadDrawing.h"

namespace test {

inline void drawInScene(IDirect3DDevice8* d, IDirect3DVertexBuffer8* vb, IDirect3DTexture8* texture) {
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    drawQuad(d, vb, texture);
    ASSERT_EQ(d->EndScene(), D3D_OK);
}

inline void unbind(IDirect3DDevice8* d) {
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
}

// Texels land on pixels one to one with Direct3D's half-pixel rule, and texture
// coordinates beyond 0..1 wrap or clamp as the stage says: a 2 x 2 texture over
// the 4 x 4 pixels from (x0, y0), with u and v running from 0 to 2.
inline void texelsMapOntoPixelsAndAddressModesApply(IDirect3DDevice8* d, int x0, int y0) {
    const std::vector<DWORD> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture8* t = makeTexture(d, 2, 2, texels);
    IDirect3DVertexBuffer8* vb = makeQuad(d, x0, y0, x0 + 4, y0 + 4, 0xFFFFFFFF, 0, 0, 2, 2);
    ASSERT_TRUE(t && vb);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawInScene(d, vb, t);
    auto at = [&](int x, int y) { return pixelAt(d, x0 + x, y0 + y); };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(1, 0), 0xFF00FF00u);
    EXPECT_EQ(at(2, 0), 0xFFFF0000u);
    EXPECT_EQ(at(3, 0), 0xFF00FF00u);
    EXPECT_EQ(at(0, 1), 0xFF0000FFu);
    EXPECT_EQ(at(3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(at(3, 3), 0xFFFFFFFFu);
    if (x0 > 0) {
        EXPECT_EQ(at(-1, 0), 0xFF000000u);
    }
    EXPECT_EQ(at(4, 3), 0xFF000000u);
    EXPECT_EQ(at(0, 4), 0xFF000000u);

    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    drawInScene(d, vb, t);
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(3, 0), 0xFF00FF00u);
    EXPECT_EQ(at(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(at(0, 3), 0xFF0000FFu);
    unbind(d);
    t->Release();
    vb->Release();
}

// A black and a white texel magnified 16 times: point sampling keeps the hard
// border, linear filtering blends across it.
inline void pointAndLinearFilteringDiffer(IDirect3DDevice8* d) {
    IDirect3DTexture8* t = makeTexture(d, 2, 1, {0xFF000000, 0xFFFFFFFF});
    IDirect3DVertexBuffer8* vb = makeQuad(d, 0, 0, 32, 1, 0xFFFFFFFF);
    ASSERT_TRUE(t && vb);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    drawInScene(d, vb, t);
    EXPECT_EQ(pixelAt(d, 15, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(d, 16, 0), 0xFFFFFFFFu);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    drawInScene(d, vb, t);
    EXPECT_EQ(pixelAt(d, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(d, 31, 0), 0xFFFFFFFFu);
    const DWORD middle = pixelAt(d, 15, 0) & 0xFF;
    EXPECT_GT(middle, 0x60u);
    EXPECT_LT(middle, 0x80u);
    EXPECT_LT(pixelAt(d, 12, 0) & 0xFF, middle);
    unbind(d);
    t->Release();
    vb->Release();
}

// A quad turning clockwise on the screen and its mirror image: culling removes
// the side it names.
inline void cullingFollowsTheWinding(IDirect3DDevice8* d) {
    IDirect3DVertexBuffer8* front = makeQuad(d, 0, 0, 4, 4, 0xFFFF0000);
    IDirect3DVertexBuffer8* back = makeQuad(d, 8, 0, 4, 4, 0xFF00FF00); // mirrored in x
    ASSERT_TRUE(front && back);
    struct Case {
        DWORD cull;
        bool frontDrawn, backDrawn;
    };
    for (const Case c :
         {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}}) {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->SetRenderState(D3DRS_CULLMODE, c.cull);
        drawInScene(d, front, nullptr);
        drawInScene(d, back, nullptr);
        EXPECT_EQ(pixelAt(d, 1, 1) == 0xFFFF0000u, c.frontDrawn) << c.cull;
        EXPECT_EQ(pixelAt(d, 6, 1) == 0xFF00FF00u, c.backDrawn) << c.cull;
    }
    unbind(d);
    front->Release();
    back->Release();
}

// Pretransformed vertices are back-buffer pixels whatever the transforms say;
// a transformed quad drawn after them finds its matrices again.
inline void pretransformedVerticesArePixels(IDirect3DDevice8* d) {
    struct ScreenVertex {
        float x, y, z, rhw;
        DWORD color;
    };
    const ScreenVertex quad[4] = {{9.5f, 1.5f, 0, 1, 0xFF0000FF},
                                  {13.5f, 1.5f, 0, 1, 0xFF0000FF},
                                  {9.5f, 3.5f, 0, 1, 0xFF0000FF},
                                  {13.5f, 3.5f, 0, 1, 0xFF0000FF}};
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    IDirect3DVertexBuffer8* normal = makeQuad(d, 20, 20, 22, 22, 0xFF00FF00);
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = 5.0f; // ignored by pretransformed vertices
    world._44 = 1.0f;
    d->SetTransform(D3DTS_WORLD, &world);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->SetVertexShader(fvf);
    ASSERT_EQ(d->BeginScene(), D3D_OK);
    ASSERT_EQ(d->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(d->SetStreamSource(0, vb, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    world._11 = world._22 = world._33 = 1.0f;
    d->SetTransform(D3DTS_WORLD, &world);
    d->SetVertexShader(kQelFvf);
    drawQuad(d, normal, nullptr);
    ASSERT_EQ(d->EndScene(), D3D_OK);
    EXPECT_EQ(pixelAt(d, 10, 2), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(d, 13, 3), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(d, 9, 2), 0xFF000000u);
    EXPECT_EQ(pixelAt(d, 14, 2), 0xFF000000u);
    EXPECT_EQ(pixelAt(d, 10, 1), 0xFF000000u);
    EXPECT_EQ(pixelAt(d, 10, 4), 0xFF000000u);
    EXPECT_EQ(pixelAt(d, 20, 20), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(d, 22, 21), 0xFF000000u);
    unbind(d);
    vb->Release();
    normal->Release();
}

// A device made with a lockable back buffer takes pixels written through a lock
// of it, and draws as usual afterwards.
inline void lockableBackBufferIsWrittenOnUnlock(IDirect3D8* d3d, HWND window, UINT width, UINT height,
                                                IDirect3DDevice8** device) {
    D3DPRESENT_PARAMETERS p = windowedPresentation(width, height);
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                device),
              D3D_OK);
    IDirect3DDevice8* d = *device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const RECT r = {2, 3, 4, 5};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, &r, 0), D3D_OK);
    const DWORD red = 0xFFFF0000;
    std::memcpy(static_cast<BYTE*>(locked.pBits) + locked.Pitch + 4, &red, 4);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();
    EXPECT_EQ(pixelAt(d, 3, 4), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(d, 2, 3), 0xFF000000u);
    engineStates(d, width, height);
    IDirect3DVertexBuffer8* vb = makeQuad(d, 10, 10, 12, 12, 0x80FFFFFF);
    drawInScene(d, vb, nullptr);
    EXPECT_TRUE(nearColor(pixelAt(d, 10, 10), 0xFF808080, 1));
    unbind(d);
    vb->Release();
}

} // namespace test
