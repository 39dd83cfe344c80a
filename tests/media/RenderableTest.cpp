// Renderable on the null device: world transforms against hand-made matrices, the
// change notes and their counters, bounds, culling against the view rectangle,
// circle and point tests, the render path with its counters, colour stages and
// colour routes, the debug drawing bits, the search under the pointer, properties,
// replication and the temporary drawn outside any tree.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Context.h"
#include "engine/core/Packet.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/media/Quad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"
#include "media/GraphicsFixture.h"
#include "qelplat/d3dx8.h"
#include "qelplat/media_backend.h"

namespace {

// A quarter turn in radians, rounded to float. Its cosine comes out near -4e-8 instead of 0, so
// matrices built from it have to be compared with a tolerance.
constexpr float kHalfPi = 1.57079637f;
const float kInf = std::numeric_limits<float>::infinity();

using Matrix = std::array<float, 16>;

// Flattens row by row: element (r, c) lands at r * 4 + c. With row vectors the translation is the
// fourth row, so it sits at indices 12 to 14, which is where the expected tables below put it.
Matrix rowsOf(const D3DMATRIX& m) {
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[size_t(r * 4 + c)] = m.m[r][c];
    return out;
}

// The tolerance of 1e-5 is absolute, so it tightens as numbers grow: near 5000 neighbouring floats
// lie about 0.0005 apart and the values must match exactly. A failure names the element by row and
// column counted from 1, so i = 13 prints as "42", the way Direct3D names its matrix members.
void expectMatrixNear(const D3DMATRIX& actual, const Matrix& expected, const std::string& what) {
    const Matrix got = rowsOf(actual);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << what << ": element " << i / 4 + 1 << i % 4 + 1;
}

// The reverse of rowsOf, with the same row-by-row layout, so a matrix can be typed in the tables
// exactly as it is expected back.
D3DXMATRIX matrixOf(const Matrix& rows) {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = rows[size_t(r * 4 + c)];
    return m;
}

const Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A skin of a size that answers the point tests and bounds, and notes its death.
class SizedSkin : public Skin {
public:
    // The size is written straight into the fields, so no texture is needed. Without a died
    // pointer the destructor reports nothing.
    SizedSkin(float w, float h, bool* died = nullptr) : died(died) {
        width = w;
        height = h;
    }
    ~SizedSkin() override {
        if (died)
            *died = true;
    }
    // Borrowed, may be null. The flag must outlive the skin, because the destructor writes through
    // it.
    bool* died;
};

class RenderableTest : public test::GraphicsFixture {
protected:
    // textureFactor goes into the configuration before start(), so a derived fixture has to set
    // the member before it calls this SetUp. The scene is then opened, since the tests draw
    // straight away without calling BeginScene themselves.
    void SetUp() override {
        GraphicsFixture::SetUp();
        config().setBool("QelGraphics", "bTFACTORSupport", textureFactor);
        start();
        device()->BeginScene();
        plat::null::clearDrawRecords();
        plat::null::clearDeviceCalls();
        // The tests compare counters with absolute values, such as invXforms == 1 after one
        // setPosition, so whatever was counted while starting up is wiped last.
        theQel->visualUpdates = 0;
        theQel->invXforms = 0;
    }
    void TearDown() override {
        // Some tests point currentContext at a Context on their own stack, which is gone by the
        // time TearDown runs. The pointer is cleared before anything else can follow it. EndScene
        // then comes ahead of the base TearDown, because device() reaches the device through
        // graphics.
        theQel->currentContext = nullptr;
        device()->EndScene();
        GraphicsFixture::TearDown();
    }

    IDirect3DDevice8* device() { return graphics->dxDevice; }

    // The draws since the last clear as "T5:2" (textured, type 5, two primitives) or
    // "U2:32" (untextured).
    static std::vector<std::string> drawn() {
        std::vector<std::string> out;
        for (const plat::null::DrawRecord& d : plat::null::drawRecords())
            out.push_back(std::string(d.texture ? "T" : "U") + std::to_string(int(d.type)) + ":" +
                          std::to_string(d.primitiveCount));
        return out;
    }

