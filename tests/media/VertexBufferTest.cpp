// VertexBuffer on the null device (behind the device spy): its class record, the
// device buffer's life, uploads, the colour rules with and without texture-factor
// colouring, primitive counts per type, the frame statistics, the debug overlays
// and the fatal cases.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/media/Texture.h"
#include "engine/media/Vertex.h"
#include "engine/media/VertexBuffer.h"
#include "media/GraphicsFixture.h"

namespace {

class VertexBufferTest : public test::GraphicsFixture {
protected:
    // The texture-factor setting goes into the configuration before start(), and the spy is put in
    // place after it. A derived fixture must therefore set textureFactor before it calls this
    // method.
    void SetUp() override {
        GraphicsFixture::SetUp();
        config().setBool("QelGraphics", "bTFACTORSupport", textureFactor);
        start();
        spyOnDevice();
    }
    void TearDown() override {
        // The buffers hold device buffers, so they are destroyed before the base fixture is torn
        // down. Left to the member destructors, they would go only after it.
        buffers.clear();
        GraphicsFixture::TearDown();
    }

    // A buffer whose vertex i has colour 0xFF000000 + i and x = i.
    VertexBuffer* make(int count) {
        // The fixture keeps ownership and the caller gets a plain pointer that stays valid until
        // TearDown. Only the array in memory is filled here; nothing reaches the device buffer
        // until something uploads.
        buffers.push_back(std::make_unique<VertexBuffer>(count));
        VertexBuffer* vb = buffers.back().get();
        for (int i = 0; i < count; ++i)
            vb->pVertices[i] = Vertex{float(i), 0.0f, 0.0f, UColor(0xFF000000u + uint32_t(i)), 0.0f, 0.0f};
        return vb;
    }
    // The device buffer's contents as the null device holds them.
    static std::vector<Vertex> deviceContents(VertexBuffer& vb) {
        // Reads through the spy's inner buffer, so a lock result forced on the spy does not apply
        // and its recorded lock flags stay those of the code under test. A missing buffer or a
        // failed lock gives an empty vector, which is why callers assert the size before they
        // index.
        auto* buffer = dynamic_cast<test::BufferSpy*>(vb.dxVBuffer);
        std::vector<Vertex> out(size_t(vb.vertices));
        BYTE* data = nullptr;
        if (!buffer || FAILED(buffer->inner->Lock(0, 0, &data, D3DLOCK_READONLY)) || !data)
            return {};
        std::memcpy(out.data(), data, out.size() * sizeof(Vertex));
        buffer->inner->Unlock();
        return out;
    }
    // Counts the recorded calls that start with the name: rfind with position 0 can match only at
    // the start, and each comparison adds 0 or 1. Clearing spy->calls also resets this count.
    int creations() const {
        int n = 0;
        for (const std::string& call : spy->calls)
            n += call.rfind("CreateVertexBuffer", 0) == 0;
        return n;
    }

    // Read once, in SetUp; changing it in a test body has no effect on the configuration.
    bool textureFactor = false;
    std::vector<std::unique_ptr<VertexBuffer>> buffers;
};

class TextureFactorBufferTest : public VertexBufferTest {
protected:
    void SetUp() override {
        textureFactor = true;
        VertexBufferTest::SetUp();
    }
};

TEST(VertexBufferClassTest, RegisteredUnderQelBaseWithAFactoryMakingAnEmptyBuffer) {
    RuntimeClass* record = VertexBuffer::staticClass();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "VertexBuffer");
    ASSERT_NE(record->parent, nullptr);
    EXPECT_EQ(record->parent->name, "QelBase");
    EXPECT_NE(record->factory, nullptr);
    // The factory's buffer has no vertices, so it needs no device.
    test::TestRoot root;
    // The caller owns what the factory makes, hence the delete at the end of the test.
    auto* made = static_cast<VertexBuffer*>(record->create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClass(), record);
    EXPECT_EQ(made->vertices, 0);
    EXPECT_EQ(made->pVertices, nullptr);
    EXPECT_EQ(made->dxVBuffer, nullptr);
    delete made;
}

