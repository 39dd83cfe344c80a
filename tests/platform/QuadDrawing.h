// Drawing pixel-exact quads through a Direct3D device the way the engine does
// (FVF 0x142, 24-byte vertices, a four-vertex triangle strip, its render
// states), for the tests that run the same cases on the null and GL backends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qelplat/d3d8.h"
#include "qelplat/d3dx8.h"
#include "qelplat/media_backend.h"

namespace test {

struct QelVertex {
    float x, y, z;
    DWORD color;
    float u, v;
};
static_assert(sizeof(QelVertex) == 24);
constexpr DWORD kQelFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// World units = back-buffer pixels, y down, Direct3D pixel centres on integers.
inline D3DMATRIX pixelProjection(UINT width, UINT height) {
    D3DMATRIX m{};
    m._11 = 2.0f / float(width);
    m._22 = -2.0f / float(height);
    m._33 = 1.0f;
    m._41 = -1.0f;
    m._42 = 1.0f;
    m._44 = 1.0f;
    return m;
}

// The engine's global render state (blending, alpha test > 0, no culling, stage
// 0 modulating texture and diffuse, wrap, point filters) on a pixel projection.
inline void engineStates(IDirect3DDevice8* d, UINT width, UINT height) {
    const D3DMATRIX projection = pixelProjection(width, height);
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    d->SetVertexShader(kQelFvf);
}

// A managed A8R8G8B8 texture of one level holding the texels, rows from the top.
inline IDirect3DTexture8* makeTexture(IDirect3DDevice8* d, UINT width, UINT height,
                                      const std::vector<DWORD>& texels) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(D3DXCreateTexture(d, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (!texture)
        return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), &texels[size_t(y) * width],
                    size_t(width) * 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
}

// The pixels [left, right) x [top, bottom) as the engine's quad (top-left,
// top-right, bottom-left, bottom-right), texture coordinates u0..u1, v0..v1.
inline IDirect3DVertexBuffer8* makeQuad(IDirect3DDevice8* d, int left, int top, int right, int bottom, DWORD color,
                                        float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    const float l = float(left) - 0.5f, t = float(top) - 0.5f, r = float(right) - 0.5f, b = float(bottom) - 0.5f;
    const QelVertex quad[4] = {
        {l, t, 0, color, u0, v0}, {r, t, 0, color, u1, v0}, {l, b, 0, color, u0, v1}, {r, b, 0, color, u1, v1}};
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(d->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, kQelFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    if (!vb)
        return nullptr;
    BYTE* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, quad, sizeof(quad));
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    return vb;
}

inline void drawQuad(IDirect3DDevice8* d, IDirect3DVertexBuffer8* vb, IDirect3DTexture8* texture) {
    EXPECT_EQ(d->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(d->SetStreamSource(0, vb, sizeof(QelVertex)), D3D_OK);
    EXPECT_EQ(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
}

inline DWORD pixelAt(IDirect3DDevice8* d, int x, int y) {
    DWORD argb = 0;
    EXPECT_TRUE(plat::readBackBufferPixel(d, x, y, &argb)) << x << "," << y;
    return argb;
}

// Channels within one step of each other: GL and our rasteriser may round apart.
inline ::testing::AssertionResult nearColor(DWORD actual, DWORD expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// One quad drawn with one colour operation: the case tables both backends run.
struct StageCase {
    const char* name;
    DWORD colorOp, colorArg2, alphaOp, alphaArg2;
    DWORD diffuse, factor, texel, background;
    DWORD expected;
};

inline std::vector<StageCase> stageCases() {
    return {
        // The engine's usual draw: texture times vertex colour, blended.
        {"ModulateDiffuse", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0xFF808080, 0xFFFFFFFF,
         0xFFFF8000, 0xFF000000, 0xFF804000},
        // With bTFACTORSupport the colour comes through the texture factor.
        {"ModulateFactor", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR, 0xFFFFFFFF, 0xFF00FF00,
         0xFF40C0FF, 0xFF000000, 0xFF00C000},
        // White objects skip the modulation: the texture alone.
        {"SelectTexture", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0xFF102030,
         0xFFFFFFFF, 0xFF40C0FF, 0xFF000000, 0xFF40C0FF},
        // The alpha pass of a TGA screenshot: white through the factor, texture alpha.
        {"SelectFactorAlphaOfTexture", D3DTOP_SELECTARG2, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR,
         0xFF102030, 0xFFFFFFFF, 0x80123456, 0xFF000000, 0xFF808080},
        // Half-transparent vertex colour over a blue background.
        {"BlendedOverTheBackground", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0x80FFFFFF,
         0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF80007F},
        // The texture factor's alpha fades the draw (the TFACTOR probe of the
        // graphics auto-configuration).
        {"FactorAlphaFades", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR, 0xFFFFFFFF, 0x10FFFFFF,
         0xFFFFFFFF, 0xFF000000, 0xFF101010},
        // Pixels of alpha 0 are not drawn at all (alpha test > 0), blended or not.
        {"AlphaZeroIsDropped", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0xFFFFFFFF,
         0xFFFFFFFF, 0x00FFFFFF, 0xFF203040, 0xFF203040},
        {"AddedColours", D3DTOP_ADD, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0xFF204060, 0xFFFFFFFF,
         0xFF402010, 0xFF000000, 0xFF606070},
        {"DiffuseOnly", D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, 0xFF336699, 0xFFFFFFFF,
         0xFFFF0000, 0xFF000000, 0xFF336699},
        {"StageDisabledPassesDiffuse", D3DTOP_DISABLE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_DIFFUSE, 0xFF336699,
         0xFFFFFFFF, 0xFFFF0000, 0xFF000000, 0xFF336699},
        // The engine's white, translucent objects: the texture's colour, the alpha
        // faded by the vertex colour or the factor (half of it here).
        {"SelectTextureModulateAlpha", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0x80102030,
         0xFFFFFFFF, 0xFF40C0FF, 0xFF000000, 0xFF206080},
        {"SelectTextureModulateFactorAlpha", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR,
         0xFFFFFFFF, 0x80102030, 0xFF40C0FF, 0xFF000000, 0xFF206080},
        // Its tinted, opaque objects: the colours modulated, the texture's alpha.
        {"ModulateSelectTextureAlpha", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0x20FF8040,
         0xFFFFFFFF, 0xFF8080FF, 0xFF000000, 0xFF804040},
        {"ModulateFactorSelectTextureAlpha", D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
         0xFFFFFFFF, 0x20FF8040, 0xFF8080FF, 0xFF000000, 0xFF804040},
        // The other operations, each clamped to 0..1 where it leaves that range.
        {"Modulate2xClampsAtOne", D3DTOP_MODULATE2X, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0xFFC08080,
         0xFFFFFFFF, 0xFFC04020, 0xFF000000, 0xFFFF4020},
        {"SubtractClampsAtZero", D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0xFF40C080,
         0xFFFFFFFF, 0xFF80FF40, 0xFF000000, 0xFF403F00},
        {"AddSignedDoubled", D3DTOP_ADDSIGNED2X, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0xFF404040,
         0xFFFFFFFF, 0xFF80C040, 0xFF000000, 0xFF81FF01},
        // Texture over diffuse by the texture's alpha; the alpha is the diffuse one.
        {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, 0xFF0000FF,
         0xFFFFFFFF, 0x40FF0000, 0xFF000000, 0xFF4000BF},
        // Argument modifiers: the complement, and the alpha in every colour channel.
        {"ComplementedDiffuse", D3DTOP_MODULATE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
         0xFF3060C0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFCF9F3F},
        {"AlphaReplicatedDiffuse", D3DTOP_MODULATE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, D3DTOP_SELECTARG1,
         D3DTA_DIFFUSE, 0x80FF0000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF808080},
    };
}

// Draws the case's 1 x 1 texture over the pixels [4, 12) x [3, 9) of a cleared
// back buffer and returns nothing; the caller reads the pixels.
inline void drawStageCase(IDirect3DDevice8* d, UINT width, UINT height, const StageCase& c) {
    engineStates(d, width, height);
    d->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
    IDirect3DTexture8* texture = makeTexture(d, 1, 1, {c.texel});
    IDirect3DVertexBuffer8* vb = makeQuad(d, 4, 3, 12, 9, c.diffuse);
    ASSERT_TRUE(texture && vb);
    EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0), D3D_OK);
    EXPECT_EQ(d->BeginScene(), D3D_OK);
    drawQuad(d, vb, texture);
    EXPECT_EQ(d->EndScene(), D3D_OK);
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    texture->Release();
    vb->Release();
}

// Every pixel of the quad has the colour, and the pixels around it keep the
// background: the quad covers exactly [4, 12) x [3, 9).
inline void expectQuadPixels(IDirect3DDevice8* d, DWORD inside, DWORD background, int tolerance) {
    for (int y = 2; y <= 9; ++y)
        for (int x = 3; x <= 12; ++x) {
            const bool in = x >= 4 && x < 12 && y >= 3 && y < 9;
            EXPECT_TRUE(nearColor(pixelAt(d, x, y), in ? inside : background, tolerance)) << x << "," << y;
        }
}

} // namespace test
