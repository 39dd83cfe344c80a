// Mesh skins: the strip's vertex layout flat and bent, its point maps and the once-per-
// frame save of its previous shape; the segmented quad's spans; the taper quad's
// widths; the ring's band, seam and texture wrap; and each drawn as one strip.
#include <cmath>
#include <numbers>

#include "engine/core/Qel.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "game/objects/RingQuad.h"
#include "game/objects/SegmentedQuad.h"
#include "game/objects/StripSkin.h"
#include "game/objects/TaperQuad.h"
#include "objects/FxFixture.h"

namespace {

// Builds each mesh skin from one shared texture frame, changes its shape and reads the vertex
// buffer directly. The strip, taper and ring store vertices in pairs, 2i on one edge and 2i + 1 on
// the other, so the index arithmetic in the tests follows from that. The fixture owns both the
// skins and the frame. Some tests also draw the skin once on the null device, to see that the
// whole buffer goes out as a single triangle strip.
constexpr float kPi = std::numbers::pi_v<float>;

class FxMeshSkinTest : public test::FxFixture {
protected:
    // The base fixture comes first, since the texture lookup below depends on what it sets up.
    void SetUp() override {
        FxFixture::SetUp();
        // A 100 x 20 frame inside a 128 x 32 texture.
        auto* frame = new Quad;
        frame->pTexture = texture("strip");
        // The order of the four numbers is easy to misread: the first and last bound the width,
        // 110 - 10 = 100, and the middle two the height, 24 - 4 = 20.
        frame->setPixelRect(PixelRect{10, 4, 24, 110});
        textureFrame = frame;
    }
    // Runs in the reverse order of the set-up. The skins go before the frame because a
    // SegmentedQuad keeps a pointer to it as its template.
    void TearDown() override {
        for (Skin* s : skins)
            delete s;
        delete textureFrame;
        FxFixture::TearDown();
    }
    // A new skin that the test deletes.
    template <class T> T* keep(T* skin) {
        // From here on the fixture owns the skin, so a test must not delete it as well.
        skins.push_back(skin);
        return skin;
    }
    StripSkin* makeStrip(int32_t segments, bool alongV = false) {
        auto* strip = keep(new StripSkin);
        // The direction and the segment count are set before the two calls below, which size the
        // buffer and lay out the vertices from them.
        strip->bAlongV = alongV;
        strip->segments = segments;
        strip->setSegments();
        strip->setTextureFrom(textureFrame);
        return strip;
    }
    // The middle of pair i: the strip's centre line.
    static D3DXVECTOR3 middle(const Quad* skin, int i) {
        // The two vertices of a pair lie equally far on either side of the centre line, so their
        // average is on it, for a bent strip as well.
        const Vertex* p = &skin->vbuffer.pVertices[2 * i];
        return D3DXVECTOR3((p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2, 0);
    }
    // Draws the skin on a renderable: the one draw's vertex and triangle counts.
    std::pair<size_t, UINT> drawnBy(Quad* skin) {
        Renderable r;
        // Without this the draw could be dropped by the visibility check, and the counts would say
        // nothing about the skin.
        r.bSkipVisibility = true;
        r.pSkin = skin;
        r.invalidate();
        // Earlier draws are forgotten, so the records hold only what this one render call sends.
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        r.render();
        qel->graphics->dxDevice->EndScene();
        // The fixture deletes the skin later, so the local renderable lets go of it before its own
        // destructor runs.
        r.pSkin = nullptr;
        const auto draws = plat::null::drawRecords();
        EXPECT_EQ(draws.size(), 1u);
        // EXPECT_EQ does not stop the function on failure, so an empty list has to leave here
        // before draws[0] is read.
        if (draws.empty())
            return {0, 0};
        EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
        return {draws[0].vertices.size(), draws[0].primitiveCount};
    }
    Quad* textureFrame = nullptr;
    std::vector<Skin*> skins;
};

TEST_F(FxMeshSkinTest, FlatStripLaysItsPairsEvenlyAlongU) {
    // The segment count is really the number of vertex pairs: 5 gives 10 vertices with 4 gaps
    // between the pairs, hence the division by 4 below. The x values are -50, -25, 0, 25 and 50.
    StripSkin* strip = makeStrip(5);
    ASSERT_EQ(strip->vbuffer.vertices, 10);
    EXPECT_EQ(strip->width, 100.0f);
    EXPECT_EQ(strip->height, 20.0f);
    EXPECT_EQ(strip->halfLength, 50.0f);
    EXPECT_EQ(strip->halfWidth, 10.0f);
    for (int i = 0; i < 5; ++i) {
        const Vertex* p = &strip->vbuffer.pVertices[2 * i];
        const float t = float(i) / 4;
        EXPECT_FLOAT_EQ(p[0].x, -50 + 100 * t);
        EXPECT_EQ(p[0].x, p[1].x);
        EXPECT_EQ(p[0].y, 10.0f);
        EXPECT_EQ(p[1].y, -10.0f);
        EXPECT_FLOAT_EQ(p[0].u, strip->uLeft + (strip->uRight - strip->uLeft) * t);
        EXPECT_EQ(p[0].v, strip->vTop);
        EXPECT_EQ(p[1].v, strip->vBottom);
        EXPECT_EQ(p[0].color, UColor(0xFFFFFFFF));
        EXPECT_EQ(p[1].z, 0.0f);
    }
    // A triangle strip makes two triangles fewer than it has vertices, so 10 vertices give 8.
    EXPECT_EQ(drawnBy(strip), (std::pair<size_t, UINT>(10, 8)));
}

TEST_F(FxMeshSkinTest, AlongVSwapsTheSpansAndTheAxes) {
    // The frame's 20-unit side becomes the width and its 100-unit side the height. Now v runs
    // along the strip and u differs between the two vertices of a pair.
    StripSkin* strip = makeStrip(3, true);
    EXPECT_EQ(strip->width, 20.0f); // the v span
    EXPECT_EQ(strip->height, 100.0f);
    const Vertex* last = &strip->vbuffer.pVertices[4];
    EXPECT_FLOAT_EQ(last[0].v, strip->vBottom);
    EXPECT_EQ(last[0].u, strip->uLeft);
    EXPECT_EQ(last[1].u, strip->uRight);
}

TEST_F(FxMeshSkinTest, TooFewSegmentsStillMakeBothEnds) {
    // One pair has no length to span, so the count is raised to 2. Vertex 2 is then the upper
    // corner of the right end.
    StripSkin* strip = makeStrip(1);
    EXPECT_EQ(strip->segments, 2);
    EXPECT_EQ(strip->vbuffer.vertices, 4);
    EXPECT_EQ(strip->vbuffer.pVertices[2].x, 50.0f);
}

TEST_F(FxMeshSkinTest, BendOfPiCurlsAHalfCircleKeepingItsLeftEnd) {
    StripSkin* strip = makeStrip(9);
    // The length of 100 is kept as an arc, so the radius is 100 / pi, about 31.8. After half a
    // turn the right end stands directly above the fixed left end at twice the radius, about 63.7.
    strip->setParameter(kPi);
    const float r = 100.0f / kPi;
    EXPECT_FLOAT_EQ(strip->radius, r);
    const D3DXVECTOR3 start = middle(strip, 0);
    const D3DXVECTOR3 end = middle(strip, 8);
    EXPECT_NEAR(start.x, -50.0f, 1e-4);
    EXPECT_NEAR(start.y, 0.0f, 1e-4);
    EXPECT_NEAR(end.x, -50.0f, 1e-4);
    EXPECT_NEAR(end.y, 200.0f / kPi, 1e-4);
    // Every pair lies across the circle around (-h, R), the band's width apart.
    for (int i = 0; i < 9; ++i) {
        const Vertex* p = &strip->vbuffer.pVertices[2 * i];
        // For a positive bend the circle's centre lies above the strip, so the upper edge is the
        // inner one, 10 closer to the centre, and the lower edge is 10 further out.
        EXPECT_NEAR(std::hypot(p[0].x + 50, p[0].y - r), r - 10, 1e-3);
        EXPECT_NEAR(std::hypot(p[1].x + 50, p[1].y - r), r + 10, 1e-3);
    }
    // A negative bend curls the other way.
    strip->setParameter(-kPi);
    EXPECT_NEAR(middle(strip, 8).y, -200.0f / kPi, 1e-4);
}

TEST_F(FxMeshSkinTest, TinyBendIsFlatAndNoChange) {
    StripSkin* strip = makeStrip(4);
    strip->vbuffer.pVertices[0].x = 999; // a rebuild would lay it out again
    // So small a bend counts as 0, which the strip already has. The marker value 999 survives,
    // showing that no vertices were rewritten.
    strip->setParameter(0.0005f);
    EXPECT_EQ(strip->bend, 0.0f);
    EXPECT_EQ(strip->vbuffer.pVertices[0].x, 999.0f);
    // A real change rebuilds the strip. The first vertex returns to -50 because bending leaves the
    // left end in place.
    strip->setParameter(0.5f);
    EXPECT_NEAR(strip->vbuffer.pVertices[0].x, -50.0f, 1e-4);
}

// The bend is the whole angle in radians through which the strip curls; its sign chooses the side.
struct MapCase {
    const char* name;
    float bend;
};

class FxStripMaps : public FxMeshSkinTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(FxStripMaps, MapsFollowTheBendAndInvertEachOther) {
    StripSkin* strip = makeStrip(7);
    strip->setParameter(GetParam().bend);
    // The flat corners of a pair land on its vertices.
    for (int i = 0; i < 7; ++i) {
        // Seven pairs leave six gaps. The height of 10 is the strip's upper edge, so each mapped
        // point should meet the even vertex of its pair.
        const float x = -50 + 100 * float(i) / 6;
        const D3DXVECTOR3 top = strip->mapPoint(D3DXVECTOR3(x, 10, 0));
        EXPECT_NEAR(top.x, strip->vbuffer.pVertices[2 * i].x, 1e-3);
        EXPECT_NEAR(top.y, strip->vbuffer.pVertices[2 * i].y, 1e-3);
    }
    // The points lie within the strip. At bend 4 the radius is 25, so a height of 9 stays well
    // short of the circle's centre, where no angle could be recovered. Only x and y are compared
    // on the way back.
    for (const D3DXVECTOR3& p : {D3DXVECTOR3(-40, 3, 5), D3DXVECTOR3(0, -8, 0), D3DXVECTOR3(45, 9, 1)}) {
        const D3DXVECTOR3 back = strip->unmapPoint(strip->mapPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FxStripMaps,
                         ::testing::Values(MapCase{"Flat", 0.0f}, MapCase{"Bent", 1.2f},
                                           MapCase{"BentBack", -2.0f}, MapCase{"ThreeQuartersRound", 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxMeshSkinTest, PreviousShapeIsSavedOncePerFrame) {
    StripSkin* strip = makeStrip(5);
    const D3DXVECTOR3 p(20, 5, 0);
    strip->setParameter(0.5f);
    // Had this second call saved again, the previous bend would be 0.5, a shape that lasted only
    // part of a frame.
    strip->setParameter(1.0f); // the same frame: the previous shape stays the flat one
    EXPECT_EQ(strip->prevBend, 0.0f);
    EXPECT_EQ(strip->bend, 1.0f);
    EXPECT_EQ(strip->mapPointAlt(p), p); // the flat strip
    EXPECT_NEAR(strip->unmapPointAlt(p).x, p.x, 1e-6);

    // The frame counter decides when a save is due, so advancing it makes the next call keep bend
    // 1.0, with radius 100 / 1.0 = 100, as the previous shape.
    ++qel->frameCount;
    strip->setParameter(1.5f);
    EXPECT_EQ(strip->prevBend, 1.0f);
    EXPECT_FLOAT_EQ(strip->prevRadius, 100.0f);
    // Set up by hand with the half length, bend and radius that mapPoint is to use. It needs no
    // vertices, because mapping a point is pure arithmetic on these fields.
    StripSkin reference;
    reference.halfLength = 50;
    reference.bend = 1.0f;
    reference.radius = 100.0f;
    const D3DXVECTOR3 expected = reference.mapPoint(p);
    EXPECT_NEAR(strip->mapPointAlt(p).x, expected.x, 1e-4);
    EXPECT_NEAR(strip->mapPointAlt(p).y, expected.y, 1e-4);

    // A frame later without a save, the way back uses the current shape.
    ++qel->frameCount;
    // The current bend is 1.5 and the saved one 1.0, so getting p back from this point shows which
    // of the two shapes was used.
    const D3DXVECTOR3 drawn = strip->mapPoint(p);
    EXPECT_NEAR(strip->unmapPointAlt(drawn).x, p.x, 1e-3);
    EXPECT_NEAR(strip->unmapPointAlt(drawn).y, p.y, 1e-3);
}

TEST_F(FxMeshSkinTest, StripBoundCoversAnyBend) {
    StripSkin* strip = makeStrip(5);
    const D3DXVECTOR3 extent = strip->getHalfExtent();
    EXPECT_EQ(extent.x, -50.0f);
    EXPECT_FLOAT_EQ(extent.y, 10.0f + 200.0f / kPi);
}

// a is cut from the left and b from the right, so the edges are at -50 + a and 50 - b: 25 and 10
// give -25 and 40. A negative cut counts as 0, and a cut of 150 stops at the full width, leaving a
// quad with no area.
struct SpanCase {
    const char* name;
    float a, b;
    float left, right; // the edges' x; the template is 100 wide
};

class FxSegmentedSpan : public FxMeshSkinTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(FxSegmentedSpan, CutsFromEitherEndWithTheTextureCropped) {
    const SpanCase& c = GetParam();
    auto* quad = keep(new SegmentedQuad);
    // The quad remembers the frame itself and not a copy, so the frame has to outlive it.
    quad->copyFrom(textureFrame);
    EXPECT_EQ(quad->templateQuad, textureFrame);
    EXPECT_EQ(quad->width, 100.0f);
    EXPECT_EQ(quad->origin, D3DXVECTOR3(50, 0, 0)); // the right edge on the position
    quad->setSpan(c.a, c.b);
    const Vertex* v = quad->vbuffer.pVertices;
    // Texture per unit of length. A cut of 25 moves u a quarter of the way into the frame, so the
    // picture is cropped and not squeezed.
    const float uPerUnit = (textureFrame->uRight - textureFrame->uLeft) / 100.0f;
    // Vertices 0 and 2 are the top and bottom of the left edge, 1 and 3 those of the right.
    for (int i : {0, 2}) {
        EXPECT_FLOAT_EQ(v[i].x, c.left);
        EXPECT_FLOAT_EQ(v[i].u, textureFrame->uLeft + (c.left + 50) * uPerUnit);
    }
    for (int i : {1, 3}) {
        EXPECT_FLOAT_EQ(v[i].x, c.right);
        EXPECT_FLOAT_EQ(v[i].u, textureFrame->uLeft + (c.right + 50) * uPerUnit);
    }
    EXPECT_EQ(v[0].y, 10.0f);
    EXPECT_EQ(v[2].y, -10.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FxSegmentedSpan,
                         ::testing::Values(SpanCase{"Whole", 0, 0, -50, 50},
                                           SpanCase{"CollapsedRight", 100, 0, 50, 50},
                                           SpanCase{"NegativeCutsNothing", -30, -5, -50, 50},
                                           SpanCase{"BothEnds", 25, 10, -25, 40},
                                           SpanCase{"BeyondTheWidth", 150, 0, 50, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two widths change meaning with bulge. With it, endWidth is at both ends and otherWidth is
// the target in the middle; without it, otherWidth is at the right end and endWidth at the left.
struct TaperCase {
    const char* name;
    bool bulge;
    float endWidth;
    float otherWidth;
};

class FxTaper : public FxMeshSkinTest, public ::testing::WithParamInterface<TaperCase> {};

TEST_P(FxTaper, WidthsAlongTheLength) {
    const TaperCase& c = GetParam();
    auto* quad = keep(new TaperQuad);
    quad->setTextureFrom(textureFrame);
    ASSERT_EQ(quad->vbuffer.vertices, 16);
    if (c.bulge)
        quad->build(700.0f, c.endWidth, c.otherWidth);
    else
        quad->buildLinear(700.0f, c.endWidth, c.otherWidth);
    EXPECT_EQ(quad->width, 700.0f);
    // The height is the larger width asked for, even if no pair reaches it. For 8 and 40 the pairs
    // nearest the middle have a half width of about 4 + 16 x 0.975 = 19.6, not 20.
    EXPECT_EQ(quad->height, std::max(c.endWidth, c.otherWidth));
    for (int i = 0; i < 8; ++i) {
        const Vertex* p = &quad->vbuffer.pVertices[2 * i];
        const float t = float(i) / 7;
        const float half = c.bulge ? c.endWidth / 2 + (c.otherWidth - c.endWidth) / 2 * std::sin(kPi * t)
                                   : c.otherWidth / 2 + (c.endWidth - c.otherWidth) / 2 * t;
        // The pairs run from right to left, +350 down to -350, and u runs down from the right edge
        // of the frame with them.
        EXPECT_FLOAT_EQ(p[0].x, 350 - 700 * t);
        EXPECT_NEAR(p[0].y, half, 1e-4);
        EXPECT_NEAR(p[1].y, -half, 1e-4);
        // Stretched once over the length, the far end at the right of the frame.
        EXPECT_FLOAT_EQ(p[0].u, quad->uRight + (quad->uLeft - quad->uRight) * t);
        EXPECT_EQ(p[0].v, quad->vTop);
        EXPECT_EQ(p[1].v, quad->vBottom);
    }
    EXPECT_EQ(drawnBy(quad), (std::pair<size_t, UINT>(16, 14)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FxTaper,
                         ::testing::Values(TaperCase{"PlainBand", false, 8, 8},
                                           TaperCase{"Tapering", false, 8, 32},
                                           TaperCase{"Bulging", true, 8, 40},
                                           TaperCase{"PinchedMiddle", true, 16, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxMeshSkinTest, TexelMappedTaperRepeatsItsTextureAlongTheLength) {
    auto* quad = keep(new TaperQuad);
    quad->setTextureFrom(textureFrame);
    // The flag and the offset must be set before the build, which writes the texture coordinates.
    quad->bTexCoordsFromPosition = true;
    quad->texOffset = D3DXVECTOR3(-500, 0, 0);
    quad->buildLinear(1000.0f, 8, 8);
    const float texWidth = float(textureFrame->pTexture->coordWidth);
    // u is the distance from the offset divided by the texture's width. Vertex 0 is at x = 500,
    // 1000 units from the offset, and vertex 14 belongs to the last pair at x = -500, exactly on
    // it.
    EXPECT_FLOAT_EQ(quad->vbuffer.pVertices[0].u, (500.0f + 500.0f) / texWidth);
    EXPECT_FLOAT_EQ(quad->vbuffer.pVertices[14].u, 0.0f);
}

TEST_F(FxMeshSkinTest, RingClosesItsBandAndWrapsItsTexture) {
    // 64 segments need 65 pairs, 130 vertices. The extra pair stands where the first one does,
    // since that place needs both u = 0 and u = 6.
    auto* ring = keep(new RingQuad(64));
    ASSERT_EQ(ring->vbuffer.vertices, 130);
    ring->setTextureFrom(textureFrame, 6.0f);
    ring->build(100.0f, 80.0f);
    EXPECT_EQ(ring->width, 200.0f);
    EXPECT_EQ(ring->height, 200.0f);
    const Vertex* v = ring->vbuffer.pVertices;
    for (int i = 0; i <= 64; ++i) {
        // The first radius given to build goes to the even vertices and the top texture row, the
        // second to the odd vertices and the bottom row.
        EXPECT_NEAR(std::hypot(v[2 * i].x, v[2 * i].y), 100.0f, 1e-3);
        EXPECT_NEAR(std::hypot(v[2 * i + 1].x, v[2 * i + 1].y), 80.0f, 1e-3);
        EXPECT_FLOAT_EQ(v[2 * i].u, 6.0f * float(i) / 64);
        EXPECT_EQ(v[2 * i].v, ring->vTop);
        EXPECT_EQ(v[2 * i + 1].v, ring->vBottom);
    }
    // The seam: the last pair sits on the first with u at the full repeat count.
    EXPECT_EQ(v[128].x, v[0].x);
    // Compared exactly, not nearly: the sine of a rounded 2 pi is not quite 0, and even such a
    // tiny gap at the seam would fail here.
    EXPECT_EQ(v[129].y, v[1].y);
    EXPECT_EQ(v[128].u, 6.0f);
    EXPECT_EQ(drawnBy(ring), (std::pair<size_t, UINT>(130, 128)));
}

TEST_F(FxMeshSkinTest, RingOfEqualRadiiIsEmptyAndFromZeroADisc) {
    auto* ring = keep(new RingQuad(32));
    ring->setTextureFrom(textureFrame, 1.0f);
    // Read once and used after both builds, which rewrite the same buffer in place.
    const Vertex* v = ring->vbuffer.pVertices;
    ring->build(50.0f, 50.0f);
    for (int i = 0; i <= 32; ++i) {
        EXPECT_EQ(v[2 * i].x, v[2 * i + 1].x);
        EXPECT_EQ(v[2 * i].y, v[2 * i + 1].y);
    }
    // The first radius may be the smaller one. The size follows the larger, 2 x 60 = 120, and all
    // the even vertices meet at the centre, which closes the hole.
    ring->build(0.0f, 60.0f);
    EXPECT_EQ(ring->width, 120.0f);
    for (int i = 0; i <= 32; ++i) {
        EXPECT_EQ(v[2 * i].x, 0.0f); // the texture's top row at the centre
        EXPECT_NEAR(std::hypot(v[2 * i + 1].x, v[2 * i + 1].y), 60.0f, 1e-3);
    }
}

} // namespace