TEST_F(VertexBufferTest, DeviceBufferIsWriteOnlyManagedAndSizedForTheVertices) {
    VertexBuffer* vb = make(4);
    ASSERT_NE(vb->pVertices, nullptr);
    ASSERT_NE(vb->dxVBuffer, nullptr);
    // A vertex is five floats and a 32-bit colour, 24 bytes, so four take 96. The other arguments
    // are the write-only usage 0x8, the vertex format 0x142 (position, diffuse colour, one texture
    // coordinate set) and the managed pool, 1. Comparing the whole list also shows that making a
    // buffer does no other device call.
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"CreateVertexBuffer(96,0x8,0x142,1)"}));
}

TEST_F(VertexBufferTest, SameCountKeepsBothCopiesAndZeroFreesThem) {
    VertexBuffer* vb = make(6);
    Vertex* array = vb->pVertices;
    IDirect3DVertexBuffer8* device = vb->dxVBuffer;
    // Setting the count it already has must not reallocate. The creation count is checked as well
    // as the pointers, because a freed buffer could be replaced by a new one at the same address.
    vb->setVertexCount(6);
    EXPECT_EQ(vb->pVertices, array);
    EXPECT_EQ(vb->dxVBuffer, device);
    EXPECT_EQ(creations(), 1);

    vb->setVertexCount(0);
    EXPECT_EQ(vb->vertices, 0);
    EXPECT_EQ(vb->pVertices, nullptr);
    EXPECT_EQ(vb->dxVBuffer, nullptr);
    // Forgets the creation above, so that the list shows only what an empty buffer does. Drawing
    // and even a forced colour must return before the first device call, including the SetTexture
    // that a non-empty buffer issues.
    spy->calls.clear();
    vb->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
    vb->setColor(0xFF123456, true);
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_EQ(theQel->verticesDrawn, 0);

    // The object stays usable after being emptied: a new count allocates both copies again, 3 * 24
    // = 72 bytes on the device.
    vb->setVertexCount(3);
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"CreateVertexBuffer(72,0x8,0x142,1)"}));
    EXPECT_NE(vb->pVertices, nullptr);
}

TEST_F(VertexBufferTest, UploadCopiesEveryVertexWithADiscardingLockAndCountsOnce) {
    VertexBuffer* vb = make(5);
    vb->upload();
    EXPECT_EQ(theQel->vbufferWrites, 1);
    auto* buffer = dynamic_cast<test::BufferSpy*>(vb->dxVBuffer);
    ASSERT_NE(buffer, nullptr);
    // Checks the flags of the upload's own lock. Discarding gives up the old contents, which is
    // sound only because the upload rewrites every vertex, as the loop below confirms.
    EXPECT_EQ(buffer->lastLockFlags, DWORD(D3DLOCK_DISCARD));
    const std::vector<Vertex> contents = deviceContents(*vb);
    ASSERT_EQ(contents.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(contents[size_t(i)].x, float(i));
        EXPECT_EQ(uint32_t(contents[size_t(i)].color), 0xFF000000u + uint32_t(i));
    }
}

TEST_F(VertexBufferTest, FailedLockCopiesAndCountsNothing) {
    VertexBuffer* vb = make(3);
    // A first, successful upload gives the device buffer known contents and brings the write count
    // to 1, the value that must still stand after the failure.
    vb->upload();
    const std::vector<Vertex> before = deviceContents(*vb);
    spy->lockResult = D3DERR_INVALIDCALL;
    vb->pVertices[1].x = 42.0f;
    vb->upload();
    EXPECT_EQ(theQel->vbufferWrites, 1);
    // Lifts the forced failure before the contents are read again. Vertex 1 must still have x = 1
    // on the device, although the array in memory now says 42.
    spy->lockResult = D3D_OK;
    const std::vector<Vertex> after = deviceContents(*vb);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[1].x, 1.0f);
}

