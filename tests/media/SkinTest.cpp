// Skin: its class record, the keypad anchors, the half-open point test, bounds and
// identity maps, the origin subtracted from a matrix, the base skin drawing nothing,
// and drawAt drawing at once through a temporary that culls nothing and leaves
// nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Qel.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Skin.h"
#include "media/TextureFixture.h"
#include "support/TestRoot.h"

namespace {

TEST(SkinClassTest, RegisteredUnderQelBaseWithAFactoryMakingAnEmptySkin) {
    // The class record can be read without a root; the test creates one only before it makes an
    // object.
    RuntimeClass* record = Skin::staticClass();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "Skin");
    ASSERT_NE(record->parent, nullptr);
    EXPECT_EQ(record->parent->name, "QelBase");
    test::TestRoot root;
    // The factory hands over ownership, hence the delete at the end. The cast is unchecked and
    // relies on the record being Skin's own.
    auto* made = static_cast<Skin*>(record->create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClass(), record);
    EXPECT_EQ(made->width, 0);
    EXPECT_EQ(made->height, 0);
    EXPECT_EQ(made->vbuffer.vertices, 0);
    EXPECT_EQ(made->origin, D3DXVECTOR3(0, 0, 0));
    delete made;
}

struct AnchorCase {
    // Laid out like a numeric keypad, with 7 at the top left and 3 at the bottom right. 0 means
    // the centre, as 5 does.
    int anchor;
    D3DXVECTOR3 origin; // of a 10 x 6 skin whose origin was (7, 7, 7)
};

class SkinAnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(SkinAnchorTest, KeypadAnchorSetsTheOrigin) {
    test::TestRoot root;
    Skin s;
    s.width = 10;
    s.height = 6;
    // Differs from every origin that anchors 0 to 9 give, z included, so a component left unset
    // would show.
    s.origin = D3DXVECTOR3(7, 7, 7);
    s.setOrigin(GetParam().anchor);
    EXPECT_EQ(s.origin, GetParam().origin);
}

// Each origin is half the size in the anchor's direction, with y positive towards the top: for 10
// x 6, anchor 9 gives (5, 3, 0).
INSTANTIATE_TEST_SUITE_P(Table, SkinAnchorTest,
                         ::testing::Values(AnchorCase{0, {0, 0, 0}}, AnchorCase{1, {-5, -3, 0}},
                                           AnchorCase{2, {0, -3, 0}}, AnchorCase{3, {5, -3, 0}},
                                           AnchorCase{4, {-5, 0, 0}}, AnchorCase{5, {0, 0, 0}},
                                           AnchorCase{6, {5, 0, 0}}, AnchorCase{7, {-5, 3, 0}},
                                           AnchorCase{8, {0, 3, 0}}, AnchorCase{9, {5, 3, 0}},
                                           // Anything else leaves the origin as it was.
                                           AnchorCase{10, {7, 7, 7}}, AnchorCase{-1, {7, 7, 7}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign is spelled out. Another negative anchor would get the
                             // same name and clash.
                             return info.param.anchor < 0 ? std::string("Minus1")
                                                          : "Anchor" + std::to_string(info.param.anchor);
                         });

TEST(SkinTest, OriginIsNotRecomputedWhenTheSizeChanges) {
    test::TestRoot root;
    Skin s;
    s.width = 10;
    s.height = 10;
    // Anchor 9 of a 10 x 10 skin gives (5, 5, 0). Recomputing after the width became 40 would give
    // x = 20; code that resizes a skin must call setOrigin() again if it wants that.
    s.setOrigin(9);
    s.width = 40;
    EXPECT_EQ(s.origin, D3DXVECTOR3(5, 5, 0));
}

TEST(SkinTest, PointTestIsHalfOpenAndIgnoresZ) {
    test::TestRoot root;
    Skin s;
    s.width = 10;
    s.height = 10;
    struct Case {
        float x, y;
        bool inside;
    };
    // The skin covers -5 up to but not including 5 on both axes. The lower edges are inside and
    // the upper ones outside, so adjoining skins do not both claim a point on the shared edge.
    const Case cases[] = {{-5, -5, true},     {5, 0, false},  {0, 5, false}, {4.99f, 4.99f, true},
                          {-5.01f, 0, false}, {0, -5, true},  {0, 0, true},  {4.99f, -5.01f, false}};
    for (const Case& c : cases)
        for (float z : {0.0f, -1000.0f, 3.5f})
            EXPECT_EQ(s.isPointInside(c.x, c.y, z), c.inside) << c.x << "," << c.y << "," << z;
}

TEST(SkinTest, BoundsAndMapsComeFromTheSize) {
    test::TestRoot root;
    Skin s;
    s.width = 12;
    s.height = 5;
    // The odd height guards against integer division, which would give 2 instead of 2.5.
    EXPECT_EQ(s.getHalfExtent(), D3DXVECTOR3(6, 2.5f, 0));
    const D3DXVECTOR3 p(1, -2, 3);
    EXPECT_EQ(s.mapPoint(p), p);
    EXPECT_EQ(s.unmapPoint(p), p);
    EXPECT_EQ(s.mapPointAlt(p), p);
    EXPECT_EQ(s.unmapPointAlt(p), p);
}

TEST(SkinTest, ApplyOriginSubtractsFromTheTranslationRowOnly) {
    test::TestRoot root;
    Skin s;
    s.origin = D3DXVECTOR3(3, -4, 5);
    // The last four numbers are the translation row. The scale of 2 shows that the origin is
    // subtracted unscaled: x is 10 - 3 = 7, where a scaled origin would give 10 - 6 = 4.
    D3DXMATRIX m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1);
    D3DXMATRIX& out = s.applyOrigin(m);
    // The matrix is changed in place and returned by reference, so the caller's own copy is
    // altered.
    EXPECT_EQ(&out, &m);
    EXPECT_EQ(m._41, 7);
    EXPECT_EQ(m._42, 24);
    EXPECT_EQ(m._43, 25);
    EXPECT_EQ(m._44, 1);
    EXPECT_EQ(m._11, 2);
}

