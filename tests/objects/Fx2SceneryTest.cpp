// Space scenery: the star tiles on their world grid over the camera's view, the
// cases in which nothing (or the screenshot's black) is drawn, the black hole's
// swirls and growth, and the sun's corona.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/core/Camera.h"
#include "engine/media/QelInput.h"
#include "engine/media/Skin.h"
#include "game/objects/BlackHole.h"
#include "game/objects/Starfield.h"
#include "game/objects/Sun.h"
#include "objects/Fx2Fixture.h"
#include "qelplat/input_backend.h"

namespace {

// Reads the scenery back from recorded draws: lookAt places the camera, and tileCorners turns the
// world matrices of one render into positions on the grid.
class Fx2Scenery : public test::Fx2Fixture {
protected:
    // The bottom-left corners of the tiles one render draws.
    std::set<std::pair<float, float>> tileCorners(Starfield& stars) {
        // A set makes the comparison independent of drawing order, but it also merges a tile drawn
        // twice; the draw counts in Fx2StarsShown cover that.
        std::set<std::pair<float, float>> corners;
        for (const plat::null::DrawRecord& d : drawsOf(&stars))
            corners.insert({d.world._41 + stars.pSkin->origin.x, d.world._42 + stars.pSkin->origin.y});
        return corners;
    }
    void lookAt(float x, float y) {
        // Position and target move together, so the view pans without turning; z is left alone.
        scene->camera->position.x = scene->camera->target.x = x;
        scene->camera->position.y = scene->camera->target.y = y;
    }
};

// The edge is rounded down, also below zero: -300 / 256 = -1.17 goes to -2, so -512. Rounding
// toward zero would give -256 and leave a gap from -300 to -256.
struct TileCase {
    float edge;
    float first;
};

class Fx2StarTiles : public Fx2Scenery, public ::testing::WithParamInterface<TileCase> {};

TEST_P(Fx2StarTiles, TheFirstTileStartsAtOrBelowTheEdge) {
    EXPECT_FLOAT_EQ(Starfield::firstTile(GetParam().edge, 256), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2StarTiles,
                         ::testing::Values(TileCase{-400, -512}, TileCase{-300, -512}, TileCase{-100, -256},
                                           TileCase{0, 0}, TileCase{100, 0}, TileCase{300, 256}));

TEST_F(Fx2Scenery, TheFieldTilesTheWholeViewOnAWorldGrid) {
    Starfield stars(false);
    std::set<std::pair<float, float>> expected;
    // The last row and column start at 256 and reach 512, past the view's edges at 300 and 400.
    for (float y = -512; y <= 256; y += 256)
        for (float x = -512; x <= 256; x += 256)
            expected.insert({x, y});
    EXPECT_EQ(tileCorners(stars), expected);
}

TEST_F(Fx2Scenery, TheFieldScrollsWithTheCamera) {
    Starfield stars(false);
    lookAt(300, 1000);
    // The view reaches from (-100, 700) to (700, 1300).
    std::set<std::pair<float, float>> expected;
    // Rounding down 700 gives 512 and -100 gives -256; the last tiles start at 1280 and 512, below
    // the far edges of 1300 and 700.
    for (float y = 512; y <= 1280; y += 256)
        for (float x = -256; x <= 512; x += 256)
            expected.insert({x, y});
    EXPECT_EQ(tileCorners(stars), expected);
    lookAt(-1000, -1000);
    // Here only the alignment is checked: with the camera at negative coordinates each corner must
    // still be a multiple of 256.
    for (const auto& [x, y] : tileCorners(stars)) {
        EXPECT_EQ(std::fmod(x, 256.0f), 0.0f);
        EXPECT_EQ(std::fmod(y, 256.0f), 0.0f);
    }
}

struct HiddenCase {
    const char* name;
    bool bHyperspace;
    int detail;
    uint8_t alpha;
    bool bAlphaCapture;
    size_t draws;
};

class Fx2StarsShown : public Fx2Scenery, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(Fx2StarsShown, WhenTheFieldIsDrawn) {
    const HiddenCase& c = GetParam();
    settings.detailLevel = c.detail;
    Starfield stars(c.bHyperspace);
    EXPECT_EQ(stars.pSkin, frame(c.bHyperspace ? "starfieldHyperspace" : "starfield", 0));
    // The case's alpha goes into the top byte over white.
    stars.color = UColor((uint32_t(c.alpha) << 24) | 0xFFFFFF);
    qel->graphics->bAlphaCapture = c.bAlphaCapture;
    EXPECT_EQ(drawsOf(&stars).size(), c.draws);
    // Cleared again so that the fixture is torn down outside a capture pass.
    qel->graphics->bAlphaCapture = false;
}

// Low detail removes only the hyperspace field, and an alpha of 1 still draws all 16 tiles; only
// an alpha of 0 or the capture pass empties the normal one.
INSTANTIATE_TEST_SUITE_P(Cases, Fx2StarsShown,
                         ::testing::Values(HiddenCase{"Normal", false, 1, 255, false, 16},
                                           HiddenCase{"NormalAtLowDetail", false, 0, 255, false, 16},
                                           HiddenCase{"HyperspaceFaded", true, 1, 1, false, 16},
                                           HiddenCase{"HyperspaceAtLowDetail", true, 0, 255, false, 0},
                                           HiddenCase{"Transparent", false, 1, 0, false, 0},
                                           HiddenCase{"AlphaCapturePass", false, 1, 255, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fx2Scenery, AnAlphaScreenshotGetsACleanBlackBackground) {
    Starfield stars(false);
    plat::null::setKey(0x36, true); // Right Shift
    // A frame passes between the two keys, so Right Shift is already held when F9 goes down.
    advance();
    plat::null::setKey(0x43, true); // F9
    advance();
    const std::vector<plat::null::DrawRecord> draws = drawsOf(&stars);
    // One quad of four opaque black vertices takes the place of the tiles.
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    for (const plat::null::DrawnVertex& v : draws[0].vertices)
        EXPECT_EQ(v.diffuse, 0xFF000000u);
    advance(); // F9 still held, but it went down a frame ago
    // Both keys are still down, yet the tiles are back: the black background belongs to the frame
    // of the key press, not to the time the key is held.
    EXPECT_EQ(drawsOf(&stars).size(), 16u);
}

TEST_F(Fx2Scenery, TheBlackHoleAddsOneSwirlPerTickUpToWhatItsAgeAllows) {
    BlackHole hole(D3DXVECTOR3(100, 50, 0));
    run(&hole, 1);
    EXPECT_EQ(hole.count(), 1u);
    run(&hole, 12); // under 0.2 s only one swirl is allowed: (2t + 1)^2 < 2
    // At most one, not exactly one, because a swirl may have ended by now.
    EXPECT_LE(hole.count(), 1u);
    size_t most = 0;
    for (int i = 0; i < 64 * 4; ++i) {
        const size_t before = hole.count();
        // Taken before the tick, since the limit follows from the age at which the tick starts.
        const double age = hole.stateBase.timeInState;
        run(&hole, 1);
        EXPECT_LE(hole.count(), before + 1);
        EXPECT_LE(int32_t(hole.count()), BlackHole::swirlLimit(age));
        most = std::max(most, size_t(hole.count()));
        // The hole's children are its swirls, which is what allows the static cast; each must keep
        // its half-transparent black.
        for (BasicLink* swirl = hole.firstChild; swirl; swirl = swirl->next)
            ASSERT_EQ(uint32_t(static_cast<BlackHoleSwirl*>(swirl)->color), 0x80000000u);
    }
    // The limit passes 9 after one second and the loop runs to about 4.2 s, so a hole that stopped
    // adding swirls early would fail here.
    EXPECT_GT(most, 9u);
    EXPECT_LE(most, 25u);
}

// The limit is (2 x age + 1) squared, cut to a whole number and held at 25: an age of 0.49 gives
// 3.92, so 3; 0.5 gives 4; 60 would give 14641.
struct LimitCase {
    double age;
    int32_t limit;
};

class Fx2SwirlLimit : public Fx2Scenery, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Fx2SwirlLimit, GrowsWithTheSquareOfTheAgeUpTo25) {
    EXPECT_EQ(BlackHole::swirlLimit(GetParam().age), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2SwirlLimit,
                         ::testing::Values(LimitCase{0, 1}, LimitCase{0.49, 3}, LimitCase{0.5, 4}, LimitCase{1, 9},
                                           LimitCase{2, 25}, LimitCase{60, 25}));

TEST_F(Fx2Scenery, TheBlackHoleGrowsForTwoSecondsAndTurns) {
    BlackHole hole(D3DXVECTOR3(0, 0, 0));
    run(&hole, 64);
    EXPECT_FLOAT_EQ(hole.scale.x, 1.0f);
    // The angle follows the age before the tick, so after 64 ticks it stands at 63/64 while the
    // scale already counts all 64.
    EXPECT_FLOAT_EQ(hole.rotation.z, -float(63.0 / 64));
    run(&hole, 192);
    // Four seconds in all: the growth of one per second has stopped at 2.
    EXPECT_FLOAT_EQ(hole.scale.x, 2.0f);
    // Its swirls first, the hole over them.
    const std::vector<plat::null::DrawRecord> draws = drawsOf(&hole);
    // One draw for each swirl and one for the hole.
    ASSERT_EQ(draws.size(), hole.count() + 1);
}

struct CoronaCase {
    int detail;
    size_t draws;
};

class Fx2SunCorona : public Fx2Scenery, public ::testing::WithParamInterface<CoronaCase> {};

// The sun itself is drawn at either detail, so the corona accounts for the one extra draw.
TEST_P(Fx2SunCorona, TheCoronaShowsOnlyAtHighDetail) {
    settings.detailLevel = GetParam().detail;
    Sun sun;
    sun.setScaleXY(0.5f);
    run(&sun, 1);
    EXPECT_EQ(drawsOf(&sun).size(), GetParam().draws);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2SunCorona, ::testing::Values(CoronaCase{0, 1}, CoronaCase{1, 2}));

TEST_F(Fx2Scenery, TheCoronaTurnsSlowlyAndBreathesAroundOneAndAHalfSuns) {
    Sun sun;
    sun.setPosition(-400, 20, 0);
    sun.setScaleXY(2.0f);
    // Time and step are independent here: the time of pi sets the breathing, the step of 0.5 s the
    // turn.
    sun.tick(M_PI, 0.5);
    EXPECT_EQ(sun.corona.position, sun.position);
    EXPECT_FLOAT_EQ(sun.coronaAngle, 0.5f / 32);
    // The corona is drawn 45 degrees ahead of the angle that is kept, which itself grows by 1/32
    // radian a second.
    EXPECT_FLOAT_EQ(sun.corona.rotation.z, 0.5f / 32 + float(M_PI) / 4);
    // The factor swings by 0.05 around 1.5: 1.45 at time pi, 1.55 at time 0, each times the sun's
    // own scale of 2.
    EXPECT_FLOAT_EQ(sun.corona.scale.x, 2.0f * 1.45f);
    EXPECT_FLOAT_EQ(sun.corona.scale.y, 2.0f * 1.45f);
    // A zero step leaves the angle alone and changes only the breathing.
    sun.tick(0, 0);
    EXPECT_FLOAT_EQ(sun.corona.scale.x, 2.0f * 1.55f);
}

} // namespace