// --- Colour -----------------------------------------------------------------------

struct ColourCase {
    const char* what;
    bool textureFactor;
    bool force;
    // Passes vertex 0's own colour, 0xFF000000. The other vertices have different colours
    // (0xFF000001 and up), so the unforced case shows that only vertex 0 is compared when deciding
    // whether anything changed.
    bool sameAsVertexZero;
    bool expectAllChanged;
    bool expectUpload;
};

class ColourTest : public VertexBufferTest, public ::testing::WithParamInterface<ColourCase> {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which copies the flag into the configuration.
        textureFactor = GetParam().textureFactor;
        VertexBufferTest::SetUp();
    }
};

TEST_P(ColourTest, AppliesByTheColouringRule) {
    const ColourCase& c = GetParam();
    VertexBuffer* vb = make(4);
    const UColor colour = c.sameAsVertexZero ? vb->pVertices[0].color : UColor(0x80FF8040u);
    vb->setColor(colour, c.force);
    // Vertex 0 holds the requested colour in every case, either because it was written or because
    // it had it already. With texture-factor colouring this is where draw() picks the colour up.
    EXPECT_EQ(uint32_t(vb->pVertices[0].color), uint32_t(colour)) << c.what;
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(uint32_t(vb->pVertices[i].color), c.expectAllChanged ? uint32_t(colour) : 0xFF000000u + i)
            << c.what << " vertex " << i;
    EXPECT_EQ(theQel->vbufferWrites, c.expectUpload ? 1 : 0) << c.what;
    if (c.expectUpload) {
        // Looks at the last vertex on the device, which gets the colour only if the whole array
        // was recoloured before the upload.
        const std::vector<Vertex> contents = deviceContents(*vb);
        ASSERT_EQ(contents.size(), 4u);
        EXPECT_EQ(uint32_t(contents[3].color), uint32_t(colour)) << c.what;
    }
}

// The flags in each row are texture factor, force, same colour as vertex 0, then the two
// expectations. Force overrides both shortcuts: the one that leaves the colour to the texture
// factor and the one that skips an unchanged colour.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourTest,
    ::testing::Values(
        ColourCase{"texture factor: vertex 0 only, no upload", true, false, false, false, false},
        ColourCase{"texture factor, forced: every vertex, uploaded", true, true, false, true, true},
        ColourCase{"vertex colour, new: every vertex, uploaded", false, false, false, true, true},
        ColourCase{"vertex colour, unchanged: nothing", false, false, true, false, false},
        ColourCase{"vertex colour, unchanged but forced: uploaded", false, true, true, true, true}));

// --- Drawing ------------------------------------------------------------------------

struct DrawCase {
    const char* what;
    int vertices, type, first, count;
    // The draw the device gets (none when primitives is 0) and the vertices counted.
    int deviceType, deviceFirst, primitives, counted;
};

class DrawTest : public VertexBufferTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawTest, PrimitivesPerType) {
    const DrawCase& c = GetParam();
    VertexBuffer* vb = make(c.vertices);
    // Drops the CreateVertexBuffer call made by make(), so that the list starts with the draw.
    spy->calls.clear();
    vb->draw(nullptr, c.type, c.first, c.count);
    std::vector<std::string> expected = {"SetTexture(0,null)"};
    // The texture is set before the primitives are worked out, so it appears even when nothing can
    // be drawn. The stream source and the draw itself follow only for at least one primitive.
    if (c.primitives > 0) {
        expected.push_back("SetStreamSource(0,buffer,24)");
        expected.push_back("DrawPrimitive(" + std::to_string(c.deviceType) + "," +
                           std::to_string(c.deviceFirst) + "," + std::to_string(c.primitives) + ")");
    }
    EXPECT_EQ(spy->calls, expected) << c.what;
    EXPECT_EQ(theQel->verticesDrawn, c.counted) << c.what;
}