class SkinDrawTest : public test::TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        spyOnDevice();
    }
    // The world matrix the device holds now.
    D3DMATRIX world() {
        // Zeroed first, so a failed GetTransform gives zeros rather than stray values.
        D3DMATRIX m{};
        graphics->dxDevice->GetTransform(D3DTS_WORLD, &m);
        return m;
    }
};

TEST_F(SkinDrawTest, BaseSkinDrawsNothing) {
    Skin s;
    s.width = 10;
    s.height = 10;
    s.drawAt(0, 0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(spy->draws().empty());
}

TEST_F(SkinDrawTest, DrawAtDrawsAtThePointWithoutCullingAndLeavesNothingBehind) {
    Texture* t = empty(32, 16);
    // The unchecked cast relies on the texture's first skin being a Quad.
    Quad* q = static_cast<Quad*>(t->skins[0]);
    // For the 32 x 16 quad this gives the origin (-16, -8). Subtracting it moves the drawing by
    // +16 and +8, which is what the world matrix must show below.
    q->setOrigin(1);
    // Counted after the texture and its quad exist, so only objects left over by drawAt() could
    // change the number.
    const uint32_t liveBefore = root.root->liveObjects.count();
    const int32_t drawnBefore = root.root->renderablesDrawn;

    // Far outside any view: a culled object would not be drawn.
    q->drawAt(100000, -5000, 20, 0xFF00FF00);

    // Primitive type 5 is a triangle strip: one call, from vertex 0, with the quad's two
    // triangles.
    EXPECT_EQ(spy->draws(), (std::vector<std::string>{"DrawPrimitive(5,0,2)"}));
    EXPECT_EQ(root.root->renderablesDrawn, drawnBefore + 1);
    const D3DMATRIX m = world();
    EXPECT_FLOAT_EQ(m._41, 100000 + 16);
    EXPECT_FLOAT_EQ(m._42, -5000 + 8);
    EXPECT_FLOAT_EQ(m._43, 20);
    EXPECT_FLOAT_EQ(m._11, 1);
    EXPECT_FLOAT_EQ(m._22, 1);
    // The colour reached the vertices.
    EXPECT_EQ(q->vbuffer.pVertices[0].color, UColor(0xFF00FF00));
    // The temporary used for drawing must be gone as soon as drawAt() returns.
    EXPECT_EQ(root.root->liveObjects.count(), liveBefore);
}

} // namespace
