// Quad: its class record, the four vertices and texture coordinates of setSize,
// pixel rectangles over the texture's coordinate size, signs of the size,
// coordinates laid from the positions, the virtual resize, render on the null device
// (colour, texture, one strip, no upload when nothing changed), an anchored quad on a
// Renderable, and one quad drawn by the real GL backend and read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Texture.h"
#include "media/TextureFixture.h"

namespace {

class QuadTest : public test::TextureFixture {
protected:
    Quad* quadOn(Texture* texture) {
        quads.push_back(std::make_unique<Quad>());
        quads.back()->pTexture = texture;
        return quads.back().get();
    }
    void TearDown() override {
        quads.clear();
        TextureFixture::TearDown();
    }
    std::vector<std::unique_ptr<Quad>> quads;
};

TEST_F(QuadTest, RegisteredUnderSkinWithAFactoryMakingADefaultQuad) {
    RuntimeClass* record = Quad::staticClass();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Quad");
    ASSERT_NE(record->parent, nullptr);
    EXPECT_EQ(record->parent->name, "Skin");
    auto* made = static_cast<Quad*>(record->create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClass(), record);
    EXPECT_EQ(made->vbuffer.vertices, 4);
    EXPECT_EQ(made->width, 0);
    EXPECT_EQ(made->getTexture(), nullptr);
    EXPECT_EQ(made->uLeft, 0);
    EXPECT_EQ(made->vTop, 0);
    EXPECT_EQ(made->uRight, 1);
    EXPECT_EQ(made->vBottom, 1);
    EXPECT_FALSE(made->bTexCoordsFromPosition);
    delete made;
}

struct Corner {
    float x, y, u, v;
};

void expectCorners(const Quad& q, const Corner (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = q.vbuffer.pVertices[i];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v.x, corners[i].x);
        EXPECT_FLOAT_EQ(v.y, corners[i].y);
        EXPECT_EQ(v.z, 0);
        EXPECT_EQ(v.color, UColor(0xFFFFFFFF));
        EXPECT_FLOAT_EQ(v.u, corners[i].u);
        EXPECT_FLOAT_EQ(v.v, corners[i].v);
    }
}

TEST_F(QuadTest, PixelRectGivesCoordinatesOverTheTextureAndTheSize) {
    Texture* t = empty(128, 64);
    ASSERT_EQ(t->coordWidth, 128);
    ASSERT_EQ(t->coordHeight, 64);
    Quad* q = quadOn(t);
    q->setPixelRect(PixelRect{0, 0, 32, 64}); // left, top, bottom, right
    EXPECT_EQ(q->pixelRect.bottom, 32);
    EXPECT_FLOAT_EQ(q->uRight, 0.5f);
    EXPECT_FLOAT_EQ(q->vBottom, 0.5f);
    EXPECT_FLOAT_EQ(q->width, 64);
    EXPECT_FLOAT_EQ(q->height, 32);
    // Top-left, top-right, bottom-left, bottom-right; image rows run down, y up.
    expectCorners(*q, {{-32, 16, 0, 0}, {32, 16, 0.5f, 0}, {-32, -16, 0, 0.5f}, {32, -16, 0.5f, 0.5f}});

    Texture* square = empty(256, 256);
    Quad* full = quadOn(square);
    full->setPixelRect(PixelRect{0, 0, 256, 256});
    EXPECT_EQ(full->uLeft, 0);
    EXPECT_EQ(full->uRight, 1);
    EXPECT_FLOAT_EQ(full->width, 256);
}

TEST_F(QuadTest, WidthKeepsItsSignAndHeightIsMadePositive) {
    Texture* t = empty(64, 64);
    Quad* q = quadOn(t);
    q->uLeft = 0.75f;
    q->uRight = 0.25f;
    q->vTop = 0.5f;
    q->vBottom = 0.25f;
    q->setSizeFromTexCoords();
    EXPECT_FLOAT_EQ(q->width, -32);
    EXPECT_FLOAT_EQ(q->height, 16);
    // A mirrored quad: its left vertex lies right of the centre and keeps uLeft.
    expectCorners(*q, {{16, 8, 0.75f, 0.5f}, {-16, 8, 0.25f, 0.5f}, {16, -8, 0.75f, 0.25f},
                       {-16, -8, 0.25f, 0.25f}});
}

TEST_F(QuadTest, CoordinatesFromPositionLayTheTextureOneTexelPerUnit) {
    Texture* t = empty(64, 32);
    Quad* q = quadOn(t);
    q->bTexCoordsFromPosition = true;
    q->texOffset = D3DXVECTOR3(8, 4, 99); // z takes no part
    q->setSize(100, 10);
    expectCorners(*q, {{-50, 5, -58.0f / 64, -9.0f / 32},
                       {50, 5, 42.0f / 64, -9.0f / 32},
                       {-50, -5, -58.0f / 64, 1.0f / 32},
                       {50, -5, 42.0f / 64, 1.0f / 32}});
}

// A subclass sees the resize of setPixelRect.
class NotedQuad : public Quad {
public:
    void setSizeFromTexCoords() override {
        ++calls;
        Quad::setSizeFromTexCoords();
    }
    int calls = 0;
};

TEST_F(QuadTest, SetPixelRectResizesThroughTheVirtualCall) {
    Texture* t = empty(32, 32);
    NotedQuad q;
    q.pTexture = t;
    q.setPixelRect(PixelRect{0, 0, 8, 8});
    EXPECT_EQ(q.calls, 1);
    EXPECT_FLOAT_EQ(q.width, 8);
}