    // Chooses the colour route: false sends the colour in the vertices, true in the device's
    // texture factor. It takes effect only if set before RenderableTest::SetUp.
    bool textureFactor = false;
};

// --- World transform ------------------------------------------------------------------

struct XformCase {
    const char* what;
    // Writes bare fields, which does not rebuild the matrix; the test calls invalidate() once
    // afterwards. The skin is already attached when this runs, so a case may change it through
    // pSkin.
    std::function<void(Renderable&)> setUp;
    Matrix expected;
};

class XformTest : public RenderableTest, public ::testing::WithParamInterface<XformCase> {};

// The skin is declared before the renderable, so it is destroyed after it. The renderable merely
// borrows it, as bOwnsSkin stays off.
TEST_P(XformTest, MatchesTheHandMadeMatrix) {
    const XformCase& c = GetParam();
    SizedSkin skin(20, 10);
    Renderable r;
    r.pSkin = &skin;
    c.setUp(r);
    r.invalidate();
    expectMatrixNear(r.xform, c.expected, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XformTest,
    ::testing::Values(
        XformCase{"neutral", [](Renderable&) {}, kIdentity},
        XformCase{"translation", [](Renderable& r) { r.position = {10, -20, 5}; },
                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, -20, 5, 1}},
        XformCase{"scale", [](Renderable& r) { r.scale = {2, 3, 4}; },
                  {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        // Row vectors, left-handed: x turns towards y.
        XformCase{"roll", [](Renderable& r) { r.rotation = {0, 0, kHalfPi}; },
                  {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        XformCase{"yaw", [](Renderable& r) { r.rotation = {0, kHalfPi, 0}; },
                  {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        XformCase{"pitch", [](Renderable& r) { r.rotation = {kHalfPi, 0, 0}; },
                  {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        // Roll, then pitch, then yaw: x goes to y by the roll, y to z by the pitch.
        XformCase{"roll then pitch", [](Renderable& r) { r.rotation = {kHalfPi, 0, kHalfPi}; },
                  {0, 0, 1, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        // Scale, rotation, second scale, position: (1, 0) -> (2, 0) -> (0, 2) -> (0, 6).
        XformCase{"scale, roll, scale2, position",
                  [](Renderable& r) {
                      // The second scale stretches axes that the roll has already turned. Local x
                      // has length 2, points along y after the roll and is tripled to 6; local y
                      // becomes -x and keeps length 1. With scale2 applied before the roll the
                      // first two rows would be (0, 2) and (-3, 0) instead.
                      r.scale = {2, 1, 1};
                      r.rotation = {0, 0, kHalfPi};
                      r.scale2 = {1, 3, 1};
                      r.position = {5, 6, 0};
                  },
                  {0, 6, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1}},
        // The pre-matrix comes first: its translation is rotated, then the position added.
        XformCase{"pre-matrix",
                  [](Renderable& r) {
                      // Traced for the local origin: the pre-matrix moves it to (100, 0), the roll
                      // turns that into (0, 100), and adding the position (1, 2) gives (1, 102),
                      // the last row expected below.
                      r.preXform = matrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1});
                      r.rotation = {0, 0, kHalfPi};
                      r.position = {1, 2, 0};
                  },
                  {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 102, 0, 1}},
        // The post-matrix comes last: it scales the position too.
        XformCase{"post-matrix",
                  [](Renderable& r) {
                      // The position (1, 2, 3) is already in the matrix when the doubling is
                      // applied, so the last row becomes (2, 4, 6).
                      r.postXform = matrixOf({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
                      r.position = {1, 2, 3};
                  },
                  {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}},
        // The skin's origin is taken off before the scale: it lands on the position.
        XformCase{"skin origin",
                  [](Renderable& r) {
                      // The local point (5, 10) becomes (0, 0) and so lands on (100, 0). The local
                      // origin becomes (-5, -10), is doubled to (-10, -20) and moved by 100, which
                      // gives the (90, -20) in the last row.
                      r.pSkin->origin = {5, 10, 0};
                      r.scale = {2, 2, 1};
                      r.position = {100, 0, 0};
                  },
                  {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 90, -20, 0, 1}}),
    [](const auto& info) {
        // GoogleTest does not accept spaces or punctuation in the names of parameterised tests, so
        // "scale, roll, scale2, position" is reduced to "scalerollscale2position". Two cases must
        // still differ after this reduction.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST_F(RenderableTest, ParentsDoNotChainAndAPreMatrixPlacesAnObjectInAnother) {
    Renderable parent;
    parent.rotation = {0, 0, kHalfPi};
    parent.setPosition(100, 50, 0);
    auto* child = new Renderable;
    parent.append(child);
    // Had the parent's transform been chained in, the offset (10, 0) would have been turned to (0,
    // 10) and the child would sit at (100, 60).
    child->setPosition(10, 0, 0);
    // A child keeps its own world transform whatever its parent does.
    expectMatrixNear(child->xform, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, "child");

    // Shown by the parent: the parent's transform applies first, the child's own
    // position is then added in world units.
    child->setPreXform(parent.xform);
    // The child's local origin goes through the parent's matrix to (100, 50), and the child's own
    // (10, 0) is added unturned: (110, 50). The local point (1, 0) is first turned to (0, 1),
    // hence (110, 51) below.
    D3DXVECTOR3 world;
    child->local2world(world, D3DXVECTOR3(0, 0, 0));
    EXPECT_NEAR(world.x, 110, 1e-4f);
    EXPECT_NEAR(world.y, 50, 1e-4f);
    child->local2world(world, D3DXVECTOR3(1, 0, 0)); // turned with the parent
    EXPECT_NEAR(world.x, 110, 1e-4f);
    EXPECT_NEAR(world.y, 51, 1e-4f);
}

TEST_F(RenderableTest, InverseFollowsTheTransformAndMapsPointsBack) {
    SizedSkin skin(10, 10);
    Renderable r;
    // The flag has to be on before the transform is calculated, since the inverse is made in the
    // same step. Scale and rotation are written as bare fields, so setPosition is the one call
    // that calculates, and the counter reads 1.
    r.bHasInvXform = true;
    r.pSkin = &skin;
    r.scale = {2, 4, 1};
    r.rotation = {0, 0, 0.3f};
    r.setPosition(-7, 3, 2);
    EXPECT_EQ(theQel->invXforms, 1);
    const D3DXVECTOR3 local(1.5f, -2.0f, 0.25f);
    D3DXVECTOR3 world, back;
    r.local2world(world, local);
    r.world2local(back, world);
    EXPECT_NEAR(back.x, local.x, 1e-4f);
    EXPECT_NEAR(back.y, local.y, 1e-4f);
    EXPECT_NEAR(back.z, local.z, 1e-4f);
}

// A zero scale gives a matrix that has no inverse. That does not matter while bHasInvXform is off,
// because no inversion is attempted and the counter stays at 0.
TEST_F(RenderableTest, ZeroScaleIsHarmlessUnlessTheInverseIsKept) {
    Renderable r;
    r.setScale(0, 0, 0);
    EXPECT_EQ(theQel->invXforms, 0);
    EXPECT_EQ(r.xform._11, 0.0f);

    Renderable kept;
    kept.bHasInvXform = true;
    // One zero axis is enough to make the matrix singular. EXPECT_EXIT runs the call in a child
    // process, so the exit with code 255 does not end the test program. The text is a regular
    // expression matched against standard error, which is why the parentheses are escaped.
    EXPECT_EXIT(kept.setScale(0, 1, 1), ::testing::ExitedWithCode(255),
                "Error: Matrix inversion failed.\n Function: Renderable::calcXform\\(\\)");
}

// --- Change notes -----------------------------------------------------------------------

struct SetterCase {
    const char* what;
    std::function<void(Renderable&, Skin* other)> change;
    // How many change notes the call must give. The same number is expected of invXforms when the
    // inverse is kept.
    int updates;
};

class SetterTest : public RenderableTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(SetterTest, EveryChangeInvalidatesOnceButTheSameSkin) {
    const SetterCase& c = GetParam();
    SizedSkin skin(4, 4), other(8, 8);
    // Both passes use a fresh Renderable, so lastUpdateFrame starts at -1 again. The counters are
    // zeroed after the fields are filled in, which leaves just the effect of c.change to be
    // counted.
    for (bool keepsInverse : {false, true}) {
        Renderable r;
        r.pSkin = &skin;
        r.bHasInvXform = keepsInverse;
        // Any frame number other than -1 will do: it shows whether the change was stamped with the
        // current frame or the initial value was left alone.
        theQel->frameCount = 7;
        theQel->visualUpdates = 0;
        theQel->invXforms = 0;
        c.change(r, &other);
        EXPECT_EQ(theQel->visualUpdates, c.updates) << c.what;
        EXPECT_EQ(theQel->invXforms, keepsInverse ? c.updates : 0) << c.what;
        EXPECT_EQ(r.lastUpdateFrame, c.updates ? 7 : -1) << c.what;
    }
}

// Passed by address to Renderable::set, so it is a named object that lives as long as the table's
// lambdas.
const D3DXVECTOR3 kSomePoint(1, 2, 3);

INSTANTIATE_TEST_SUITE_P(
    Table, SetterTest,
    ::testing::Values(SetterCase{"setPosition", [](Renderable& r, Skin*) { r.setPosition(1, 2, 3); }, 1},
                      SetterCase{"setScale", [](Renderable& r, Skin*) { r.setScale(1, 2, 3); }, 1},
                      SetterCase{"setScaleXY", [](Renderable& r, Skin*) { r.setScaleXY(2); }, 1},
                      SetterCase{"setScale2", [](Renderable& r, Skin*) { r.setScale2(1, 2, 3); }, 1},
                      SetterCase{"setScale2XY", [](Renderable& r, Skin*) { r.setScale2XY(2); }, 1},
                      SetterCase{"setPreXform", [](Renderable& r, Skin*) { r.setPreXform(r.xform); }, 1},
                      SetterCase{"setPostXform", [](Renderable& r, Skin*) { r.setPostXform(r.xform); }, 1},
                      SetterCase{"setSkin other", [](Renderable& r, Skin* other) { r.setSkin(other); }, 1},
                      SetterCase{"setSkin same", [](Renderable& r, Skin*) { r.setSkin(r.pSkin); }, 0},
                      SetterCase{"set everything",
                                 [](Renderable& r, Skin* other) {
                                     // Skin, position, rotation and scale change together, yet the
                                     // expected count is 1: set() gives one note for the whole
                                     // call. The next case shows that it gives the note even when
                                     // all four pointers are null, unlike setSkin with the skin
                                     // already in place.
                                     r.set(other, &kSomePoint, &kSomePoint, &kSomePoint);
                                 },
                                 1},
                      SetterCase{"set nothing",
                                 [](Renderable& r, Skin*) { r.set(nullptr, nullptr, nullptr, nullptr); }, 1}),
    [](const auto& info) {
        // Dropping spaces is enough here because the names hold nothing but letters, digits and
        // spaces. A name with other punctuation would need the stricter filter of the transform
        // table.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (*p != ' ')
                name += *p;
        return name;
    });

TEST_F(RenderableTest, SetCopiesOnlyThePartsGiven) {
    SizedSkin skin(4, 4);
    Renderable r;
    r.pSkin = &skin;
    r.rotation = {0, 0, 1};
    const D3DXVECTOR3 position(5, 6, 7), scale(2, 2, 2);
    // The arguments are skin, position, rotation and scale. A null pointer means "leave as it is",
    // so the null skin does not take the present one away, and the rotation keeps its 1 radian.
    r.set(nullptr, &position, nullptr, &scale);
    EXPECT_EQ(r.pSkin, &skin);
    EXPECT_EQ(r.position, position);
    EXPECT_EQ(r.rotation, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(r.scale, scale);
    EXPECT_EQ(r.getScale2(), D3DXVECTOR3(1, 1, 1));
}

// --- Bounds ---------------------------------------------------------------------------

TEST_F(RenderableTest, BoundsCircleSurroundsTheTransformedSkin) {
    // The unscaled centre is (10, 5) from the bottom-left corner. Doubled, that is (20, 10), so
    // the circle's centre is (120, 60) and its radius is half the diagonal of the 40 x 20
    // rectangle: sqrt(20 * 20 + 10 * 10) = sqrt(500), about 22.4.
    SizedSkin skin(20, 10);
    skin.setOrigin(1); // bottom-left corner at the position
    Renderable r;
    r.pSkin = &skin;
    r.scale = {2, 2, 1};
    r.setPosition(100, 50, 0);
    // The skin's centre sits half the scaled size up and right of the position.
    EXPECT_NEAR(r.boundsCenter.x, 120, 1e-4f);
    EXPECT_NEAR(r.boundsCenter.y, 60, 1e-4f);
    EXPECT_NEAR(r.boundsRadius, std::sqrt(500.0f), 1e-4f);
}

TEST_F(RenderableTest, WithoutSkinTheRadiusStaysAndWithSkipVisibilityNothingMoves) {
    Renderable bare;
    EXPECT_EQ(bare.boundsRadius, 0.0f);
    // Planted by hand to show that recalculating without a skin moves the centre but does not
    // touch the radius. Later tests rely on this to give skinless objects a circle of a chosen
    // size.
    bare.boundsRadius = 7;
    bare.setPosition(3, 4, 5);
    EXPECT_EQ(bare.boundsRadius, 7.0f);
    EXPECT_EQ(bare.boundsCenter, D3DXVECTOR3(3, 4, 5));

    SizedSkin skin(20, 10);
    Renderable skipped;
    // Set before setPosition, because that call is where the bounds would be calculated. Both the
    // centre and the radius then keep their initial zeros.
    skipped.bSkipVisibility = true;
    skipped.pSkin = &skin;
    skipped.setPosition(3, 4, 5);
    EXPECT_EQ(skipped.boundsCenter, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(skipped.boundsRadius, 0.0f);
}

// --- Culling --------------------------------------------------------------------------

struct CullCase {
    const char* what;
    D3DXVECTOR3 centre;
    float radius;
    bool visible;
};

class CullTest : public RenderableTest, public ::testing::WithParamInterface<CullCase> {};

// Without a context the view is a fresh camera's: z = 0 shows x -400..400, y -300..300.
TEST_P(CullTest, CircleAgainstTheViewRectangle) {
    const CullCase& c = GetParam();
    Renderable r;
    // The circle is written directly and no setter is called afterwards, as recalculating the
    // bounds would replace the centre with one derived from the position.
    r.boundsCenter = c.centre;
    r.boundsRadius = c.radius;
    r.updateVisibility();
    EXPECT_EQ(r.bVisible, c.visible) << c.what;
}

// Touching an edge still counts as visible: with radius 10 the last visible centre on the right is
// 410, and the very next float is out. Half the view's width is 400 + z, so at z = 400 it is 800
// and a centre at 811 misses by 1, while at z = -200 it is 200 and a centre at 210 just touches.
INSTANTIATE_TEST_SUITE_P(
    Table, CullTest,
    ::testing::Values(CullCase{"centre", {0, 0, 0}, 0, true},
                      CullCase{"touches the right edge", {410, 0, 0}, 10, true},
                      CullCase{"a hair right", {std::nextafter(410.0f, kInf), 0, 0}, 10, false},
                      CullCase{"touches the left edge", {-410, 0, 0}, 10, true},
                      CullCase{"a hair left", {std::nextafter(-410.0f, -kInf), 0, 0}, 10, false},
                      CullCase{"touches the top", {0, 310, 0}, 10, true},
                      CullCase{"a hair above", {0, std::nextafter(310.0f, kInf), 0}, 10, false},
                      CullCase{"touches the bottom", {0, -310, 0}, 10, true},
                      CullCase{"a hair below", {0, std::nextafter(-310.0f, -kInf), 0}, 10, false},
                      CullCase{"corner point", {400, 300, 0}, 0, true},
                      CullCase{"point a hair out", {std::nextafter(400.0f, kInf), 0, 0}, 0, false},
                      // Twice as far from the eye, twice as wide.
                      CullCase{"deeper, inside", {790, 0, 400}, 10, true},
                      CullCase{"deeper, outside", {811, 0, 400}, 10, false},
                      CullCase{"in front of the plane", {210, 0, -200}, 10, true},
                      CullCase{"in front, outside", {211, 0, -200}, 10, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(RenderableTest, CullingUsesTheCameraOfTheCurrentContext) {
    Context context;
    // From 800 units away the plane z = 0 shows 800 to either side of the target, so the right
    // edge is at 1800. The centre 1790 lies inside it, and 1811 less the radius 10 is 1801, just
    // outside. For the fresh camera, whose edge is at 400, both are far out.
    context.camera->target = {1000, -500, 0};
    context.camera->position.z = -800;
    context.camera->tick(0, 0);
    Renderable r;
    r.boundsCenter = {1790, -500, 0};
    r.boundsRadius = 10;
    r.updateVisibility();
    EXPECT_FALSE(r.bVisible); // the fresh camera's view

    theQel->currentContext = &context;
    r.updateVisibility();
    EXPECT_TRUE(r.bVisible);
    r.boundsCenter.x = 1811;
    r.updateVisibility();
    EXPECT_FALSE(r.bVisible);
}

TEST_F(RenderableTest, SkipVisibilityIsAlwaysVisible) {
    Renderable r;
    r.bSkipVisibility = true;
    // Starts from the opposite value, so the test fails if updateVisibility returns early without
    // writing the flag.
    r.bVisible = false;
    r.boundsCenter = {1e6f, 1e6f, 0};
    r.updateVisibility();
    EXPECT_TRUE(r.bVisible);
}

// --- Point tests and collisions --------------------------------------------------------

struct PointCase {
    D3DXVECTOR3 point;
    bool inBounds;
    bool inCollision; // sensitivity 0.5
};

// The distance must be less than the radius, 10 for the bounds and 10 * 0.5 = 5 for the collision
// circle. The point (6, 8, 0) is at distance 10 exactly and so is outside. Depth counts like the
// other axes: (0, 0, 10) is out as well.
TEST_F(RenderableTest, PointsStrictlyInsideTheCircles) {
    const PointCase cases[] = {
        {{0, 0, 0}, true, true},     {{9.99f, 0, 0}, true, false}, {{10, 0, 0}, false, false},
        {{0, -10, 0}, false, false}, {{0, 0, 10}, false, false},   {{4.99f, 0, 0}, true, true},
        {{5, 0, 0}, true, false},    {{0, 0, -4.9f}, true, true},  {{6, 8, 0}, false, false},
    };
    Renderable r;
    r.boundsRadius = 10;
    r.collisionSensitivity = 0.5f;
    // Without a skin the call centres the circle on the position and leaves the radius of 10 as it
    // was set.
    r.setPosition(0, 0, 0);
    for (const PointCase& c : cases) {
        EXPECT_EQ(r.isPointInsideBounds(c.point), c.inBounds)
            << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_EQ(r.isPointInsideCollisionBounds(c.point), c.inCollision)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

struct CollideCase {
    const char* what;
    D3DXVECTOR3 otherCentre;
    float sensitivity; // of the first object (radius 10); the other has radius 5, sensitivity 1
    bool collide;
};

// Two objects collide when the distance of their centres is less than the sum of their scaled
// radii. That is 10 + 5 = 15 at full sensitivity, which (9, 12, 0) meets exactly without
// colliding, and 10 * 0.5 + 5 = 10 at half sensitivity. Depth is part of the distance.
TEST_F(RenderableTest, CirclesThatOnlyTouchDoNotCollide) {
    const CollideCase cases[] = {
        {"touching on x", {15, 0, 0}, 1.0f, false},
        {"overlapping", {std::nextafter(15.0f, 0.0f), 0, 0}, 1.0f, true},
        {"touching in depth", {0, 0, 15}, 1.0f, false},
        {"touching diagonally", {9, 12, 0}, 1.0f, false},
        {"half sensitivity, touching", {10, 0, 0}, 0.5f, false},
        {"half sensitivity, overlapping", {9.9f, 0, 0}, 0.5f, true},
        {"apart", {100, 0, 0}, 1.0f, false},
    };
    Renderable a, b;
    a.boundsRadius = 10;
    b.boundsRadius = 5;
    int tests = 0;
    theQel->collisionTests = 0;
    for (const CollideCase& c : cases) {
        a.collisionSensitivity = c.sensitivity;
        a.setPosition(0, 0, 0);
        b.setPosition(c.otherCentre.x, c.otherCentre.y, c.otherCentre.z);
        // Asked from both sides, because the sensitivity is changed on one object only and the
        // answer must not depend on which of the two is the caller. Both calls are counted, also
        // for objects far apart, so the seven cases make 14 tests.
        EXPECT_EQ(a.collide(&b), c.collide) << c.what;
        EXPECT_EQ(b.collide(&a), c.collide) << c.what;
        tests += 2;
    }
    EXPECT_EQ(theQel->collisionTests, tests);
}

TEST_F(RenderableTest, PointTestsOfObjectsWithoutBoundsAreFatal) {
    // Neither object keeps an inverse, which the last check needs. The collide check has the
    // flagged object as its argument, so the assertion must look at both sides. The exits happen
    // in child processes and leave these two objects unchanged.
    Renderable skipped, other;
    skipped.bSkipVisibility = true;
    const D3DXVECTOR3 p(0, 0, 0);
    EXPECT_EXIT(skipped.isPointInsideBounds(p), ::testing::ExitedWithCode(255),
                "Error: Assertion failed.\n Statement: !bSkipVisibility\n Function: "
                "Renderable::isPointInsideBounds\\(\\)");
    EXPECT_EXIT(skipped.isPointInsideCollisionBounds(p), ::testing::ExitedWithCode(255),
                "Statement: !bSkipVisibility\n Function: Renderable::isPointInsideCollisionBounds");
    EXPECT_EXIT(other.collide(&skipped), ::testing::ExitedWithCode(255),
                "Statement: !bSkipVisibility && !other->bSkipVisibility\n Function: Renderable::collide");
    D3DXVECTOR3 out;
    EXPECT_EXIT(other.world2local(out, p), ::testing::ExitedWithCode(255),
                "Statement: bHasInvXform\n Function: Renderable::world2local");
}

TEST_F(RenderableTest, SkinTestGoesThroughTheInverseTransform) {
    SizedSkin skin(10, 10);
    Renderable r;
    // bHasInvXform is still off at this point, a state in which world2local would exit. The answer
    // false therefore shows that the missing skin is noticed before the inverse is needed.
    EXPECT_FALSE(r.isPointInsideSkin(D3DXVECTOR3(0, 0, 0))); // no skin
    r.bHasInvXform = true;
    r.pSkin = &skin;
    // The inverse halves the offset from (100, 0). The point (108, 9) becomes (4, 4.5), inside the
    // skin's -5..5. The point (90, -10) becomes (-5, -5), on the closed edges, and counts whatever
    // its depth, while (110, 0) becomes (5, 0), on an open edge, and does not.
    r.scale = {2, 2, 1};
    r.setPosition(100, 0, 0); // covers x 90..110, y -10..10, right and top edges open
    EXPECT_TRUE(r.isPointInsideSkin(D3DXVECTOR3(108, 9, 0)));
    EXPECT_TRUE(r.isPointInsideSkin(D3DXVECTOR3(90, -10, 50)));
    EXPECT_FALSE(r.isPointInsideSkin(D3DXVECTOR3(110, 0, 0)));
    EXPECT_FALSE(r.isPointInsideSkin(D3DXVECTOR3(111, 0, 0)));
    EXPECT_FALSE(r.isPointInsideSkin(D3DXVECTOR3(100, 10, 0)));
}

// --- Render path ----------------------------------------------------------------------

// A renderable with a textured quad, inside the view unless moved.
class DrawnRenderableTest : public RenderableTest {
protected:
    // The renderable borrows the quad that the texture made for itself. The skin is assigned as a
    // bare field, so invalidate() is needed to give the object its bounds. Records and render
    // counters are cleared after that, so a test starts with no draws.
    void SetUp() override {
        RenderableTest::SetUp();
        texture = new Texture(16, 16);
        quad = static_cast<Quad*>(texture->skins[0]);
        r.pSkin = quad;
        r.invalidate();
        plat::null::clearDrawRecords();
        theQel->renderablesConsidered = 0;
        theQel->renderablesDrawn = 0;
    }
    void TearDown() override {
        // r is a member of the fixture and is destroyed after TearDown, so it lets go of the quad
        // before the texture that holds it is deleted. The texture in turn is deleted before the
        // base fixture is torn down.
        r.pSkin = nullptr;
        delete texture;
        RenderableTest::TearDown();
    }

    Texture* texture = nullptr;
    Quad* quad = nullptr;
    Renderable r;
};

struct CountCase {
    const char* what;
    bool hidden;
    float x;
    bool skipVisibility;
    int considered, drawn;
};

// A hidden object is turned away before anything is counted. One that is not hidden counts as
// considered, and as drawn only if it also passes culling. At x = 5000 the object is far beyond
// the view's edge at 400, unless bSkipVisibility takes it out of the culling.
TEST_F(DrawnRenderableTest, CountsConsideredAndDrawn) {
    const CountCase cases[] = {
        {"visible", false, 0, false, 1, 1},
        {"hidden", true, 0, false, 0, 0},
        {"hidden outside", true, 5000, false, 0, 0},
        {"culled", false, 5000, false, 1, 0},
        {"skip visibility outside", false, 5000, true, 1, 1},
    };
    for (const CountCase& c : cases) {
        r.bHidden = c.hidden;
        r.bSkipVisibility = c.skipVisibility;
        // Set again for each case, since a culled case leaves false behind. It also lets the
        // hidden cases prove that neither setPosition nor render() works out the visibility of a
        // hidden object: at x = 5000 the flag would otherwise turn false.
        r.bVisible = true;
        r.setPosition(c.x, 0, 0);
        theQel->renderablesConsidered = 0;
        theQel->renderablesDrawn = 0;
        plat::null::clearDrawRecords();
        r.render();
        EXPECT_EQ(theQel->renderablesConsidered, c.considered) << c.what;
        EXPECT_EQ(theQel->renderablesDrawn, c.drawn) << c.what;
        EXPECT_EQ(drawn().size(), size_t(c.drawn)) << c.what;
        if (c.hidden) {
            EXPECT_TRUE(r.bVisible) << c.what << ": a hidden object is not culled";
        }
    }
}

TEST_F(DrawnRenderableTest, DrawsTheSkinWithItsWorldTransformAndNotItsChildren) {
    r.rotation = {0, 0, 0.5f};
    r.setPosition(10, 20, 0);
    auto* child = new Renderable;
    child->pSkin = quad;
    // Gives the child bounds inside the view, so the single draw record means that render() did
    // not go to the children, not that the child was culled.
    child->invalidate();
    r.append(child);
    r.render();
    const auto records = plat::null::drawRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_NE(records[0].texture, nullptr);
    expectMatrixNear(records[0].world, rowsOf(r.xform), "world");
    EXPECT_EQ(theQel->renderablesDrawn, 1);
    // The child only borrows the quad and is let go of it before the fixture deletes the texture.
    child->pSkin = nullptr;
}

struct StageCase {
    uint32_t colour;
    DWORD colorOp, alphaOp;
};

// Colour and alpha are decided separately. An RGB of exactly FFFFFF lets the stage pass the
// texture colour through, and an alpha of FF does the same for the texture alpha. One step less is
// enough to need the modulation: 0xFFFFFFFE modulates the colour, 0xFEFFFFFF the alpha.
TEST_F(DrawnRenderableTest, WhiteAndOpaqueSkipTheModulation) {
    const StageCase cases[] = {
        {0xFFFFFFFF, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1}, {0xFFFFFFFE, D3DTOP_MODULATE, D3DTOP_SELECTARG1},
        {0xFF7FFFFF, D3DTOP_MODULATE, D3DTOP_SELECTARG1},   {0xFEFFFFFF, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
        {0x00FFFFFF, D3DTOP_SELECTARG1, D3DTOP_MODULATE},   {0x80102030, D3DTOP_MODULATE, D3DTOP_MODULATE},
    };
    for (const StageCase& c : cases) {
        r.color = c.colour;
        plat::null::clearDrawRecords();
        r.render();
        const auto records = plat::null::drawRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].stageState(D3DTSS_COLOROP), c.colorOp) << std::hex << c.colour;
        EXPECT_EQ(records[0].stageState(D3DTSS_ALPHAOP), c.alphaOp) << std::hex << c.colour;
    }
}

TEST_F(DrawnRenderableTest, AlphaPassLeavesTheStagesAlone) {
    // SELECTARG2 is a value that the normal path does not set for the colours tested above, so any
    // write by render() would show. With the colour 0x80102030 an ordinary draw would set both
    // operations to MODULATE.
    device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    graphics->bAlphaCapture = true;
    r.color = 0x80102030;
    r.render();
    DWORD colorOp = 0, alphaOp = 0;
    device()->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
    device()->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    EXPECT_EQ(colorOp, DWORD(D3DTOP_SELECTARG2));
    EXPECT_EQ(alphaOp, DWORD(D3DTOP_SELECTARG2));
    graphics->bAlphaCapture = false;
}

// The colour reaches the device as the vertex colour, or as the texture factor.
class ColourRouteTest : public DrawnRenderableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // Comes before the base SetUp, which copies the member into the configuration ahead of
        // start().
        textureFactor = GetParam();
        DrawnRenderableTest::SetUp();
    }
};

TEST_P(ColourRouteTest, ColourOfTheDraw) {
    graphics->setGlobalRenderState();
    r.color = 0x80102030;
    // Counts uploads, not vertices: the vertex route recolours four vertices with one write. The
    // factor route leaves the vertices white and writes nothing, because the colour travels as
    // device state.
    theQel->vbufferWrites = 0;
    plat::null::clearDrawRecords();
    r.render();
    const auto records = plat::null::drawRecords();
    ASSERT_EQ(records.size(), 1u);
    const plat::null::DrawRecord& d = records[0];
    ASSERT_EQ(d.vertices.size(), 4u);
    if (GetParam()) {
        EXPECT_EQ(d.stageState(D3DTSS_COLORARG2), DWORD(D3DTA_TFACTOR));
        EXPECT_EQ(d.renderState(D3DRS_TEXTUREFACTOR), 0x80102030u);
        EXPECT_EQ(d.vertices[0].diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(theQel->vbufferWrites, 0);
    } else {
        EXPECT_EQ(d.stageState(D3DTSS_COLORARG2), DWORD(D3DTA_DIFFUSE));
        for (const plat::null::DrawnVertex& v : d.vertices)
            EXPECT_EQ(v.diffuse, 0x80102030u);
        EXPECT_EQ(theQel->vbufferWrites, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, ColourRouteTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TextureFactor" : "VertexColour"; });

// --- Debug drawing --------------------------------------------------------------------

enum Mark { NONE, UNDER_POINTER, HOVER_TARGET };

struct DebugCase {
    const char* what;
    // A bit mask: 0x08 outline, 0x10 collision circle, 0x20 bounds circle and cross, 0x40
    // highlight, 0x80 highlight if the object changed in the current frame.
    int32_t level;
    bool releaseMode;
    Mark mark;
    bool changedThisFrame;
    bool skipVisibility;
    // The expected draws in order, in the notation of drawn(). The object's own quad comes first
    // in each case.
    std::vector<std::string> draws;
};

class DebugDrawTest : public DrawnRenderableTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(DebugDrawTest, BitsGiveTheirDraws) {
    const DebugCase& c = GetParam();
    // Lives on this test's stack, while r and theQel outlive it. The links in both directions are
    // therefore cut at the end of the body, before the dispatcher is destroyed.
    PointerDispatcher dispatcher;
    theQel->pointerDispatcher = &dispatcher;
    if (c.mark == UNDER_POINTER)
        dispatcher.underPointer.assign(&r);
    if (c.mark == HOVER_TARGET)
        dispatcher.hoverTarget.assign(&r);
    theQel->releaseMode = c.releaseMode;
    theQel->debugLevel = c.level;
    r.bSkipVisibility = c.skipVisibility;
    // Stamps the object with the current frame. Moving frameCount on by one afterwards turns that
    // into a change of an earlier frame, which bit 0x80 must ignore.
    r.invalidate();
    if (!c.changedThisFrame)
        ++theQel->frameCount;
    plat::null::clearDrawRecords();
    r.render();
    EXPECT_EQ(drawn(), c.draws) << c.what;
    // The pointer cases draw extra marks although the level is 0, and render() must still leave
    // the global level as it found it, or objects rendered later would be marked too.
    EXPECT_EQ(theQel->debugLevel, c.level) << c.what << ": the root's bits come back";
    dispatcher.underPointer.assign(nullptr);
    dispatcher.hoverTarget.assign(nullptr);
    theQel->pointerDispatcher = nullptr;
}

// Direct3D's type 5 is a triangle strip, 3 a line strip and 2 a list of separate lines. A circle
// is thus 32 separate dashes made from 64 vertices, the outline a run of three connected lines,
// and the cross two lines. The helpers are drawn without a texture.
const std::string kQuad = "T5:2", kHighlight = "U5:2", kOutline = "U3:3", kCircle = "U2:32", kCross = "U2:2";

INSTANTIATE_TEST_SUITE_P(
    Table, DebugDrawTest,
    ::testing::Values(
        DebugCase{"none", 0, false, NONE, true, false, {kQuad}},
        DebugCase{"collision circle", 0x10, false, NONE, true, false, {kQuad, kCircle}},
        DebugCase{"bounds and cross", 0x20, false, NONE, true, false, {kQuad, kCircle, kCross}},
        DebugCase{"both circles", 0x30, false, NONE, true, false, {kQuad, kCircle, kCircle, kCross}},
        DebugCase{"highlight", 0x40, false, NONE, true, false, {kQuad, kHighlight}},
        DebugCase{"outline", 0x08, false, NONE, true, false, {kQuad, kOutline}},
        DebugCase{"changed this frame", 0x80, false, NONE, true, false, {kQuad, kHighlight}},
        DebugCase{"changed earlier", 0x80, false, NONE, false, false, {kQuad}},
        DebugCase{"under the pointer", 0, false, UNDER_POINTER, true, false, {kQuad, kHighlight, kCircle}},
        DebugCase{"under the pointer, release", 0, true, UNDER_POINTER, true, false, {kQuad}},
        DebugCase{"hover target", 0, false, HOVER_TARGET, true, false, {kQuad, kOutline}},
        DebugCase{"hover target, release", 0, true, HOVER_TARGET, true, false, {kQuad}},
        DebugCase{"no circles without bounds", 0x30, false, NONE, true, true, {kQuad}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class DebugCircleTest : public DrawnRenderableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        textureFactor = GetParam();
        DrawnRenderableTest::SetUp();
    }
};

TEST_P(DebugCircleTest, DashedCirclesAndCrossInWorldCoordinates) {
    r.color = 0xC0123456;
    r.collisionSensitivity = 0.5f;
    r.rotation = {0, 0, 0.25f};
    r.setPosition(30, 40, 7);
    theQel->debugLevel = 0x30;
    const int32_t verticesBefore = theQel->verticesDrawn;
    r.render();
    const auto records = plat::null::drawRecords();
    ASSERT_EQ(records.size(), 4u);
    // Four vertices for the quad, 64 for each of the two circles and four for the cross: 136 in
    // all.
    EXPECT_EQ(theQel->verticesDrawn - verticesBefore, 4 + 64 + 64 + 4);

    const float radius = r.boundsRadius;
    ASSERT_GT(radius, 0.0f);
    struct Expected {
        float radius;
        uint32_t colour;
    };
    // The collision circle comes first, at half the bounds radius and in a fixed red. The bounds
    // circle takes the RGB of the object's colour and replaces its alpha: 0xC0123456 becomes
    // 0x60123456.
    const Expected circles[] = {{radius * 0.5f, 0x60FF0000}, {radius, 0x60123456}};
    for (int k = 0; k < 2; ++k) {
        const plat::null::DrawRecord& d = records[size_t(1 + k)];
        EXPECT_EQ(d.texture, nullptr);
        // The object is turned and moved, but the circle is drawn with an identity matrix, so its
        // vertices must already be world coordinates around (30, 40, 7).
        expectMatrixNear(d.world, kIdentity, "circle world");
        ASSERT_EQ(d.vertices.size(), 64u);
        // Steps of 9 sample eight vertices, 0 to 63, and hit both ends of the dashes, as the
        // indices alternate between even and odd.
        for (size_t i = 0; i < 64; i += 9) {
            // The angle uses 6.28, not the full 2 pi. At vertex 63 the difference is about 0.003
            // radians, enough to miss the tolerance of 1e-3 once the radius is more than about a
            // third of a unit.
            const float a = float(i) * 6.28f / 64;
            EXPECT_NEAR(d.vertices[i].x, 30 + circles[k].radius * std::cos(a), 1e-3f) << k << " " << i;
            EXPECT_NEAR(d.vertices[i].y, 40 + circles[k].radius * std::sin(a), 1e-3f) << k << " " << i;
            EXPECT_EQ(d.vertices[i].z, 7.0f);
        }
        if (GetParam()) {
            EXPECT_EQ(d.renderState(D3DRS_TEXTUREFACTOR), circles[k].colour);
        } else {
            EXPECT_EQ(d.vertices[5].diffuse, circles[k].colour);
        }
    }

    const plat::null::DrawRecord& cross = records[3];
    ASSERT_EQ(cross.vertices.size(), 4u);
    // The two diagonals of a 6 x 6 square around (30, 40). The arms reach 3 units each way
    // whatever the radius is, and they do not turn with the object.
    const float expected[4][2] = {{27, 37}, {33, 43}, {27, 43}, {33, 37}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cross.vertices[i].x, expected[i][0]);
        EXPECT_EQ(cross.vertices[i].y, expected[i][1]);
        if (!GetParam()) {
            EXPECT_EQ(cross.vertices[i].diffuse, 0x80FFFFFFu);
        }
    }
    if (GetParam()) {
        EXPECT_EQ(cross.renderState(D3DRS_TEXTUREFACTOR), 0x80FFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, DebugCircleTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TextureFactor" : "VertexColour"; });

// --- Under the pointer ----------------------------------------------------------------

class UnderPointerTest : public RenderableTest {
protected:
    // A 20 x 20 pointable object centred at (x, y).
    Renderable* add(QelBase* parent, float x, float y) {
        // The inverse flag and the skin are set before setPosition, which calculates the inverse
        // and the bounds that pointing needs. The position is in world units even under another
        // object, since parents do not chain.
        auto* r = new Renderable;
        r->bHasInvXform = true;
        r->pSkin = &skin;
        r->setPosition(x, y, 0);
        parent->append(r);
        return r;
    }
    // skip is the number of hits to pass over: 0 gives the topmost object, 1 the next one behind
    // it, and null means that no more are left. The count goes in as a local variable, so each
    // search starts afresh.
    QelBase* find(int skip) {
        int left = skip;
        return context->findUnderPointer(left);
    }
    void SetUp() override {
        RenderableTest::SetUp();
        context = new Context; // its camera reads the graphics
    }
    void TearDown() override {
        // Deleted before the base TearDown, in the reverse order of SetUp.
        delete context;
        RenderableTest::TearDown();
    }

    // Shared by the objects that add() makes. As a member it outlives the context, which TearDown
    // deletes.
    SizedSkin skin{20, 20};
    Context* context = nullptr;
};

TEST_F(UnderPointerTest, TopmostFirstChildrenBeforeTheirParent) {
    // The squares cover -10..10 for lower, -5..15 for upper and -8..12 for onUpper, so the pointer
    // at (3, 3) is in all three. The object appended later is found first, and a child before its
    // parent. The point (-9, -9) lies in lower alone.
    Renderable* lower = add(context, 0, 0);
    Renderable* upper = add(context, 5, 5);
    Renderable* onUpper = add(upper, 2, 2);
    add(context, 200, 0); // elsewhere
    context->pointerPosition = {3, 3, 0};
    EXPECT_EQ(find(0), onUpper);
    EXPECT_EQ(find(1), upper);
    EXPECT_EQ(find(2), lower);
    EXPECT_EQ(find(3), nullptr);

    context->pointerPosition = {-9, -9, 0}; // only the lower one
    EXPECT_EQ(find(0), lower);
    EXPECT_EQ(find(1), nullptr);
}

TEST_F(UnderPointerTest, OnlyObjectsKeepingTheirInverseAndBoundsCanBePointedAt) {
    Renderable* noInverse = add(context, 0, 0);
    // Cleared after add() has already calculated an inverse, so it is the flag that rules the
    // object out and not a missing matrix. The bounds of the next object exist in the same way
    // before its flag is set.
    noInverse->bHasInvXform = false;
    Renderable* skipped = add(context, 0, 0);
    skipped->bSkipVisibility = true;
    Renderable* noSkin = add(context, 0, 0);
    noSkin->pSkin = nullptr;
    context->pointerPosition = {0, 0, 0};
    EXPECT_FALSE(noInverse->isUnderPointer());
    EXPECT_FALSE(skipped->isUnderPointer());
    EXPECT_FALSE(noSkin->isUnderPointer());
    EXPECT_EQ(find(0), nullptr);

    // Placed at the same spot as the three others, to show that the pointer does hit there and
    // that objects which cannot be pointed at do not hide one that can.
    Renderable* pointable = add(context, 0, 0);
    EXPECT_EQ(find(0), pointable);
}

TEST_F(UnderPointerTest, UsesThePointerOfTheObjectsOwnContext) {
    Context other;
    other.pointerPosition = {500, 500, 0};
    // The current context's pointer is exactly on the object, yet the answer must come from the
    // context the object was appended to. That pointer misses at (0, 0) and hits at (495, 505),
    // within 490..510 on both axes.
    theQel->currentContext = &other;
    Renderable* r = add(context, 500, 500);
    context->pointerPosition = {0, 0, 0};
    EXPECT_FALSE(r->isUnderPointer());
    context->pointerPosition = {495, 505, 0};
    EXPECT_TRUE(r->isUnderPointer());
}

// --- Properties, replication, ownership ------------------------------------------------

std::vector<std::string> childNames(const BasicLink& list) {
    std::vector<std::string> out;
    for (const BasicLink* p = list.firstChild; p; p = p->next)
        out.push_back(static_cast<const Property*>(p)->name);
    return out;
}

TEST_F(RenderableTest, PropertiesInOrderAndNoSkinPropertyWhenOwned) {
    for (bool owns : {false, true}) {
        Renderable r;
        r.bOwnsSkin = owns;
        PropertyContainer* properties = r.createPropertyContainer();
        std::vector<std::string> expected = {
            "objectUID", "StateBase", "collisionSensitivity", "position", "rotation", "scale", "color"};
        if (!owns)
            expected.push_back("pSkin");
        EXPECT_EQ(childNames(*properties), expected);
        // The fourth entry, after objectUID, StateBase and collisionSensitivity. The order was
        // compared just above, so a change to the property list has to be followed here too.
        const BasicLink* position = properties->firstChild->next->next->next;
        EXPECT_EQ(childNames(*position), (std::vector<std::string>{"x", "y", "z"}));
        if (!owns) {
            auto* skinProperty = static_cast<PropertyPointer*>(properties->lastChild);
            EXPECT_TRUE(skinProperty->flags & Property::RESOURCE);
            EXPECT_EQ(skinProperty->expectedClass, Skin::staticClass());
        }
        delete properties;
    }
}

TEST_F(RenderableTest, ReadingFromTheNetworkInvalidates) {
    Renderable writer;
    // The numbers, apart from the later check of the matrix, are exactly representable in binary,
    // so they can be compared with == after the trip through the packet.
    writer.position = {1.5f, -2.25f, 3};
    writer.rotation = {0, 0, 0.5f};
    writer.scale = {2, 3, 1};
    writer.color = 0x80402010;
    writer.collisionSensitivity = 0.75f;
    // The fields were written directly, so the writer's own matrix has to be brought up to date
    // before it can serve as the expected value below.
    writer.invalidate();
    Packet packet;
    writer.netSerialize(packet);

    Renderable reader;
    // Zeroed after the reader is made. Several fields arrive in one packet, but reading must give
    // a single note and rebuild the matrix once the values are in.
    theQel->visualUpdates = 0;
    theQel->frameCount = 12;
    packet.rewindToRead();
    reader.netSerialize(packet);
    EXPECT_FALSE(packet.isFailed());
    EXPECT_EQ(reader.position, writer.position);
    EXPECT_EQ(reader.scale, writer.scale);
    EXPECT_EQ(uint32_t(reader.color), 0x80402010u);
    EXPECT_EQ(reader.collisionSensitivity, 0.75f);
    EXPECT_EQ(theQel->visualUpdates, 1);
    EXPECT_EQ(reader.lastUpdateFrame, 12);
    expectMatrixNear(reader.xform, rowsOf(writer.xform), "replicated world");

    // Writing changes nothing.
    theQel->visualUpdates = 0;
    // A new packet starts out in writing mode, so the same netSerialize call now sends the values
    // and must not mark the object as changed.
    Packet out;
    reader.netSerialize(out);
    EXPECT_EQ(theQel->visualUpdates, 0);
}

TEST_F(RenderableTest, OwnedSkinDiesWithTheObjectSharedOneDoesNot) {
    bool ownedDied = false, sharedDied = false;
    // Made outside the block so that it outlives both objects. The final delete still writes to
    // sharedDied, which is why the flag is checked before it.
    auto* shared = new SizedSkin(4, 4, &sharedDied);
    {
        Renderable owner;
        owner.bOwnsSkin = true;
        owner.pSkin = new SizedSkin(4, 4, &ownedDied);
        Renderable user;
        user.pSkin = shared;
    }
    EXPECT_TRUE(ownedDied);
    EXPECT_FALSE(sharedDied);
    delete shared;
}

TEST_F(RenderableTest, RegisteredWithAFactory) {
    RuntimeClass* record = Renderable::staticClass();
    EXPECT_EQ(record->name, "Renderable");
    EXPECT_EQ(record->parent, QelBase::staticClass());
    QelBase* made = static_cast<QelBase*>(record->create());
    ASSERT_NE(made, nullptr);
    // The factory's result is taken as the base class first; the dynamic_cast then proves that the
    // object made really is a Renderable.
    auto* r = dynamic_cast<Renderable*>(made);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getClass(), record);
    EXPECT_EQ(uint32_t(r->color), 0xFFFFFFFFu);
    EXPECT_EQ(r->collisionSensitivity, 1.0f);
    // -1 marks an object that has not been updated yet. It is not a frame number, so a new object
    // is not mistaken for one changed in frame 0.
    EXPECT_EQ(r->lastUpdateFrame, -1);
    EXPECT_TRUE(r->bVisible);
    expectMatrixNear(r->xform, kIdentity, "xform");
    expectMatrixNear(r->invXform, kIdentity, "invXform");
    delete made;
}

// --- Drawing outside any tree ----------------------------------------------------------

TEST_F(DrawnRenderableTest, TemporaryDrawsInTheShowingObjectAndLeavesNothing) {
    r.rotation = {0, 0, kHalfPi};
    r.setPosition(5000, 0, 0); // the showing object may itself be far outside the view
    // Counted before and after the block, to show that the temporary leaves the engine's list of
    // live objects when it is destroyed.
    int liveBefore = 0;
    for (BasicLink* p = theQel->liveObjects.firstChild; p; p = p->next)
        ++liveBefore;
    plat::null::clearDrawRecords();
    {
        Renderable temporary;
        // The pre-matrix carries the temporary out to x = 5000, far beyond the view's edge at 400,
        // so without this flag it would be culled and no draw recorded.
        temporary.bSkipVisibility = true;
        temporary.pSkin = quad;
        temporary.setPreXform(r.xform);
        temporary.setPosition(10, 0, 0);
        temporary.render();
        // The quad belongs to the fixture's texture and is only borrowed, so it is released before
        // the temporary is destroyed.
        temporary.pSkin = nullptr;
    }
    int liveAfter = 0;
    for (BasicLink* p = theQel->liveObjects.firstChild; p; p = p->next)
        ++liveAfter;
    EXPECT_EQ(liveAfter, liveBefore);
    EXPECT_EQ(r.firstChild, nullptr);
    const auto records = plat::null::drawRecords();
    // The x of 5010 is the showing object's 5000 plus 10, added after the quarter turn. Added
    // before the turn, the 10 would have gone to y and given (5000, 10).
    ASSERT_EQ(records.size(), 1u);
    // Rotated with the object, then moved 10 units along the world's x.
    expectMatrixNear(records[0].world, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5010, 0, 0, 1}, "temporary");
}

} // namespace