// With n vertices, lists give n / 2 or n / 3 primitives rounded down, a line strip n - 1, and a
// triangle strip or fan n - 2. The last column counts the vertices left after the range is cut to
// the buffer, not those the primitives use: a line list of 5 draws 2 lines but counts 5. For 10
// vertices from vertex 4 of 6, only 2 remain, hence one line.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawTest,
    ::testing::Values(
        DrawCase{"point list", 5, 0, 0, 5, D3DPT_POINTLIST, 0, 5, 5},
        DrawCase{"line list of 5: 2 lines", 5, 1, 0, 5, D3DPT_LINELIST, 0, 2, 5},
        DrawCase{"line strip", 4, 2, 0, 4, D3DPT_LINESTRIP, 0, 3, 4},
        DrawCase{"triangle list of 7: 2 triangles", 7, 3, 0, 7, D3DPT_TRIANGLELIST, 0, 2, 7},
        DrawCase{"triangle strip", 4, 4, 0, 4, D3DPT_TRIANGLESTRIP, 0, 2, 4},
        DrawCase{"triangle fan", 6, 5, 0, 6, D3DPT_TRIANGLEFAN, 0, 4, 6},
        DrawCase{"count -1 from 2 of 6: vertices 2 to 5", 6, 4, 2, -1, D3DPT_TRIANGLESTRIP, 2, 2, 4},
        DrawCase{"a range of the buffer", 8, 3, 3, 3, D3DPT_TRIANGLELIST, 3, 1, 3},
        DrawCase{"too few for one primitive", 6, 4, 0, 1, 0, 0, 0, 1},
        DrawCase{"a range past the end is cut at the end", 6, 1, 4, 10, D3DPT_LINELIST, 4, 1, 2},
        DrawCase{"a first vertex past the end draws nothing", 6, 0, 9, 2, 0, 0, 0, 0}));

TEST_F(VertexBufferTest, VerticesDrawnAddUpOverTheFrame) {
    VertexBuffer* a = make(4);
    VertexBuffer* b = make(6);
    a->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, -1);
    b->draw(nullptr, VertexBuffer::LINE_STRIP, 1, 3);
    // 4 from the first buffer, where -1 means all, plus the 3 asked for of the second buffer's 6.
    // The counter is added to, not replaced, by each draw.
    EXPECT_EQ(theQel->verticesDrawn, 7);
}

TEST_F(TextureFactorBufferTest, DrawHandsVertexZerosColourToTheTextureFactorOutsideTheAlphaPass) {
    VertexBuffer* vb = make(4);
    // Unforced, so only vertex 0 takes the colour and nothing is uploaded. The draw must then pass
    // that colour on as render state 60, the texture factor, before the primitives are drawn.
    vb->setColor(0x80112233, false);
    spy->calls.clear();
    vb->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"SetTexture(0,null)", "SetRenderState(60,0x80112233)",
                                                    "SetStreamSource(0,buffer,24)", "DrawPrimitive(5,0,2)"}));
    // During the alpha pass the texture factor must be left as it is, so the same draw now lacks
    // that one call.
    graphics->bAlphaCapture = true;
    spy->calls.clear();
    vb->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"SetTexture(0,null)", "SetStreamSource(0,buffer,24)",
                                                    "DrawPrimitive(5,0,2)"}));
}

TEST_F(VertexBufferTest, WithoutTheTextureFactorTheColourStaysInTheVertices) {
    VertexBuffer* vb = make(3);
    spy->calls.clear();
    vb->draw(nullptr, VertexBuffer::TRIANGLE_LIST, 0, 3);
    // Goes through every recorded call, so a texture factor set before or after the draw would be
    // noticed too.
    for (const std::string& call : spy->calls)
        EXPECT_EQ(call.rfind("SetRenderState(60,", 0), std::string::npos) << call;
}