TEST_F(QuadTest, RenderDrawsOneStripWithTheTextureAndTheColour) {
    Texture* t = empty(16, 16);
    spyOnDevice();
    Quad* q = quadOn(t);
    q->setPixelRect(PixelRect{0, 0, 16, 16});
    Renderable r;
    r.color = 0x80FF0000;
    spy->calls.clear();
    int locksBefore = dynamic_cast<test::BufferSpy*>(q->vbuffer.dxVBuffer)->locks;
    q->render(r);
    EXPECT_EQ(spy->draws(), (std::vector<std::string>{"DrawPrimitive(5,0,2)"}));
    EXPECT_NE(std::find(spy->calls.begin(), spy->calls.end(), "SetTexture(0,texture)"), spy->calls.end());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q->vbuffer.pVertices[i].color, UColor(0x80FF0000));
    auto* buffer = dynamic_cast<test::BufferSpy*>(q->vbuffer.dxVBuffer);
    EXPECT_EQ(buffer->locks, locksBefore + 1);
    // The same colour again: nothing is written.
    q->render(r);
    EXPECT_EQ(buffer->locks, locksBefore + 1);
}

TEST_F(QuadTest, QuadWithoutATextureIsDrawnUntextured) {
    spyOnDevice();
    Quad q;
    Renderable r;
    spy->calls.clear();
    q.render(r);
    EXPECT_NE(std::find(spy->calls.begin(), spy->calls.end(), "SetTexture(0,null)"), spy->calls.end());
    EXPECT_EQ(spy->draws().size(), 1u);
}

TEST_F(QuadTest, BottomLeftAnchorPutsTheCornerOnThePosition) {
    Texture* t = empty(64, 32);
    Quad* q = quadOn(t);
    q->setPixelRect(PixelRect{0, 0, 30, 40});
    q->setOrigin(1);
    Renderable r;
    r.setSkin(q);
    r.setPosition(100, 100, 0);
    D3DXVECTOR3 corner;
    r.local2world(corner, D3DXVECTOR3(-20, -15, 0));
    EXPECT_FLOAT_EQ(corner.x, 100);
    EXPECT_FLOAT_EQ(corner.y, 100);
    r.local2world(corner, D3DXVECTOR3(20, 15, 0));
    EXPECT_FLOAT_EQ(corner.x, 140);
    EXPECT_FLOAT_EQ(corner.y, 130);
}

// The real backend: SDL's offscreen driver with Mesa's software GL.
class QuadGLTest : public test::TextureFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        plat::selectBackend(plat::Backend::Real);
        TextureFixture::SetUp();
    }
    void beforeStart() override { config().setBool("QelGraphics", "bBilinearFilter", false); }
    void TearDown() override {
        TextureFixture::TearDown();
        plat::selectBackend(plat::Backend::Null);
    }
    DWORD pixel(int x, int y) {
        DWORD argb = 0;
        EXPECT_TRUE(plat::readBackBufferPixel(graphics->dxDevice, x, y, &argb)) << x << "," << y;
        return argb;
    }
};

TEST_F(QuadGLTest, QuadShowsItsTexelsAtTheExpectedPixels) {
    // Opaque and distinct texels, and a frame of the centre 2 x 2 anchored top-left.
    auto colour = [](int x, int y) { return UColor(0xFF000000u | uint32_t(0x40 * x + 0x3F) << 16 | uint32_t(0x40 * y + 0x3F)); };
    mount({{"gfx/grid.tga", test::tgaFile(4, 4, colour)},
           {"gfx/grid.tga.ini", test::textFile("[Skin 0]\nleft=0\ntop=0\nwidth=4\nheight=4\n"
                                               "[Skin 1]\nleft=1\ntop=1\nwidth=2\nheight=2\n")}});
    Texture* t = load("gfx/grid.tga");
    ASSERT_EQ(t->skins.size(), 2u);
    t->skins[1]->setOrigin(7);

    IDirect3DDevice8* device = graphics->dxDevice;
    ASSERT_EQ(graphics->screenWidth, 800);
    ASSERT_EQ(graphics->screenHeight, 600);
    // The camera of a context at the default texel alignment: the plane z = 0 maps
    // one unit to one pixel, x + 399.5 across and 299.5 - y down.
    D3DXMATRIX view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0.5f, 400, 1);
    device->SetTransform(D3DTS_VIEW, &view);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    t->skins[0]->drawAt(0, 0, 0, 0xFFFFFFFF);
    t->skins[1]->drawAt(100, 0, 0, 0xFFFFFFFF);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // The whole image covers pixels 398..401 x 298..301, row 0 at the top.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(398 + x, 298 + y), uint32_t(colour(x, y))) << x << "," << y;
    EXPECT_EQ(pixel(397, 298), 0xFF000000u);
    EXPECT_EQ(pixel(402, 301), 0xFF000000u);
    EXPECT_EQ(pixel(398, 302), 0xFF000000u);
    // The frame's top-left corner sits on (100, 0): pixels 500..501 x 300..301.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pixel(500 + x, 300 + y), uint32_t(colour(1 + x, 1 + y))) << x << "," << y;
    EXPECT_EQ(pixel(499, 300), 0xFF000000u);
    EXPECT_EQ(pixel(500, 299), 0xFF000000u);
}

} // namespace