TEST_F(VertexBufferTest, UntexturedDrawGetsNoDebugOverlay) {
    // The same two debug bits as in the textured test below, so the missing overlays can only come
    // from the null texture. Neither the colours nor the write count may change.
    theQel->debugLevel = 0x40 | 0x08;
    VertexBuffer* vb = make(4);
    spy->calls.clear();
    vb->draw(nullptr, VertexBuffer::TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(spy->draws(), (std::vector<std::string>{"DrawPrimitive(5,0,2)"}));
    EXPECT_EQ(uint32_t(vb->pVertices[2].color), 0xFF000002u);
    EXPECT_EQ(theQel->vbufferWrites, 0);
}

TEST_F(VertexBufferTest, TexturedDrawGetsTheHighlightThenTheOutline) {
    theQel->debugLevel = 0x40 | 0x08;
    Texture texture(16, 16);
    VertexBuffer* vb = make(4);
    spy->calls.clear();
    // One call leads to three device draws. The four strip vertices serve all of them: two
    // triangles, two again for the highlight, and three lines for the outline.
    vb->draw(&texture, VertexBuffer::TRIANGLE_STRIP, 0, 4);
    // The draw, the white highlight as a strip, then the outline as a line strip.
    EXPECT_EQ(spy->draws(), (std::vector<std::string>{"DrawPrimitive(5,0,2)", "DrawPrimitive(5,0,2)",
                                                      "DrawPrimitive(3,0,3)"}));
    // The highlight writes its white into the buffer's own vertices and leaves it there, so the
    // colours set before the draw are gone afterwards.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uint32_t(vb->pVertices[i].color), 0xFFFFFFFFu);
    // The overlays count as drawn vertices too: 3 draws of 4.
    EXPECT_EQ(theQel->verticesDrawn, 12);
}

TEST_F(VertexBufferTest, TextureWithoutAlphaDrawsUnblendedAndLeavesBlendingOn) {
    Texture texture(16, 16);
    // Render state 27 is alpha blending. It goes off after the texture is set and comes back on
    // after the draw, so later draws that rely on blending are not affected by an opaque texture.
    texture.hasAlpha = false;
    VertexBuffer* vb = make(4);
    spy->calls.clear();
    vb->draw(&texture, VertexBuffer::TRIANGLE_STRIP, 0, 4);
    const std::vector<std::string> expected = {"SetTexture(0,texture)", "SetRenderState(27,0x0)",
                                               "SetStreamSource(0,buffer,24)", "DrawPrimitive(5,0,2)",
                                               "SetRenderState(27,0x1)"};
    EXPECT_EQ(spy->calls, expected);
}

// --- Fatal cases ----------------------------------------------------------------------

TEST_F(VertexBufferTest, UnknownPrimitiveTypeIsFatal) {
    VertexBuffer* vb = make(6);
    // The values just outside the valid range 0 to 5. Each EXPECT_EXIT statement runs in a child
    // process, so the exit does not end the test and the loop can go on. The expected text is a
    // regular expression, hence the escaped parentheses.
    for (int type : {6, -1})
        EXPECT_EXIT(vb->draw(nullptr, type, 0, -1), ::testing::ExitedWithCode(255),
                    "Error: Unknown primitive type " + std::to_string(type) +
                        "\n Function: VertexBuffer::draw\\(\\)");
}

TEST_F(VertexBufferTest, FailedDeviceBufferIsFatalWithItsStatement) {
    // Has to be set before make(), since the device buffer is created as soon as the count is set.
    // The message is matched down to the spacing inside the quoted call, so the expectation must
    // follow any change to that statement.
    spy->createBufferResult = D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_EXIT(make(3), ::testing::ExitedWithCode(255),
                "Error: D3DERR_OUTOFVIDEOMEMORY \\(0x8876017c\\)\n Statement: "
                "qel->pQelGraphics->dxDevice->CreateVertexBuffer\\( vertices\\*sizeof\\(Vertex\\), "
                "D3DUSAGE_WRITEONLY, D3DFVF_QELVERTEX, D3DPOOL_MANAGED, &dxVBuffer \\)\n Function: "
                "VertexBuffer::createDXobject\\(\\)");
}

} // namespace
